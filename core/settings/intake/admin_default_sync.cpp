// The administrator's default image kept in step with the printer's default section:
// the settings stored in the user INI under "<printer>.DefaultSection", or else the
// "LockDefaultData" image, become the image and are written back to both stores,
// while the context's own settings come out of the exchange as they went in.

#include "core/settings/intake/admin_default_sync.h"

#include <cstring>
#include <string>

#include "core/settings/intake/default_settings.h"

#include "core/model/value_check.h"
#include "core/settings/field_access.h"
#include "core/settings/field_catalogue.h"
#include "core/settings/setting_id_names.h"
#include "core/settings/setting_id_ranges.h"
#include "core/settings/settings_context.h"
#include "core/settings/settings_record.h"
#include "core/settings/text_buffers.h"
#include "core/store/admin_locks.h"
#include "core/store/ini_files.h"
#include "core/store/ini_key_names.h"
#include "core/store/ini_text.h"
#include "core/store/printer_sections.h"
#include "core/store/settings_files.h"
#include "platform/heap.h"

namespace {

// Characters of the machine-id probe, terminator included.
constexpr DWORD kProbeCapacity = 261;
// Range transfers of the default section: 10001-10003 skipped, read or written.
constexpr DWORD kRangeRead = kQstDeviceVariant | kQstRead;
constexpr DWORD kRangeWrite = kQstDeviceVariant | kQstWrite;

bool IsUsable(const SettingsContext* ctx) {
    return ctx != nullptr && ctx->settings != nullptr && ctx->catalogue != nullptr && ctx->working != nullptr;
}

// "<printer section>.DefaultSection"; empty when it would not fit the working
// record's section name, whose copy would otherwise name another section.
std::u16string DefaultSectionName(SettingsContext* ctx) {
    std::u16string name = GetPrinterSectionName(ctx);
    name += kDefaultSectionSuffix;
    return name.size() < MAX_PATH ? name : std::u16string();
}

// Reads (kQstRead) or writes (kQstWrite) the default section: the settings-file
// section under the default section's name, then the device settings as its keys.
// A plain transfer chooses the driver-name section (a load only when that holds a
// header), so the default section stands in for both names while it runs: under
// the printer name alone the settings would land in the driver's section and the
// machine-id probe of the next load would never find them.
void TransferDefaultSection(SettingsContext* ctx, const std::u16string& section, LPCWSTR path, DWORD direction) {
    WCHAR* names[] = {ctx->working->printerName, ctx->working->driverName};
    GetDriverSectionName(ctx);  // filled before it is put aside
    const std::u16string saved[] = {names[0], names[1]};
    for (WCHAR* name : names) std::memcpy(name, section.c_str(), (section.size() + 1) * sizeof(WCHAR));
    TransferSettingsSection(ctx->printer, path, direction, ctx);
    for (int i = 0; i < 2; ++i) std::memcpy(names[i], saved[i].c_str(), (saved[i].size() + 1) * sizeof(WCHAR));
    const DWORD range = direction == kQstRead ? kRangeRead : kRangeWrite;
    TransferItemRange(path, range, ctx, section.c_str(), kIds_High.first, kIds_High.last);
    TransferItemRange(path, range, ctx, section.c_str(), kIds_ExtensionLow.first, kIds_ExtensionLow.last);
}

}  // namespace

void EnforceFieldRange(SettingsContext* ctx, WORD first, WORD last) {
    if (!IsUsable(ctx)) return;
    for (DWORD id = first; id <= last; ++id) {
        const auto settingId = static_cast<WORD>(id);
        FieldDescriptor* field = FindFieldDescriptor(ctx, settingId);
        if (field == nullptr) continue;
        EnforceFieldValue(settingId, static_cast<DWORD>(ReadFieldValue(ctx, field)), ctx);
    }
}

int LoadDefaultSection(SettingsContext* ctx) {
    if (!IsUsable(ctx)) return 0;
    const std::u16string section = DefaultSectionName(ctx);
    LPCWSTR key = GetFieldName(ctx, kId_qdmMachineID);
    LPCWSTR path = GetUserIniPath(ctx);
    if (section.empty() || key == nullptr || path == nullptr) return 0;
    WCHAR probe[kProbeCapacity] = {};
    if (ReadIniString(section.c_str(), key, u"", probe, kProbeCapacity, path) == 0) return 0;
    TransferDefaultSection(ctx, section, path, kQstRead);
    return 1;
}

int SaveDefaultSection(SettingsContext* ctx) {
    if (!IsUsable(ctx)) return 0;
    const std::u16string section = DefaultSectionName(ctx);
    LPCWSTR path = GetUserIniPath(ctx);
    if (section.empty() || path == nullptr) return 0;
    // The section's text and its device keys go to the file in one write.
    IniWriteBatch batch(ctx, path);
    TransferDefaultSection(ctx, section, path, kQstWrite);
    return 1;
}

// The context's settings buffer is put back whatever happened in between. A
// refused "LockDefaultData" write answers 0: the stored image is then not the one
// just made.
int SyncAdminDefaults(SettingsContext* ctx) {
    if (!IsUsable(ctx) || ctx->working->lockDefaults == nullptr) return 0;
    const DWORD size = GetSettingsBufferSize();
    auto* saved = static_cast<BYTE*>(AllocZeroedBuffer(size));
    if (saved == nullptr) return 0;
    std::memcpy(saved, ctx->settings, size);
    BYTE* image = ctx->working->lockDefaults;
    if (LoadDefaultSection(ctx) == 0) {
        LoadLockDefaultData(ctx->printer, ctx);  // a missing value leaves the image as it is
        std::memcpy(ctx->settings, image, size);
        // The stored bytes carry area words of their own; typed access needs the
        // driver's.
        WriteAreaOffsets(ctx->settings);
        EnforceFieldRange(ctx, kIds_DriverIndexed.first, kIds_DriverIndexed.last);
        EnforceFieldRange(ctx, kIds_High.first, kIds_High.last);
        EnforceFieldRange(ctx, kIds_ExtensionLow.first, kIds_ExtensionLow.last);
    }
    std::memcpy(image, ctx->settings, size);
    const int stored = SaveLockDefaultData(ctx->printer, ctx);
    SaveDefaultSection(ctx);
    std::memcpy(ctx->settings, saved, size);
    GlobalFree(saved);
    return stored != 0 ? 1 : 0;
}
