// Custom paper size module: the limits of a custom paper size by tray, orientation
// and side, as the size dialogs and the message texts ask for them.
#pragma once

#include "platform/wintypes.h"

struct SettingsContext;

// Sides of LookupCustomSizeLimits.
enum : int { kCustomSizeWidth = 0, kCustomSizeLength = 1 };

// The maximum and minimum, in 1/1200 inch snapped to display steps, of `side` for
// a custom size of tray `trayKey` and orientation `orientationKey`. 1 when a limit
// row applies, else 0 with the outputs unchanged.
int LookupCustomSizeLimits(SettingsContext* ctx, int trayKey, int orientationKey, LONG* maximum, LONG* minimum,
                           int side);
