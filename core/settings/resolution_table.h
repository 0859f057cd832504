// The resolution-code table: the codes the settings store for a resolution, with
// their horizontal and vertical resolutions, beside the model tables.
#pragma once

#include "platform/wintypes.h"

// One row of the resolution-code table.
struct ResolutionRow {
    WORD code;
    WORD xDpi;
    WORD yDpi;
};
static_assert(sizeof(ResolutionRow) == 6);

// The row with resolution code `code`; null for 0 or an unknown code.
const ResolutionRow* FindResolutionByCode(WORD code);
// Code of the first row with both resolutions; 0 when none or either is 0.
WORD FindResolutionCodeByDpi(WORD xDpi, WORD yDpi);
// Code of the first row with that x resolution; 0 when none or for 0.
WORD FindResolutionCodeByXDpi(WORD xDpi);
// Code of the first row after the row of `code` whose x resolution is `xDpi`.
WORD FindResolutionCodeAfter(WORD xDpi, WORD code);
