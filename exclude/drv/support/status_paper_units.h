// The public paper width and length (dmPaperWidth, dmPaperLength: tenths of a
// millimetre) against the display unit in which the status records carry a custom
// size, so that a program reads back what it set whatever the display unit.
#pragma once

#include "platform/wintypes.h"

struct SettingsContext;

// `tenthMm` in the context's display unit; unchanged with a millimetre display.
LONG PublicPaperToDisplayUnits(const SettingsContext* ctx, LONG tenthMm);
// A display-unit `value` in tenths of a millimetre; unchanged with a millimetre display.
LONG DisplayUnitsToPublicPaper(const SettingsContext* ctx, LONG value);
