// The resolutions the printer offers for the current settings, in one walk that the
// capability answers (as resolution codes) and the printer-interface library (as
// dpi pairs) share, so both lists always name the same options.
#pragma once

#include "platform/wintypes.h"

struct SettingsContext;

// One offered resolution: its code in the resolution table (0 when no row has its
// dpi) and its own horizontal and vertical dpi.
struct OfferedResolution {
    WORD code;
    WORD xDpi;
    WORD yDpi;
};

// The most entries the walk writes.
constexpr int kMaxOfferedResolutions = 64;

// Fills `entries` (kMaxOfferedResolutions of them) with the offered resolutions and
// answers their count; when the model offers none or its list is malformed, the one
// entry of the model's default resolution (a single current one for a free-number
// resolution item).
int ListOfferedResolutions(SettingsContext* ctx, OfferedResolution* entries);
// The offered resolution codes: the count without `codes`, else the count written.
int ListResolutionCodes(SettingsContext* ctx, WORD* codes);
