// Image rendering: blits with a source bitmap and rendered bands as image records.
// The source travels as it is when the output module can take it, else it is drawn
// by the engine into a work bitmap first; masks go as a one-bit image under one ROP
// and the image under another, and sources too large for memory go row by row.

#include "gr64/render/image_render.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "gr64/pdev/pdev.h"
#include "gr64/pdev/text_helpers.h"
#include "gr64/render/colour_records.h"
#include "gr64/render/drawing_records.h"
#include "gr64/stream/display_list_records.h"
#include "gr64/stream/image_records.h"

namespace {

constexpr DWORD IMAGE_HEAD_BYTES = sizeof(DlImageHead);
constexpr DWORD ROWS_HALVED_ABOVE = 0xA00000;
constexpr ROP4 MASK_KEEPS_DESTINATION = 0xAACC;  // source where the mask is set
constexpr ROP4 MASK_INVERTED = 0xCCAA;           // source where the mask is clear

// How an image of a bitmap format travels.
struct ImageFormat {
    DWORD format;    // image format 0, 1, 2 or 4
    ULONG work;      // bitmap format of a work bitmap
    bool convert;    // the source must be converted whatever else holds
    DWORD entries;   // palette entries, 0 for none
};

ImageFormat FormatOf(ULONG bitmapFormat) {
    switch (bitmapFormat) {
        case BMF_1BPP: return {0, BMF_1BPP, false, 2};
        case BMF_4BPP: return {1, BMF_4BPP, false, 16};
        case BMF_8BPP: return {2, BMF_8BPP, false, 256};
        case BMF_24BPP: return {4, BMF_24BPP, false, 0};
        default: return {4, BMF_24BPP, true, 0};
    }
}

DWORD BitsOf(DWORD format) {
    return format == 0 ? 1 : format == 1 ? 4 : format == 2 ? 8 : 24;
}

bool MaskRop(ROP4 rop4, const SURFOBJ* mask) {
    return mask != nullptr && (rop4 == MASK_KEEPS_DESTINATION || rop4 == MASK_INVERTED);
}

// Whether the translation's table is the plain grey ramp of `entries` entries.
bool IsGreyRamp(const XLATEOBJ* xlate, DWORD entries) {
    if (xlate == nullptr || xlate->pulXlate == nullptr || entries < 2 || xlate->cEntries != entries) return false;
    for (DWORD i = 0; i < entries; ++i) {
        DWORD grey = i * 255 / (entries - 1);
        if ((xlate->pulXlate[i] & 0xFFFFFF) != (grey | grey << 8 | grey << 16)) return false;
    }
    return true;
}

// The palette of an indexed image from the translation table, from the pool; null
// when none goes with the image. `failed` tells a pool failure.
BYTE* MakePalette(Pdev* pdev, const XLATEOBJ* xlate, DWORD entries, bool* failed) {
    *failed = false;
    if (entries == 0 || xlate == nullptr || xlate->pulXlate == nullptr || IsGreyRamp(xlate, entries)) return nullptr;
    auto* palette = static_cast<BYTE*>(PoolAlloc(pdev->pool, SIZE_T(entries) * 3));
    if (palette == nullptr) {
        *failed = true;
        return nullptr;
    }
    for (DWORD i = 0; i < entries; ++i) {
        DWORD colour = i < xlate->cEntries ? xlate->pulXlate[i] : 0;
        palette[3 * i] = BYTE(colour);
        palette[3 * i + 1] = BYTE(colour >> 8);
        palette[3 * i + 2] = BYTE(colour >> 16);
    }
    return palette;
}

// The record cannot be taken back once part of it may have left: the job fails and
// the channel drops what it holds.
void FailCutRecord(OutputChannel* channel) {
    channel->pdev->flags |= PDEV_JOB_FAILED;
    FreeChunks(channel);
    ResetChannel(channel);
}

// Fills record row `row` (rowBytes, padding included).
using RowFill = void (*)(const void* context, DWORD row, BYTE* out);

// Writes a DL_IMAGE record in its plain form: the header with the palette, then one
// reservation per row. With the one-bit palette the rows stand two bytes early, and
// two zero bytes follow the last.
BYTE* WritePlainImage(OutputChannel* channel, DlImageHead head, const BYTE* palette, DWORD paletteBytes,
                      DWORD rowBytes, RowFill fill, const void* context) {
    DWORD headUsed = IMAGE_HEAD_BYTES + paletteBytes;
    DWORD headBytes = (headUsed + 3) & ~DWORD(3);
    DWORD shift = headBytes - headUsed;
    uint64_t size = headBytes + uint64_t(rowBytes) * head.rows;
    if (size > 0xFFFFFFF0u || rowBytes == 0) return nullptr;
    head.size = DWORD(size);
    BYTE* scratch = nullptr;
    if (shift != 0) {
        scratch = static_cast<BYTE*>(PoolAlloc(channel->pdev->pool, rowBytes));
        if (scratch == nullptr) return nullptr;
    }
    BYTE* record = AppendRecord(channel, headBytes);
    if (record == nullptr) {
        PoolFree(channel->pdev->pool, scratch);
        return nullptr;
    }
    std::memcpy(record, &head, sizeof head);
    if (paletteBytes != 0) std::memcpy(record + IMAGE_HEAD_BYTES, palette, paletteBytes);
    std::memset(record + headUsed, 0, shift);
    if (shift != 0 && head.rows != 0) {
        fill(context, 0, scratch);
        std::memcpy(record + headUsed, scratch, shift);
    }
    BYTE* last = record;
    for (DWORD row = 0; row < head.rows; ++row) {
        last = AppendRecord(channel, rowBytes);
        if (last == nullptr) {
            PoolFree(channel->pdev->pool, scratch);
            FailCutRecord(channel);
            return nullptr;
        }
        if (shift == 0) {
            fill(context, row, last);
            continue;
        }
        std::memcpy(last, scratch + shift, rowBytes - shift);
        if (row + 1 < head.rows) {
            fill(context, row + 1, scratch);
            std::memcpy(last + rowBytes - shift, scratch, shift);
        } else {
            std::memset(last + rowBytes - shift, 0, shift);
        }
    }
    PoolFree(channel->pdev->pool, scratch);
    return last;
}

DlImageHead ImageHead(LONG destX, LONG destY, LONG destWidth, LONG destHeight, LONG sourceX, LONG sourceY,
                      DWORD pixels, DWORD rows, DWORD flags) {
    DlImageHead head{};
    head.opcode = DL_IMAGE;
    head.formatHigh = BYTE(flags >> 16);
    head.formatLow = BYTE(flags);
    head.formatMid = BYTE(flags >> 8);
    head.destination = {destX, destY, destX + destWidth, destY + destHeight};
    head.sourceX = sourceX;
    head.sourceY = sourceY;
    head.pixelsPerRow = pixels;
    head.rows = rows;
    head.destX = destX;
    head.destY = destY;
    head.destWidth = destWidth;
    head.destHeight = destHeight;
    return head;
}

// Rows read from memory: `bytes` of pixel data each, `step` apart.
struct MemoryRows {
    const BYTE* first;
    ptrdiff_t step;
    DWORD bytes;
    DWORD rowBytes;
    static void Fill(const void* context, DWORD row, BYTE* out) {
        const auto* rows = static_cast<const MemoryRows*>(context);
        std::memcpy(out, rows->first + ptrdiff_t(row) * rows->step, rows->bytes);
        std::memset(out + rows->bytes, 0, rows->rowBytes - rows->bytes);
    }
};

// The image of one render operation, ready for the writers.
struct ImageOut {
    LONG destX, destY, destWidth, destHeight;
    LONG dataX, dataY;
    DWORD pixels, rows;
    DWORD flags;  // image format with its flag bits
};

// Common steps of the render operations: palette, host colour management, and the
// writers. `data` holds the image's rows from its first.
BOOL WriteImage(Pdev* pdev, XLATEOBJ* xlate, const ImageFormat& format, const SURFOBJ* data, const ImageOut& image) {
    bool failed;
    BYTE* palette = MakePalette(pdev, xlate, format.entries, &failed);
    if (failed) return FALSE;
    DWORD flags = image.flags;
    if (xlate != nullptr && (xlate->flXlate & XO_HOST_ICM)) flags |= IMAGE_HOST_ICM;
    const BYTE* firstRow = static_cast<const BYTE*>(data->pvScan0);
    BOOL bottomUp = data->lDelta < 0 ? TRUE : FALSE;
    bool wasFailed = (pdev->flags & PDEV_JOB_FAILED) != 0;
    BOOL result = TRUE;
    if (WriteImageRecord(&pdev->channel, image.destX, image.destY, image.destWidth, image.destHeight, image.dataX,
                         image.dataY, image.pixels, image.rows, flags, firstRow, palette, bottomUp) == nullptr) {
        // An image cut after part of it entered the channel has failed the job: it is
        // not written again.
        if (!wasFailed && (pdev->flags & PDEV_JOB_FAILED) != 0) {
            result = FALSE;
        } else {
            EmitImageRecord(&pdev->channel, image.destX, image.destY, image.destWidth, image.destHeight, image.dataX,
                            image.dataY, image.pixels, image.rows, flags, firstRow, palette, bottomUp);
        }
    }
    PoolFree(pdev->pool, palette);
    return result;
}

// A work bitmap with its handle, deleted when it goes out of scope.
struct WorkBitmap {
    HSURF handle = nullptr;
    SURFOBJ* surface = nullptr;
    WorkBitmap() = default;
    WorkBitmap(const WorkBitmap&) = delete;
    WorkBitmap& operator=(const WorkBitmap&) = delete;
    ~WorkBitmap() { DeleteTempBitmap(surface, handle); }
    bool Make(Pdev* pdev, LONG width, LONG height, ULONG format) {
        surface = CreateTempBitmap(pdev, &handle, width, height, format);
        return surface != nullptr;
    }
};

// Fills a whole bitmap with white.
void FillWhite(SURFOBJ* surface) {
    RECTL all{0, 0, surface->sizlBitmap.cx, surface->sizlBitmap.cy};
    EngEraseSurface(surface, &all, 0xFFFFFFFF);
}

// The mask pass of the mask ROPs: the mask (inverted for 0xCCAA) as a one-bit image
// under ROP 0xEE, then ROP 0x88 for the image that follows. `blit` draws the mask
// into the one-bit bitmap.
template <typename Blit>
BOOL MaskPass(Pdev* pdev, ROP4 rop4, LONG width, LONG height, const ImageOut& at, Blit blit) {
    WorkBitmap bits;
    if (!bits.Make(pdev, width, height, BMF_1BPP)) return FALSE;
    FillWhite(bits.surface);
    RECTL rect{0, 0, width, height};
    if (!blit(bits.surface, &rect, rop4 == MASK_KEEPS_DESTINATION ? ROP4(0xCCCC) : ROP4(0x6666))) return FALSE;
    if (!SetRop3(pdev, 0xEE)) return FALSE;
    ImageOut mask = at;
    mask.dataX = mask.dataY = 0;
    mask.pixels = DWORD(width);
    mask.rows = DWORD(height);
    mask.flags = (at.flags & ~DWORD(0xFF)) | (at.flags & IMAGE_FROM_BLIT);
    if (!WriteImage(pdev, nullptr, FormatOf(BMF_1BPP), bits.surface, mask)) return FALSE;
    return SetRop3(pdev, 0x88);
}

// The source rectangle limited to the bitmap on each axis of non-zero size, its
// direction kept; false when nothing of it is left.
bool LimitToBitmap(const RECTL& given, const SIZEL& size, RECTL* limited) {
    auto limit = [](LONG a, LONG b, LONG extent, LONG* outA, LONG* outB) {
        LONG low = a < b ? a : b, high = a < b ? b : a;
        if (extent != 0) {
            if (low < 0) low = 0;
            if (high > extent) high = extent;
        }
        if (low >= high) return false;
        *outA = a <= b ? low : high;
        *outB = a <= b ? high : low;
        return true;
    };
    return limit(given.left, given.right, size.cx, &limited->left, &limited->right) &&
           limit(given.top, given.bottom, size.cy, &limited->top, &limited->bottom);
}

}  // namespace

