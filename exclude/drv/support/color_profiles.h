// The stored colour-matching profiles, asked of the chapters module's data requests.
#pragma once

#include "platform/wintypes.h"

struct SettingsContext;

// Characters a profile name buffer of LoadColorProfile holds.
constexpr int kColorProfileNameChars = 64;
// The number of stored colour-matching profiles; 0 when the request fails.
int GetColorProfileCount(SettingsContext* ctx);
// Loads profile `index` and copies its name into `name` (kColorProfileNameChars
// characters); 1 when the request succeeds.
int LoadColorProfile(SettingsContext* ctx, int index, WCHAR* name);
