// The administrator's function numbers: up to 16 user-information functions read
// from a file the driver INI names (per user, driver or printer), and up to 8
// printer-information functions with their support mask read from the driver INI.
// Both are work fields, rebuilt by every stored-settings load that runs them.

#include "core/store/admin_functions.h"

#include <iterator>

#include "core/settings/build_switches.h"
#include "core/settings/field_access.h"
#include "core/settings/setting_id_names.h"
#include "core/settings/settings_context.h"
#include "core/settings/system_path_prefix.h"
#include "core/settings/text_buffers.h"
#include "core/settings/wide_text_ops.h"
#include "core/store/ini_files.h"
#include "core/store/paths.h"
#include "core/store/printer_sections.h"
#include "core/store/registry_data.h"
#include "platform/heap.h"
#include "platform/registry.h"
#include "platform/security.h"

namespace {

// Turns INI entries and one registry value into work fields. The user side resolves a file and
// section through PrepareUserInformation the first time a build switch calls for them, then keeps
// both for the rest of the loop. The printer side reads a function from the driver INI only when
// its mask bit is set. LoadUserInformationFunctions rewrites all sixteen wdmSpecial fields, so
// ApplyUserDriverSettingsSwitch, which overwrites the second one, has to come after it for its
// value to last.
constexpr int kUserFunctionCount = 16;
constexpr int kPrinterFunctionCount = 8;
constexpr DWORD kUserNameLength = 256;

// Writes "<prefix><n>" into `key`.
void NumberedKey(WCHAR* key, int capacity, const WCHAR* prefix, int n) {
    wtext::CopyCut(key, capacity, prefix);
    const int used = wtext::Length(key);
    wtext::FormatDecimal(key + used, capacity - used, static_cast<unsigned>(n));
}

// Finds the user-information file and the section whose functions apply; false at
// the first step that fails.
bool PrepareUserInformation(SettingsContext* ctx, WCHAR* file, WCHAR* section) {
    WCHAR driverIni[MAX_PATH];
    LPCWSTR iniName = ctx->modelRecord != nullptr ? ctx->modelRecord->slots[kSlotDriverIniName].text : nullptr;
    MakeDriverFolderPath(driverIni, MAX_PATH, iniName, ctx);
    if (driverIni[0] == 0) return false;
    if (ReadIniString(GetPrinterSectionName(ctx), kUserInformationFileKey, u"", file, MAX_PATH, driverIni) == 0)
        return false;
    if (!ExpandSystemPathPrefix(file, MAX_PATH, ctx) || file[0] == 0) return false;
    WCHAR kind[MAX_PATH];
    // SectionName holds a kind, not a section: the word User, Driver or Printer decides which name
    // is used, and any other word fails.
    if (ReadIniString(u"Common", u"SectionName", u"", kind, MAX_PATH, file) == 0) return false;
    if (wtext::EqualNoCase(kind, u"User")) {
        // GetUserNameW counts the terminator in its length, and 257 characters fit the MAX_PATH
        // (260) section buffer the caller must supply.
        DWORD length = kUserNameLength + 1;
        return GetUserNameW(section, &length) != FALSE;
    }
    if (wtext::EqualNoCase(kind, u"Driver")) return wtext::CopyCut(section, MAX_PATH, GetDriverSectionName(ctx)) > 0;
    if (wtext::EqualNoCase(kind, u"Printer")) return wtext::CopyCut(section, MAX_PATH, GetPrinterSectionName(ctx)) > 0;
    return false;
}

}  // namespace

