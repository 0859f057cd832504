// Section names of a printer's INI values (the printer's own section, the driver's
// section, the language section), the help file's language and the driver id the
// driver INI gives.
#pragma once

#include "platform/wintypes.h"

struct SettingsContext;

// The working record's printer name, filled from the printer's level-2 information
// when empty; an empty text when the information cannot be read.
LPCWSTR GetPrinterSectionName(SettingsContext* ctx);
// The working record's driver name, filled from the printer's level-2 information
// when empty, and from the ModelRecord's default section "US" when the printer
// names none.
LPCWSTR GetDriverSectionName(SettingsContext* ctx);
// Copies the letters of qdmLanguageID into the working record's language code and
// answers that copy.
LPCWSTR StoreSettingsLanguageCode(SettingsContext* ctx);
// Copies the language code of the installed help file into the working record's
// language code and answers that copy.
LPCWSTR CacheHelpFileLanguageCode(SettingsContext* ctx);

// The language of the printer's "HelpFileName" printer data (the two letters before
// its extension, read into the working record's text scratch): its canonical
// letters, "us" when the value is missing or names no language; its language code,
// 1 when missing.
LPCWSTR GetHelpFileLanguageCode(SettingsContext* ctx);
WORD GetHelpFileLanguageId(SettingsContext* ctx);

// Sets qdmDriverID to the "DriverID" key of the driver INI's driver section (0 when
// the key is missing or the driver INI path has no drive) and answers it.
DWORD LoadDriverId(SettingsContext* ctx);
