// The engine's own block transfers on bitmaps: one pass that maps each target pixel
// to its source pixel (one to one, stretched or mirrored), picks the ROP3 by the
// mask, and evaluates it with the source, the brush and the target. EngBitBlt,
// EngCopyBits, EngStretchBlt and EngStretchBltROP are its callers.

#include <algorithm>
#include <bit>
#include <cstring>
#include <vector>

#include "platform/allocation_scope.h"
#include "platform/eng_draw.h"

namespace {

// One transfer, rectangles as the caller gave them (either may be mirrored).
struct BlitRequest {
    SURFOBJ* target = nullptr;
    SURFOBJ* source = nullptr;
    SURFOBJ* mask = nullptr;
    CLIPOBJ* clip = nullptr;
    XLATEOBJ* xlate = nullptr;
    RECTL dest{};
    RECTL src{};
    POINTL maskAt{0, 0};
    BRUSHOBJ* brush = nullptr;
    const POINTL* brushOrigin = nullptr;
    ROP4 rop4 = 0xCCCC;
    ULONG mode = COLORONCOLOR;
    POINTL halftoneOrigin{0, 0};
};

// The classic 8 x 8 ordered-dither thresholds, 0..63.
constexpr BYTE kBayer[8][8] = {
    {0, 32, 8, 40, 2, 34, 10, 42},   {48, 16, 56, 24, 50, 18, 58, 26}, {12, 44, 4, 36, 14, 46, 6, 38},
    {60, 28, 52, 20, 62, 30, 54, 22}, {3, 35, 11, 43, 1, 33, 9, 41},   {51, 19, 59, 27, 49, 17, 57, 25},
    {15, 47, 7, 39, 13, 45, 5, 37},  {63, 31, 55, 23, 61, 29, 53, 21},
};

// `r` with left <= right and top <= bottom.
RECTL Ordered(const RECTL& r) {
    return RECTL{std::min(r.left, r.right), std::min(r.top, r.bottom), std::max(r.left, r.right),
                 std::max(r.top, r.bottom)};
}

// The row of pixel row y of a bitmap.
const BYTE* RowOf(const SURFOBJ& surface, LONG y) {
    return static_cast<const BYTE*>(surface.pvScan0) + static_cast<LONG_PTR>(y) * surface.lDelta;
}

// The target value (or, for halftoning, the colour) of each stored source value:
// a table of every value for sources of up to 8 bits, else the last value looked up,
// since images come in runs of one colour.
class SourceLookup {
public:
    SourceLookup(ULONG sourceFormat, XLATEOBJ* xlate, ULONG targetFormat, bool colours)
        : format_(sourceFormat), xlate_(xlate), target_(targetFormat), colours_(colours) {
        const ULONG bits = QvexFormatBits(sourceFormat);
        if (bits <= 8) {
            table_.resize(size_t(1) << bits);
            for (ULONG value = 0; value < table_.size(); ++value) table_[value] = Look(value);
        }
        // A 24- or 32-bit source through no table, into a target that holds every value
        // it stores, keeps its values as they are.
        // (A trivial table still turns the stored value 0xFFFFFFFF into 0.)
        const bool passes = xlate == nullptr || !(xlate->flXlate & XO_TABLE) ||
                            ((xlate->flXlate & XO_TRIVIAL) && bits == 24);
        identity_ = !colours && passes && (bits == 24 || bits == 32) &&
                    QvexPixelMask(targetFormat) >= (bits == 32 ? 0xFFFFFFFFu : 0xFFFFFFu);
    }
    // The value of every stored value of a source of up to 8 bits, or null.
    const ULONG* Table() const { return table_.empty() ? nullptr : table_.data(); }
    // Whether every stored value is its own value.
    bool Identity() const { return identity_; }
    ULONG operator()(ULONG stored) {
        if (!table_.empty()) return table_[stored];
        if (!known_ || stored != lastStored_) {
            lastStored_ = stored;
            lastValue_ = Look(stored);
            known_ = true;
        }
        return lastValue_;
    }

private:
    ULONG Look(ULONG stored) const {
        const ULONG raw = QvexSourceValueOf(format_, stored);
        return colours_ ? QvexSourceColorOf(raw, format_, xlate_) : QvexTranslateSource(raw, xlate_, target_);
    }

