// The public paper width and length against the display unit of the status records.
// Both directions go through 1200-dpi dots with the core's unit conversions: a size
// entered in the display unit is stored as the tenths of a millimetre that cover it,
// and reading those back truncates, so a program reads back exactly what it set.
#include "exclude/drv/support/status_paper_units.h"

#include "core/settings/units.h"

namespace {

constexpr DWORD kPaperDpi = 1200;

DWORD Magnitude(LONG v) { return v < 0 ? 0u - static_cast<DWORD>(v) : static_cast<DWORD>(v); }
LONG WithSign(bool negative, DWORD magnitude) {
    return negative ? static_cast<LONG>(0u - magnitude) : static_cast<LONG>(magnitude);
}

}  // namespace

LONG PublicPaperToDisplayUnits(const SettingsContext* ctx, LONG tenthMm) {
    if (IsMetricDisplayUnit(ctx)) return tenthMm;
    // Rounding up here would turn 11.69 inches, stored as 297.0 mm, into 11.70.
    const DWORD dots = DisplayToInternalUnits(kUnitMetric, Magnitude(tenthMm), kPaperDpi);
    return WithSign(tenthMm < 0, DotsToHundredthInch(dots, kPaperDpi));
}

LONG DisplayUnitsToPublicPaper(const SettingsContext* ctx, LONG value) {
    if (IsMetricDisplayUnit(ctx)) return value;
    const DWORD dots = DisplayToInternalUnits(kUnitInch, Magnitude(value), kPaperDpi);
    return WithSign(value < 0, InternalToDisplayUnits(kUnitMetric, dots, kPaperDpi));
}
