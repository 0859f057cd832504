// Rows of pixels for the drawing routines: runs of a bitmap row read into pixel values
// and written back, ROP3 applied to whole rows, and the source offsets of a stretch
// computed once per transfer. The block transfers and fills of both drawing areas
// work a row at a time on these, so that a pixel costs a few operations instead of a
// call chain through the per-pixel layer.

#include <bit>
#include <cstdint>
#include <cstring>

#include "platform/allocation_scope.h"
#include "platform/eng_draw.h"

void QvexReadRow(const BYTE* row, ULONG bits, LONG x, LONG count, ULONG* out) {
    const QvexPlatformScope platformScope;
    switch (bits) {
    case 32:
        if constexpr (std::endian::native == std::endian::little) {
            std::memcpy(out, row + 4 * size_t(x), 4 * size_t(count));
        } else {
            for (LONG i = 0; i < count; ++i) out[i] = QvexRowPixel(row, 32, x + i);
        }
        return;
    case 24: {
        const BYTE* at = row + 3 * size_t(x);
        LONG i = 0;
        if constexpr (std::endian::native == std::endian::little) {
            // Four bytes at a time, the fourth (the next pixel's) dropped; the last
            // pixel is read by its three bytes, so nothing past the run is touched.
            for (; i + 1 < count; ++i, at += 3) {
                ULONG value;
                std::memcpy(&value, at, 4);
                out[i] = value & 0xFFFFFFu;
            }
        }
        for (; i < count; ++i, at += 3) out[i] = ULONG(at[0]) | ULONG(at[1]) << 8 | ULONG(at[2]) << 16;
        return;
    }
    case 16: {
        const BYTE* at = row + 2 * size_t(x);
        for (LONG i = 0; i < count; ++i, at += 2) out[i] = ULONG(at[0]) | ULONG(at[1]) << 8;
        return;
    }
    case 8:
        for (LONG i = 0; i < count; ++i) out[i] = row[x + i];
        return;
    case 4:
        for (LONG i = 0; i < count; ++i) out[i] = QvexRowPixel(row, 4, x + i);
        return;
    default: {
        // A byte at a time: its eight bits, high bit first.
        LONG i = 0;
        for (; i < count && (x + i) % 8 != 0; ++i) out[i] = QvexRowPixel(row, 1, x + i);
        for (; count - i >= 8; i += 8) {
            const ULONG byte = row[(x + i) / 8];
            for (LONG k = 0; k < 8; ++k) out[i + k] = (byte >> (7 - k)) & 1;
        }
        for (; i < count; ++i) out[i] = QvexRowPixel(row, 1, x + i);
        return;
    }
    }
}

void QvexWriteRow(BYTE* row, ULONG bits, LONG x, LONG count, const ULONG* values) {
    const QvexPlatformScope platformScope;
    switch (bits) {
    case 32:
        if constexpr (std::endian::native == std::endian::little) {
            std::memcpy(row + 4 * size_t(x), values, 4 * size_t(count));
        } else {
            for (LONG i = 0; i < count; ++i) {
                BYTE* at = row + 4 * size_t(x + i);
                at[0] = BYTE(values[i]);
                at[1] = BYTE(values[i] >> 8);
                at[2] = BYTE(values[i] >> 16);
                at[3] = BYTE(values[i] >> 24);
            }
        }
        return;
    case 24: {
        BYTE* at = row + 3 * size_t(x);
        LONG i = 0;
        if constexpr (std::endian::native == std::endian::little) {
            // Four bytes at a time: the fourth is the next pixel's first, written over
            // by it; the last pixel is written by its three bytes.
            for (; i + 1 < count; ++i, at += 3) {
                const ULONG value = values[i];
                std::memcpy(at, &value, 4);
            }
        }
        for (; i < count; ++i, at += 3) {
            at[0] = BYTE(values[i]);
            at[1] = BYTE(values[i] >> 8);
            at[2] = BYTE(values[i] >> 16);
        }
        return;
    }
    case 16:
        for (LONG i = 0; i < count; ++i) {
            row[2 * size_t(x + i)] = BYTE(values[i]);
            row[2 * size_t(x + i) + 1] = BYTE(values[i] >> 8);
        }
        return;
    case 8:
        for (LONG i = 0; i < count; ++i) row[x + i] = BYTE(values[i]);
        return;
    case 1: {
        // Whole bytes at a time between the partial bytes at either end.
        LONG i = 0;
        auto one = [&](LONG at, ULONG value) {
            const BYTE bit = BYTE(0x80 >> (at % 8));
            row[at / 8] = BYTE((value & 1) ? row[at / 8] | bit : row[at / 8] & ~bit);
        };
        for (; i < count && (x + i) % 8 != 0; ++i) one(x + i, values[i]);
        for (; count - i >= 8; i += 8) {
            BYTE byte = 0;
            for (LONG k = 0; k < 8; ++k) byte = BYTE(byte | (values[i + k] & 1) << (7 - k));
            row[(x + i) / 8] = byte;
        }
        for (; i < count; ++i) one(x + i, values[i]);
        return;
    }
    default: {
        const ULONG perByte = 8 / bits, low = (1u << bits) - 1;
        for (LONG i = 0; i < count; ++i) {
            const LONG at = x + i;
            const ULONG shift = 8 - bits * (ULONG(at) % perByte + 1);
            const BYTE mask = BYTE(low << shift);
            row[at / LONG(perByte)] = BYTE((row[at / LONG(perByte)] & ~mask) | ((values[i] << shift) & mask));
        }
        return;
    }
    }
}

