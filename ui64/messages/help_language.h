// The languages the interface library takes from outside its settings: the
// language of the driver's help file, which decides the display language when
// defaults are built, that of the printer's "HelpFileName" value, and the UI
// language of the user's locale, all through the core's language table.
#pragma once

#include "platform/wintypes.h"

struct SettingsContext;

// The UI language code of the driver's help file name; 1 when there is none.
WORD GetHelpLanguageIndex(SettingsContext* ctx);
// The two-letter language code of the driver's help file name; "us" when none.
const WCHAR* GetHelpLanguageCode(SettingsContext* ctx);
// The two-letter code of the printer's "HelpFileName" printer data; "us" when none.
const WCHAR* GetHelpLanguageCodeOfPrinter(HANDLE printer);
// The UI language code of the user's default locale; 0xFFFF when none matches.
WORD GetUserUiLanguage();
// The UI language code of locale `lcid`; 0xFFFF when none matches.
WORD GetUiLanguageOfLcid(LCID lcid);
// The UI language code of the first language row with primary language `primary`
// and, when `sublanguage` is not 0, with that same non-zero sublanguage; 0xFFFF
// when none matches, so a locale naming a sublanguage finds only rows naming it.
WORD FindUiLanguage(WORD primary, WORD sublanguage);
// The primary language id of UI language `code`; 0 when no row has it.
WORD GetLangIdOfUiLanguage(WORD code);

// Copies the help file's language code into the working record and answers that
// copy: from the driver's help file name when the context's language-source switch
// is 1, else from the printer's "HelpFileName" value.
const WCHAR* InitLanguageSuffix(SettingsContext* ctx);