SURFOBJ* CreateTempBitmap(Pdev* pdev, HSURF* handle, LONG width, LONG height, ULONG format) {
    *handle = nullptr;
    HBITMAP bitmap = EngCreateBitmap(SIZEL{width, height}, RowBytesForFormat(format, width), format,
                                     BMF_TOPDOWN | BMF_NOZEROINIT, nullptr);
    if (bitmap == nullptr) return nullptr;
    HSURF surface = reinterpret_cast<HSURF>(bitmap);
    SURFOBJ* locked = nullptr;
    if (!EngAssociateSurface(surface, pdev->engineDevice, 0) || (locked = EngLockSurface(surface)) == nullptr) {
        EngDeleteSurface(surface);
        return nullptr;
    }
    *handle = surface;
    return locked;
}

void DeleteTempBitmap(SURFOBJ* surface, HSURF handle) {
    if (surface != nullptr) EngUnlockSurface(surface);
    if (handle != nullptr) EngDeleteSurface(handle);
}

BYTE* EmitImageRecord(OutputChannel* channel, LONG destX, LONG destY, LONG destWidth, LONG destHeight, LONG sourceX,
                      LONG sourceY, DWORD pixelsPerRow, DWORD rows, DWORD flags, const BYTE* firstRow,
                      const BYTE* palette, BOOL bottomUp) {
    DWORD format = flags & IMAGE_FORMAT_MASK;
    if (format == 3 || format > 4 || pixelsPerRow == 0) return nullptr;
    DWORD bits = BitsOf(format);
    DWORD paletteBytes = palette != nullptr && format <= 2 ? (1u << bits) * 3 : 0;
    if (paletteBytes == 0) flags |= IMAGE_NO_PALETTE;
    uint64_t rowBytes = (uint64_t(pixelsPerRow) * bits + 31) / 32 * 4;
    if (rowBytes > 0x7FFFFFFF) return nullptr;
    MemoryRows source{firstRow, bottomUp ? -ptrdiff_t(rowBytes) : ptrdiff_t(rowBytes), DWORD(rowBytes),
                      DWORD(rowBytes)};
    DlImageHead head = ImageHead(destX, destY, destWidth, destHeight, sourceX, sourceY, pixelsPerRow, rows, flags);
    return WritePlainImage(channel, head, palette, paletteBytes, DWORD(rowBytes), MemoryRows::Fill, &source);
}

