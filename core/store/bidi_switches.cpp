// Bidirectional-channel switches of a printer: the flags in its section of the
// device-configuration INI file, the two-colour printing flag kept there or in
// printer data, the kept configuration applied when a context is built, and the
// refresh of that configuration from a print server's copy of the file.

#include "core/store/bidi_switches.h"

#include <cstring>

#include "core/settings/field_access.h"
#include "core/settings/setting_id_names.h"
#include "core/settings/settings_context.h"
#include "core/settings/settings_record.h"
#include "core/settings/text_buffers.h"
#include "core/store/device_config.h"
#include "core/store/field_persistence.h"
#include "core/store/ini_files.h"
#include "core/store/ini_key_names.h"
#include "core/store/paths.h"
#include "core/store/printer_sections.h"
#include "core/store/registry_data.h"
#include "core/store/server_sync.h"
#include "platform/heap.h"

namespace {

// The 520-byte path buffer every INI function of the switches allocates.
class DeviceIniPath {
public:
    explicit DeviceIniPath(SettingsContext* ctx)
        : path_(static_cast<WCHAR*>(AllocZeroedBuffer(MAX_PATH * sizeof(WCHAR)))) {
        if (path_ != nullptr) GetDeviceConfigIniPath(path_, ctx);
    }
    ~DeviceIniPath() {
        if (path_ != nullptr) GlobalFree(path_);
    }
    DeviceIniPath(const DeviceIniPath&) = delete;
    DeviceIniPath& operator=(const DeviceIniPath&) = delete;
    LPCWSTR get() const { return path_; }

private:
    WCHAR* path_;
};

LPCWSTR FlagText(DWORD flag) { return flag != 0 ? u"1" : u"0"; }

}  // namespace

int GetDeviceConfigIniPath(WCHAR* buffer, SettingsContext* ctx) {
    if (buffer == nullptr) return 0;
    buffer[0] = 0;
    MakeDataFolderPath(buffer, MAX_PATH, kDeviceConfigIniName, ctx);
    return buffer[0] != 0 ? 1 : 0;
}

int IsBidiConfigured(SettingsContext* ctx) {
    DeviceIniPath path(ctx);
    if (path.get() == nullptr) return 0;
    return ReadIniInt(GetPrinterSectionName(ctx), kBidiFlagKey, 0, path.get()) != 0 ? 1 : 0;
}

int WriteBidiFlag(SettingsContext* ctx, DWORD flag) {
    DeviceIniPath path(ctx);
    if (path.get() == nullptr) return 0;
    WriteIniString(GetPrinterSectionName(ctx), kBidiFlagKey, FlagText(flag), path.get());
    return 1;
}

int LoadBidiFunc(SettingsContext* ctx) {
    DeviceIniPath path(ctx);
    if (path.get() == nullptr) return 0;
    SetBidiFunc(ctx, static_cast<DWORD>(ReadIniInt(GetPrinterSectionName(ctx), kBidiFuncKey, 0, path.get())));
    return 1;
}

int WriteBidiFunc(SettingsContext* ctx, DWORD value) {
    DeviceIniPath path(ctx);
    if (path.get() == nullptr) return 0;
    WriteIniInt(path.get(), GetPrinterSectionName(ctx), static_cast<int>(value & 0xFF), kBidiFuncKey);
    return 1;
}

int WriteBidiExFlag(SettingsContext* ctx, DWORD flag) {
    DeviceIniPath path(ctx);
    if (path.get() == nullptr) return 0;
    WriteIniString(GetPrinterSectionName(ctx), kBidiExFlagKey, FlagText(flag), path.get());
    return 1;
}

int ReadTwoColorPrintFlag(SettingsContext* ctx, WORD settingId) {
    if (settingId != kId_qdmBidiFuncDataTwoColorPrint) return 0;
    DeviceIniPath path(ctx);
    if (path.get() == nullptr) return 0;
    return ReadIniInt(GetPrinterSectionName(ctx), kTwoColorPrintKey, 0, path.get()) != 0 ? 1 : 0;
}

