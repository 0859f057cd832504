// Field persistence: every persistent setting loaded from and stored to printer data
// and the per-printer user INI file.
#pragma once

#include "platform/wintypes.h"

struct SettingsContext;

// Loads the persistent settings of a group: 1 areas 3 and 1; 2 area 2 and the font
// lists; -1 all areas and the font lists; any other group nothing. Answers 1.
int LoadStoredSettings(HANDLE printer, int group, SettingsContext* ctx);
