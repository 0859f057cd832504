// User codes: whether a printer sends an accounting code with each job, which code,
// and whether the user may change it, kept per printer in the install-options INI
// beside the code last used on any printer.
#pragma once

#include "core/store/ini_key_names.h"
#include "platform/wintypes.h"

struct SettingsContext;

// 1 while the user-code switch is off (it is in this product: the settings record
// and the stored settings keep the user code); else LoadUserCodeForPrinter.
int ApplyUserCodeDefaultsIfEnabled(SettingsContext* ctx);
// 1 without a change for a connection to a print server whose qdmServerLogCode is
// set (the server's code stands); else LoadUserCodeSettings.
int LoadUserCodeForPrinter(SettingsContext* ctx);
// Takes the printer's user-code values (seeded from the last used code, and written
// back, when the printer has none yet) into qdmLogCodeUse, qdmLogCode, qdmDllLogCode
// and the fixed-code flag. 1, or 0 without memory (nothing changed).
int LoadUserCodeSettings(SettingsContext* ctx);
