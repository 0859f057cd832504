// Sine, cosine and vector angles from constant tables, as the text and drawing code
// turn escapements and directions into whole degrees without floating point, and
// the one float product they need. The tables come from make_trig_tables.py.

#include "gr64/pdev/numeric_helpers.h"

#include "platform/system.h"

namespace {

#include "gr64/pdev/trig_tables.inc"

static_assert(sizeof(kSineQ14) / sizeof(kSineQ14[0]) == kSineTableRows);
static_assert(sizeof(kTangentQ15) / sizeof(kTangentQ15[0]) == kTangentTableRows);

// The table value of quadrant `q` (counted from 0) at `r` degrees into it.
LONG QuadrantValue(int q, int r) {
    const LONG value = (q & 1) == 0 ? kSineQ14[r] : kSineQ14[90 - r];
    return (q & 3) >= 2 ? -value : value;
}

// A whole number of degrees as quadrant count and remainder, for n of any sign.
void SplitDegrees(INT n, int* q, int* r) {
    LONGLONG degrees = n % 360;
    if (degrees < 0) degrees += 360;
    *q = static_cast<int>(degrees / 90);
    *r = static_cast<int>(degrees % 90);
}

}  // namespace

LONG SineTableEntry(int n) { return n >= 0 && n < kSineTableRows ? kSineQ14[n] : 0; }

SHORT TangentTableEntry(int i) { return i >= 0 && i < kTangentTableRows ? kTangentQ15[i] : 0; }

LONG SinQ14(INT n) {
    int q = 0, r = 0;
    SplitDegrees(n, &q, &r);
    return QuadrantValue(q, r);
}

LONG CosQ14(INT n) {
    int q = 0, r = 0;
    SplitDegrees(n, &q, &r);
    return QuadrantValue(q + 1, r);
}

INT FindTangentAngle(INT lo, INT hi, INT s) {
    if (lo < 0) lo = 0;
    if (hi > kTangentTableRows) hi = kTangentTableRows;
    // Every probe lies below hi, so hi itself may be one past the table.
    while (hi - lo >= 2) {
        const INT q3 = (lo + 3 * hi) >> 2;
        const INT m = (lo + hi) >> 1;
        const INT q1 = (hi + 3 * lo) >> 2;
        if (kTangentQ15[q3] < s) lo = q3;
        else if (kTangentQ15[m] < s) { lo = m; hi = q3; }
        else if (kTangentQ15[q1] < s) { lo = q1; hi = m; }
        else hi = q1;
    }
    return lo;
}

SHORT VectorAngle(INT xIn, INT yIn) {
    const INT x = static_cast<SHORT>(xIn);
    const INT y = static_cast<SHORT>(yIn);
    if (y == 0) return x < 0 ? 180 : 0;
    if (x == 0) return y < 0 ? -90 : 90;
    INT base = 0, a = 0, b = 0;
    if (y < 0) {
        if (x > 0) { base = -90; a = -y; b = x; }
        else { base = -180; a = -x; b = -y; }
    } else {
        if (x > 0) { base = 0; a = x; b = y; }
        else { base = 90; a = y; b = -x; }
    }
    INT offset = 45;
    if (a != b) {
        const bool aLarger = a > b;
        const INT factor = 32767 / a < 32767 / b ? 32767 / a : 32767 / b;
        a *= factor;
        b *= factor;
        const INT smaller = aLarger ? b : a;
        const INT larger = aLarger ? a : b;
        const INT t = FindTangentAngle(0, kTangentTableRows, MulDiv(smaller, 32767, larger));
        offset = aLarger ? (t + 5) / 10 : (900 - t + 5) / 10;
    }
    return static_cast<SHORT>(base + offset);
}

LONG ScaleByFloat(float f, INT n) {
    const float product = f * static_cast<float>(n);
    if (!(product > -2147483648.0f)) return product != product ? 0 : -2147483647 - 1;
    if (product >= 2147483648.0f) return 0x7FFFFFFF;
    return static_cast<LONG>(product);
}
