// The pixel layer of the engine's drawing routines: pixels of every format, sources
// read through their colour translation, the clip as rectangles, brushes as a
// colour per pixel, and ROP3 and binary raster codes evaluated on pixel values.

#include <algorithm>
#include <cstring>

#include "platform/allocation_scope.h"
#include "platform/eng_draw.h"
#include "platform/eng_internal.h"

namespace {

// The six hatches, 8 x 8, most significant bit leftmost; a set bit is foreground.
constexpr BYTE kHatches[HS_DDI_MAX][8] = {
    {0x00, 0x00, 0x00, 0x00, 0xFF, 0x00, 0x00, 0x00},  // horizontal
    {0x08, 0x08, 0x08, 0x08, 0x08, 0x08, 0x08, 0x08},  // vertical
    {0x80, 0x40, 0x20, 0x10, 0x08, 0x04, 0x02, 0x01},  // forward diagonal, top left to bottom right
    {0x01, 0x02, 0x04, 0x08, 0x10, 0x20, 0x40, 0x80},  // backward diagonal
    {0x08, 0x08, 0x08, 0x08, 0xFF, 0x08, 0x08, 0x08},  // cross
    {0x81, 0x42, 0x24, 0x18, 0x18, 0x24, 0x42, 0x81},  // diagonal cross
};

// The row of pixel row y of a bitmap.
BYTE* RowOf(const SURFOBJ* surface, LONG y) {
    // The cast widens the product to pointer size and keeps its sign, so a bitmap with a negative
    // lDelta steps backwards through memory from pvScan0.
    return static_cast<BYTE*>(surface->pvScan0) + static_cast<LONG_PTR>(y) * surface->lDelta;
}

// A translated value as a pixel of `format`: as it stands when it fits the format,
// else a colour reduced by its luminance (tables that give colours to an indexed target).
ULONG FitToFormat(ULONG value, ULONG format) {
    ULONG mask = QvexPixelMask(format);
    // The test is by size alone. For an 8-bit target 0x40 passes unchanged, while 0xFF0000 exceeds
    // the mask 0xFF and becomes its luminance, 255 * 30 / 100 = 76.
    return value <= mask ? value : QvexReduceColor(value & 0xFFFFFF, format);
}

// Floor modulo, for tiling from an origin on either side.
LONG Wrap(LONG value, LONG size) {
    LONG r = value % size;
    // The C++ remainder takes the sign of the dividend: -3 % 8 is -3, which becomes 5 here. The
    // size must be above zero.
    return r < 0 ? r + size : r;
}

}  // namespace

ULONG QvexFormatBits(ULONG format) {
    const QvexPlatformScope platformScope;
    switch (format) {
    case BMF_1BPP: return 1;
    case BMF_4BPP: return 4;
    case BMF_8BPP: return 8;
    case BMF_16BPP: return 16;
    case BMF_24BPP: return 24;
    case BMF_32BPP: return 32;
    // Zero marks a format these routines cannot address. QvexDrawableTarget and QvexOpenSource
    // test for it, because the pixel readers and writers divide by the bit count.
    default: return 0;
    }
}

ULONG QvexPixelMask(ULONG format) {
    const QvexPlatformScope platformScope;
    ULONG bits = QvexFormatBits(format);
    // Shifting a 32-bit value by 32 is undefined, so full depth is answered apart. An unknown
    // format has 0 bits and so gets the mask 0.
    return bits >= 32 ? 0xFFFFFFFFu : (1u << bits) - 1;
}

bool QvexDrawableTarget(const SURFOBJ* target) {
    const QvexPlatformScope platformScope;
    // A 16-bit surface is refused as a target although QvexOpenSource accepts it as a source.
    return target != nullptr && target->iType == STYPE_BITMAP && target->pvScan0 != nullptr &&
           target->iBitmapFormat != BMF_16BPP && QvexFormatBits(target->iBitmapFormat) != 0 &&
           target->sizlBitmap.cx > 0 && target->sizlBitmap.cy > 0;
}