namespace {

// A two-input function of (S, D) given by four bits of a ROP3 code: bit (S << 1 | D).
struct Mix2 {
    ULONG sd, sn, ns, nn;  // all ones where the function is 1 for S&D, S&~D, ~S&D, ~S&~D
    explicit Mix2(ULONG nibble)
        : sd(nibble & 8 ? ~0u : 0), sn(nibble & 4 ? ~0u : 0), ns(nibble & 2 ? ~0u : 0), nn(nibble & 1 ? ~0u : 0) {}
    ULONG operator()(ULONG s, ULONG d) const { return (s & d & sd) | (s & ~d & sn) | (~s & d & ns) | (~(s | d) & nn); }
};

// Runs `op(p, s, d)` along the row.
template <typename Op>
void Along(const ULONG* pattern, ULONG patternValue, const ULONG* source, ULONG* target, LONG count, ULONG mask,
           Op op) {
    for (LONG i = 0; i < count; ++i) {
        const ULONG p = pattern != nullptr ? pattern[i] : patternValue;
        const ULONG s = source != nullptr ? source[i] : 0;
        target[i] = op(p, s, target[i]) & mask;
    }
}

}  // namespace

void QvexRop3Row(ULONG rop3, const ULONG* pattern, ULONG patternValue, const ULONG* source, ULONG* target,
                 LONG count, ULONG mask) {
    const QvexPlatformScope platformScope;
    // The codes the drawing areas use most have their own loops; every other code
    // goes through the general one, split on the pattern into two (S, D) functions.
    switch (rop3 & 0xFF) {
    case 0x00: std::memset(target, 0, sizeof(ULONG) * size_t(count)); return;
    case 0xFF:
        for (LONG i = 0; i < count; ++i) target[i] = mask;
        return;
    case 0xCC:
        for (LONG i = 0; i < count; ++i) target[i] = source[i] & mask;
        return;
    case 0xAA:
        for (LONG i = 0; i < count; ++i) target[i] &= mask;
        return;
    case 0x55:
        for (LONG i = 0; i < count; ++i) target[i] = ~target[i] & mask;
        return;
    case 0x88:
        for (LONG i = 0; i < count; ++i) target[i] = source[i] & target[i] & mask;
        return;
    case 0xEE:
        for (LONG i = 0; i < count; ++i) target[i] = (source[i] | target[i]) & mask;
        return;
    case 0x66:
        for (LONG i = 0; i < count; ++i) target[i] = (source[i] ^ target[i]) & mask;
        return;
    case 0xBB:
        for (LONG i = 0; i < count; ++i) target[i] = (~source[i] | target[i]) & mask;
        return;
    case 0x22:
        for (LONG i = 0; i < count; ++i) target[i] = ~source[i] & target[i] & mask;
        return;
    case 0x33:
        for (LONG i = 0; i < count; ++i) target[i] = ~source[i] & mask;
        return;
    case 0xF0:
        if (pattern == nullptr) {
            for (LONG i = 0; i < count; ++i) target[i] = patternValue & mask;
            return;
        }
        break;
    default: break;
    }
    const Mix2 whenSet(rop3 >> 4 & 0xF), whenClear(rop3 & 0xF);
    Along(pattern, patternValue, source, target, count, mask,
          [&](ULONG p, ULONG s, ULONG d) { return (p & whenSet(s, d)) | (~p & whenClear(s, d)); });
}

