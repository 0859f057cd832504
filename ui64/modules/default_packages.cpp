// Default preset and quality packages. The quality installer runs the core's walk
// over a package's default list, the one the preset installer runs, with its own
// keys and add step; the reinstallation is the core's reconciliation of the stored
// presets with the user asked before any preset is dropped.

#include "ui64/modules/default_packages.h"

#include <algorithm>
#include <iterator>

#include "core/settings/dialog_id_names.h"
#include "core/settings/field_access.h"
#include "core/settings/platform_checks.h"
#include "core/settings/setting_id_names.h"
#include "core/settings/settings_context.h"
#include "core/settings/text_buffers.h"
#include "core/settings/wide_text_ops.h"
#include "core/store/default_presets.h"
#include "core/store/field_persistence.h"
#include "core/store/ini_files.h"
#include "core/store/ini_key_names.h"
#include "core/store/paths.h"
#include "core/store/preset_lists.h"
#include "core/store/printer_data_names.h"
#include "core/store/printer_sections.h"
#include "core/store/user_lists.h"
#include "platform/dialogs.h"
#include "platform/heap.h"
#include "platform/spooler.h"
#include "platform/winuser.h"
#include "ui64/base/ini_sections.h"
#include "ui64/base/interface_paths.h"
#include "ui64/base/ui_switches.h"
#include "ui64/dialog/dialog_engine.h"
#include "ui64/dialog/dialog_launcher.h"
#include "ui64/dialog/engine_state.h"
#include "ui64/features/quality_lists.h"
#include "ui64/messages/message_boxes.h"

namespace {

inline constexpr const WCHAR* kPresetSplitSections[] = {kConditionSection, kDisableSection};

// A quality copy is converted with the quality members.
constexpr DWORD kConvertQualityCopy = 16;
// A combined file's section is read with at most this many characters.
constexpr DWORD kSplitSectionChars = 30720;
constexpr WORD kDropPresetsMessage = 10017;
constexpr WORD kRefreshNoticeMessage = 7004;
constexpr int kPresetRefreshSwitch = 1;
constexpr int kDeviceArea = 2;
// Kinds of RefreshDefaultPresets.
enum : int { kRefreshFromDocumentSheet = 0, kRefreshExplicit = 1, kRefreshFromDeviceSheet = 2 };

// The quality list's add step: every default joins the list under its
// "qualityname" ("NoName" when it has none).
bool AddDefaultQuality(const DefaultFileEntry& entry, DWORD, SettingsContext* ctx, void*) {
    if (!qvexui::AcceptAnyDefaultFile(entry.source)) return true;
    WCHAR name[MAX_PATH] = {};
    qvexui::ReadQualityFileName(entry.source, GetLanguageSection(ctx), name);
    qvexui::AddNamedQualityEntry(ctx, entry.copy, name);
    return true;
}

// The package list of the default quality entries: no limit, no rules, no keep list.
constexpr DefaultFileList kDefaultQualityList = {kPackageQualityCountKey, kPackageQualityEntryKey, kQualityDoneKey,
                                                 kConvertQualityCopy, &AddDefaultQuality};

// The user's answer to dropping presets: 0 after Cancel.
int AskToDropPresets(SettingsContext* ctx) {
    return ShowWarningOkCancel(ctx, nullptr, kDropPresetsMessage) == IDCANCEL ? 0 : 1;
}

// Low byte of integer `key` of the printer section of the user INI.
int ReadUserIniByte(SettingsContext* ctx, const WCHAR* key) {
    return ReadIniInt(GetPrinterListSection(ctx), key, 0, GetUserIniPath(ctx)) & 0xFF;
}

// Splits one list of the package: for each entry, the combined file's sections named
// by each of `sections` followed by the entry's file name become those sections of
// the entry's file.
void SplitDefaultList(const WCHAR* package, const WCHAR* language, const WCHAR* countKey, const WCHAR* entryKey,
                      const WCHAR* const* sections, int sectionCount, WCHAR* combined, WCHAR* file,
                      SettingsContext* ctx) {
    if (!ReadDefaultFileEntry(package, language, entryKey, 0, combined, ctx)) return;
    // The same bound the installers read the list to: a count past it names entries
    // no installer would take.
    const int count = std::min(ReadIniInt(language, countKey, 0, package), kMaxDefaultEntries);
    for (int n = 1; n <= count; ++n) {
        if (!ReadDefaultFileEntry(package, language, entryKey, n, file, ctx)) continue;
        // An entry without a folder part is the file name as it stands.
        const WCHAR* name = FindFileBaseName(file);
        for (int s = 0; s < sectionCount; ++s) {
            WCHAR section[kSectionNameLength + MAX_PATH];
            if (!wtext::Copy(section, static_cast<int>(std::size(section)), sections[s]) ||
                !wtext::Append(section, static_cast<int>(std::size(section)), name))
                continue;
            CopyIniSection(combined, section, file, sections[s], kSplitSectionChars);
        }
    }
}

}  // namespace