int WriteTwoColorPrintFlag(SettingsContext* ctx, WORD settingId, DWORD flag) {
    DeviceIniPath path(ctx);
    if (path.get() == nullptr) return 0;
    if (settingId == kId_qdmBidiFuncDataTwoColorPrint)
        WriteIniString(GetPrinterSectionName(ctx), kTwoColorPrintKey, FlagText(flag), path.get());
    return 1;
}

int UpdateBidiFuncData(HANDLE printer, SettingsContext* /*ctx*/, WORD settingId, DWORD flag) {
    if (settingId != kId_qdmBidiFuncDataTwoColorPrint) return 0;
    DWORD bits = 0;
    if (!ReadPrinterDataValue(printer, &bits, sizeof(bits), kBidiFuncDataValue)) bits = 0;
    bits = flag != 0 ? (bits | 1u) : (bits & ~1u);
    return WritePrinterDataBinary(printer, &bits, sizeof(bits), kBidiFuncDataValue);
}

void StoreBidiFuncData(SettingsContext* ctx, WORD settingId, DWORD flag) {
    if (ctx == nullptr) return;
    if (GetServerClientMode(ctx) != 1 && ReadTwoColorPrintFlag(ctx, settingId) == 1)
        WriteTwoColorPrintFlag(ctx, settingId, flag);
    else
        UpdateBidiFuncData(ctx->printer, ctx, settingId, flag);
}

int ApplyStoredBidiSettings(SettingsContext* ctx) {
    return ApplyStoredBidiSettingsVariant(ctx, TRUE);
}

int ApplyStoredBidiSettingsVariant(SettingsContext* ctx, BOOL moveToPrinterData) {
    if (ctx == nullptr) return 1;
    LoadStoredSettings(ctx->printer, kAllAreas, ctx);
    if (GetServerClientMode(ctx) == 1 || !IsBidiConfigured(ctx)) return 1;
    LoadBidiSettingsFile(ctx);
    // A configuration that waited in the INI because printer data could not be
    // written moves there the first time a context is built where it can.
    if (moveToPrinterData && CanWriteBidiPrinterData(ctx)) {
        SaveStoredFields(ctx->printer, ctx, 2, kSaveEvenUnchanged | kSaveStorableExtended);
        DeleteBidiSettingsSection(ctx);
    }
    return 1;
}

int RefreshBidiSettingsFromServer(LPCWSTR fetchedPath, ServerConfigLink* link, SettingsContext* ctx) {
    if (ctx == nullptr || ctx->working == nullptr) return 1;
    const bool named = link != nullptr && link->serverPrinterName[0] != 0;
    const int flag = named ? ReadIniInt(link->serverPrinterName, kBidiFlagKey, 7, fetchedPath) : 7;
    if (flag == 7) {
        // The server keeps no configuration for the printer: neither do we.
        DeleteBidiSettingsSection(ctx);
        return 1;
    }
    WorkingRecord* w = ctx->working;
    WCHAR own[MAX_PATH];
    std::memcpy(own, w->printerName, sizeof(own));
    std::memcpy(w->printerName, link->serverPrinterName, sizeof(w->printerName));
    w->printerName[MAX_PATH - 1] = 0;
    LoadBidiSettingsFromFile(fetchedPath, ctx);
    std::memcpy(w->printerName, own, sizeof(own));
    SaveBidiSettingsToIni(ctx);
    const DWORD one = 1;
    WritePrinterDataBinary(ctx->printer, &one, sizeof(one), kPresetRefreshValue);
    WriteIniString(GetPrinterSectionName(ctx), kPresetRefreshKey, u"1", GetUserIniPath(ctx));
    return 1;
}

void StoreQueriedOptionValue(DWORD /*optionCode*/, WORD settingId, ULONGLONG value, SettingsContext* ctx) {
    // The process-wide switch that would store 0 for option code 1 is never set by
    // the core: the value is always stored as reported.
    SetFieldValue(ctx, settingId, value);
}
