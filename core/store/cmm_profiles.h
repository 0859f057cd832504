// Colour-matching profiles: the list a user keeps per printer in the user INI, each
// profile a named set of colour-matching settings referred to as 200 + its index.
#pragma once

#include "platform/wintypes.h"

struct SettingsContext;

// "CmmCount" of the language section of the user INI; 0 when missing.
int GetCmmCount(SettingsContext* ctx);
// Loads profile `index` into the colour-matching settings, each setting found by its
// symbol key; a setting that cannot be found is skipped.
void LoadCmmProfileByItemId(SettingsContext* ctx, int index);
