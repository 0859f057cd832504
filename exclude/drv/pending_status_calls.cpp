// Temporary bodies of the status services still being built: each does the least
// that keeps its callers correct and goes when the real one lands.
#include "exclude/drv/status_paper_units.h"

// ---- public paper size against the display unit (correct for a millimetre display)

LONG PublicPaperToDisplayUnits(const SettingsContext*, LONG tenthMm) { return tenthMm; }

LONG DisplayUnitsToPublicPaper(const SettingsContext*, LONG value) { return value; }