BYTE* EmitDirectImage24(Pdev* pdev, SURFOBJ* source, const POINTL* sourcePoint, const RECTL* destination) {
    if (source->iBitmapFormat != BMF_24BPP || source->pvScan0 == nullptr) return nullptr;
    LONG left = destination->left < destination->right ? destination->left : destination->right;
    LONG top = destination->top < destination->bottom ? destination->top : destination->bottom;
    int64_t width = std::llabs(int64_t(destination->right) - destination->left);
    int64_t height = std::llabs(int64_t(destination->bottom) - destination->top);
    if (width == 0 || height == 0 || sourcePoint->x < 0 || sourcePoint->y < 0 ||
        sourcePoint->x + width > source->sizlBitmap.cx || sourcePoint->y + height > source->sizlBitmap.cy)
        return nullptr;
    DWORD pixelBytes = DWORD(width * 3);
    MemoryRows rows{static_cast<const BYTE*>(source->pvScan0) + ptrdiff_t(sourcePoint->y) * source->lDelta +
                        ptrdiff_t(sourcePoint->x) * 3,
                    source->lDelta, pixelBytes, (pixelBytes + 3) & ~DWORD(3)};
    DlImageHead head = ImageHead(left, top, LONG(width), LONG(height), 0, 0, DWORD(width), DWORD(height),
                                 4 | IMAGE_NO_PALETTE);
    return WritePlainImage(&pdev->channel, head, nullptr, 0, rows.rowBytes, MemoryRows::Fill, &rows);
}

