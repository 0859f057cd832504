// The drawing area's transfers and fills drawn a row at a time give the pixels of
// the pixel-by-pixel code they replace: StretchBlt, BitBlt and PatBlt with the raster
// codes the libraries use, between every pair of bitmap kinds (true colour either
// way up, indexed, monochrome), clipped to a region with a hole, stretched, shrunk
// and mirrored, a copy onto itself, and SetDIBitsToDevice of whole DIBs and bands.
// The per-pixel code is kept here as the reference.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <memory>
#include <vector>

#include "platform/eng_draw.h"
#include "platform/gdi_internal.h"
#include "tests/support/gdi_canvas.h"

namespace {

using GdiRowsTest = GdiTest;

// --- The per-pixel code, as the drawing area drew before it worked on rows ---------

ULONG MaskOf(const GdiBitmap& bitmap) {
    // The 32-bit case is taken apart because a shift by 32 would be undefined, and because its top
    // byte is not colour. A 4-bit bitmap gives 0xF, a 24-bit one 0xFFFFFF.
    return bitmap.bitsPerPixel >= 32 ? 0xFFFFFFu : (1u << bitmap.bitsPerPixel) - 1;
}

// Gives the brush as a pixel value of the target surface, so in an indexed bitmap the raster
// operation combines indices, not colours. A brush for which no colour is reported counts as 0.
ULONG BrushValueOf(const GdiDc& dc) {
    COLORREF color;
    return QvexBrushColor(dc.state.brush, &color) ? QvexBitmapValueOf(*dc.surface, color) : 0;
}

// Negative extents are turned round first: x 11 with width -10 covers columns 1 to 10. The origin
// is added before clipping because the clip rectangles are held in surface coordinates.
void ReferencePatBlt(GdiDc* dc, INT x, INT y, INT width, INT height, ULONG rop3) {
    RECT rect{std::min(x, x + width), std::min(y, y + height), std::max(x, x + width), std::max(y, y + height)};
    OffsetRect(&rect, dc->origin.x, dc->origin.y);
    const ULONG mask = MaskOf(*dc->surface), pattern = BrushValueOf(*dc);
    // The clip rectangles must not overlap, since a pixel visited twice would be inverted back by
    // DSTINVERT.
    for (const RECT& clip : dc->state.clip) {
        RECT cut;
        if (!IntersectRect(&cut, &clip, &rect)) continue;
        for (INT ty = cut.top; ty < cut.bottom; ++ty)
            for (INT tx = cut.left; tx < cut.right; ++tx) {
                ULONG d = QvexBitmapRaw(*dc->surface, tx, ty);
                // The source operand is a plain 0, as the codes that come here ignore it.
                // Inverting sets bits above the pixel's depth, so the mask trims them: ~0x3 in a
                // 4-bit pixel becomes 0xC.
                QvexBitmapWriteRaw(dc->surface.get(), tx, ty, QvexRop3(rop3, pattern, 0, d) & mask);
            }
    }
}

void ReferenceStretchBlt(GdiDc* dc, INT x, INT y, INT width, INT height, GdiDc* source, INT sx, INT sy, INT sw,
                         INT sh, ULONG rop3) {
    // Without a source operand the source rectangle must not limit the drawing, whereas the loop
    // below leaves a target pixel alone when its source pixel falls outside the bitmap.
    if (!QvexRop3UsesSource(rop3)) return ReferencePatBlt(dc, x, y, width, height, rop3);
    GdiBitmap snapshot;
    const GdiBitmap* from = source->surface.get();
    // Contexts sharing a surface read from a copy, or pixels already written would be read again
    // as source. The copy's bits must point at its own storage for the same reason.
    if (source->surface == dc->surface) {
        snapshot = *source->surface;
        snapshot.bits = snapshot.storage.data();
        from = &snapshot;
    }
    GdiBitmap* to = dc->surface.get();
    ULONG pattern = QvexRop3UsesPattern(rop3) ? BrushValueOf(*dc) : 0;
    ULONG mask = MaskOf(*to);
    // The monoDevice flag decides here, not the depth, so a one-bit bitmap without the flag goes
    // through the ordinary colour conversion.
    bool monoToColour = from->monoDevice && !to->monoDevice;
    bool colourToMono = to->monoDevice && !from->monoDevice;
    // The table sizes are compared before std::equal, which would otherwise read past the end of a
    // shorter target table. The reserved byte of an entry is left out, as it carries no colour.
    bool sameFormat = from->bitsPerPixel == to->bitsPerPixel && from->colors.size() == to->colors.size() &&
                      std::equal(from->colors.begin(), from->colors.end(), to->colors.begin(),
                                 [](const RGBQUAD& a, const RGBQUAD& b) {
                                     return a.rgbRed == b.rgbRed && a.rgbGreen == b.rgbGreen && a.rgbBlue == b.rgbBlue;
                                 });
    ULONG text = QvexBitmapValueOf(*to, dc->state.textColor), back = QvexBitmapValueOf(*to, dc->state.bkColor);
    INT dw = std::abs(width), dh = std::abs(height), aw = std::abs(sw), ah = std::abs(sh);
    INT left = std::min(x, x + width), top = std::min(y, y + height);
    // Mirroring depends on the two signs differing; when both extents are negative the reversals
    // cancel out. The loops then run over positive sizes from the top left corner.
    bool mirrorX = (width < 0) != (sw < 0), mirrorY = (height < 0) != (sh < 0);
    INT sLeft = std::min(sx, sx + sw), sTop = std::min(sy, sy + sh);
    for (INT j = 0; j < dh; ++j) {
        INT ty = top + j + dc->origin.y;
        // Samples at the centre of each target row. Shrinking 7 rows to 3 takes rows 7/6, 21/6 and
        // 35/6, that is 1, 3 and 5; equal sizes give row j itself. The result stays below ah, and
        // the 64-bit product avoids overflow.
        INT row = static_cast<INT>((2LL * j + 1) * ah / (2LL * dh));
        if (mirrorY) row = ah - 1 - row;
        INT fy = sTop + row + source->origin.y;
        // A row outside the source leaves the target as it was; it is not filled with any colour.
        if (fy < 0 || fy >= from->height) continue;
        for (INT i = 0; i < dw; ++i) {
            INT tx = left + i + dc->origin.x;
            if (!QvexDcInClip(*dc, tx, ty)) continue;
            INT column = static_cast<INT>((2LL * i + 1) * aw / (2LL * dw));
            if (mirrorX) column = aw - 1 - column;
            INT fx = sLeft + column + source->origin.x;
            if (fx < 0 || fx >= from->width) continue;
            // Mono to colour takes the target's text colour for 0 and its background for 1. Colour
            // to mono gives 1 where the pixel equals the source's background. Equal formats pass
            // the raw value, keeping the index; other pairs are converted through the colour.
            ULONG s;
            if (monoToColour) s = QvexBitmapRaw(*from, fx, fy) ? back : text;
            else if (colourToMono)
                s = (QvexBitmapColor(*from, fx, fy) & 0xFFFFFF) == (source->state.bkColor & 0xFFFFFF) ? 1 : 0;
            else if (sameFormat) s = QvexBitmapRaw(*from, fx, fy);
            else s = QvexBitmapValueOf(*to, QvexBitmapColor(*from, fx, fy));
            ULONG d = QvexBitmapRaw(*to, tx, ty);
            // In 32-bit pixels the mask also clears the top byte, and since the tests compare raw
            // storage the row code has to leave the same zero there.
            QvexBitmapWriteRaw(to, tx, ty, QvexRop3(rop3, pattern, s, d) & mask);
        }
    }
}

// --- Bitmaps of each kind in memory contexts ----------------------------------------

enum class Kind { TopDown32, BottomUp24, Indexed8, Indexed4, Mono, TwoColour1 };
constexpr Kind kKinds[] = {Kind::TopDown32, Kind::BottomUp24, Kind::Indexed8, Kind::Indexed4, Kind::Mono,
                           Kind::TwoColour1};
constexpr COLORREF kColours[] = {RGB(0, 0, 0), RGB(255, 255, 255), RGB(200, 10, 30), RGB(5, 100, 250),
                                 RGB(90, 90, 90), RGB(250, 240, 20)};

// The caller owns the bitmap. Apart from Mono, the kinds are DIB sections whose height is
// negative, meaning top row first, except for BottomUp24.
HBITMAP MakeBitmap(Kind kind, INT width, INT height) {
    if (kind == Kind::Mono) return CreateBitmap(width, height, 1, 1, nullptr);
    struct {
        BITMAPINFOHEADER header;
        RGBQUAD colours[16];
    } info{};
    const WORD depth = kind == Kind::TopDown32 ? 32 : kind == Kind::BottomUp24 ? 24 : kind == Kind::Indexed8 ? 8
                                                     : kind == Kind::Indexed4    ? 4
                                                                                 : 1;
    // Six entries match the test colours at 4 and 8 bits; true colour has no table.
    const DWORD used = depth == 1 ? 2 : depth <= 8 ? 6 : 0;
    info.header = {sizeof(BITMAPINFOHEADER), width, kind == Kind::BottomUp24 ? height : -height, 1, depth, BI_RGB,
                   0, 0, 0, used, 0};
    // The one-bit table starts at the third test colour, so its entries are RGB(200, 10, 30) and
    // RGB(5, 100, 250). Code that assumes black and white for one bit would then show up.
    for (DWORD i = 0; i < used; ++i)
        info.colours[i] = {GetBValue(kColours[i + (depth == 1 ? 2 : 0)]), GetGValue(kColours[i + (depth == 1 ? 2 : 0)]),
                           GetRValue(kColours[i + (depth == 1 ? 2 : 0)]), 0};
    void* bits = nullptr;
    return CreateDIBSection(nullptr, reinterpret_cast<BITMAPINFO*>(&info), DIB_RGB_COLORS, &bits, nullptr, 0);
}

// A memory context holding a bitmap of `kind`, its bits noise drawn from the test
// colours (and, in 32-bit pixels, a stray top byte).
struct Surface {
    HDC dc = nullptr;
    HBITMAP bitmap = nullptr;
    HGDIOBJ old = nullptr;
    // The noise depends only on the seed, kind and size, so two surfaces built alike start with
    // identical bits. The comparisons rely on that.
    Surface(Kind kind, INT width, INT height, unsigned seed) {
        dc = CreateCompatibleDC(nullptr);
        bitmap = MakeBitmap(kind, width, height);
        old = SelectObject(dc, bitmap);
        GdiBitmap& b = Bitmap();
        for (INT y = 0; y < b.height; ++y)
            for (INT x = 0; x < b.width; ++x) {
                seed = seed * 1103515245u + 12345u;
                // Takes the upper bits because the low bits of such a generator repeat after a
                // short cycle.
                ULONG pick = (seed >> 16) % 6;
                // Raw true-colour pixels hold red in bits 16 to 23, the reverse of COLORREF, so
                // the channels are put together by hand. Lower depths store an index, cut to 0 or
                // 1 at one bit.
                ULONG value = b.bitsPerPixel >= 24 ? (static_cast<ULONG>(GetRValue(kColours[pick])) << 16 |
                                                      static_cast<ULONG>(GetGValue(kColours[pick])) << 8 |
                                                      GetBValue(kColours[pick]))
                                                   : pick & MaskOf(b);
                if (b.bitsPerPixel == 32) value |= (seed & 0xFF) << 24;
                QvexBitmapWriteRaw(&b, x, y, value);
            }
    }
    ~Surface() {
        // The bitmap has to leave the context before it is deleted, as GDI objects must not be
        // deleted while selected.
        SelectObject(dc, old);
        DeleteObject(bitmap);
        DeleteDC(dc);
    }
    GdiDc* Dc() const { return QvexFindDc(dc).get(); }
    GdiBitmap& Bitmap() const { return *QvexFindDc(dc)->surface; }
    std::vector<BYTE> Bits() const { return Bitmap().storage; }
    void CopyBitsFrom(const Surface& other) { Bitmap().storage = other.Bitmap().storage; }
};

// The same clip on a context: a rectangle with a hole.
void ClipWithHole(HDC dc) {
    // Right and bottom edges are exclusive: columns 1 to 10 and rows 1 to 7 stay drawable, less
    // columns 4 to 6 of rows 3 and 4. On the 12 by 9 targets this leaves a one-pixel border that
    // must not change.
    IntersectClipRect(dc, 1, 1, 11, 8);
    ExcludeClipRect(dc, 4, 3, 7, 5);
}

// Runs the same calls on two identical surfaces, one through StretchBlt and one through the
// reference, and compares their storage after each call.
TEST_F(GdiRowsTest, TransfersAndFillsGiveThePixelsOfThePerPixelCode) {
    // The codes the libraries use, and two more that take the brush and the general loop.
    const ULONG rops[] = {SRCCOPY, SRCAND,    SRCPAINT,  MERGEPAINT, SRCINVERT, NOTSRCCOPY, SRCERASE,
                          PATCOPY, PATINVERT, DSTINVERT, BLACKNESS,  WHITENESS, 0x00B8074A};
    struct Geometry {
        const char* what;
        INT x, y, w, h, sx, sy, sw, sh;
    } geometries[] = {
        {"one to one", 1, 1, 9, 6, 0, 0, 9, 6},
        {"past both bitmaps", -2, -1, 14, 11, 3, 2, 14, 11},
        {"stretched up", 0, 0, 12, 9, 1, 1, 5, 4},
        {"shrunk", 2, 1, 4, 3, 0, 0, 10, 7},
        {"mirrored by the target", 11, 8, -10, -7, 0, 0, 9, 6},
        {"mirrored by the source", 1, 1, 9, 6, 9, 6, -9, -6},
    };
    HBRUSH brush = CreateSolidBrush(RGB(200, 10, 30));
    int compared = 0;
    for (Kind targetKind : kKinds) {
        for (Kind sourceKind : kKinds) {
            Surface source(sourceKind, 10, 7, 11);
            // This background colour decides which pixels become 1 in colour-to-mono transfers. It
            // differs from the targets' background, so taking it from the wrong context changes
            // the result.
            SetBkColor(source.dc, kColours[3]);
            for (bool clipped : {false, true}) {
                Surface target(targetKind, 12, 9, 5), expected(targetKind, 12, 9, 5);
                for (HDC dc : {target.dc, expected.dc}) {
                    SelectObject(dc, brush);
                    SetTextColor(dc, kColours[5]);
                    SetBkColor(dc, kColours[2]);
                    if (clipped) ClipWithHole(dc);
                }
                // The surfaces are not refilled between calls, so each call works on what the
                // earlier ones left. Both sides must therefore still agree, which is why the
                // comparison stops the test at the first difference.
                for (ULONG rop : rops) {
                    for (const Geometry& g : geometries) {
                        ASSERT_TRUE(StretchBlt(target.dc, g.x, g.y, g.w, g.h, source.dc, g.sx, g.sy, g.sw, g.sh, rop));
                        // The reference takes just the operation's index, held in bits 16 to 23 of
                        // the full code: 0x00B8074A gives 0xB8.
                        ReferenceStretchBlt(expected.Dc(), g.x, g.y, g.w, g.h, source.Dc(), g.sx, g.sy, g.sw, g.sh,
                                            rop >> 16);
                        ASSERT_EQ(target.Bits(), expected.Bits())
                            << "target kind " << int(targetKind) << ", source kind " << int(sourceKind) << ", rop "
                            << std::hex << rop << std::dec << ", " << g.what << (clipped ? ", clipped" : "");
                        ++compared;
                    }
                }
                // The brush is shared by all the surfaces, so it is taken out of these contexts
                // before they go and before it is deleted.
                for (HDC dc : {target.dc, expected.dc}) SelectObject(dc, GetStockObject(WHITE_BRUSH));
            }
        }
    }
    DeleteObject(brush);
    // Targets, sources, clipping, codes and geometries multiply to 5616. A new entry in any of
    // these lists needs its factor changed here.
    EXPECT_EQ(compared, 6 * 6 * 2 * 13 * 6);
}

TEST_F(GdiRowsTest, ACopyOntoItselfReadsThePixelsFromBeforeIt) {
    for (Kind kind : {Kind::TopDown32, Kind::Indexed4, Kind::Mono}) {
        Surface surface(kind, 12, 9, 3), expected(kind, 12, 9, 3);
        // The copy moves right and down over itself. Pixel (0, 0) lands on (2, 1), which is itself
        // the source of (4, 2), so drawing in ascending order without a copy would spread the
        // early pixels.
        ASSERT_TRUE(BitBlt(surface.dc, 2, 1, 9, 7, surface.dc, 0, 0, SRCCOPY));
        ReferenceStretchBlt(expected.Dc(), 2, 1, 9, 7, expected.Dc(), 0, 0, 9, 7, SRCCOPY >> 16);
        EXPECT_EQ(surface.Bits(), expected.Bits()) << int(kind);
    }
}

// A DIB of 7 pixels by `height` rows of 8 or 24 bits, either way up, each pixel one of six colours.
struct Dib {
    // The colour table must stay directly after the header, because Info() hands out the pair as
    // one BITMAPINFO.
    BITMAPINFOHEADER header{};
    RGBQUAD colours[6]{};
    std::vector<BYTE> bits;
    std::vector<COLORREF> pixels;  // top row first