void QvexRop3Bytes(ULONG rop3, BYTE pattern, const BYTE* source, BYTE* target, LONG count) {
    const QvexPlatformScope platformScope;
    // The codes of copies and masks have their own loops.
    switch (rop3 & 0xFF) {
    case 0xCC: std::memcpy(target, source, size_t(count)); return;
    case 0x66:
        for (LONG i = 0; i < count; ++i) target[i] = BYTE(target[i] ^ source[i]);
        return;
    case 0x33:
        for (LONG i = 0; i < count; ++i) target[i] = BYTE(~source[i]);
        return;
    case 0x88:
        for (LONG i = 0; i < count; ++i) target[i] = BYTE(target[i] & source[i]);
        return;
    case 0xEE:
        for (LONG i = 0; i < count; ++i) target[i] = BYTE(target[i] | source[i]);
        return;
    default: break;
    }
    const ULONG p = pattern != 0 ? ~0u : 0u;
    const Mix2 whenSet(rop3 >> 4 & 0xF), whenClear(rop3 & 0xF);
    for (LONG i = 0; i < count; ++i) {
        const ULONG s = source[i], d = target[i];
        target[i] = BYTE((p & whenSet(s, d)) | (~p & whenClear(s, d)));
    }
}

std::vector<LONG> QvexStretchMap(LONG destSize, LONG srcSize, bool mirrored) {
    const QvexPlatformScope platformScope;
    std::vector<LONG> offsets(size_t(destSize > 0 ? destSize : 0));
    for (LONG i = 0; i < destSize; ++i) {
        const LONG offset = static_cast<LONG>((2 * static_cast<LONGLONG>(i) + 1) * srcSize / (2 * static_cast<LONGLONG>(destSize)));
        offsets[size_t(i)] = mirrored ? srcSize - 1 - offset : offset;
    }
    return offsets;
}

void QvexMixRow(SURFOBJ* target, LONG y, LONG left, LONG count, ULONG r2, const QvexPattern& pattern,
                const BYTE* covered) {
    const QvexPlatformScope platformScope;
    if (count <= 0) return;
    // The binary code as the ROP3 that ignores the source: bit (P << 2 | S << 1 | D)
    // of it is bit (P << 1 | D) of the code.
    const ULONG code = r2 - 1;
    ULONG rop3 = 0;
    for (ULONG i = 0; i < 8; ++i) rop3 |= ((code >> ((i >> 2) << 1 | (i & 1))) & 1) << i;
    thread_local std::vector<ULONG> row, before, pens;
    row.resize(size_t(count));
    BYTE* line = static_cast<BYTE*>(target->pvScan0) + static_cast<LONG_PTR>(y) * target->lDelta;
    const ULONG bits = QvexFormatBits(target->iBitmapFormat);
    QvexReadRow(line, bits, left, count, row.data());
    if (covered != nullptr) before = row;
    const ULONG* p = nullptr;
    ULONG pen = 0;
    if (pattern.kind == QvexPattern::kSolid) {
        pen = pattern.solid;
    } else if (pattern.kind != QvexPattern::kNone) {
        pens.resize(size_t(count));
        for (LONG i = 0; i < count; ++i) pens[size_t(i)] = QvexPatternAt(pattern, left + i, y);
        p = pens.data();
    }
    QvexRop3Row(rop3, p, pen, nullptr, row.data(), count, QvexPixelMask(target->iBitmapFormat));
    if (covered != nullptr)
        for (LONG i = 0; i < count; ++i)
            if (!covered[i]) row[size_t(i)] = before[size_t(i)];
    QvexWriteRow(line, bits, left, count, row.data());
}
