// The engine's block transfers and mixes drawn a row at a time give the pixels of
// the pixel-by-pixel code they replace: every ROP3 along a row, a table of transfers
// (each format pair, the raster codes the libraries use and a few others, masks,
// brushes, clips, stretches, mirrors and halftoning), and the binary raster codes of
// fills, paths and text, compared bit for bit with the per-pixel code kept here as
// the reference.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <vector>

#include "platform/eng_draw.h"
#include "platform/eng_objects.h"
#include "platform/winddi.h"
#include "tests/platform/eng_bitmap_helpers.h"
#include "tests/platform/machine_root_fixture.h"

namespace {

using EngRowsTest = MachineRootTest;

// --- The per-pixel transfer, as the engine drew before it worked on rows ----------

constexpr BYTE kBayer[8][8] = {
    {0, 32, 8, 40, 2, 34, 10, 42},   {48, 16, 56, 24, 50, 18, 58, 26}, {12, 44, 4, 36, 14, 46, 6, 38},
    {60, 28, 52, 20, 62, 30, 54, 22}, {3, 35, 11, 43, 1, 33, 9, 41},   {51, 19, 59, 27, 49, 17, 57, 25},
    {15, 47, 7, 39, 13, 45, 5, 37},  {63, 31, 55, 23, 61, 29, 53, 21},
};

// Putting the corners in order loses the direction of a mirrored rectangle, so ReferenceBlit works
// out mirroring from the rectangles as given.
RECTL Ordered(const RECTL& r) {
    return RECTL{std::min(r.left, r.right), std::min(r.top, r.bottom), std::max(r.left, r.right),
                 std::max(r.top, r.bottom)};
}

// Samples at the middle of the target pixel: (i + 1/2) * srcSize / destSize, doubled to stay in
// whole numbers. Shrinking 11 to 4 takes offsets 1, 4, 6 and 9, and equal sizes give i itself. A
// mirrored axis counts back from the last source pixel. The product is formed in 64 bits, and
// destSize must not be zero.
LONG MapAxis(LONG i, LONG destSize, LONG srcStart, LONG srcSize, bool mirrored) {
    LONGLONG offset = (2 * static_cast<LONGLONG>(i) + 1) * srcSize / (2 * static_cast<LONGLONG>(destSize));
    return mirrored ? srcStart + srcSize - 1 - static_cast<LONG>(offset) : srcStart + static_cast<LONG>(offset);
}

// Places outside the mask count as clear, so they take the background code instead of being
// skipped.
bool MaskBit(const SURFOBJ* mask, LONG x, LONG y) {
    if (x < 0 || y < 0 || x >= mask->sizlBitmap.cx || y >= mask->sizlBitmap.cy) return false;
    return QvexReadPixel(mask, x, y) != 0;
}

// The arguments of one EngStretchBltROP call, gathered so that the reference and the engine are
// given the same ones. The defaults describe a plain copy without mask, clip or translation.
struct Transfer {
    SURFOBJ* mask = nullptr;
    CLIPOBJ* clip = nullptr;
    XLATEOBJ* xlate = nullptr;
    RECTL dest{};
    RECTL src{};
    // The mask pixel that belongs to the top left corner of the ordered source rectangle.
    POINTL maskAt{0, 0};
    BRUSHOBJ* brush = nullptr;
    // The low byte is the code where the mask is set and the high byte the code where it is clear.
    // Equal bytes need no mask.
    ROP4 rop4 = 0xCCCC;
    ULONG mode = COLORONCOLOR;
    POINTL halftoneOrigin{0, 0};
};

void ReferenceBlit(SURFOBJ* target, SURFOBJ* sourceSurface, const Transfer& t) {
    ULONG foreground = t.rop4 & 0xFF;
    // Without a mask the high byte is ignored. The background takes the foreground code, and
    // `masked` comes out false.
    ULONG background = t.mask == nullptr ? foreground : (t.rop4 >> 8) & 0xFF;
    bool masked = foreground != background;
    // Source and brush are opened just when one of the two codes reads them, so a plain fill works
    // without either.
    bool needSource = QvexRop3UsesSource(foreground) || QvexRop3UsesSource(background);
    bool needPattern = QvexRop3UsesPattern(foreground) || QvexRop3UsesPattern(background);
    QvexSource source;
    if (needSource) {
        // A failed ASSERT leaves this function but not the calling test, which then goes on with
        // the target undrawn.
        ASSERT_TRUE(QvexOpenSource(sourceSurface, target, &source));
    }
    QvexPattern pattern;
    if (needPattern) {
        ASSERT_TRUE(QvexPatternOf(t.brush, target->iBitmapFormat, nullptr, &pattern));
    }
    RECTL dest = Ordered(t.dest), src = Ordered(t.src);
    // An axis is mirrored when exactly one of the two rectangles runs backwards; when both do, the
    // two reversals cancel out.
    bool mirrorX = (t.dest.left > t.dest.right) != (t.src.left > t.src.right);
    bool mirrorY = (t.dest.top > t.dest.bottom) != (t.src.top > t.src.bottom);
    LONG destW = dest.right - dest.left, destH = dest.bottom - dest.top;
    LONG srcW = src.right - src.left, srcH = src.bottom - src.top;
    // Halftoning applies to one-bit targets alone. On any other format HALFTONE samples like
    // COLORONCOLOR here.
    bool halftone = needSource && t.mode == HALFTONE && target->iBitmapFormat == BMF_1BPP;
    ULONG pixelMask = QvexPixelMask(target->iBitmapFormat);
    LONG sourceW = needSource ? source.view.sizlBitmap.cx : 0, sourceH = needSource ? source.view.sizlBitmap.cy : 0;
    for (const RECTL& area : QvexClipRects(t.clip, target, dest)) {
        for (LONG y = area.top; y < area.bottom; ++y) {
            // Counted from the edge of the whole target rectangle and not from the clipped area,
            // so a clip hides pixels without moving the ones that remain.
            LONG sy = MapAxis(y - dest.top, destH, src.top, srcH, mirrorY);
            for (LONG x = area.left; x < area.right; ++x) {
                LONG sx = MapAxis(x - dest.left, destW, src.left, srcW, mirrorX);
                // Where a needed source pixel lies outside the source, the target keeps its value.
                // Codes that read no source draw there all the same.
                if (needSource && (sx < 0 || sy < 0 || sx >= sourceW || sy >= sourceH)) continue;
                ULONG rop = foreground;
                // The mask is looked up by source position, so it is stretched and mirrored
                // together with the source.
                if (masked) rop = MaskBit(t.mask, t.maskAt.x + (sx - src.left), t.maskAt.y + (sy - src.top)) ? foreground
                                                                                                                : background;
                ULONG s = 0;
                if (needSource) {
                    if (halftone) {
                        // The luminance is scaled to 0..64 and compared with thresholds 0..63, so
                        // white (64) sets every cell and black (0) sets none. A grey of 128
                        // becomes 32 and sets the 32 cells below that.
                        ULONG lum = QvexLuminance(QvexSourceColor(source, sx, sy, t.xlate));
                        // The matrix repeats every 8 target pixels from the origin. The & 7 also
                        // wraps negative distances, so -1 lands in cell 7.
                        LONG hx = (x - t.halftoneOrigin.x) & 7, hy = (y - t.halftoneOrigin.y) & 7;
                        s = lum * 64 / 255 > kBayer[hy][hx] ? 1 : 0;
                    } else {
                        s = QvexSourcePixel(source, sx, sy, t.xlate, target->iBitmapFormat);
                    }
                }
                // The brush is looked up by target position, so stretching or mirroring the source
                // does not move its pattern.
                ULONG p = needPattern ? QvexPatternAt(pattern, x, y) : 0;
                // Codes that invert also set the bits above the format's depth, so the result is
                // cut to the pixel mask before it is written.
                QvexWritePixel(target, x, y, QvexRop3(rop, p, s, QvexReadPixel(target, x, y)) & pixelMask);
            }
        }
    }
}

// The per-pixel mix of fills, paths and text.
void ReferenceMixPixel(SURFOBJ* target, LONG x, LONG y, ULONG r2, const QvexPattern& pattern) {
    // Without a brush the pen counts as 0, also for codes that read it.
    ULONG pen = pattern.kind == QvexPattern::kNone ? 0 : QvexPatternAt(pattern, x, y);
    QvexWritePixel(target, x, y, QvexMix2(r2, pen, QvexReadPixel(target, x, y)) & QvexPixelMask(target->iBitmapFormat));
}

// --- Helpers ------------------------------------------------------------------------

// A small deterministic generator, so that a failing case can be run again.
struct Noise {
    ULONG state;
    ULONG Next() {
        // The low bits of such a generator repeat after a few steps, so they are dropped. That
        // leaves 24 bits, which is why callers combine two results, one shifted by 16, to fill a
        // 32-bit value.
        state = state * 1103515245u + 12345u;
        return state >> 8;
    }
};

void Fill(SURFOBJ* surface, Noise* noise) {
    // 16-bit pixels get their low 15 bits and a clear top bit; other formats use all the bits of
    // their pixel mask.
    const ULONG bits = QvexFormatBits(surface->iBitmapFormat);
    const ULONG mask = bits == 16 ? 0x7FFF : QvexPixelMask(surface->iBitmapFormat);
    for (LONG y = 0; y < surface->sizlBitmap.cy; ++y)
        for (LONG x = 0; x < surface->sizlBitmap.cx; ++x) Put(surface, x, y, (noise->Next() ^ noise->Next() << 16) & mask);
}

// Takes the whole buffer, including the padding at the end of each row. Comparing two of these
// also shows writes beside the rectangle or past the last pixel of a row.
std::vector<BYTE> BitsOf(const SURFOBJ* surface) {
    const BYTE* bits = static_cast<const BYTE*>(surface->pvBits);
    return std::vector<BYTE>(bits, bits + surface->cjBits);
}

// Copies as many bytes as `bits` holds, so both surfaces must have the same size and format.
void SetBits(SURFOBJ* surface, const std::vector<BYTE>& bits) {
    std::memcpy(surface->pvBits, bits.data(), bits.size());
}

TEST_F(EngRowsTest, EveryRop3AlongARowGivesWhatItGivesPixelByPixel) {
    Noise noise{7};
    constexpr LONG kCount = 24;
    std::vector<ULONG> pattern(kCount), source(kCount), target(kCount);
    for (LONG i = 0; i < kCount; ++i) {
        pattern[size_t(i)] = noise.Next() ^ noise.Next() << 16;
        source[size_t(i)] = noise.Next() ^ noise.Next() << 16;
        target[size_t(i)] = noise.Next() ^ noise.Next() << 16;
    }
    // One mask for each pixel depth of 1, 4, 8, 24 and 32 bits.
    for (ULONG mask : {0x1u, 0xFu, 0xFFu, 0xFFFFFFu, 0xFFFFFFFFu}) {
        for (ULONG rop = 0; rop < 256; ++rop) {
            for (bool patternRow : {false, true}) {
                // QvexRop3Row overwrites the target row in place, so each run works on a copy and
                // `target` keeps the inputs for the expected values.
                std::vector<ULONG> row = target;
                // A null pattern row makes the single value pattern[0] stand for the whole row, as
                // with a solid brush.
                QvexRop3Row(rop, patternRow ? pattern.data() : nullptr, pattern[0], source.data(), row.data(), kCount,
                            mask);
                for (LONG i = 0; i < kCount; ++i) {
                    ULONG p = patternRow ? pattern[size_t(i)] : pattern[0];
                    ASSERT_EQ(row[size_t(i)], QvexRop3(rop, p, source[size_t(i)], target[size_t(i)]) & mask)
                        << "rop " << std::hex << rop << " mask " << mask << " pixel " << std::dec << i;
                }
            }
        }
    }
}

TEST_F(EngRowsTest, TransfersGiveThePixelsOfThePerPixelTransfer) {
    const ULONG targetFormats[] = {BMF_1BPP, BMF_4BPP, BMF_8BPP, BMF_24BPP, BMF_32BPP};
    const ULONG sourceFormats[] = {BMF_1BPP, BMF_4BPP, BMF_8BPP, BMF_16BPP, BMF_24BPP, BMF_32BPP};
    // The codes the libraries pass (copies, masked copies both ways, XOR, fills) and
    // some that only the general row loop draws.
    const ROP4 rops[] = {0xCCCC, 0xAACC, 0xCCAA, 0x6666, 0x8888, 0xEEEE, 0xBBBB, 0x2222, 0x3333, 0x5555, 0x0000,
                         0xFFFF, 0xF0F0, 0x5A5A, 0xB8B8, 0xE2E2, 0x1234, 0x6C96};
    // Targets are 13 by 9 and sources 11 by 7. The third pair starts at negative coordinates and
    // ends past both bitmaps, and the mirrored one also stretches 9 by 6 to 11 by 8.
    struct Geometry {
        const char* what;
        RECTL dest, src;
    } geometries[] = {
        {"one to one", {1, 1, 12, 8}, {0, 0, 11, 7}},
        {"one column one to one", {4, 2, 5, 8}, {3, 1, 4, 7}},
        {"past both bitmaps", {-3, -2, 9, 12}, {-2, 3, 10, 17}},
        {"stretched up", {0, 0, 13, 9}, {2, 1, 7, 4}},
        {"shrunk", {2, 2, 6, 5}, {0, 0, 11, 7}},
        {"mirrored both ways", {12, 8, 1, 0}, {0, 0, 9, 6}},
    };
    const RECTL clipRects[] = {{0, 0, 5, 4}, {6, 3, 13, 9}};
    ULONG colours[16];
    // The bytes 0x11, 0x0D and 0x07 grow without carrying into each other, up to 0xFFC369 for
    // index 15, so the 16 colours are distinct and their channels differ.
    for (ULONG i = 0; i < 16; ++i) colours[i] = i * 0x110D07;
    HPALETTE palette = EngCreatePalette(PAL_INDEXED, 16, colours, 0, 0, 0);

    Noise noise{42};
    // Besides counting, this number picks the brush, translation, mask offset, drawing mode and
    // halftone origin of a case, so these vary without further loops.
    int compared = 0;
    for (ULONG targetFormat : targetFormats) {
        SURFOBJ* target = NewBitmap(13, 9, targetFormat);
        SURFOBJ* expected = NewBitmap(13, 9, targetFormat);
        SURFOBJ* mask = NewBitmap(11, 7, BMF_1BPP);
        SURFOBJ* tile = NewBitmap(3, 2, targetFormat);
        ASSERT_TRUE(target && expected && mask && tile);
        Fill(mask, &noise);
        Fill(tile, &noise);
        // One brush of each kind. The tile has the format of the target, and the hatch brush gets
        // its colours through a translation made for that format.
        BRUSHOBJ* brushes[] = {
            QvexCreateSolidBrush(noise.Next() & QvexPixelMask(targetFormat), 0),
            QvexCreateHatchBrush(target->hsurf, HS_DIAGCROSS, QvexCreateXlate(palette, targetFormat, 0), 0),
            QvexCreatePatternBrush(target->hsurf, tile->hsurf, nullptr, 0),
        };
        CLIPOBJ* clips[] = {nullptr, QvexCreateClip(clipRects, 1, 1, {}), QvexCreateClip(clipRects, 2, 2, {})};
        for (ULONG sourceFormat : sourceFormats) {
            SURFOBJ* source = NewBitmap(11, 7, sourceFormat);
            ASSERT_NE(source, nullptr);
            Fill(source, &noise);
            // The palette translates indices, so sources of 16 bits and more go without a
            // translation.
            const bool indexed = QvexFormatBits(sourceFormat) <= 8;
            XLATEOBJ* xlate = indexed ? QvexCreateXlate(palette, targetFormat, 0) : nullptr;
            for (ROP4 rop : rops) {
                for (const Geometry& g : geometries) {
                    for (CLIPOBJ* clip : clips) {
                        Transfer t;
                        // The mask is passed when the two codes differ. With 0xAACC the set pixels
                        // are copied (0xCC) and the clear ones keep the target (0xAA).
                        t.mask = (rop & 0xFF) != (rop >> 8) ? mask : nullptr;
                        t.clip = clip;
                        t.xlate = compared % 3 == 0 ? nullptr : xlate;
                        t.dest = g.dest;
                        t.src = g.src;
                        // An offset of 1 moves the lookup one pixel along the mask. A source 11
                        // wide then asks for column 11 of a mask 11 wide, which counts as clear.
                        t.maskAt = {compared % 2, 0};
                        t.brush = brushes[compared % 3];
                        t.rop4 = rop;
                        t.mode = targetFormat == BMF_1BPP && compared % 2 ? HALFTONE : COLORONCOLOR;
                        t.halftoneOrigin = {compared % 5, 1};
                        // New noise before each case, because many codes read the target. Both
                        // bitmaps must start from the same bits, so the copy is made before either
                        // side draws.
                        Fill(target, &noise);
                        SetBits(expected, BitsOf(target));
                        ReferenceBlit(expected, source, t);
                        ASSERT_TRUE(EngStretchBltROP(target, source, t.mask, t.clip, t.xlate, nullptr,
                                                     &t.halftoneOrigin, &t.dest, &t.src, &t.maskAt, t.mode, t.brush,
                                                     t.rop4));
                        ASSERT_EQ(BitsOf(target), BitsOf(expected))
                            << "target format " << targetFormat << ", source format " << sourceFormat << ", rop4 "
                            << std::hex << rop << std::dec << ", " << g.what << ", clip "
                            << (clip == nullptr ? 0 : clip->iDComplexity) << ", mode " << t.mode;
                        ++compared;
                    }
                }
            }
        }
    }
    // Five target formats, six source formats, 18 codes, six geometries and three clips make 9720
    // cases. Lengthening one of the lists means changing this product.
    EXPECT_EQ(compared, 5 * 6 * 18 * 6 * 3);
}

TEST_F(EngRowsTest, MixesAlongARowGiveThePixelsOfThePerPixelMix) {
    ULONG twoColours[2] = {0x2A5F00, 0x00C0F3};
    HPALETTE palette = EngCreatePalette(PAL_INDEXED, 2, twoColours, 0, 0, 0);
    Noise noise{99};
    for (ULONG format : {BMF_1BPP, BMF_4BPP, BMF_8BPP, BMF_24BPP, BMF_32BPP}) {
        SURFOBJ* target = NewBitmap(21, 3, format);
        SURFOBJ* expected = NewBitmap(21, 3, format);
        // The first pattern stays as constructed, without a brush; the other two are filled from a
        // solid and a hatch brush.
        std::vector<QvexPattern> patterns(3);
        ASSERT_TRUE(QvexPatternOf(QvexCreateSolidBrush(noise.Next() & QvexPixelMask(format), 0), format, nullptr,
                                  &patterns[1]));
        // The origin shifts the hatch by 3 and 1, so a row function that leaves it out would
        // differ from QvexPatternAt.
        const POINTL origin{3, 1};
        ASSERT_TRUE(QvexPatternOf(QvexCreateHatchBrush(target->hsurf, HS_FDIAGONAL, QvexCreateXlate(palette, format, 0), 0),
                                  format, &origin, &patterns[2]));
        // One byte for each of the 19 pixels drawn. Byte 0 belongs to x 1, hence the x - 1 in the
        // loop below.
        std::vector<BYTE> covered(19);
        for (BYTE& c : covered) c = noise.Next() & 1;
        for (ULONG r2 = R2_BLACK; r2 <= R2_WHITE; ++r2) {
            for (const QvexPattern& pattern : patterns) {
                for (bool someCovered : {false, true}) {
                    Fill(target, &noise);
                    SetBits(expected, BitsOf(target));
                    // Draws x 1 to 19 of row 1 in a bitmap of 21 by 3, which leaves a pixel on
                    // either side and a row above and below that must come out unchanged. A null
                    // coverage draws all 19.
                    QvexMixRow(target, 1, 1, 19, r2, pattern, someCovered ? covered.data() : nullptr);
                    for (LONG x = 1; x < 20; ++x)
                        if (!someCovered || covered[size_t(x - 1)]) ReferenceMixPixel(expected, x, 1, r2, pattern);
                    ASSERT_EQ(BitsOf(target), BitsOf(expected))
                        << "format " << format << ", r2 " << r2 << ", brush kind " << pattern.kind
                        << (someCovered ? ", covered pixels only" : "");
                }
            }
        }
    }
}

// The copies that move whole bytes: one-bit pixels eight to a byte (starting on a
// byte of both bitmaps, with whole bytes and a last part byte, or off a byte's
// edge), copies through a mask whose bytes are all set, all clear or mixed, and
// mirrored copies of a row's own width, on bitmaps wide enough for several bytes.
TEST_F(EngRowsTest, WholeByteCopiesGiveThePixelsOfThePerPixelTransfer) {
    // The first case copies 29 pixels between byte edges, three whole bytes and five bits. The
    // fifth starts at bit 3 of a byte. The first mirrored case is reversed on both axes, the
    // second just from left to right.
    struct Case {
        const char* what;
        ULONG format;
        ROP4 rop4;
        RECTL dest, src;
        POINTL maskAt;
    } cases[] = {
        {"one-bit copy on byte edges", BMF_1BPP, 0xCCCC, {8, 1, 37, 6}, {16, 0, 45, 5}, {0, 0}},
        {"one-bit XOR of whole bytes", BMF_1BPP, 0x6666, {0, 0, 32, 6}, {8, 1, 40, 7}, {0, 0}},
        {"one-bit code of two inputs", BMF_1BPP, 0x2222, {16, 2, 29, 7}, {0, 0, 13, 5}, {0, 0}},
        {"one-bit brush code", BMF_1BPP, 0xB8B8, {8, 0, 40, 6}, {0, 1, 32, 7}, {0, 0}},
        {"one-bit copy off a byte edge", BMF_1BPP, 0x3333, {3, 1, 30, 6}, {8, 0, 35, 5}, {0, 0}},
        {"24-bit copy where the mask is set", BMF_24BPP, 0xAACC, {2, 1, 42, 7}, {0, 0, 40, 6}, {0, 0}},
        {"24-bit copy where the mask is clear", BMF_24BPP, 0xCCAA, {0, 0, 37, 6}, {3, 1, 40, 7}, {5, 0}},
        {"32-bit copy through a mask off its bytes", BMF_32BPP, 0xAACC, {1, 0, 30, 5}, {0, 0, 29, 5}, {3, 1}},
        {"24-bit mirrored copy", BMF_24BPP, 0xCCCC, {41, 7, 1, 0}, {0, 0, 40, 7}, {0, 0}},
        {"32-bit mirrored copy", BMF_32BPP, 0xCCCC, {40, 0, 0, 6}, {2, 1, 42, 7}, {0, 0}},
    };
    Noise noise{118};
    for (const Case& c : cases) {
        SURFOBJ* target = NewBitmap(48, 8, c.format);
        SURFOBJ* expected = NewBitmap(48, 8, c.format);
        SURFOBJ* source = NewBitmap(48, 8, c.format);
        SURFOBJ* mask = NewBitmap(48, 8, BMF_1BPP);
        ASSERT_TRUE(target && expected && source && mask);
        Fill(source, &noise);
        // Whole bytes set and clear and mixed ones along each row.
        for (LONG y = 0; y < 8; ++y)
            for (LONG x = 0; x < 48; ++x) Put(mask, x, y, x < 8 ? 1 : x < 16 ? 0 : noise.Next() & 1);
        Transfer t;
        // The pure copies and one-bit codes go without a mask. The masked cases look it up from
        // maskAt, so an offset of 5 or 3 puts the first pixel inside a mask byte.
        t.mask = (c.rop4 & 0xFF) != (c.rop4 >> 8) ? mask : nullptr;
        t.dest = c.dest;
        t.src = c.src;
        t.maskAt = c.maskAt;
        t.rop4 = c.rop4;
        // The brush matters for 0xB8B8 alone, the one code in the table that reads a pattern.
        t.brush = QvexCreateSolidBrush(1, 0);
        Fill(target, &noise);
        SetBits(expected, BitsOf(target));
        ReferenceBlit(expected, source, t);
        ASSERT_TRUE(EngStretchBltROP(target, source, t.mask, nullptr, nullptr, nullptr, nullptr, &t.dest, &t.src,
                                     &t.maskAt, COLORONCOLOR, t.brush, t.rop4));
        // EXPECT instead of ASSERT, so the remaining cases still run after a mismatch.
        EXPECT_EQ(BitsOf(target), BitsOf(expected)) << c.what;
    }
}

// Erasing a one-bit span that starts and ends on a byte's edge fills whole bytes of
// each row; one that does not leaves the bits beside it as they were.
TEST_F(EngRowsTest, ErasingOneBitSpansKeepsThePixelsBesideThem) {
    // The first span covers exactly the bytes 1 to 3 of its rows. The second takes bits 3 to 7 of
    // byte 0, two whole bytes and the first five bits of byte 3.
    for (RECTL span : {RECTL{8, 1, 32, 5}, RECTL{3, 0, 29, 6}}) {
        SURFOBJ* surface = NewBitmap(40, 6, BMF_1BPP);
        ASSERT_NE(surface, nullptr);
        Noise noise{ULONG(span.left)};
        Fill(surface, &noise);
        // Kept row by row, so pixel (x, y) is found at y * 40 + x below.
        std::vector<ULONG> before;
        for (LONG y = 0; y < 6; ++y)
            for (LONG x = 0; x < 40; ++x) before.push_back(Get(surface, x, y));
        ASSERT_TRUE(EngEraseSurface(surface, &span, 1));
        for (LONG y = 0; y < 6; ++y) {
            for (LONG x = 0; x < 40; ++x) {
                const bool inside = x >= span.left && x < span.right && y >= span.top && y < span.bottom;
                // Rows above and below the span are compared as well as the bits on either side of
                // it.
                ASSERT_EQ(Get(surface, x, y), inside ? 1u : before[size_t(y * 40 + x)]) << x << ", " << y;
            }
        }
    }
}

TEST_F(EngRowsTest, ACopyOntoItselfReadsThePixelsFromBeforeIt) {
    for (ULONG format : {BMF_1BPP, BMF_4BPP, BMF_24BPP}) {
        SURFOBJ* surface = NewBitmap(12, 6, format);
        SURFOBJ* expected = NewBitmap(12, 6, format);
        Noise noise{format};
        Fill(surface, &noise);
        SetBits(expected, BitsOf(surface));
        Transfer t;
        // The rectangles overlap, with the target 3 to the right and 1 down. Pixel (3, 1) is
        // written from (0, 0) and is itself the source of (6, 2), so a plain loop from the top
        // left would read it after it had changed.
        t.dest = {3, 1, 12, 6};
        t.src = {0, 0, 9, 5};
        // ReferenceBlit keeps no copy of its own and reads through what QvexOpenSource returned,
        // which is given both surfaces and so can tell that they are the same.
        ReferenceBlit(expected, expected, t);
        RECTL rect = t.dest;
        // EngCopyBits takes a start point instead of a source rectangle, since the sizes are
        // equal; it has to match the corner of t.src.
        POINTL from = {0, 0};
        ASSERT_TRUE(EngCopyBits(surface, surface, nullptr, nullptr, &rect, &from));
        EXPECT_EQ(BitsOf(surface), BitsOf(expected)) << "format " << format;
    }
}

}  // namespace
