// Pens: the engine's line attributes turned into a width, cap, join, miter limit and
// a 32-bit dash pattern the output module repeats along the line, and the line
// records written only when they change within a page.

#include "gr64/render/pen_records.h"

#include <cmath>
#include <cstdlib>

#include "gr64/pdev/pdev.h"
#include "gr64/render/drawing_records.h"
#include "gr64/stream/display_list_records.h"

namespace {

constexpr DWORD SOLID_PATTERN = 0xFFFFFFFF;
constexpr int PATTERN_BITS = 32;

// A float from the application truncated toward zero, NaN as 0 and held within LONG.
LONG Truncate(double value) {
    if (std::isnan(value)) return 0;
    if (value >= 2147483647.0) return 0x7FFFFFFF;
    if (value <= -2147483648.0) return LONG(-0x7FFFFFFF - 1);
    return LONG(value);
}

// The dash pattern of a styled line; `entries` holds the style lengths, `scale` the
// transform's (above 0 only for geometric lines). FALSE when a geometric pattern
// cannot be described; a cosmetic one then stays solid.
BOOL BuildDashPattern(Pdev* pdev, const LINEATTRS* attrs, bool geometric, LONG scale, PenAttributes* pen) {
    // Every exit that gives up on the pattern answers this value. A cosmetic pen then counts as
    // done and keeps the SOLID_PATTERN that PrepareLinePen set beforehand, while a geometric one
    // makes the caller refuse the line.
    const BOOL failure = geometric ? FALSE : TRUE;
    const FLOAT_LONG* style = attrs->pstyle;
    ULONG count = attrs->cstyle;
    // Cosmetic pens have width 1, so this turns away geometric ones that are still wider after
    // scaling.
    if (pen->width != 1) return FALSE;
    if (count < 2) return TRUE;
    // Cosmetic style entries count in fiftieths of an inch of device resolution: at 600 the step
    // is 12, and an entry of 3 becomes 36.
    LONG step = pdev->resolution / 50;
    // A style entry is a length: a negative one counts as none.
    auto value = [&](ULONG i) -> int64_t {
        int64_t v = geometric ? Truncate(style[i].e) : int64_t(style[i].l) * step;
        return v < 0 ? 0 : v;
    };
    ULONG first = 0;
    int64_t phase = 0;
    // With a start gap the first entry gives the phase instead of a dash, and the pattern begins
    // at the second. Fewer than two entries after it cannot alternate, so the line stays solid.
    if (attrs->fl & LA_STARTGAP) {
        phase = (geometric ? Truncate(style[0].e) : style[0].l) & 0xFF;
        first = 1;
        if (count - first < 2) return TRUE;
    }
    ULONG n = count - first;
    auto* entries = static_cast<int64_t*>(PoolAlloc(pdev->pool, (SIZE_T(n) + 1) * sizeof(int64_t)));
    if (entries == nullptr) return failure;
    int64_t sum = 0;
    for (ULONG i = 0; i < n; ++i) {
        int64_t v = value(first + i);
        // The scale is in 1/256 units: a length of 10 at scale 384 (1.5) becomes 15.
        if (geometric && scale > 0) v = (v * scale) >> 8;
        entries[i] = v;
        sum += v;
    }
    // All lengths being zero leaves the line solid; this must come before the division by the sum
    // below.
    if (sum == 0) {
        PoolFree(pdev->pool, entries);
        return TRUE;
    }
    // The phase becomes a bit position within the 32-bit pattern: phase 4 in a sum of 16 gives 8.
    pen->dashOffset = WORD(phase * PATTERN_BITS / sum);
    // Gaps and dashes of no length take their neighbour's, so that each shows.
    sum = 0;
    for (ULONG i = 0; i < n; ++i) {
        if (entries[i] == 0) entries[i] = i + 1 < n ? entries[i + 1] : entries[i - 1];
        sum += entries[i];
    }
    if (sum <= PATTERN_BITS) {
        pen->dashUnit = 1;
    } else {
        // A longer pattern is shrunk to 32 bits and the unit stretches each bit: a sum of 96 gives
        // unit 3. The unit is later written as one byte, hence the bound of 255.
        int64_t unit = sum / PATTERN_BITS;
        if (unit > 255) {
            if (geometric) {
                PoolFree(pdev->pool, entries);
                return FALSE;
            }
            unit = 255;
        }
        pen->dashUnit = WORD(unit);
        int64_t scaled = 0;
        for (ULONG i = 0; i < n; ++i) {
            // Rounding down loses bits, which the first entries get back one each: 70 and 30
            // become 22 and 9, then 23 and 9. An entry rounded to nothing keeps one bit, so too
            // many entries can overrun 32.
            entries[i] = (entries[i] * PATTERN_BITS / sum) & 0xFF;
            if (entries[i] == 0) entries[i] = 1;
            scaled += entries[i];
        }
        if (scaled > PATTERN_BITS) {
            PoolFree(pdev->pool, entries);
            return failure;
        }
        for (ULONG i = 0; i < n && scaled < PATTERN_BITS; ++i, ++scaled) ++entries[i];
        int64_t others = 0;
        for (ULONG i = 0; i + 1 < n; ++i) others += entries[i];
        entries[n - 1] = (PATTERN_BITS - others) & 0xFF;
        sum = PATTERN_BITS;
    }

    // A short pattern is repeated to fill the word and the remainder is spread over its first
    // entries: 6 and 4 repeat three times with 2 left, giving 7, 5, 6, 4, 6, 4.
    int64_t repeat = PATTERN_BITS / sum, rest = PATTERN_BITS % sum;
    int64_t* bits = entries;
    if (repeat > 1) {
        auto* repeated = static_cast<int64_t*>(PoolAlloc(pdev->pool, (SIZE_T(n) * repeat + 1) * sizeof(int64_t)));
        // Without memory for the copies, the single pattern is lengthened by the repeat factor
        // instead: 6 and 4 become 19 and 13.
        if (repeated != nullptr) {
            for (int64_t r = 0; r < repeat; ++r)
                for (ULONG i = 0; i < n; ++i) repeated[r * n + i] = entries[i];
            n = ULONG(n * repeat);
            for (ULONG i = 0; i < n; ++i) repeated[i] += rest / n + (i < ULONG(rest % n) ? 1 : 0);
            repeat = 1;
            rest = 0;
            bits = repeated;
        }
    }
    DWORD pattern = 0;
    for (ULONG i = 0; i < n; ++i) {
        // Even entries are dashes (ones), odd ones gaps (zeros), and the first entry ends in the
        // highest bits: 23 and 9 give 0xFFFFFE00.
        DWORD bit = (i & 1) == 0 ? 1 : 0;
        int64_t length = bits[i] * repeat;
        if (rest > 0) {
            ++length;
            --rest;
        }
        for (int64_t b = 0; b < length && b <= PATTERN_BITS; ++b) pattern = (pattern << 1) | bit;
    }
    // Bits left after each entry took one extra continue the last entry, so the full word is
    // filled.
    for (; rest > 0; --rest) pattern = (pattern << 1) | (pattern & 1);
    if (bits != entries) PoolFree(pdev->pool, bits);
    PoolFree(pdev->pool, entries);
    pen->dashPattern = pattern;
    return TRUE;
}

}  // namespace

