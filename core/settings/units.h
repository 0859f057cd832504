// Length units: settings keep lengths in dots (paper and custom sizes at 1200 dpi,
// printable areas at the destination resolution); users see tenths of a millimetre or
// hundredths of an inch. These conversions decide what a user can enter and what is
// stored, so their rounding is exact: a value shown and entered again never grows.
#pragma once

#include "platform/wintypes.h"

struct SettingsContext;

// The resolution of the lengths settings keep at a fixed resolution (paper and custom
// sizes, margins), in dots per inch.
constexpr DWORD kInternalDpi = 1200;

// Unit flags of the display conversions.
enum : DWORD {
    kUnitMetric = 1,  // 0.1 mm
    kUnitInch = 2,    // 1/100 inch
};

// a × 254 / dpi, truncated; 0 when dpi is 0. The signed form truncates toward zero.
DWORD DotsToTenthMmUnsigned(DWORD a, DWORD dpi);
LONG DotsToTenthMm(LONG a, LONG dpi);
// dpi × a / 254, truncated.
DWORD TenthMmToDotsUnsigned(DWORD a, DWORD dpi);
LONG TenthMmToDots(LONG a, LONG dpi);
// a / (dpi / 100); 0 when dpi / 100 is 0 (a resolution below 100 dpi included).
DWORD DotsToHundredthInch(DWORD a, DWORD dpi);
// a × (dpi / 100).
DWORD HundredthInchToDots(DWORD a, DWORD dpi);
// to × a / from, truncated; 0 when from or to is 0.
DWORD RescaleDots(DWORD a, DWORD from, DWORD to);
// a × b / c with a 64-bit intermediate, truncated toward zero; -1 when c is 0.
LONG MulDivOrMinusOne(LONG a, LONG b, LONG c);

// A display value (unit flag: metric takes precedence) as dots at `dpi`: the largest
// even 1200-dpi count that does not show as more than `value`, rescaled. 0 for a flag
// without either unit.
DWORD DisplayToInternalUnits(DWORD flag, DWORD value, DWORD dpi);
// `value` dots at `dpi` as the smallest display value that covers the length. 0 for a
// flag without either unit.
DWORD InternalToDisplayUnits(DWORD flag, DWORD value, DWORD dpi);

// 1 when qdmDspUnit is 0 (metric).
int IsMetricDisplayUnit(const SettingsContext* ctx);
// The display value of setting `id`'s option value, or of `value` when id is 0, both
// taken as 1200-dpi counts; the sign is kept and the magnitude converted in the
// context's display unit.
LONG GetFieldInDisplayUnits(const SettingsContext* ctx, WORD id, LONG value);
// The 1200-dpi count of display value `value` (sign kept); with an id it is also
// stored as the setting's option value.
LONG SetFieldFromDisplayUnits(SettingsContext* ctx, WORD id, LONG value);
// The custom paper width (id 939) or length (id 940) limits of the ModelRecord in
// display units, rounded inward so that both ends convert back inside the limits.
// 1, or 0 for any other id.
int GetFreeSizeRangeInDisplayUnits(SettingsContext* ctx, WORD id, LONG* minimum, LONG* maximum);
// A custom paper width (id 939) or length (id 940) in 0.1 mm held to the model's
// limits, as a user size is held to them: the range is taken in 0.1 mm, rounded
// inward, whatever the display unit. A length of 0 or less becomes the minimum.
// `tenthMm` unchanged for any other id, without the model record or when it states
// no range.
LONG ClampToCustomSizeTenthMm(const SettingsContext* ctx, WORD id, LONG tenthMm);