bool ReadPackageDefaultQst(WCHAR* buffer, SettingsContext* ctx) {
    if (buffer == nullptr) return false;
    buffer[0] = 0;
    if (ctx == nullptr || ctx->working == nullptr) return false;
    const WCHAR* driverIni = GetDriverIniPath(ctx);
    if (!IsDrivePath(driverIni)) return false;
    ReadIniString(StoreSettingsLanguageCode(ctx), kDefaultPackageKey, u"", buffer, MAX_PATH, driverIni);
    return buffer[0] != 0;
}

int InstallDefaultQualityFiles(const WCHAR* packagePath, const WCHAR* languageCode, DWORD flags,
                               SettingsContext* ctx) {
    if (ctx == nullptr || ctx->working == nullptr || packagePath == nullptr || languageCode == nullptr) return 0;
    if (flags & kInstallAddToList) qvexui::ResetQualityCount(ctx);
    return WalkDefaultFiles(packagePath, languageCode, flags, ctx, kDefaultQualityList, nullptr);
}

int ReinstallDefaultPresets(SettingsContext* ctx, int mode) {
    const bool ask = (mode & 0xFF) != 0;
    return ReconcileStoredPresets(ctx, kKeepPresetsWithoutExtension, ask ? &AskToDropPresets : nullptr);
}

int RefreshDefaultPresets(SettingsContext* ctx, int mode) {
    if (ctx == nullptr || ctx->working == nullptr) return 1;
    if (!IsRefreshSwitchOn(kPresetRefreshSwitch)) return 1;
    const int packInstalled = ReadUserIniByte(ctx, kPackInstallDoneKey);
    int kind = mode;
    if (kind == kRefreshFromDeviceSheet && packInstalled == 1) return 1;
    if (kind == kRefreshFromDocumentSheet && (GetFieldValue(ctx, kId_qdmBiDirect) == 1 || packInstalled == 1))
        kind = kRefreshExplicit;
    if (ReadUserIniByte(ctx, kPresetRefreshKey) != 0) return 1;

    if (kind == kRefreshFromDocumentSheet || kind == kRefreshFromDeviceSheet) {
        if (IsTerminalServicesCached(ctx->printer)) return 1;
        ShowMessageWithStyle(ctx, nullptr, kRefreshNoticeMessage, MB_ICONINFORMATION, 0);
    }
    if (kind == kRefreshFromDocumentSheet) {
        // The installed options must be confirmed first: the dialog runs without
        // its Cancel button, over the sheet the user is in.
        SetForcedOptions(ctx, 1);
        const int answer = OpenSubDialog(ctx, kOpenSubDialog, kIdd_DIALOG_OPTION, GetActiveWindow());
        SetForcedOptions(ctx, 0);
        if (answer != IDOK) return 1;
        SaveStoredFields(ctx->printer, ctx, kDeviceArea, 0);
    }
    ReinstallDefaultPresets(ctx, 0);
    WriteIniString(GetPrinterListSection(ctx), kPresetRefreshKey, u"1", GetUserIniPath(ctx));
    const DWORD one = 1;
    SetPrinterDataW(ctx->printer, kPresetRefreshValue, REG_DWORD, reinterpret_cast<const BYTE*>(&one), sizeof one);
    return 1;
}

bool SplitCombinedDefaultFiles(SettingsContext* ctx) {
    if (ctx == nullptr || ctx->working == nullptr) return true;
    auto* paths = static_cast<WCHAR*>(AllocZeroedBuffer(3 * MAX_PATH * sizeof(WCHAR)));
    if (paths == nullptr) return false;
    WCHAR* package = paths;
    WCHAR* combined = paths + MAX_PATH;
    WCHAR* file = paths + 2 * MAX_PATH;
    if (ReadPackageDefaultQst(package, ctx)) {
        ResolveDriverRelativePath(package, MAX_PATH, ctx);
        WCHAR language[8] = {};
        wtext::CopyCut(language, static_cast<int>(std::size(language)), StoreSettingsLanguageCode(ctx));
        const WCHAR* presetSections[] = {kPresetSplitSections[0], kPresetSplitSections[1], language};
        SplitDefaultList(package, language, kPackagePresetCountKey, kPackagePresetEntryKey, presetSections,
                         static_cast<int>(std::size(presetSections)), combined, file, ctx);
        const WCHAR* qualitySections[] = {language};
        SplitDefaultList(package, language, kPackageQualityCountKey, kPackageQualityEntryKey, qualitySections, 1, combined, file,
                         ctx);
    }
    GlobalFree(paths);
    return true;
}