// Coordinates are not checked here, unlike in QvexWritePixel; the caller must keep them inside the
// bitmap and the format must have a nonzero bit count.
ULONG QvexReadPixel(const SURFOBJ* surface, LONG x, LONG y) {
    const QvexPlatformScope platformScope;
    const BYTE* row = RowOf(surface, y);
    ULONG bits = QvexFormatBits(surface->iBitmapFormat);
    if (bits < 8) {
        ULONG perByte = 8 / bits;
        // The leftmost pixel sits in the highest bits. At 1 bit per pixel x = 10 falls in byte 1
        // with shift 8 - (2 + 1) = 5; at 4 bits an even x has shift 4 and an odd x shift 0.
        ULONG shift = 8 - bits * (static_cast<ULONG>(x) % perByte + 1);
        return (row[x / perByte] >> shift) & ((1u << bits) - 1);
    }
    ULONG value = 0;
    // Bytes are joined lowest first whatever the host's byte order: 0x11, 0x22, 0x33 in a 24-bit
    // row give 0x332211.
    for (ULONG b = 0; b < bits / 8; ++b) value |= static_cast<ULONG>(row[x * (bits / 8) + b]) << (8 * b);
    return value;
}

void QvexWritePixel(SURFOBJ* surface, LONG x, LONG y, ULONG value) {
    const QvexPlatformScope platformScope;
    // Pixels outside the bitmap are dropped silently, so a caller may draw past the edges.
    if (x < 0 || y < 0 || x >= surface->sizlBitmap.cx || y >= surface->sizlBitmap.cy) return;
    BYTE* row = RowOf(surface, y);
    ULONG bits = QvexFormatBits(surface->iBitmapFormat);
    if (bits < 8) {
        ULONG perByte = 8 / bits;
        ULONG shift = 8 - bits * (static_cast<ULONG>(x) % perByte + 1);
        BYTE mask = static_cast<BYTE>(((1u << bits) - 1) << shift);
        // The byte is shared with neighbouring pixels, so only the masked bits change. Masking the
        // shifted value as well keeps excess high bits of it out of those neighbours.
        row[x / perByte] = static_cast<BYTE>((row[x / perByte] & ~mask) | ((value << shift) & mask));
        return;
    }
    for (ULONG b = 0; b < bits / 8; ++b) row[x * (bits / 8) + b] = static_cast<BYTE>(value >> (8 * b));
}

ULONG QvexLuminance(ULONG color) {
    const QvexPlatformScope platformScope;
    ULONG r = (color >> 16) & 0xFF, g = (color >> 8) & 0xFF, b = color & 0xFF;
    // The weights add up to 100, so the result stays within 0 to 255, rounded down.
    return (r * 30 + g * 59 + b * 11) / 100;
}

ULONG QvexReduceColor(ULONG color, ULONG format) {
    const QvexPlatformScope platformScope;
    ULONG lum = QvexLuminance(color);
    switch (format) {
    case BMF_1BPP: return lum >= 128 ? 1 : 0;
    // The upper four bits give a level from 0 to 15; QvexSourceColorOf spreads such levels back
    // over 0 to 255.
    case BMF_4BPP: return lum >> 4;
    case BMF_8BPP: return lum;
    default: return color;
    }
}

bool QvexOpenSource(SURFOBJ* source, const SURFOBJ* target, QvexSource* out) {
    const QvexPlatformScope platformScope;
    if (source == nullptr || source->iType != STYPE_BITMAP || source->pvScan0 == nullptr ||
        QvexFormatBits(source->iBitmapFormat) == 0 || source->sizlBitmap.cx <= 0 || source->sizlBitmap.cy <= 0) {
        return false;
    }
    // This copies the record, not the pixels. Unless the bits are copied below, the view reads the
    // source's own memory, which must stay alive as long as `out` is used.
    out->view = *source;
    // The bits are compared rather than the surface records, so two records over the same memory
    // also count as overlapping. A null target skips the copy.
    if (target != nullptr && source->pvBits == target->pvBits && source->pvBits != nullptr) {
        // Copy the bits so that an overlapping copy reads the pixels from before it began.
        const BYTE* base = static_cast<const BYTE*>(source->pvBits);
        out->copy.assign(base, base + source->cjBits);
        // The first scan line need not be at the start of the bits: with a negative lDelta it lies
        // towards the end. Keeping its offset lets the unchanged lDelta work on the copy.
        BYTE* scan0 = out->copy.data() + (static_cast<const BYTE*>(source->pvScan0) - base);
        out->view.pvBits = out->copy.data();
        out->view.pvScan0 = scan0;
    }
    return true;
}