    ULONG format_;
    XLATEOBJ* xlate_;
    ULONG target_;
    bool colours_;
    std::vector<ULONG> table_;
    bool identity_ = false;
    bool known_ = false;
    ULONG lastStored_ = 0, lastValue_ = 0;
};

// The mask of a copy through a mask: its row (null when the row lies outside it, all
// bits clear), where the copy's first column falls on it, its width, and whether the
// pixels whose bit is set are copied (else those whose bit is clear).
struct ThroughMask {
    const BYTE* row;
    LONG x;
    LONG width;
    bool copyWhereSet;
    bool Copies(LONG column) const {
        const LONG mx = x + column;
        const bool set = row != nullptr && mx >= 0 && mx < width && ((row[mx >> 3] >> (7 - (mx & 7))) & 1) != 0;
        return set == copyWhereSet;
    }
};

// Copies the `count` pixels of `Bytes` bytes each from source columns `columns` of
// row `from` to the run at `to`; through `mask`, only the pixels it copies.
// `reversed` tells that the columns run back one by one (a mirrored row of its own
// width).
template <size_t Bytes>
void CopyPixels(BYTE* to, const BYTE* from, const LONG* columns, LONG count, const ThroughMask* mask, bool reversed) {
    LONG i = 0;
    if (mask != nullptr && mask->row != nullptr) {
        while (i < count) {
            const LONG mx = mask->x + columns[i];
            // Eight one-to-one columns on one whole byte of the mask: its bits say which
            // of them are copied.
            if (i + 8 <= count && (mx & 7) == 0 && mx >= 0 && mx + 8 <= mask->width &&
                columns[i + 7] == columns[i] + 7) {
                const BYTE byte = mask->row[mx >> 3];
                const BYTE copied = mask->copyWhereSet ? byte : BYTE(~byte);
                BYTE* out = to + Bytes * size_t(i);
                const BYTE* in = from + Bytes * size_t(columns[i]);
                if (copied == 0xFF) {
                    std::memcpy(out, in, 8 * Bytes);
                } else if (copied != 0) {
                    for (int k = 0; k < 8; ++k)
                        if ((copied >> (7 - k)) & 1) std::memcpy(out + Bytes * k, in + Bytes * k, Bytes);
                }
                i += 8;
                continue;
            }
            if (mask->Copies(columns[i])) std::memcpy(to + Bytes * size_t(i), from + Bytes * size_t(columns[i]), Bytes);
            ++i;
        }
        return;
    }
    if (mask == nullptr && reversed && count > 0) {
        const BYTE* in = from + Bytes * size_t(columns[0]);
        if constexpr (Bytes == 3 && std::endian::native == std::endian::little) {
            // Four bytes at a time: read from the byte before the pixel (the column left
            // of it, which every pixel but the last has) and written with the next
            // pixel's first byte, which that pixel then writes over.
            for (; i + 1 < count; ++i) {
                ULONG value;
                std::memcpy(&value, in - 3 * size_t(i) - 1, 4);
                value >>= 8;
                std::memcpy(to + 3 * size_t(i), &value, 4);
            }
        }
        for (; i < count; ++i) std::memcpy(to + Bytes * size_t(i), in - Bytes * size_t(i), Bytes);
        return;
    }
    for (; i < count; ++i) {
        if (mask != nullptr && !mask->Copies(columns[i])) continue;
        std::memcpy(to + Bytes * size_t(i), from + Bytes * size_t(columns[i]), Bytes);
    }
}

// Runs one transfer; FALSE (nothing drawn) for a combination it cannot draw. Each
// clip rectangle is drawn a row at a time: the source values, the brush and the
// target of the row gathered, the ROP3 applied along it, the row written back.
BOOL Blit(const BlitRequest& request) {
    SURFOBJ* target = request.target;
    if (!QvexDrawableTarget(target)) return FALSE;
    ULONG foreground = request.rop4 & 0xFF;
    ULONG background = (request.rop4 >> 8) & 0xFF;
    if (request.mask == nullptr) background = foreground;
    bool masked = foreground != background;
    bool needSource = QvexRop3UsesSource(foreground) || QvexRop3UsesSource(background);
    bool needPattern = QvexRop3UsesPattern(foreground) || QvexRop3UsesPattern(background);
    if (request.mode < BLACKONWHITE || request.mode > HALFTONE) return FALSE;

    QvexSource source;
    if (needSource && !QvexOpenSource(request.source, target, &source)) return FALSE;
    QvexPattern pattern;
    if (needPattern && !QvexPatternOf(request.brush, target->iBitmapFormat, request.brushOrigin, &pattern)) {
        return FALSE;
    }
    if (masked && (request.mask->iType != STYPE_BITMAP || request.mask->pvScan0 == nullptr ||
                   request.mask->iBitmapFormat != BMF_1BPP)) {
        return FALSE;
    }

    RECTL dest = Ordered(request.dest);
    RECTL src = Ordered(request.src);
    bool mirrorX = (request.dest.left > request.dest.right) != (request.src.left > request.src.right);
    bool mirrorY = (request.dest.top > request.dest.bottom) != (request.src.top > request.src.bottom);
    LONG destW = dest.right - dest.left, destH = dest.bottom - dest.top;
    LONG srcW = src.right - src.left, srcH = src.bottom - src.top;
    if (destW <= 0 || destH <= 0 || srcW <= 0 || srcH <= 0) return TRUE;
    bool halftone = needSource && request.mode == HALFTONE && target->iBitmapFormat == BMF_1BPP;
    const ULONG pixelMask = QvexPixelMask(target->iBitmapFormat);
    const ULONG targetBits = QvexFormatBits(target->iBitmapFormat);
    const LONG sourceW = needSource ? source.view.sizlBitmap.cx : 0;
    const LONG sourceH = needSource ? source.view.sizlBitmap.cy : 0;
    const ULONG sourceBits = needSource ? QvexFormatBits(source.view.iBitmapFormat) : 0;

    // The source column and row of each target column and row, worked out once; the
    // source is limited to its bitmap, so the columns mapped outside it are left out.
    const std::vector<LONG> columns = QvexStretchMap(destW, srcW, mirrorX);
    const std::vector<LONG> rows = QvexStretchMap(destH, srcH, mirrorY);
    LONG firstColumn = 0, endColumn = destW;
    if (needSource) {
        while (firstColumn < endColumn && (src.left + columns[size_t(firstColumn)] < 0 ||
                                           src.left + columns[size_t(firstColumn)] >= sourceW))
            ++firstColumn;
        while (endColumn > firstColumn && (src.left + columns[size_t(endColumn - 1)] < 0 ||
                                           src.left + columns[size_t(endColumn - 1)] >= sourceW))
            --endColumn;
        if (firstColumn >= endColumn) return TRUE;
    }
    const RECTL reach{dest.left + firstColumn, dest.top, dest.left + endColumn, dest.bottom};
    SourceLookup values(needSource ? source.view.iBitmapFormat : BMF_32BPP, request.xlate, target->iBitmapFormat,
                        halftone);
    const bool solidPattern = !needPattern || pattern.kind == QvexPattern::kSolid;
    // A code gives the same for either target bit exactly when it does not read the
    // target: then the target's row is not read before it is overwritten.
    const bool needTarget = masked || ((foreground ^ (foreground >> 1)) & 0x55) != 0;
    // One to one along the row: source columns follow target columns.
    const bool contiguous = !mirrorX && destW == srcW;
    // A plain copy between bitmaps of one whole-byte depth whose values pass as they
    // are moves the row's bytes.
    const bool copyBytes = needSource && !masked && !halftone && foreground == 0xCC && contiguous &&
                           values.Identity() && sourceBits == targetBits && targetBits >= 8 &&
                           (targetBits == 32 ? pixelMask == 0xFFFFFFFFu : pixelMask == (1u << targetBits) - 1);
    // Gathered the same way: a plain copy along mirrored or stretched columns moves
    // each pixel's bytes.
    const bool gatherBytes = needSource && !masked && !halftone && foreground == 0xCC && !contiguous &&
                             values.Identity() && sourceBits == targetBits && targetBits >= 8 &&
                             (targetBits == 32 ? pixelMask == 0xFFFFFFFFu : pixelMask == (1u << targetBits) - 1);
    // A copy through a mask, one code keeping the target and the other copying the
    // source, moves the bytes of the pixels the copying code takes.
    const bool maskedBytes = masked && needSource && !halftone && values.Identity() && sourceBits == targetBits &&
                             (targetBits == 24 || targetBits == 32) && pixelMask == (targetBits == 32 ? 0xFFFFFFFFu : 0xFFFFFFu) &&
                             ((foreground == 0xCC && background == 0xAA) || (foreground == 0xAA && background == 0xCC));
    // One-bit pixels that keep their values, neither stretched nor mirrored nor
    // masked, go eight at a time: the ROP3 works on bits alike.
    const ULONG* oneBitTable = values.Table();
    const bool bitBytes = needSource && !masked && !halftone && contiguous && solidPattern && sourceBits == 1 &&
                          targetBits == 1 && pixelMask == 1 && oneBitTable != nullptr && oneBitTable[0] == 0 &&
                          oneBitTable[1] == 1;
    const LONG maskW = masked ? request.mask->sizlBitmap.cx : 0;
    const LONG maskH = masked ? request.mask->sizlBitmap.cy : 0;

    std::vector<ULONG> sourceRow, patternRow, targetRow, otherRow;
    for (const RECTL& area : QvexClipRects(request.clip, target, reach)) {
        const LONG count = area.right - area.left;
        sourceRow.resize(size_t(count));
        patternRow.resize(size_t(count));
        targetRow.resize(size_t(count));
        const LONG* columnOf = columns.data() + (area.left - dest.left);
        for (LONG y = area.top; y < area.bottom; ++y) {
            const LONG sy = src.top + rows[size_t(y - dest.top)];
            if (needSource && (sy < 0 || sy >= sourceH)) continue;
            if (copyBytes) {
                const size_t bytes = targetBits / 8;
                std::memmove(const_cast<BYTE*>(RowOf(*target, y)) + bytes * size_t(area.left),
                             RowOf(source.view, sy) + bytes * size_t(src.left + columnOf[0]), bytes * size_t(count));
                continue;
            }
            if (gatherBytes || maskedBytes) {
                const size_t bytes = targetBits / 8;
                BYTE* to = const_cast<BYTE*>(RowOf(*target, y)) + bytes * size_t(area.left);
                const BYTE* from = RowOf(source.view, sy) + bytes * size_t(src.left);
                const LONG maskY = request.maskAt.y + (sy - src.top);
                // Outside the mask its bits are clear.
                const ThroughMask through{maskedBytes && maskY >= 0 && maskY < maskH ? RowOf(*request.mask, maskY)
                                                                                      : nullptr,
                                          request.maskAt.x, maskW, foreground == 0xCC};
                const bool reversed = mirrorX && destW == srcW;
                if (bytes == 3) CopyPixels<3>(to, from, columnOf, count, maskedBytes ? &through : nullptr, reversed);
                else CopyPixels<4>(to, from, columnOf, count, maskedBytes ? &through : nullptr, reversed);
                continue;
            }
            if (bitBytes && (area.left & 7) == 0 && ((src.left + columnOf[0]) & 7) == 0) {
                BYTE* to = const_cast<BYTE*>(RowOf(*target, y)) + area.left / 8;
                const BYTE* from = RowOf(source.view, sy) + (src.left + columnOf[0]) / 8;
                const BYTE pen = needPattern && (pattern.solid & 1) != 0 ? 0xFF : 0x00;
                // The last byte's pixels past the run keep their bits.
                const LONG whole = count / 8, rest = count % 8;
                QvexRop3Bytes(foreground, pen, from, to, whole);
                if (rest != 0) {
                    BYTE last = to[whole];
                    QvexRop3Bytes(foreground, pen, from + whole, &last, 1);
                    const BYTE keep = BYTE(0xFF >> rest);
                    to[whole] = BYTE((last & ~keep) | (to[whole] & keep));
                }
                continue;
            }
            if (needSource) {
                const BYTE* from = RowOf(source.view, sy);
                if (halftone) {
                    const BYTE* thresholds = kBayer[(y - request.halftoneOrigin.y) & 7];
                    for (LONG i = 0; i < count; ++i) {
                        const ULONG lum = QvexLuminance(values(QvexRowPixel(from, sourceBits, src.left + columnOf[i])));
                        const LONG hx = (area.left + i - request.halftoneOrigin.x) & 7;
                        sourceRow[size_t(i)] = lum * 64 / 255 > thresholds[hx] ? 1 : 0;
                    }
                } else if (values.Identity()) {
                    if (contiguous) QvexReadRow(from, sourceBits, src.left + columnOf[0], count, sourceRow.data());
                    else
                        QvexGatherRow(from, sourceBits, src.left, columnOf, count, sourceRow.data(),
                                      [](ULONG stored) { return stored; });
                } else if (const ULONG* table = values.Table()) {
                    if (contiguous) {
                        QvexReadRow(from, sourceBits, src.left + columnOf[0], count, sourceRow.data());
                        for (LONG i = 0; i < count; ++i) sourceRow[size_t(i)] = table[sourceRow[size_t(i)]];
                    } else {
                        QvexGatherRow(from, sourceBits, src.left, columnOf, count, sourceRow.data(),
                                      [table](ULONG stored) { return table[stored]; });
                    }
                } else {
                    QvexGatherRow(from, sourceBits, src.left, columnOf, count, sourceRow.data(),
                                  [&values](ULONG stored) { return values(stored); });
                }
            }
            if (!solidPattern)
                for (LONG i = 0; i < count; ++i) patternRow[size_t(i)] = QvexPatternAt(pattern, area.left + i, y);
            const ULONG* p = solidPattern ? nullptr : patternRow.data();
            const ULONG solid = needPattern && solidPattern ? pattern.solid : 0;
            BYTE* to = const_cast<BYTE*>(RowOf(*target, y));
            if (needTarget) QvexReadRow(to, targetBits, area.left, count, targetRow.data());
            if (!masked) {
                QvexRop3Row(foreground, p, solid, sourceRow.data(), targetRow.data(), count, pixelMask);
            } else {
                // Both codes along the row, then each pixel takes the one its mask bit picks.
                // (The code that keeps the target leaves the row as it was read.)
                otherRow = targetRow;
                QvexRop3Row(foreground, p, solid, sourceRow.data(), targetRow.data(), count, pixelMask);
                if (background != 0xAA)
                    QvexRop3Row(background, p, solid, sourceRow.data(), otherRow.data(), count, pixelMask);
                // Outside the mask its bits are clear.
                const LONG maskY = request.maskAt.y + (sy - src.top);
                const BYTE* maskRow = maskY >= 0 && maskY < maskH ? RowOf(*request.mask, maskY) : nullptr;
                for (LONG i = 0; i < count; ++i) {
                    const LONG mx = request.maskAt.x + columnOf[i];
                    const bool set = maskRow != nullptr && mx >= 0 && mx < maskW &&
                                     ((maskRow[mx >> 3] >> (7 - (mx & 7))) & 1) != 0;
                    if (!set) targetRow[size_t(i)] = otherRow[size_t(i)];
                }
            }
            QvexWriteRow(to, targetBits, area.left, count, targetRow.data());
        }
    }
    return TRUE;
}

// The source rectangle of a one-to-one transfer of `dest` from `at`.
RECTL SameSize(const RECTL& dest, const POINTL* at) {
    RECTL d = Ordered(dest);
    POINTL from = at ? *at : POINTL{d.left, d.top};
    return RECTL{from.x, from.y, from.x + (d.right - d.left), from.y + (d.bottom - d.top)};
}

// Runs the transfer of `src` onto `dest` the public routines describe.
BOOL Transfer(SURFOBJ* target, SURFOBJ* source, SURFOBJ* mask, CLIPOBJ* clip, XLATEOBJ* xlate, const RECTL& dest,
              const RECTL& src, const POINTL* maskPoint, BRUSHOBJ* brush, const POINTL* brushOrigin,
              const POINTL* halftoneOrigin, ULONG mode, ROP4 rop4) {
    BlitRequest request;
    request.target = target;
    request.source = source;
    request.mask = mask;
    request.clip = clip;
    request.xlate = xlate;
    request.dest = dest;
    request.src = src;
    if (maskPoint != nullptr) request.maskAt = *maskPoint;
    if (halftoneOrigin != nullptr) request.halftoneOrigin = *halftoneOrigin;
    request.brush = brush;
    request.brushOrigin = brushOrigin;
    request.rop4 = rop4;
    request.mode = mode;
    return Blit(request);
}

bool RopUsesSource(ROP4 rop4) {
    return QvexRop3UsesSource(rop4 & 0xFF) || QvexRop3UsesSource((rop4 >> 8) & 0xFF);
}

}  // namespace

