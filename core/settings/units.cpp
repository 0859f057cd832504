// Length conversions between dots, 1/1200 inch, 0.1 mm and 1/100 inch, and the
// display-unit view of settings.

#include "core/settings/units.h"

#include "core/settings/field_access.h"
#include "core/settings/setting_id_names.h"
#include "core/settings/settings_context.h"
#include "core/settings/value_names.h"

namespace {

// a × n / d exactly truncated, as a 32-bit result; d is not 0. The 64-bit product
// gives the same value as (a / d) × n + (a mod d) × n / d without its overflow.
DWORD MulDivUnsigned(DWORD a, DWORD n, DWORD d) {
    return static_cast<DWORD>(ULONGLONG{a} * n / d);
}

LONG MulDivSigned(LONG a, LONG n, LONG d) {
    return static_cast<LONG>(static_cast<LONGLONG>(a) * n / d);
}

DWORD Magnitude(LONG v) { return v < 0 ? 0u - static_cast<DWORD>(v) : static_cast<DWORD>(v); }
LONG WithSign(bool negative, DWORD magnitude) {
    return negative ? static_cast<LONG>(0u - magnitude) : static_cast<LONG>(magnitude);
}

DWORD DisplayUnitFlag(const SettingsContext* ctx) { return IsMetricDisplayUnit(ctx) ? kUnitMetric : kUnitInch; }

}  // namespace

DWORD DotsToTenthMmUnsigned(DWORD a, DWORD dpi) {
    return dpi == 0 ? 0 : MulDivUnsigned(a, 254, dpi);
}

LONG DotsToTenthMm(LONG a, LONG dpi) {
    return dpi == 0 ? 0 : MulDivSigned(a, 254, dpi);
}

DWORD TenthMmToDotsUnsigned(DWORD a, DWORD dpi) {
    return MulDivUnsigned(a, dpi, 254);
}

LONG TenthMmToDots(LONG a, LONG dpi) {
    return MulDivSigned(a, dpi, 254);
}

DWORD DotsToHundredthInch(DWORD a, DWORD dpi) {
    const DWORD perHundredth = dpi / 100;
    return perHundredth == 0 ? 0 : a / perHundredth;
}

DWORD HundredthInchToDots(DWORD a, DWORD dpi) {
    return a * (dpi / 100);
}

DWORD RescaleDots(DWORD a, DWORD from, DWORD to) {
    return from == 0 || to == 0 ? 0 : MulDivUnsigned(a, to, from);
}

LONG MulDivOrMinusOne(LONG a, LONG b, LONG c) {
    return c == 0 ? -1 : MulDivSigned(a, b, c);
}

DWORD DisplayToInternalUnits(DWORD flag, DWORD value, DWORD dpi) {
    const bool metric = (flag & kUnitMetric) != 0;
    if (!metric && (flag & kUnitInch) == 0) return 0;
    DWORD n = metric ? TenthMmToDotsUnsigned(value, kInternalDpi) : HundredthInchToDots(value, kInternalDpi);
    // Steps down to an even count that does not show as more than the entry; the
    // first candidate never shows as more, so this takes at most one step.
    while (n > 0) {
        const DWORD shown = metric ? DotsToTenthMmUnsigned(n, kInternalDpi) : DotsToHundredthInch(n, kInternalDpi);
        if (shown <= value && (n & 1) == 0) break;
        --n;
    }
    return RescaleDots(n, kInternalDpi, dpi);
}

DWORD InternalToDisplayUnits(DWORD flag, DWORD value, DWORD dpi) {
    const bool metric = (flag & kUnitMetric) != 0;
    if (!metric && (flag & kUnitInch) == 0) return 0;
    const ULONGLONG c = RescaleDots(value, dpi, kInternalDpi);
    // The smallest display value whose 1200-dpi count reaches c: the ceiling of c in
    // display units, computed at once rather than by counting up to it.
    const ULONGLONG shown = metric ? (c * 254 + kInternalDpi - 1) / kInternalDpi : (c + 11) / 12;
    return shown > 0xFFFFFFFFu ? 0xFFFFFFFFu : static_cast<DWORD>(shown);
}