ULONG QvexSourceRaw(const QvexSource& source, LONG x, LONG y) {
    const QvexPlatformScope platformScope;
    return QvexSourceValueOf(source.view.iBitmapFormat, QvexReadPixel(&source.view, x, y));
}

ULONG QvexSourceValueOf(ULONG format, ULONG value) {
    const QvexPlatformScope platformScope;
    if (format == BMF_16BPP) {
        ULONG r = (value >> 10) & 0x1F, g = (value >> 5) & 0x1F, b = value & 0x1F;
        // Repeating the top three bits below the five stretches the range fully: 31 gives 248 | 7
        // = 255 and 16 gives 128 | 4 = 132. The value's top bit is ignored.
        r = r << 3 | r >> 2;
        g = g << 3 | g >> 2;
        b = b << 3 | b >> 2;
        value = r << 16 | g << 8 | b;
    }
    return value;
}

ULONG QvexSourcePixel(const QvexSource& source, LONG x, LONG y, XLATEOBJ* xlate, ULONG targetFormat) {
    const QvexPlatformScope platformScope;
    return QvexTranslateSource(QvexSourceRaw(source, x, y), xlate, targetFormat);
}

ULONG QvexTranslateSource(ULONG raw, XLATEOBJ* xlate, ULONG targetFormat) {
    const QvexPlatformScope platformScope;
    ULONG translated = XLATEOBJ_iXlate(xlate, raw);
    // With a table, all ones means the lookup failed, and index 0 stands in. This must come before
    // FitToFormat, which would reduce it to white on an indexed target. Without a table all ones
    // can be a real 32-bit pixel and is kept.
    if (translated == 0xFFFFFFFF && (xlate != nullptr && (xlate->flXlate & XO_TABLE))) translated = 0;
    return FitToFormat(translated, targetFormat);
}

ULONG QvexSourceColor(const QvexSource& source, LONG x, LONG y, XLATEOBJ* xlate) {
    const QvexPlatformScope platformScope;
    return QvexSourceColorOf(QvexSourceRaw(source, x, y), source.view.iBitmapFormat, xlate);
}

ULONG QvexSourceColorOf(ULONG raw, ULONG sourceFormat, XLATEOBJ* xlate) {
    const QvexPlatformScope platformScope;
    if (xlate != nullptr && (xlate->flXlate & XO_TABLE) && !(xlate->flXlate & XO_TRIVIAL)) {
        ULONG color = XLATEOBJ_iXlate(xlate, raw);
        return color == 0xFFFFFFFF ? 0 : color & 0xFFFFFF;
    }
    // Without a table an indexed source is taken as grey levels of its depth.
    switch (sourceFormat) {
    case BMF_1BPP: return raw ? 0xFFFFFF : 0;
    // A factor of 17 maps 0 to 15 onto 0 to 255, and the second factor repeats the level in all
    // three channels: 8 gives 136, hence 0x888888.
    case BMF_4BPP: return (raw * 17) * 0x010101;
    case BMF_8BPP: return raw * 0x010101;
    // 16-bit pixels also end here, so `raw` must already have been widened by QvexSourceValueOf.
    default: return raw & 0xFFFFFF;
    }
}