// Averages the sizes of the two diagonal terms in 1/256 units, so 1.5 in both gives 384. Answers
// -1 when the transform cannot be read, and 0 when a pure scaling differs between the axes by the
// coarser 1/8 comparison.
LONG GetTransformScale(XFORMOBJ* xform) {
    XFORML m;
    ULONG complexity = XFORMOBJ_iGetXform(xform, &m);
    if (complexity == DDI_ERROR) return -1;
    if (complexity == GX_SCALE && Truncate(double(m.eM11) * 8) != Truncate(double(m.eM22) * 8)) return 0;
    int64_t sum = std::llabs(int64_t(Truncate(double(m.eM11) * 256))) + std::llabs(int64_t(Truncate(double(m.eM22) * 256)));
    return LONG(sum / 2);
}

// Fills the pen from defaults of a solid line, then adds width, join and cap for geometric lines
// and dashes where a style is given.
BOOL PrepareLinePen(Pdev* pdev, const LINEATTRS* attrs, ULONG solidColour, XFORMOBJ* xform, PenAttributes* pen,
                    BOOL* geometric) {
    *pen = PenAttributes{};
    pen->dashUnit = 1;
    pen->dashPattern = SOLID_PATTERN;
    *geometric = FALSE;
    const bool isGeometric = (attrs->fl & LA_GEOMETRIC) != 0;
    const bool styled = (attrs->fl & LA_STYLED) != 0;
    LONG scale = -1;
    if (isGeometric) {
        // The engine hands the width as a float; an integer width reads as 0 that way.
        LONG width = Truncate(attrs->elWidth.e);
        if (width == 0) width = attrs->elWidth.l;
        if (width < 1) width = 1;
        scale = GetTransformScale(xform);
        *geometric = TRUE;
        // The geometric flag is already set here, which is what makes DrvStrokePath refuse the
        // line rather than draw it solid.
        if (scale == 0) return FALSE;
        if (scale > 0) {
            width = LONG(WORD((int64_t(width) * scale) >> 8));
            if (width == 0) width = 1;
        }
        pen->width = WORD(width);
        pen->join = attrs->iJoin == JOIN_BEVEL ? 1 : attrs->iJoin == JOIN_MITER ? 2 : 0;
        pen->cap = attrs->iEndCap == ENDCAP_SQUARE ? 2 : attrs->iEndCap == ENDCAP_BUTT ? 1 : 0;
    } else {
        pen->width = 1;
    }
    if (isGeometric || styled) {
        double limit = attrs->eMiterLimit;
        // The negated test also catches NaN. The limit is stored in 1/256 units, so 2.5 becomes
        // 640.
        if (!(limit >= 1.0)) limit = 1.0;
        if (limit > 32767.0) limit = 32767.0;
        pen->miterLimit = DWORD(limit * 256);
    } else {
        pen->miterLimit = 2560;
    }
    pen->colour = solidColour;
    if ((isGeometric || styled) && attrs->pstyle != nullptr && attrs->cstyle != 0)
        return BuildDashPattern(pdev, attrs, isGeometric, scale, pen);
    return TRUE;
}

