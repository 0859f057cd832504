// Install options. The section is always the context's printer name: a caller's
// section name is ignored, so that a renamed printer never takes another's options.

#include "ui64/install/install_options.h"

#include "core/settings/field_access.h"
#include "core/settings/field_catalogue.h"
#include "core/settings/intake/paper_fields.h"
#include "core/settings/setting_id_names.h"
#include "core/settings/settings_context.h"
#include "core/settings/settings_record.h"
#include "core/settings/value_names.h"
#include "core/store/ini_files.h"
#include "core/store/locale_probes.h"
#include "core/store/paths.h"
#include "core/store/user_code.h"
#include "platform/files.h"
#include "ui64/base/interface_paths.h"
#include "ui64/base/ui_state.h"
#include "ui64/intake/user_code_side.h"
#include "ui64/messages/help_language.h"

namespace {

// Read for a key that is missing: options are taken over only when both are there.
constexpr int kMissing = 0x7FFF;
constexpr WORD kNoLanguage = 0xFFFF;
constexpr WORD kJapanese = 0;
constexpr WORD kInch = 1;
constexpr WORD kMillimetre = 0;

// The install-options INI of the settings data folder into `path`; false when the
// folder cannot be had.
bool InstallOptionsPath(WCHAR* path, SettingsContext* ctx) {
    MakeDataFolderPath(path, MAX_PATH, kInstallOptionsIniName, ctx);
    return path[0] != 0;
}

bool FileExists(const WCHAR* path) { return GetFileAttributesW(path) != INVALID_FILE_ATTRIBUTES; }

// Zones 1, 2 and 5 (the Americas) print on Letter in inches.
bool IsLetterZone(ULONGLONG zone) { return zone == 1 || zone == 2 || zone == 5; }

void WriteNumber(const WCHAR* path, const WCHAR* section, const WCHAR* key, int value) {
    WriteIniInt(path, section, value, key);
}

}  // namespace

InstallWorkState* GetInstallWorkState(SettingsContext* ctx) {
    InterfaceUiState* state = GetInterfaceUiState(ctx);
    return state != nullptr ? &state->install : nullptr;
}

bool ReadInstallOptions(const WCHAR*, SettingsContext* ctx) {
    InstallWorkState* state = GetInstallWorkState(ctx);
    WCHAR path[MAX_PATH] = {};
    if (state == nullptr || !InstallOptionsPath(path, ctx) || !FileExists(path)) return false;
    const WCHAR* section = GetSectionNameForPrinter(ctx);
    if (ReadIniInt(section, kInstallDoneKey, kMissing, path) != 0) return false;
    const int language = ReadIniInt(section, kDisplayLanguageKey, kMissing, path);
    if (language == kMissing) return false;
    state->userCodeUse = static_cast<BYTE>(ReadIniInt(section, kUserCodeKey, 0, path));
    state->userCodeFixed = static_cast<BYTE>(ReadIniInt(section, kUserCodeFixKey, 0, path));
    ReadIniString(section, kUserCodeStringKey, u"", state->userCode, 9, path);
    WorkingRecord* w = ctx->working;
    w->defaultLanguage = static_cast<WORD>(language);
    w->defaultPaper = static_cast<WORD>(ReadIniInt(section, kDefaultPaperKey, 0, path));
    w->defaultUnit = static_cast<WORD>(ReadIniInt(section, kDefaultUnitKey, 0, path));
    WriteIniString(section, kInstallDoneKey, u"1", path);
    return true;
}

int DeriveLocaleDefaults(const WCHAR*, SettingsContext* ctx) {
    WorkingRecord* w = ctx->working;
    WORD language = GetUserUiLanguage();
    if (language == kNoLanguage) language = GetHelpLanguageIndex(ctx);
    w->defaultLanguage = language;
    const WORD zone = GetAmericasCountryCode(ctx);
    const bool letter = IsLetterZone(zone);
    w->defaultPaper = letter ? kVal_LETTER : kVal_A4;
    w->defaultUnit = letter ? kInch : kMillimetre;
    w->defaultLocale = letter ? zone : 0;
    return 1;
}