BOOL EmitImageRows(Pdev* pdev, XLATEOBJ* xlate, SURFOBJ* source, const RECTL* destination, const RECTL* sourceRect) {
    ULONG sourceFormat = source->iBitmapFormat;
    if ((sourceFormat != BMF_8BPP && sourceFormat != BMF_24BPP && sourceFormat != BMF_32BPP) ||
        source->pvScan0 == nullptr)
        return FALSE;
    RECTL limited;
    if (!LimitToBitmap(*sourceRect, source->sizlBitmap, &limited)) return TRUE;
    LONG left = limited.left < limited.right ? limited.left : limited.right;
    LONG top = limited.top < limited.bottom ? limited.top : limited.bottom;
    LONG width = std::labs(limited.right - limited.left), height = std::labs(limited.bottom - limited.top);
    LONG destLeft = destination->left < destination->right ? destination->left : destination->right;
    LONG destTop = destination->top < destination->bottom ? destination->top : destination->bottom;
    LONG destWidth = std::labs(destination->right - destination->left);
    LONG destHeight = std::labs(destination->bottom - destination->top);

    bool eightBit = sourceFormat == BMF_8BPP;
    bool failed = false;
    BYTE* palette = eightBit ? MakePalette(pdev, xlate, 256, &failed) : nullptr;
    if (failed) return FALSE;
    DWORD flags = eightBit ? (palette != nullptr ? 0x02u : 0x22u) : 0x24u;
    LONG step = 1;
    if (sourceFormat == BMF_32BPP &&
        ((destWidth < width && destHeight < height) || uint64_t(width) * height * 3 > ROWS_HALVED_ABOVE)) {
        step = 2;
        width /= 2;
        height /= 2;
        flags |= IMAGE_REDUCED;
        if (width == 0 || height == 0) return FALSE;
    }
    DWORD bytesPerPixel = eightBit ? 1 : 3;
    DWORD pixelBytes = DWORD(width) * bytesPerPixel;

    struct Rows {
        SURFOBJ* source;
        XLATEOBJ* xlate;
        SURFOBJ* row;  // the one-row work bitmap of a 32-bit source
        LONG left, top, step, width;
        DWORD pixelBytes, rowBytes, bytesPerPixel;
        bool failed;
    } rows{source, xlate, nullptr, left, top, step, width, pixelBytes, (pixelBytes + 3) & ~DWORD(3), bytesPerPixel,
           false};
    WorkBitmap oneRow;
    if (sourceFormat == BMF_32BPP) {
        if (!oneRow.Make(pdev, width * step, 1, BMF_24BPP)) {
            PoolFree(pdev->pool, palette);
            return FALSE;
        }
        rows.row = oneRow.surface;
    }
    auto fill = [](const void* context, DWORD row, BYTE* out) {
        auto* r = const_cast<Rows*>(static_cast<const Rows*>(context));
        LONG y = r->top + LONG(row) * r->step;
        const BYTE* from;
        if (r->row != nullptr) {
            // The engine converts the whole row; every step-th pixel of it is kept.
            LONG span = r->width * r->step;
            RECTL target{0, 0, span, 1};
            RECTL sourceRow{r->left, y, r->left + span, y + 1};
            if (!EngStretchBlt(r->row, r->source, nullptr, nullptr, r->xlate, nullptr, nullptr, &target, &sourceRow,
                               nullptr, COLORONCOLOR))
                r->failed = true;
            const auto* converted = static_cast<const BYTE*>(r->row->pvScan0);
            for (LONG p = 0; p < r->width; ++p) std::memcpy(out + 3 * p, converted + 3 * p * r->step, 3);
            std::memset(out + r->pixelBytes, 0, r->rowBytes - r->pixelBytes);
            return;
        } else {
            from = static_cast<const BYTE*>(r->source->pvScan0) + ptrdiff_t(y) * r->source->lDelta +
                   ptrdiff_t(r->left) * r->bytesPerPixel;
        }
        std::memcpy(out, from, r->pixelBytes);
        std::memset(out + r->pixelBytes, 0, r->rowBytes - r->pixelBytes);
    };
    DlImageHead head = ImageHead(destLeft, destTop, destWidth, destHeight, 0, 0, DWORD(width), DWORD(height), flags);
    BYTE* last = WritePlainImage(&pdev->channel, head, palette, palette != nullptr ? 768 : 0, rows.rowBytes, fill,
                                 &rows);
    PoolFree(pdev->pool, palette);
    return last != nullptr && !rows.failed;
}