std::vector<RECTL> QvexClipRects(CLIPOBJ* clip, const SURFOBJ* target, const RECTL& bounds) {
    const QvexPlatformScope platformScope;
    // Every rectangle returned is cut to this limit and so lies inside the target. Bounds of (-5,
    // -5, 20, 20) on a 16 x 16 target become (0, 0, 16, 16).
    RECTL limit = {std::max<LONG>(bounds.left, 0), std::max<LONG>(bounds.top, 0),
                   std::min(bounds.right, static_cast<LONG>(target->sizlBitmap.cx)),
                   std::min(bounds.bottom, static_cast<LONG>(target->sizlBitmap.cy))};
    std::vector<RECTL> out;
    auto add = [&](const RECTL& r) {
        RECTL cut = {std::max(r.left, limit.left), std::max(r.top, limit.top), std::min(r.right, limit.right),
                     std::min(r.bottom, limit.bottom)};
        // Right and bottom are exclusive, so equal edges mean an empty rectangle. The result may
        // be an empty list.
        if (cut.left < cut.right && cut.top < cut.bottom) out.push_back(cut);
    };
    if (clip == nullptr || clip->iDComplexity == DC_TRIVIAL) {
        add(limit);
    } else if (clip->iDComplexity == DC_RECT) {
        add(clip->rclBounds);
    } else {
        // This restarts the clip's own enumeration, and CD_ANY promises no order for the
        // rectangles.
        CLIPOBJ_cEnumStart(clip, FALSE, CT_RECTANGLES, CD_ANY, 0);
        struct {
            ULONG c;
            RECTL arcl[16];
        } batch;
        BOOL more = TRUE;
        while (more) {
            batch.c = 0;
            // The size passed limits each batch to 16 rectangles, so a clip of 40 takes at least
            // three calls.
            more = CLIPOBJ_bEnum(clip, sizeof(batch), reinterpret_cast<ULONG*>(&batch));
            for (ULONG i = 0; i < batch.c && i < 16; ++i) add(batch.arcl[i]);
            // An empty batch ends the loop even if more is promised, which would otherwise spin
            // forever. The count is cleared before each call so that an old one is not read again.
            if (batch.c == 0) break;
        }
    }
    return out;
}

bool QvexPatternOf(BRUSHOBJ* brush, ULONG targetFormat, const POINTL* origin, QvexPattern* out) {
    const QvexPlatformScope platformScope;
    *out = QvexPattern{};
    // The kind is set only once a brush has been accepted, so after a false return it still has
    // its default.
    if (brush == nullptr) return false;
    out->targetFormat = targetFormat;
    if (origin != nullptr) out->origin = *origin;
    if (brush->iSolidColor != 0xFFFFFFFF) {
        out->kind = QvexPattern::kSolid;
        out->solid = brush->iSolidColor & QvexPixelMask(targetFormat);
        return true;
    }
    HSURF patternSurface = nullptr;
    // The starting value is out of range, so a brush that yields neither surface nor hatch is
    // refused below.
    ULONG hatch = HS_DDI_MAX;
    XLATEOBJ* xlate = nullptr;
    if (!QvexBrushSource(brush, &patternSurface, &hatch, &xlate)) return false;
    out->xlate = xlate;
    if (patternSurface != nullptr) {
        SURFOBJ* bitmap = QvexSurfaceObjectOf(patternSurface);
        QvexSource probe;
        // The probe only checks that the bitmap is readable and, with a null target, copies no
        // bits. The pattern keeps a plain pointer to the bitmap, which must outlive it.
        if (bitmap == nullptr || !QvexOpenSource(bitmap, nullptr, &probe)) return false;
        out->kind = QvexPattern::kBitmap;
        out->bitmap = bitmap;
        return true;
    }
    if (hatch >= HS_DDI_MAX) return false;
    // The hatch's translation gives the foreground at index 0 and the background at 1.
    out->kind = QvexPattern::kHatch;
    out->hatch = hatch;
    ULONG fore = XLATEOBJ_iXlate(xlate, 0);
    ULONG back = XLATEOBJ_iXlate(xlate, 1);
    out->foreground = xlate ? FitToFormat(fore == 0xFFFFFFFF ? 0 : fore, targetFormat) : 0;
    out->background = xlate ? FitToFormat(back == 0xFFFFFFFF ? 0 : back, targetFormat) : QvexPixelMask(targetFormat);
    return true;
}

