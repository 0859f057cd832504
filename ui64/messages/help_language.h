// The language of the driver's help file, which decides the interface library's
// display language when defaults are built.
#pragma once

#include "platform/wintypes.h"

struct SettingsContext;

// The UI language code of the driver's help file name; 1 when there is none.
WORD GetHelpLanguageIndex(SettingsContext* ctx);
// The two-letter language code of the driver's help file name; "us" when none.
const WCHAR* GetHelpLanguageCode(SettingsContext* ctx);
