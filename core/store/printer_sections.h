// Section names of a printer's INI values: the printer's own section, the driver's
// section and the language codes kept in the working record.
#pragma once

#include "platform/wintypes.h"

struct SettingsContext;

// The working record's driver name, filled from the printer's level-2 information
// when empty, and from the ModelRecord's default section when the printer names none.
LPCWSTR GetDriverSectionName(SettingsContext* ctx);
// Copies the language code of the installed help file into the working record's
// language code and answers that copy.
LPCWSTR CacheHelpFileLanguageCode(SettingsContext* ctx);
