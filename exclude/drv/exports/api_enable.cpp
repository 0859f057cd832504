// Opening and closing a handle of the driver interface: the offered version read
// from the printer's driver INI, the context and per-handle state that Enable builds
// (undone entirely on any failure), the interface's own quality-list entry and stamp
// slot, and the version in force that Init fixes for every handle.

#include "exclude/drv/exports/api_enable.h"

#include <cstring>

#include "core/settings/api_state.h"
#include "core/settings/build_switches.h"
#include "core/settings/context_cache.h"
#include "core/settings/field_access.h"
#include "core/settings/intake/default_settings.h"
#include "core/settings/modules/chapters_module.h"
#include "core/settings/setting_id_names.h"
#include "core/settings/settings_context.h"
#include "core/settings/settings_record.h"
#include "core/settings/snapshot_stack.h"
#include "core/store/ini_files.h"
#include "core/store/ini_key_names.h"
#include "core/store/message_texts.h"
#include "core/store/paths.h"
#include "core/store/preset_lists.h"
#include "core/store/user_lists.h"
#include "exclude/drv/exports/enable_steps.h"
#include "exclude/drv/frame/api_frame.h"
#include "exclude/drv/frame/api_handles.h"
#include "exclude/drv/support/load_share_table.h"
#include "exclude/drv/support/offer_tests.h"
#include "exclude/drv/support/settings_fixups.h"
#include "platform/codepage.h"
#include "platform/devmode.h"
#include "platform/heap.h"
#include "platform/profile.h"
#include "platform/winddiui.h"