void LoadUserInformationFunctions(SettingsContext* ctx) {
    if (ctx == nullptr) return;
    WCHAR file[MAX_PATH] = {};
    WCHAR section[MAX_PATH] = {};
    bool prepared = false;
    for (int i = 0; i < kUserFunctionCount; ++i) {
        WORD field = static_cast<WORD>(kId_wdmSpecial1 + i);
        if (!IsBuildSwitchOn(i)) {
            SetFieldValue(ctx, field, 0);
            continue;
        }
        if (!prepared && !PrepareUserInformation(ctx, file, section)) {
            // Preparation is still pending only while every earlier switch was off, so the fields
            // before this one are already 0 and the whole set ends up 0.
            for (WORD rest = field; rest <= kId_wdmSpecial16; ++rest) SetFieldValue(ctx, rest, 0);
            return;
        }
        prepared = true;
        WCHAR key[24];
        NumberedKey(key, static_cast<int>(std::size(key)), u"Function", i + 1);
        // Key numbers are one-based: i = 0 reads Function1 into wdmSpecial1. An absent key gives
        // the default 0.
        SetFieldValue(ctx, field, static_cast<DWORD>(ReadIniInt(section, key, 0, file)));
    }
}

DWORD ReadUserDriverSettingsSwitch() {
    HKEY key = nullptr;
    if (RegOpenKeyExW(HKEY_CURRENT_USER, kUserSettingsRegistryKey, 0, KEY_READ, &key) != ERROR_SUCCESS) return 0;
    DWORD value = 0, size = sizeof(value), type = 0;
    LONG status = RegQueryValueExW(key, kUserSettingsEnabledValue, nullptr, &type, reinterpret_cast<BYTE*>(&value),
                                   &size);
    RegCloseKey(key);
    // The query sets size to the bytes it delivered, so a value shorter than a DWORD is refused
    // here; a longer one already fails the status test.
    if (status != ERROR_SUCCESS || size != sizeof(value)) return 0;
    // The stored number moves up by one, which leaves 0 for unknown: 1 gives 2, 0 gives 1, and 7
    // gives 0.
    return value == 1 ? 2 : value == 0 ? 1 : 0;
}

void ApplyUserDriverSettingsSwitch(SettingsContext* ctx) {
    if (ctx == nullptr || !IsBuildSwitchOn(kSwitchUserDriverSettings)) return;
    SetFieldValue(ctx, kId_wdmSpecial2, ReadUserDriverSettingsSwitch());
}

void LoadPrinterInfoFunctions(SettingsContext* ctx) {
    if (ctx == nullptr) return;
    LPWSTR ini = GetDriverIniPath(ctx);
    // No buffer is requested when the path is not a drive path, so one null test covers both that
    // case and a failed allocation.
    void* work = IsDrivePath(ini) ? AllocZeroedBuffer(2 * MAX_PATH) : nullptr;
    if (work == nullptr) {
        for (int i = 0; i < kPrinterFunctionCount; ++i) {
            SetFieldValue(ctx, static_cast<WORD>(kId_wdmPrnInfoFunc0 + i), 0);
            SetFieldValue(ctx, static_cast<WORD>(kId_wdmPrnInfoFuncSupport0 + i), 0);
        }
        return;
    }
    DWORD mask = static_cast<DWORD>(ReadIniInt(StoreSettingsLanguageCode(ctx), u"PrnInfoFuncSupport", 0, ini));
    for (int i = 0; i < kPrinterFunctionCount; ++i) {
        // Mask 5 (binary 101) enables functions 0 and 2; the other six are stored as 0 without
        // their keys being read. Bits above 7 have no effect.
        DWORD supported = (mask >> i) & 1;
        DWORD value = 0;
        if (supported) {
            auto* key = static_cast<WCHAR*>(work);
            // Numbering starts at 0 here, unlike the Function keys: bit 2 goes with PrnInfoFunc2.
            NumberedKey(key, MAX_PATH, u"PrnInfoFunc", i);
            value = static_cast<DWORD>(ReadIniInt(GetDriverSectionName(ctx), key, 0, ini));
        }
        SetFieldValue(ctx, static_cast<WORD>(kId_wdmPrnInfoFuncSupport0 + i), supported);
        SetFieldValue(ctx, static_cast<WORD>(kId_wdmPrnInfoFunc0 + i), value);
    }
    GlobalFree(work);
}