// Compares the pen with the one last written and sends just the groups that differ. Each
// remembered value changes only after its record was written, so a failed record is tried again
// next time.
BOOL EmitPenState(Pdev* pdev, const PenAttributes* pen) {
    DrawingState& state = pdev->drawingState;
    OutputChannel* channel = &pdev->channel;
    bool all = !state.penValid;
    if (all || state.penWidth != pen->width || state.penDashPattern != pen->dashPattern ||
        state.penDashUnit != pen->dashUnit) {
        if (WriteLineStyleRecord(channel, SHORT(pen->width), pen->dashPattern, BYTE(pen->dashUnit)) == nullptr)
            return FALSE;
        state.penWidth = pen->width;
        state.penDashPattern = pen->dashPattern;
        state.penDashUnit = pen->dashUnit;
    }
    if (all || state.penDashOffset != pen->dashOffset) {
        if (WriteDashPhaseRecord(channel, BYTE(pen->dashOffset)) == nullptr) return FALSE;
        state.penDashOffset = pen->dashOffset;
    }
    if (all || state.penCap != pen->cap) {
        if (WriteLineCapRecord(channel, BYTE(pen->cap)) == nullptr) return FALSE;
        state.penCap = pen->cap;
    }
    if (all || state.penJoin != pen->join || state.penMiterLimit != pen->miterLimit) {
        if (WriteLineJoinRecord(channel, BYTE(pen->join), pen->miterLimit) == nullptr) return FALSE;
        state.penJoin = pen->join;
        state.penMiterLimit = pen->miterLimit;
    }
    // Set last: if a record fails while the state is invalid, the next call writes all of them
    // again.
    state.penValid = TRUE;
    return TRUE;
}