namespace {

// Characters (terminator included) a printer name may have when the offer is read
// and when a handle is opened.
constexpr int kOfferNameChars = 256;
constexpr int kEnableNameChars = 261;
// The text of the interface's quality-list entry.
constexpr UINT kStringCurrentSettings = 922;
constexpr int kQualityListEntry = 128;
constexpr int kApiStampSlot = 256;
constexpr int kListTextChars = 260;

// `name` from the ANSI page into `wide` (`capacity` characters); false for a name
// that does not fit whole: a cut name could open another printer.
bool ToWideName(const char* name, WCHAR* wide, int capacity) {
    return MultiByteToWideChar(CP_ACP, 0, name, -1, wide, capacity) > 0;
}

// Appends `text` at `length` in `buffer` (MAX_PATH characters); false when it does
// not fit.
bool AppendText(WCHAR* buffer, int* length, const WCHAR* text) {
    for (int i = 0; text[i] != 0; ++i) {
        if (*length + 1 >= MAX_PATH) return false;
        buffer[(*length)++] = text[i];
    }
    buffer[*length] = 0;
    return true;
}

// Enable's step for the quality-list entry the user macro 160 stands for: entry 0's
// file with the character before its extension's full stop turned into "y", named by
// message 922. The entry is written only when that character lies in the file name
// itself: a full stop first, right after the last backslash or in a folder name
// would change the byte before the text, the backslash or a folder.
bool WriteInterfaceQualityEntry(SettingsContext* ctx) {
    auto* value = static_cast<WCHAR*>(GlobalAlloc(GPTR, kListTextChars * sizeof(WCHAR)));
    if (value == nullptr) return false;
    LPCWSTR section = GetPrinterListSection(ctx);
    LPWSTR iniPath = GetUserIniPath(ctx);
    WCHAR key[kUserListKeyLength];
    ReadIniString(section, MakeQualityListKey(key, 0), u"", value, kListTextChars, iniPath);
    int lastStop = -1;
    int lastBackslash = -1;
    for (int i = 0; value[i] != 0; ++i) {
        if (value[i] == u'.') lastStop = i;
        if (value[i] == u'\\') lastBackslash = i;
    }
    if (lastStop >= 1 && lastStop - 1 > lastBackslash) {
        value[lastStop - 1] = u'y';
        WriteIniString(section, MakeQualityListKey(key, kQualityListEntry), value, iniPath);
        WCHAR name[kListTextChars] = {};
        LoadMessageText(ctx, kStringCurrentSettings, name, kListTextChars, FALSE);
        WCHAR nameKey[kUserListKeyLength + 8];
        MakeQualityListKey(nameKey, kQualityListEntry);
        int length = 0;
        while (nameKey[length] != 0) ++length;
        std::memcpy(nameKey + length, kNameSuffix, sizeof(kNameSuffix));
        WriteIniString(section, nameKey, name, iniPath);
    }
    GlobalFree(value);
    return true;
}

// Enable's step for the interface's stamp slot: a copy of stamp 0 without its text,
// made once; the settings are left as they were.
void EnsureApiStampSlot(SettingsContext* ctx) {
    if (HasApiStampSlot(ctx)) return;
    PushSettingsSnapshot(ctx);
    LoadStamp(ctx, 0);
    SetFieldValue(ctx, kId_wdmWmCharName, 0);
    SaveStamp(ctx, kApiStampSlot);
    PopSettingsSnapshot(ctx, TRUE);
}

// Enable's step 8: the interface state of a context with a working record. False on
// a failed allocation, with the version in force as it was.
bool BuildApiState(SettingsContext* ctx, const WCHAR* name) {
    WorkingRecord* working = ctx->working;
    int length = 0;
    while (name[length] != 0) ++length;
    if (length >= MAX_PATH) return false;
    std::memcpy(working->printerName, name, (length + 1) * sizeof(WCHAR));

    auto* state = static_cast<ApiState*>(GlobalAlloc(GPTR, sizeof(ApiState)));
    if (state == nullptr) return false;
    working->interfaceState = state;

    const int saved = GetCurrentApiVersion();
    SetCurrentApiVersion(GetOfferedApiVersion());
    const UINT bufferSize = GetSettingsBufferSize();
    state->judgeSnapshot = GlobalAlloc(GPTR, kJudgeSnapshotEntries * sizeof(StatusJudgeEntry));
    state->qualityCopy = state->judgeSnapshot != nullptr ? static_cast<BYTE*>(GlobalAlloc(GPTR, bufferSize)) : nullptr;
    if (state->qualityCopy != nullptr) {
        if (ctx->settings != nullptr) std::memcpy(state->qualityCopy, ctx->settings, bufferSize);
        state->lastError = kApiErrorNone;
    }
    SetCurrentApiVersion(saved);
    if (state->qualityCopy == nullptr) return false;

    if (EnsureChapterArray(ctx) == nullptr) return false;
    working->chapters.rowsLoaded = 0;
    EnsureChapterSettingsLoaded(ctx);
    return true;
}

// Enable's steps 7-13 on the new context; false on a failure.
bool PrepareContext(SettingsContext* ctx, const WCHAR* name) {
    ResetShiftWhenUnsupported(ctx);
    if (ctx->working != nullptr && !BuildApiState(ctx, name)) return false;
    SetEnvironmentBytes(ctx);
    SetOsKindByPlatform(ctx);
    if (!WriteInterfaceQualityEntry(ctx)) return false;
    EnsureApiStampSlot(ctx);
    BindFieldControlNode(kId_qdmPresetNo, ctx);
    FillLoadShareAvailability(ctx);
    return true;
}

}  // namespace

void GetApiDriverIniPath(HANDLE printer, WCHAR* path) {
    path[0] = 0;
    LPCWSTR name = GetSettingsContextTemplate().modelRecord->slots[kSlotDriverIniName].text;
    if (name == nullptr) return;
    int length = 0;
    if (name[0] != 0 && name[1] == u':') {
        if (!AppendText(path, &length, name)) path[0] = 0;
        return;
    }
    // Without driver information the bare file name stands: the system's profile
    // functions then look in the Windows folder.
    if (printer != nullptr) length = ReadDriverFolder(printer, path, MAX_PATH);
    path[length] = 0;
    if (!AppendText(path, &length, name)) path[0] = 0;
}