BOOL RenderStretchBlt(Pdev* pdev, XLATEOBJ* xlate, SURFOBJ* source, COLORADJUSTMENT* adjustment,
                      POINTL* halftoneOrigin, const RECTL* destination, const RECTL* sourceRect, SURFOBJ* mask,
                      POINTL* maskPoint, ROP4 rop4) {
    if (source == nullptr || destination == nullptr || sourceRect == nullptr) return FALSE;
    ImageFormat format = FormatOf(source->iBitmapFormat);
    RECTL limited;
    // A source wholly outside its bitmap draws nothing.
    if (!LimitToBitmap(*sourceRect, source->sizlBitmap, &limited)) return TRUE;
    LONG destLeft = destination->left < destination->right ? destination->left : destination->right;
    LONG destTop = destination->top < destination->bottom ? destination->top : destination->bottom;
    LONG destWidth = destination->right - destination->left, destHeight = destination->bottom - destination->top;
    LONG sourceWidth = std::labs(limited.right - limited.left), sourceHeight = std::labs(limited.bottom - limited.top);
    bool mirroredX = destWidth < 0, mirroredY = destHeight < 0;
    LONG sourceLeft = limited.left < limited.right ? limited.left : limited.right;
    LONG sourceTop = limited.top < limited.bottom ? limited.top : limited.bottom;
    bool whole = sourceLeft == 0 && sourceTop == 0 && sourceWidth == source->sizlBitmap.cx &&
                 sourceHeight == source->sizlBitmap.cy;
    bool convert = format.convert || !whole || mirroredX || mirroredY;
    LONG dataWidth = sourceWidth, dataHeight = sourceHeight;
    ULONG sourceBits = source->iBitmapFormat == BMF_24BPP ? 24 : source->iBitmapFormat == BMF_32BPP ? 32 : 0;
    LONG absWidth = std::labs(destWidth), absHeight = std::labs(destHeight);
    if (pdev->directImage && pdev->drawingState.ropValid && BYTE(pdev->drawingState.rop3) == 0xCC && sourceBits != 0 &&
        absWidth != 0 && absHeight != 0 && (sourceWidth > absWidth || sourceHeight > absHeight)) {
        convert = true;
        dataWidth = absWidth;
        dataHeight = absHeight;
    }
    bool masked = MaskRop(rop4, mask);
    if (masked) convert = true;
    ImageOut image{destLeft,        destTop,           absWidth,     absHeight, sourceLeft, sourceTop,
                   DWORD(dataWidth), DWORD(dataHeight), format.format};
    if (!convert) return WriteImage(pdev, xlate, format, source, image);

    image.dataX = image.dataY = 0;
    RECTL maskRect{0, 0, 0, 0};
    if (masked) {
        LONG mx = maskPoint != nullptr ? maskPoint->x : 0, my = maskPoint != nullptr ? maskPoint->y : 0;
        maskRect = {mx, my, mx + sourceWidth, my + sourceHeight};
        BOOL ok = MaskPass(pdev, rop4, dataWidth, dataHeight, image, [&](SURFOBJ* bits, RECTL* rect, ROP4 maskRop) {
            return EngStretchBltROP(bits, mask, nullptr, nullptr, nullptr, nullptr, nullptr, rect, &maskRect, nullptr,
                                    COLORONCOLOR, nullptr, maskRop) != FALSE;
        });
        if (!ok) return FALSE;
    }
    XLATEOBJ* workXlate = format.work == source->iBitmapFormat ? nullptr : xlate;
    WorkBitmap work;
    LONG divisor = 1;
    if (!work.Make(pdev, dataWidth, dataHeight, format.work)) {
        if ((sourceBits != 0 || source->iBitmapFormat == BMF_8BPP) && dataWidth > 0 && dataHeight > 0)
            return EmitImageRows(pdev, xlate, source, destination, &limited);
        for (divisor = 2; divisor <= 5; ++divisor) {
            if (dataWidth / divisor == 0 || dataHeight / divisor == 0) return FALSE;
            if (work.Make(pdev, dataWidth / divisor, dataHeight / divisor, format.work)) break;
        }
        if (divisor > 5) return FALSE;
        dataWidth /= divisor;
        dataHeight /= divisor;
        image.flags |= IMAGE_REDUCED;
    }
    image.pixels = DWORD(dataWidth);
    image.rows = DWORD(dataHeight);
    RECTL workRect{mirroredX ? dataWidth : 0, mirroredY ? dataHeight : 0, mirroredX ? 0 : dataWidth,
                   mirroredY ? 0 : dataHeight};
    BOOL drawn;
    if (masked) {
        FillWhite(work.surface);
        POINTL origin{maskRect.left, maskRect.top};
        drawn = EngStretchBltROP(work.surface, source, mask, nullptr, workXlate, adjustment, halftoneOrigin, &workRect,
                                 &limited, &origin, COLORONCOLOR, nullptr, rop4);
    } else {
        drawn = EngStretchBlt(work.surface, source, nullptr, nullptr, workXlate, adjustment, halftoneOrigin, &workRect,
                              &limited, nullptr, COLORONCOLOR);
    }
    if (!drawn) return FALSE;
    return WriteImage(pdev, xlate, format, work.surface, image);
}