int IsMetricDisplayUnit(const SettingsContext* ctx) {
    return GetFieldValue(ctx, kId_qdmDspUnit) == kVal_DspUnit_Millimetres ? 1 : 0;
}

LONG GetFieldInDisplayUnits(const SettingsContext* ctx, WORD id, LONG value) {
    const LONG v = id != 0 ? static_cast<LONG>(GetFieldOptionValueById(ctx, id)) : value;
    return WithSign(v < 0, InternalToDisplayUnits(DisplayUnitFlag(ctx), Magnitude(v), kInternalDpi));
}

LONG SetFieldFromDisplayUnits(SettingsContext* ctx, WORD id, LONG value) {
    const LONG dots = WithSign(value < 0, DisplayToInternalUnits(DisplayUnitFlag(ctx), Magnitude(value), kInternalDpi));
    if (id != 0) SetFieldOptionValueById(ctx, id, static_cast<DWORD>(dots));
    return dots;
}

int GetFreeSizeRangeInDisplayUnits(SettingsContext* ctx, WORD id, LONG* minimum, LONG* maximum) {
    int low = 0;
    if (id == kId_wdmFreeSizeWidth) low = kSlotCustomWidthMin;
    else if (id == kId_wdmFreeSizeLength) low = kSlotCustomLengthMin;
    else return 0;
    if (ctx == nullptr || ctx->modelRecord == nullptr) return 0;
    const auto lowLimit = static_cast<LONG>(ctx->modelRecord->slots[low].number);
    const auto highLimit = static_cast<LONG>(ctx->modelRecord->slots[low + 1].number);
    LONG lowShown = GetFieldInDisplayUnits(ctx, 0, lowLimit);
    if (SetFieldFromDisplayUnits(ctx, 0, lowShown) < lowLimit) ++lowShown;
    LONG highShown = GetFieldInDisplayUnits(ctx, 0, highLimit);
    if (SetFieldFromDisplayUnits(ctx, 0, highShown) > highLimit) --highShown;
    if (minimum != nullptr) *minimum = lowShown;
    if (maximum != nullptr) *maximum = highShown;
    return 1;
}

LONG ClampToCustomSizeTenthMm(const SettingsContext* ctx, WORD id, LONG tenthMm) {
    int low = 0;
    if (id == kId_wdmFreeSizeWidth) low = kSlotCustomWidthMin;
    else if (id == kId_wdmFreeSizeLength) low = kSlotCustomLengthMin;
    else return tenthMm;
    if (ctx == nullptr || ctx->modelRecord == nullptr) return tenthMm;
    const auto lowLimit = static_cast<DWORD>(ctx->modelRecord->slots[low].number);
    const auto highLimit = static_cast<DWORD>(ctx->modelRecord->slots[low + 1].number);
    if (highLimit == 0 || highLimit < lowLimit) return tenthMm;  // the model states no range
    DWORD minimum = InternalToDisplayUnits(kUnitMetric, lowLimit, kInternalDpi);
    if (DisplayToInternalUnits(kUnitMetric, minimum, kInternalDpi) < lowLimit) ++minimum;
    DWORD maximum = InternalToDisplayUnits(kUnitMetric, highLimit, kInternalDpi);
    if (maximum > 0 && DisplayToInternalUnits(kUnitMetric, maximum, kInternalDpi) > highLimit) --maximum;
    if (tenthMm <= 0 || static_cast<DWORD>(tenthMm) < minimum) return static_cast<LONG>(minimum);
    if (static_cast<DWORD>(tenthMm) > maximum) return static_cast<LONG>(maximum);
    return tenthMm;
}
