// Language lookups of the interface library: the two letters before the extension
// of a help file name, and the user's locale, each turned into a UI language code
// through the core's language table.

#include "ui64/messages/help_language.h"

#include <iterator>

#include "core/settings/language_table.h"
#include "core/settings/settings_context.h"
#include "core/settings/wide_text_ops.h"
#include "core/store/printer_sections.h"
#include "core/store/registry_data.h"
#include "platform/locale.h"
#include "ui64/base/driver_values.h"
#include "ui64/base/ui_state.h"

namespace {

constexpr WORD kNoUiLanguage = 0xFFFF;
// Characters of the printer's "HelpFileName" value read (2,050 bytes).
constexpr int kHelpValueChars = 1025;

// The driver's help file name in the working record's scratch text, or null when
// the driver has none.
const WCHAR* DriverHelpFileName(SettingsContext* ctx) {
    if (ctx == nullptr || ctx->working == nullptr) return nullptr;
    WCHAR* scratch = ctx->working->textScratch;
    const auto size = static_cast<DWORD>(std::size(ctx->working->textScratch));
    scratch[0] = 0;
    if (!GetHelpFileBaseName(scratch, size, ctx)) return nullptr;
    scratch[size - 1] = 0;
    return scratch[0] != 0 ? scratch : nullptr;
}

}  // namespace

WORD GetHelpLanguageIndex(SettingsContext* ctx) {
    return GetLanguageIdFromFileName(DriverHelpFileName(ctx));
}

const WCHAR* GetHelpLanguageCode(SettingsContext* ctx) {
    return GetLanguageCodeFromFileName(DriverHelpFileName(ctx));
}

const WCHAR* GetHelpLanguageCodeOfPrinter(HANDLE printer) {
    WCHAR value[kHelpValueChars] = {};
    // The last character stays zero whatever the value holds.
    if (!ReadPrinterDataValue(printer, value, (kHelpValueChars - 1) * sizeof(WCHAR), kHelpFileNameValue))
        return GetLanguageCodeFromFileName(nullptr);
    return GetLanguageCodeFromFileName(value[0] != 0 ? value : nullptr);
}

WORD GetUserUiLanguage() {
    return GetUiLanguageOfLcid(GetUserDefaultLCID());
}

WORD GetUiLanguageOfLcid(LCID lcid) {
    return FindUiLanguage(static_cast<WORD>(lcid & 0x3FF), static_cast<WORD>((lcid >> 10) & 0x3F));
}

WORD FindUiLanguage(WORD primary, WORD sublanguage) {
    for (const LanguageRow* row = GetLanguageTable(); row->code != kLanguageTableEnd; ++row) {
        if (row->primary != primary) continue;
        if (sublanguage != 0 && row->sublanguage != sublanguage) continue;
        return row->code;
    }
    return kNoUiLanguage;
}

WORD GetLangIdOfUiLanguage(WORD code) {
    return GetLanguageLangId(code, nullptr);
}

const WCHAR* InitLanguageSuffix(SettingsContext* ctx) {
    if (ctx == nullptr || ctx->working == nullptr) return nullptr;
    const InterfaceUiState* state = GetInterfaceUiState(ctx);
    if (state == nullptr || state->helpLanguageSource != 1) return CacheHelpFileLanguageCode(ctx);
    WCHAR* code = ctx->working->languageCode;
    wtext::CopyCut(code, static_cast<int>(std::size(ctx->working->languageCode)), GetHelpLanguageCode(ctx));
    return code;
}
