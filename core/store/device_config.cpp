// Device configuration over the bidirectional channel: when a query runs, where its
// result is kept (printer data, or the device-configuration INI file when printer
// data cannot be written), the support switches and the device's default trays.

#include "core/store/device_config.h"

#include "core/settings/build_switches.h"
#include "core/settings/field_access.h"
#include "core/settings/printer_info.h"
#include "core/settings/setting_id_names.h"
#include "core/settings/settings_context.h"
#include "core/settings/settings_record.h"
#include "core/store/bidi_query.h"
#include "core/store/bidi_switches.h"
#include "core/store/ini_files.h"
#include "core/store/paths.h"
#include "core/store/printer_sections.h"
#include "core/store/registry_data.h"
#include "core/store/server_sync.h"
#include "core/store/settings_files.h"
#include "platform/modules.h"
#include "platform/spooler.h"

namespace {

// A support switch of the user INI's language section; default 1.
BOOL ReadSupportSwitch(SettingsContext* ctx, LPCWSTR key) {
    if (ctx == nullptr) return FALSE;
    LPCWSTR ini = GetUserIniPath(ctx);
    // A missing key reads as 1 and so counts as on, but a user INI that is not a drive path turns
    // the switch off before that default can apply. Any stored number other than 1, such as 2,
    // also reads as off.
    if (!IsDrivePath(ini)) return FALSE;
    return ReadIniInt(StoreSettingsLanguageCode(ctx), key, 1, ini) == 1 ? TRUE : FALSE;
}

}  // namespace

BOOL IsBidiSupportEnabled(SettingsContext* ctx) { return ReadSupportSwitch(ctx, kBidiSupportKey); }

BOOL IsBidiModelCheckEnabled(SettingsContext* ctx) { return ReadSupportSwitch(ctx, kBidiModelCheckKey); }

// Bit 0 alone decides: a stored 3 gives 1, a stored 2 gives 0. A failed read gives 0 as well.
int IsBidiFlagSetInPrinterData(HANDLE printer, SettingsContext* /*ctx*/) {
    DWORD flag = 0;
    return ReadPrinterDataValue(printer, &flag, sizeof(flag), kBidiFlagValue) && (flag & 1) ? 1 : 0;
}

int WriteBidiFlagPrinterData(HANDLE printer, DWORD value, SettingsContext* /*ctx*/) {
    return WritePrinterDataBinary(printer, &value, sizeof(value), kBidiFlagValue);
}

int WriteBidiFuncPrinterData(HANDLE printer, DWORD value, SettingsContext* /*ctx*/) {
    // The value is cut to its low byte, so 0x102 is stored as 0x02.
    const BYTE bits = static_cast<BYTE>(value);
    return WritePrinterDataBinary(printer, &bits, sizeof(bits), kBidiFuncValue);
}

// Tests write access by reading the flag value and writing the same four bytes back, which leaves
// its content as it was. The value must already exist with exactly four bytes; otherwise the
// answer is 0 and no write is tried.
int CanWriteBidiPrinterData(SettingsContext* ctx) {
    if (ctx == nullptr) return 0;
    BYTE value[4] = {};
    DWORD type = 0, needed = 0;
    if (GetPrinterDataW(ctx->printer, kBidiFlagValue, &type, value, sizeof(value), &needed) != ERROR_SUCCESS ||
        needed != sizeof(value))
        return 0;
    return SetPrinterDataW(ctx->printer, kBidiFlagValue, REG_BINARY, value, sizeof(value)) == ERROR_SUCCESS ? 1 : 0;
}

int HasBidiFlagEntry(SettingsContext* ctx) {
    WCHAR path[MAX_PATH];
    if (ctx == nullptr || !GetDeviceConfigIniPath(path, ctx)) return 0;
    // 7 is the default that stands for a missing entry, so a stored 0 still counts as present.
    return ReadIniInt(GetPrinterSectionName(ctx), kBidiFlagKey, 7, path) != 7 ? 1 : 0;
}

int LoadBidiSettingsFromFile(LPCWSTR path, SettingsContext* ctx) {
    if (ctx == nullptr || path == nullptr) return 0;
    const int loaded = LoadSettingsFile(ctx->printer, path, kQstExtended, ctx);
    // This runs even when the load returned 0, and a missing key sets 0. The caller learns the
    // result of the load alone.
    SetBidiFunc(ctx, static_cast<DWORD>(ReadIniInt(GetPrinterSectionName(ctx), kBidiFuncKey, 0, path)));
    return loaded;
}

int LoadBidiSettingsFile(SettingsContext* ctx) {
    WCHAR path[MAX_PATH];
    if (ctx == nullptr || !GetDeviceConfigIniPath(path, ctx)) return 0;
    return LoadBidiSettingsFromFile(path, ctx);
}

int SaveBidiSettingsToIni(SettingsContext* ctx) {
    WCHAR path[MAX_PATH];
    if (ctx == nullptr || !GetDeviceConfigIniPath(path, ctx)) return 0;
    const int saved = ExportSettingsFile(ctx->printer, path, kQstExtended, ctx);
    // The entries below are written whatever the export returned; the function passes on the
    // export's result.
    WriteBidiFlag(ctx, 1);
    WriteBidiFunc(ctx, GetBidiFunc(ctx));
    WriteBidiExFlag(ctx, 1);
    return saved;
}

int DeleteBidiSettingsSection(SettingsContext* ctx) {
    WCHAR path[MAX_PATH];
    if (ctx == nullptr || !GetDeviceConfigIniPath(path, ctx)) return 0;
    // The null key addresses the whole section instead of one entry. The result is 1 whether or
    // not the section existed.
    WriteIniString(GetPrinterSectionName(ctx), nullptr, nullptr, path);
    return 1;
}