    Dib(WORD depth, bool topDown, LONG height) {
        const LONG width = 7;
        header = {sizeof(BITMAPINFOHEADER), width, topDown ? -height : height, 1, depth, BI_RGB, 0, 0, 0,
                  depth == 8 ? 6u : 0u, 0};
        for (int i = 0; i < 6; ++i) colours[i] = {GetBValue(kColours[i]), GetGValue(kColours[i]), GetRValue(kColours[i]), 0};
        // DIB rows are padded to four bytes: 7 pixels take 8 bytes at 8 bits and 24 bytes at 24
        // bits.
        const size_t stride = (size_t(width) * depth + 31) / 32 * 4;
        bits.assign(stride * size_t(height), 0);
        pixels.resize(size_t(width) * size_t(height));
        for (LONG y = 0; y < height; ++y)
            for (LONG x = 0; x < width; ++x) {
                // One step across changes the pick by 3 and one step down by 5, modulo 6, so a
                // transfer that is off by one row or column gives different colours.
                const int pick = (x * 3 + y * 5) % 6;
                pixels[size_t(y) * width + x] = kColours[pick];
                // Bottom-up bits store the last row first, while `pixels` keeps the top row first
                // in both cases.
                BYTE* at = bits.data() + stride * size_t(topDown ? y : height - 1 - y) + size_t(x) * (depth / 8);
                if (depth == 8) {
                    at[0] = BYTE(pick);
                } else {
                    at[0] = GetBValue(kColours[pick]);
                    at[1] = GetGValue(kColours[pick]);
                    at[2] = GetRValue(kColours[pick]);
                }
            }
    }
    const BITMAPINFO* Info() const { return reinterpret_cast<const BITMAPINFO*>(&header); }
};

// The per-pixel SetDIBitsToDevice: each pixel of the rows the band holds set as SetPixel sets it.
INT ReferenceSetDIBits(HDC dc, INT x, INT y, DWORD width, DWORD height, INT sx, INT sy, UINT startScan,
                       const Dib& band) {
    const LONG bandWidth = band.header.biWidth, bandHeight = std::abs(band.header.biHeight);
    const bool topDown = band.header.biHeight < 0;
    INT drawn = 0;
    for (DWORD j = 0; j < height; ++j) {
        // In a bottom-up DIB scan rows count from the bottom, so the top target row takes the
        // highest one. For the three-row band from row 2 with height 5, bottom-up draws at j 0 to
        // 2 and top-down at j 2 to 4.
        LONGLONG dibRow = topDown ? LONGLONG(sy) + j : LONGLONG(sy) + (height - 1 - j);
        // Signed 64-bit arithmetic lets rows before the band come out negative and be skipped
        // instead of wrapping round.
        LONGLONG inBand = dibRow - startScan;
        if (inBand < 0 || inBand >= bandHeight) continue;
        LONG row = topDown ? LONG(inBand) : bandHeight - 1 - LONG(inBand);
        for (DWORD i = 0; i < width; ++i) {
            LONGLONG column = LONGLONG(sx) + i;
            if (column < 0 || column >= bandWidth) continue;
            // Origin, clipping and conversion to the target's format are left to SetPixel.
            SetPixel(dc, x + INT(i), y + INT(j), band.pixels[size_t(row) * bandWidth + size_t(column)]);
        }
        // A row counts once the band holds it, even if clipping hides it. The offset call returns
        // 4, though its rows run past the bottom of the target.
        ++drawn;
    }
    return drawn;
}

TEST_F(GdiRowsTest, SetDIBitsToDeviceGivesThePixelsOfThePerPixelCode) {
    struct Call {
        const char* what;
        INT x, y;
        DWORD width, height;
        INT sx, sy;
        UINT startScan, lines;
    } calls[] = {
        {"whole", 2, 1, 7, 5, 0, 0, 0, 5},
        {"offset source, past the target", -1, 6, 9, 6, 2, 1, 0, 5},
        {"a band of three rows from the third", 3, 2, 7, 5, 0, 0, 2, 3},
    };
    for (Kind kind : kKinds) {
        for (WORD depth : {WORD(8), WORD(24)}) {
            for (bool topDown : {false, true}) {
                for (const Call& c : calls) {
                    // The DIB holds just the rows of the band, so its header height is the number
                    // of lines passed, not the height of the whole picture.
                    const Dib band(depth, topDown, LONG(c.lines));
                    Surface target(kind, 12, 9, 9), expected(kind, 12, 9, 9);
                    ClipWithHole(target.dc);
                    ClipWithHole(expected.dc);
                    const INT got = SetDIBitsToDevice(target.dc, c.x, c.y, c.width, c.height, c.sx, c.sy, c.startScan,
                                                      c.lines, band.bits.data(), band.Info(), DIB_RGB_COLORS);
                    const INT want =
                        ReferenceSetDIBits(expected.dc, c.x, c.y, c.width, c.height, c.sx, c.sy, c.startScan, band);
                    // The return value is checked apart from the pixels, since a wrong row count
                    // would leave no trace in the bitmap.
                    EXPECT_EQ(got, want) << c.what;
                    ASSERT_EQ(target.Bits(), expected.Bits()) << "target kind " << int(kind) << ", " << depth
                                                              << " bits" << (topDown ? ", top-down, " : ", bottom-up, ")
                                                              << c.what;
                }
            }
        }
    }
}

}  // namespace