ULONG QvexPatternAt(const QvexPattern& pattern, LONG x, LONG y) {
    const QvexPlatformScope platformScope;
    switch (pattern.kind) {
    case QvexPattern::kSolid: return pattern.solid;
    case QvexPattern::kHatch: {
        LONG px = Wrap(x - pattern.origin.x, 8), py = Wrap(y - pattern.origin.y, 8);
        // Bit 7 is the leftmost column, hence 7 - px. Row 1 of the forward diagonal is 0x40, which
        // is set at px = 1.
        bool on = (kHatches[pattern.hatch][py] >> (7 - px)) & 1;
        return on ? pattern.foreground : pattern.background;
    }
    case QvexPattern::kBitmap: {
        QvexSource source;
        // A shallow view is enough, since the pixel is read at once. QvexPatternOf has checked
        // that both sizes are positive, which Wrap needs.
        source.view = *pattern.bitmap;
        LONG px = Wrap(x - pattern.origin.x, pattern.bitmap->sizlBitmap.cx);
        LONG py = Wrap(y - pattern.origin.y, pattern.bitmap->sizlBitmap.cy);
        return QvexSourcePixel(source, px, py, pattern.xlate, pattern.targetFormat);
    }
    default: return 0;
    }
}

ULONG QvexRop3(ULONG rop3, ULONG pattern, ULONG source, ULONG destination) {
    const QvexPlatformScope platformScope;
    ULONG result = 0;
    // The code is a truth table whose bit i answers for pattern, source and destination as bits 2,
    // 1 and 0 of i. For 0xCC the set bits are 2, 3, 6 and 7, all with the source bit, so the
    // result is the source. Inversions also set bits above the pixel's depth, and these are not
    // masked off here.
    for (ULONG i = 0; i < 8; ++i) {
        if (!((rop3 >> i) & 1)) continue;
        ULONG p = (i & 4) ? pattern : ~pattern;
        ULONG s = (i & 2) ? source : ~source;
        ULONG d = (i & 1) ? destination : ~destination;
        result |= p & s & d;
    }
    return result;
}

bool QvexRop3UsesSource(ULONG rop3) {
    const QvexPlatformScope platformScope;
    // Table entries that differ only in the source bit are two apart; 0x33 picks the lower of each
    // pair. If all pairs agree, the source has no effect: 0xF0 gives 0x3C ^ 0xF0 = 0xCC, and
    // masked 0.
    return (((rop3 >> 2) ^ rop3) & 0x33) != 0;
}

bool QvexRop3UsesPattern(ULONG rop3) {
    const QvexPlatformScope platformScope;
    // Entries four apart differ only in the pattern bit. 0xCC has equal halves and so needs no
    // pattern.
    return (((rop3 >> 4) ^ rop3) & 0x0F) != 0;
}

bool QvexRop3UsesDestination(ULONG rop3) {
    const QvexPlatformScope platformScope;
    // Neighbouring entries differ only in the destination bit: 0x66 gives 0x33 ^ 0x66 = 0x55, so
    // it reads the destination, while 0xCC leaves 0.
    return (((rop3 >> 1) ^ rop3) & 0x55) != 0;
}

bool QvexValidMix2(ULONG r2) {
    const QvexPlatformScope platformScope;
    return r2 >= R2_BLACK && r2 <= R2_WHITE;
}

bool QvexMix2UsesPen(ULONG r2) {
    const QvexPlatformScope platformScope;
    // Binary codes start at 1, so one less is the four-entry table, with the pen as bit 1 of the
    // index. R2_NOT is 6, table 0101, whose halves agree: no pen is needed.
    ULONG code = r2 - 1;
    return (((code >> 2) ^ code) & 0x3) != 0;
}

ULONG QvexMix2(ULONG r2, ULONG pen, ULONG destination) {
    const QvexPlatformScope platformScope;
    ULONG code = r2 - 1;
    ULONG result = 0;
    for (ULONG i = 0; i < 4; ++i) {
        if (!((code >> i) & 1)) continue;
        // R2_XORPEN is 7, table 0110: entry 1 adds ~pen & destination and entry 2 adds pen &
        // ~destination. As in QvexRop3, the result is not masked to the format.
        result |= ((i & 2) ? pen : ~pen) & ((i & 1) ? destination : ~destination);
    }
    return result;
}