// Decides whether a configuration is already known and queries the device only if it is not. In
// client mode 1, or when the INI file has no flag entry, the printer data answers; otherwise
// IsBidiConfigured does.
int RefreshDeviceConfiguration(SettingsContext* ctx, BOOL queryAllowed) {
    if (ctx == nullptr) return 0;
    const bool present = GetServerClientMode(ctx) == 1 || !HasBidiFlagEntry(ctx)
                             ? IsBidiFlagSetInPrinterData(ctx->printer, ctx) != 0
                             : IsBidiConfigured(ctx) != 0;
    // A known configuration returns 1 even with support switched off; the switch then just sets
    // BiDirect to 0.
    if (present) {
        SetBiDirect(ctx, IsBidiSupportEnabled(ctx) ? 1 : 0);
        return 1;
    }
    if (queryAllowed) return QueryDeviceConfiguration(ctx, nullptr, kBidiSilent);
    SetBiDirect(ctx, 0);
    return 0;
}

// Makes a trial connection and closes it again. The result is 1 when the open call returns
// non-zero and also reports a non-zero status.
int CanOpenBidiPrinter(SettingsContext* ctx, DWORD flags) {
    if (ctx == nullptr) return 0;
    BidiLibraryInterface table{};
    HMODULE library = BindBidiLibrary(ctx, flags, &table);
    if (library == nullptr) return 0;
    int result = 0;
    if (table.openPrinter != nullptr) {
        HANDLE connection = nullptr;
        DWORD status = 0;
        if (table.openPrinter(GetPrinterSectionName(ctx), &connection, &status) != 0) {
            result = status != 0 ? 1 : 0;
            // The connection has to be closed before FreeLibrary, because the close function
            // belongs to the library.
            if (table.close != nullptr) table.close(connection);
        }
    }
    FreeLibrary(library);
    return result;
}

namespace {

// Runs the query body, inside the progress window when the flags ask for one.
int RunQueryBody(SettingsContext* ctx, void* progress, DWORD flags) {
    const DeviceQueryProgressHooks* hooks = &kLinkedDeviceQueryProgress;
    if ((flags & kBidiWithProgress) == 0 || hooks == nullptr || hooks->open == nullptr) return RunBidiQuery(ctx, flags);
    const auto owner = static_cast<HWND>(progress);
    // The window handle is not checked, so the query runs even if no window could be opened.
    HWND window = hooks->open(ctx, owner);
    const int result = RunBidiQuery(ctx, flags);
    if (hooks->close != nullptr) hooks->close(owner, window);
    return result;
}

}  // namespace

// Returns 1 after a successful query, and also when no query is needed: the server service is
// connected or support is off. A printer that cannot be opened or a failed query gives 0.
int QueryDeviceConfiguration(SettingsContext* ctx, void* progress, DWORD flags) {
    if (ctx == nullptr) return 0;
    // A printer served through the print-server service takes its configuration from
    // the server's synchronisation, never from the printer.
    if ((IsBuildSwitchOn(kSwitchTrelcomService) || IsBuildSwitchOn(kSwitchHxService)) && GetServerServiceConnectionState(ctx) == 1) return 1;
    int result = 0;
    if (!IsBidiSupportEnabled(ctx)) {
        result = 1;
        SetBiDirect(ctx, 0);
    } else if (IsBidiEnabled(ctx) && CanOpenBidiPrinter(ctx, flags)) {
        if (RunQueryBody(ctx, progress, flags)) {
            // The flag is written before CanWriteBidiPrinterData is asked, since that test needs
            // an existing four-byte value. On a first query this write supplies it.
            WriteBidiFlagPrinterData(ctx->printer, 1, ctx);
            WriteBidiFuncPrinterData(ctx->printer, GetBidiFunc(ctx), ctx);
            SetBiDirect(ctx, 1);
            // With writable printer data the INI section is removed, so that HasBidiFlagEntry
            // finds no entry and the next refresh reads the printer data. Otherwise the INI file
            // takes the result, except in client mode 1.
            if (CanWriteBidiPrinterData(ctx))
                DeleteBidiSettingsSection(ctx);
            else if (GetServerClientMode(ctx) != 1)
                SaveBidiSettingsToIni(ctx);
            result = 1;
        } else {
            SetBiDirect(ctx, 0);
        }
    } else {
        SetBiDirect(ctx, 0);
    }
    // Versions from an earlier query must not outlive a failed one. Switched-off support has
    // result 1 here and keeps them.
    if (result == 0) {
        SetFieldValue(ctx, kId_qdmSystemVersion, 0);
        SetFieldValue(ctx, kId_qdmEmulationVersion, 0);
    }
    return result;
}

// Overwrites the current tray choices with the device's defaults, so a caller needs those default
// fields filled first. When a batch installation settings file exists, the trays stay as they are.
void ApplyDeviceDefaultTrays(SettingsContext* ctx) {
    if (ctx == nullptr || HasBatchInstallSettingsFile(ctx) != 0) return;
    // One default serves both the cover and the back cover.
    const ULONGLONG cover = GetFieldValue(ctx, kId_qdmCoverDefTray);
    SetFieldValue(ctx, kId_qdmCoverInputTray, cover);
    SetFieldValue(ctx, kId_qdmBackCoverInputTray, cover);
    SetFieldValue(ctx, kId_qdmMPInputTray, GetFieldValue(ctx, kId_qdmMPDefTray));
    SetFieldValue(ctx, kId_qdmReverseCoverInputTray, GetFieldValue(ctx, kId_qdmReverseCoverDefTray));
    SetFieldValue(ctx, kId_wdmChapterTray, GetFieldValue(ctx, kId_qdmChapterDefTray1));
}