BOOL EngBitBlt(SURFOBJ* target, SURFOBJ* source, SURFOBJ* mask, CLIPOBJ* clip, XLATEOBJ* xlate, RECTL* targetRect,
               POINTL* sourcePoint, POINTL* maskPoint, BRUSHOBJ* brush, POINTL* brushOrigin, ROP4 rop4) {
    const QvexPlatformScope platformScope;
    if (targetRect == nullptr || (RopUsesSource(rop4) && sourcePoint == nullptr)) return FALSE;
    // Without a source the mask still follows the target rectangle.
    return Transfer(target, source, mask, clip, xlate, Ordered(*targetRect), SameSize(*targetRect, sourcePoint),
                    maskPoint, brush, brushOrigin, nullptr, COLORONCOLOR, rop4);
}

BOOL EngCopyBits(SURFOBJ* target, SURFOBJ* source, CLIPOBJ* clip, XLATEOBJ* xlate, RECTL* targetRect,
                 POINTL* sourcePoint) {
    const QvexPlatformScope platformScope;
    if (source == nullptr) return FALSE;
    return EngBitBlt(target, source, nullptr, clip, xlate, targetRect, sourcePoint, nullptr, nullptr, nullptr, 0xCCCC);
}

BOOL EngStretchBltROP(SURFOBJ* target, SURFOBJ* source, SURFOBJ* mask, CLIPOBJ* clip, XLATEOBJ* xlate,
                      COLORADJUSTMENT*, POINTL* halftoneOrigin, RECTL* targetRect, RECTL* sourceRect,
                      POINTL* maskPoint, ULONG mode, BRUSHOBJ* brush, DWORD rop4) {
    const QvexPlatformScope platformScope;
    if (targetRect == nullptr || (RopUsesSource(rop4) && sourceRect == nullptr)) return FALSE;
    return Transfer(target, source, mask, clip, xlate, *targetRect, sourceRect ? *sourceRect : *targetRect, maskPoint,
                    brush, nullptr, halftoneOrigin, mode, rop4);
}

BOOL EngStretchBlt(SURFOBJ* target, SURFOBJ* source, SURFOBJ* mask, CLIPOBJ* clip, XLATEOBJ* xlate,
                   COLORADJUSTMENT* adjustment, POINTL* halftoneOrigin, RECTL* targetRect, RECTL* sourceRect,
                   POINTL* maskPoint, ULONG mode) {
    const QvexPlatformScope platformScope;
    if (source == nullptr || sourceRect == nullptr) return FALSE;
    // A mask keeps the target where its bits are clear.
    DWORD rop4 = mask != nullptr ? 0xAACC : 0xCCCC;
    return EngStretchBltROP(target, source, mask, clip, xlate, adjustment, halftoneOrigin, targetRect, sourceRect,
                            maskPoint, mode, nullptr, rop4);
}