BOOL RenderBitBlt(Pdev* pdev, XLATEOBJ* xlate, SURFOBJ* source, POINTL*, const RECTL* destination,
                  POINTL* sourcePoint, SURFOBJ* mask, POINTL* maskPoint, ROP4 rop4) {
    if (source == nullptr || sourcePoint == nullptr || destination == nullptr) return FALSE;
    // A blit does not mirror: a target rectangle given right to left or bottom to top
    // is the same rectangle, ordered here so that its part on the page is found (drawn
    // unordered it reached past the page from its far corner, as large as it came).
    const RECTL ordered{std::min(destination->left, destination->right), std::min(destination->top, destination->bottom),
                        std::max(destination->left, destination->right),
                        std::max(destination->top, destination->bottom)};
    destination = &ordered;
    ImageFormat format = FormatOf(source->iBitmapFormat);
    LONG width = destination->right - destination->left, height = destination->bottom - destination->top;
    bool masked = MaskRop(rop4, mask);
    bool convert = format.convert || masked || width != source->sizlBitmap.cx || height != source->sizlBitmap.cy;
    ImageOut image{destination->left, destination->top, width, height, sourcePoint->x, sourcePoint->y,
                   DWORD(source->sizlBitmap.cx), DWORD(source->sizlBitmap.cy), format.format | IMAGE_FROM_BLIT};
    if (!convert) return WriteImage(pdev, xlate, format, source, image);

    POINTL sourceAt = *sourcePoint;
    POINTL maskAt = maskPoint != nullptr ? *maskPoint : POINTL{0, 0};
    if (width > 0 && height > 0 && pdev->printableWidth > 0 && pdev->printableLength > 0) {
        // The work bitmaps are as large as the destination, which an application may
        // make reach far past the page: only its part on the page is drawn, read from
        // the same place of the source and the mask.
        const LONG left = std::max(destination->left, LONG{0}), top = std::max(destination->top, LONG{0});
        const LONG right = std::min(destination->right, pdev->printableWidth);
        const LONG bottom = std::min(destination->bottom, pdev->printableLength);
        if (left >= right || top >= bottom) return TRUE;
        sourceAt.x += left - destination->left;
        sourceAt.y += top - destination->top;
        maskAt.x += left - destination->left;
        maskAt.y += top - destination->top;
        image.destX = left;
        image.destY = top;
        width = right - left;
        height = bottom - top;
    }
    sourcePoint = &sourceAt;
    LONG dataWidth = std::labs(width), dataHeight = std::labs(height);
    if (dataWidth == 0 || dataHeight == 0) return TRUE;
    image.destWidth = dataWidth;
    image.destHeight = dataHeight;
    image.dataX = image.dataY = 0;
    image.pixels = DWORD(dataWidth);
    image.rows = DWORD(dataHeight);
    if (masked) {
        BOOL ok = MaskPass(pdev, rop4, dataWidth, dataHeight, image, [&](SURFOBJ* bits, RECTL* rect, ROP4 maskRop) {
            return EngBitBlt(bits, mask, nullptr, nullptr, nullptr, rect, &maskAt, nullptr, nullptr, nullptr,
                             maskRop) != FALSE;
        });
        if (!ok) return FALSE;
    }
    WorkBitmap work;
    if (!work.Make(pdev, dataWidth, dataHeight, format.work)) return FALSE;
    XLATEOBJ* workXlate = format.work == source->iBitmapFormat ? nullptr : xlate;
    RECTL workRect{0, 0, dataWidth, dataHeight};
    BOOL drawn;
    if (masked) {
        FillWhite(work.surface);
        drawn = EngBitBlt(work.surface, source, mask, nullptr, workXlate, &workRect, sourcePoint, &maskAt, nullptr,
                          nullptr, rop4);
    } else {
        drawn = EngBitBlt(work.surface, source, nullptr, nullptr, workXlate, &workRect, sourcePoint, nullptr, nullptr,
                          nullptr, 0xCCCC);
    }
    if (!drawn) return FALSE;
    return WriteImage(pdev, xlate, format, work.surface, image);
}