int ApplyInstallOptions(const WCHAR* sectionName, SettingsContext* ctx) {
    InstallWorkState* state = GetInstallWorkState(ctx);
    WCHAR path[MAX_PATH] = {};
    if (state == nullptr || !InstallOptionsPath(path, ctx)) return 0;
    const WCHAR* section = GetSectionNameForPrinter(ctx);
    WorkingRecord* w = ctx->working;
    if (ReadInstallOptions(sectionName, ctx)) {
        SetFieldValue(ctx, kId_qdmLogCodeUse, state->userCodeUse);
        SetFieldText(ctx, FindFieldDescriptor(ctx, kId_qdmLogCode), state->userCode);
        SetUserCodeFIX(ctx, state->userCodeFixed);
        w->defaultLocale = GetAmericasCountryCode(ctx);
    } else {
        DeriveLocaleDefaults(sectionName, ctx);
        WriteNumber(path, section, kDisplayLanguageKey, w->defaultLanguage);
        WriteNumber(path, section, kDefaultPaperKey, w->defaultPaper);
        WriteNumber(path, section, kDefaultUnitKey, w->defaultUnit);
    }
    // The dialogs must speak the help file's language; a Japanese help file brings
    // the Japanese paper and unit with it.
    const WORD helpLanguage = GetHelpLanguageIndex(ctx);
    if (helpLanguage != w->defaultLanguage) {
        if (helpLanguage != kJapanese) {
            w->defaultLanguage = helpLanguage;
            WriteNumber(path, section, kDisplayLanguageKey, w->defaultLanguage);
        } else {
            w->defaultLanguage = kJapanese;
            w->defaultPaper = kVal_A4;
            w->defaultUnit = kMillimetre;
            WriteNumber(path, section, kDisplayLanguageKey, w->defaultLanguage);
            WriteNumber(path, section, kDefaultPaperKey, w->defaultPaper);
            WriteNumber(path, section, kDefaultUnitKey, w->defaultUnit);
        }
    }
    if (ctx->modelRecord->slots[kSlotDriverType].number == 0) {
        w->defaultPaper = kVal_A4;
        WriteNumber(path, section, kDefaultPaperKey, w->defaultPaper);
    }
    SetFieldValue(ctx, kId_qdmLanguageID, w->defaultLanguage);
    SetFieldValue(ctx, kId_qdmDspLanguageID, w->defaultLanguage);
    SetFieldValue(ctx, kId_qdmLocaleID, w->defaultLocale);
    SetFieldValue(ctx, kId_qdmDspUnit, w->defaultUnit);
    SetFieldValue(ctx, kId_dmPaperSize, w->defaultPaper);
    SetFieldValue(ctx, kId_qdmPfectBindFinSize, w->defaultPaper);
    SetFieldValue(ctx, kId_qdmBodyPrint, w->defaultPaper);
    // The record's length and width, the paper's dots and the output paper's sizes
    // follow the paper now chosen: a default record that named Letter and kept A4's
    // sizes would change under the first setting that re-derives them.
    ApplySourcePaper(ctx, w->defaultPaper);
    ApplyOutputPaper(ctx, static_cast<WORD>(GetFieldValue(ctx, kId_qdmOutPaperSize)));
    return 1;
}

int RewriteInstallOptions(const WCHAR* sectionName, SettingsContext* ctx) {
    WCHAR path[MAX_PATH] = {};
    if (GetInstallWorkState(ctx) == nullptr || !InstallOptionsPath(path, ctx)) return 0;
    const WCHAR* section = GetSectionNameForPrinter(ctx);
    WriteNumber(path, section, kDisplayLanguageKey, static_cast<int>(GetSnapshotFieldValue(ctx, kId_qdmLanguageID)));
    WriteNumber(path, section, kDefaultPaperKey,
                IsLetterZone(GetSnapshotFieldValue(ctx, kId_qdmLocaleID)) ? kVal_LETTER : kVal_A4);
    WriteNumber(path, section, kDefaultUnitKey, static_cast<int>(GetSnapshotFieldValue(ctx, kId_qdmDspUnit)));
    UpdateUserCodeIni(section, 0, ctx);
    WriteIniString(section, kInstallDoneKey, u"0", path);
    ReadInstallOptions(sectionName, ctx);
    return 1;
}