int ReadApiVersionFromIni(const char* printerName) {
    WCHAR wide[kOfferNameChars];
    HANDLE printer = nullptr;
    if (!ToWideName(printerName, wide, kOfferNameChars) || !OpenPrinterW(wide, &printer, nullptr)) printer = nullptr;
    WCHAR path[MAX_PATH];
    GetApiDriverIniPath(printer, path);
    if (printer != nullptr) ClosePrinter(printer);
    if (path[0] == 0) return -1;
    return static_cast<int>(GetPrivateProfileIntW(kApiIniSection, kApiIniVersionKey, -1, path));
}

int CheckApiVersion(const char* printerName) {
    if (printerName == nullptr || printerName[0] == 0) return 0;
    int version = ReadApiVersionFromIni(printerName);
    // A missing key, an unreadable INI and any negative value all offer the version
    // every driver of this kind has.
    if (version < 0) version = GetBuildSwitchOn() ? kApiVersionAtLoad : 0;
    if (version > kApiHighestVersion) version = kApiHighestVersion;
    SetOfferedApiVersion(version);
    if (version <= kApiVersionAtLoad) SetCurrentApiVersion(version);
    return version;
}

ApiHandle EnableApiHandle(const char* printerName) {
    if (printerName == nullptr || printerName[0] == 0) return 0;
    CheckApiVersion(printerName);
    const int saved = GetCurrentApiVersion();
    SetCurrentApiVersion(GetOfferedApiVersion());
    BuildEnableBitmaps();
    SetCurrentApiVersion(saved);

    WCHAR name[kEnableNameChars];
    HANDLE printer = nullptr;
    if (!ToWideName(printerName, name, kEnableNameChars) || !OpenPrinterW(name, &printer, nullptr)) return 0;

    // The printer's settings record passes through the printer-interface library
    // once, as every program's first request for it does.
    const LONG recordSize = DocumentPropertiesW(nullptr, printer, name, nullptr, nullptr, 0);
    void* record = recordSize >= 1 ? GlobalAlloc(GPTR, static_cast<SIZE_T>(recordSize)) : nullptr;
    if (record == nullptr) {
        ClosePrinter(printer);
        return 0;
    }
    DocumentPropertiesW(nullptr, printer, name, static_cast<DEVMODEW*>(record), nullptr, DM_OUT_BUFFER);
    GlobalFree(record);

    SettingsContext* ctx = CreateSettingsContext(printer, printer, name, kModeDriverInterface);
    if (ctx == nullptr) {
        ClosePrinter(printer);
        return 0;
    }
    ApiHandle handle = PrepareContext(ctx, name) ? RegisterApiHandle(ctx) : 0;
    if (handle == 0) {
        DisableApiHandle(ctx);
        SetCurrentApiVersion(saved);
    }
    ClosePrinter(printer);
    return handle;
}

void DisableApiHandle(SettingsContext* ctx) {
    if (ctx == nullptr) return;
    if (ApiState* state = GetApiState(ctx)) {
        if (state->judgeSnapshot != nullptr) GlobalFree(state->judgeSnapshot);
        state->judgeSnapshot = nullptr;
        if (state->qualityCopy != nullptr) GlobalFree(state->qualityCopy);
        state->qualityCopy = nullptr;
        GlobalFree(state);
        ctx->working->interfaceState = nullptr;
    }
    ReleaseSettingsContext(ctx);
    FlushContextCache(1);
}

int InitApiVersion(SettingsContext* ctx, LONG requested) {
    if (ctx == nullptr) return 0;
    const LONG offered = GetOfferedApiVersion();
    if (requested < 0) requested = 0;
    SetCurrentApiVersion(requested < offered ? requested : offered);
    return 1;
}