BOOL RenderCopyBits(Pdev* pdev, XLATEOBJ* xlate, SURFOBJ* source, POINTL* sourcePoint, const RECTL* destination) {
    if (source == nullptr || sourcePoint == nullptr || destination == nullptr) return FALSE;
    ImageFormat format = FormatOf(source->iBitmapFormat);
    LONG left = destination->left < destination->right ? destination->left : destination->right;
    LONG top = destination->top < destination->bottom ? destination->top : destination->bottom;
    LONG width = std::labs(destination->right - destination->left);
    LONG height = std::labs(destination->bottom - destination->top);
    bool convert = format.convert;
    if (width != source->sizlBitmap.cx || height != source->sizlBitmap.cy) {
        if (source->iBitmapFormat == BMF_24BPP && width > 0 && height > 0 &&
            EmitDirectImage24(pdev, source, sourcePoint, destination) != nullptr)
            return TRUE;
        convert = true;
    }
    ImageOut image{left, top, width, height, 0, 0, DWORD(width), DWORD(height), format.format};
    if (!convert) return WriteImage(pdev, xlate, format, source, image);

    // A source point left of or above the bitmap has nothing to copy for the
    // destination's first columns or rows: the copy starts where the bitmap does
    // (else what "remains" of the source grew with the distance, up to a work
    // bitmap of gigabytes).
    const LONG skipX = sourcePoint->x < 0 ? LONG(std::min<int64_t>(-int64_t(sourcePoint->x), width)) : 0;
    const LONG skipY = sourcePoint->y < 0 ? LONG(std::min<int64_t>(-int64_t(sourcePoint->y), height)) : 0;
    POINTL from{sourcePoint->x + skipX, sourcePoint->y + skipY};
    image.destX += skipX;
    image.destY += skipY;
    // What remains of the source from there.
    LONG dataWidth = width - skipX, dataHeight = height - skipY;
    if (source->sizlBitmap.cx - from.x < dataWidth) dataWidth = source->sizlBitmap.cx - from.x;
    if (source->sizlBitmap.cy - from.y < dataHeight) dataHeight = source->sizlBitmap.cy - from.y;
    if (dataWidth <= 0 || dataHeight <= 0) return TRUE;
    WorkBitmap work;
    if (!work.Make(pdev, dataWidth, dataHeight, format.work)) return FALSE;
    RECTL workRect{0, 0, dataWidth, dataHeight};
    XLATEOBJ* workXlate = format.work == source->iBitmapFormat ? nullptr : xlate;
    if (!EngCopyBits(work.surface, source, nullptr, workXlate, &workRect, &from)) return FALSE;
    image.destWidth = dataWidth;
    image.destHeight = dataHeight;
    image.pixels = DWORD(dataWidth);
    image.rows = DWORD(dataHeight);
    return WriteImage(pdev, xlate, format, work.surface, image);
}
