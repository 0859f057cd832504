// Engine surfaces, palettes and the engine device: row bytes and scan direction
// per format, association with a driver's hooks, failure switches, and handles
// that are unknown, deleted or of another kind.

#include <gtest/gtest.h>

#include <cstring>

#include "platform/eng_objects.h"
#include "platform/handles.h"
#include "platform/winddi.h"
#include "tests/platform/machine_root_fixture.h"

namespace {

using EngSurfaceTest = MachineRootTest;

// Checks the engine's bitmaps, device surfaces, palettes and engine device from the caller's side.
// A test creates an object, locks a surface to get its SURFOBJ, compares the fields or pixels,
// then deletes by handle and looks at the result. Surfaces and palettes are both reached through
// handles, so one test passes each kind where the other is expected. The failure switches and the
// open-handle count are platform state that outlives a single call, and the last test shows that a
// reset clears both.
DHPDEV const kPdev = reinterpret_cast<DHPDEV>(0x5150);

TEST_F(EngSurfaceTest, BitmapRowBytesAndScanDirectionFollowTheFormat) {
    // With a width of 0 bytes, rows are rounded up to a multiple of four: 40 pixels at 1 bpp take
    // 5 bytes and give 8, 5 pixels at 24 bpp take 15 and give 16, 9 pixels at 4 bpp take 5 and
    // give 8. Without BMF_TOPDOWN the delta is negative.
    struct {
        LONG width, height, widthBytes;
        ULONG format, flags;
        LONG delta;
    } cases[] = {
        {40, 3, 0, BMF_1BPP, BMF_TOPDOWN, 8},   {5, 2, 0, BMF_24BPP, BMF_TOPDOWN, 16},
        {5, 4, 0, BMF_24BPP, 0, -16},          {3, 2, 0, BMF_8BPP, BMF_TOPDOWN, 4},
        {9, 2, 0, BMF_4BPP, 0, -8},            {7, 2, 0, BMF_32BPP, BMF_TOPDOWN, 28},
        {40, 3, 12, BMF_1BPP, BMF_TOPDOWN, 12},  // row bytes as given, not rounded
    };
    for (auto c : cases) {
        HBITMAP bitmap = EngCreateBitmap({c.width, c.height}, c.widthBytes, c.format, c.flags, nullptr);
        ASSERT_NE(bitmap, nullptr) << c.width << " " << c.format;
        SURFOBJ* so = EngLockSurface(bitmap);
        ASSERT_NE(so, nullptr);
        EXPECT_EQ(so->lDelta, c.delta) << c.width << " " << c.format;
        // The size uses the delta's magnitude, because a bottom-up bitmap holds as many bytes as a
        // top-down one.
        EXPECT_EQ(so->cjBits, static_cast<ULONG>((c.delta < 0 ? -c.delta : c.delta) * c.height));
        EXPECT_EQ(so->iType, STYPE_BITMAP);
        EXPECT_EQ(so->iBitmapFormat, c.format);
        EXPECT_EQ(so->hsurf, bitmap);
        // A bottom-up bitmap stores its top scan line last. For the 5 by 4 case at 24 bpp the
        // delta is -16, so pvScan0 lies (4 - 1) * 16 = 48 bytes past pvBits, and adding the delta
        // steps down the picture towards pvBits.
        BYTE* expectedScan0 = static_cast<BYTE*>(so->pvBits) + (c.delta < 0 ? (c.height - 1) * -c.delta : 0);
        EXPECT_EQ(so->pvScan0, expectedScan0);
        EXPECT_EQ(so->fjBitmap, (c.flags & BMF_TOPDOWN) ? BMF_TOPDOWN : 0u);
        EngUnlockSurface(so);
        EXPECT_TRUE(EngDeleteSurface(bitmap));
    }
}

TEST_F(EngSurfaceTest, BitmapBitsAreZeroedOwnedOrTheCallers) {
    HBITMAP zeroed = EngCreateBitmap({16, 4}, 0, BMF_8BPP, BMF_TOPDOWN, nullptr);
    SURFOBJ* so = EngLockSurface(zeroed);
    ASSERT_NE(so, nullptr);
    for (ULONG i = 0; i < so->cjBits; ++i) ASSERT_EQ(static_cast<BYTE*>(so->pvBits)[i], 0);

    // Two rows of four bytes, matching the row width passed below. The array has to outlive the
    // surface, which draws straight into it.
    BYTE mine[4 * 2] = {};
    HBITMAP given = EngCreateBitmap({4, 2}, 4, BMF_8BPP, BMF_TOPDOWN, mine);
    SURFOBJ* gso = EngLockSurface(given);
    EXPECT_EQ(gso->pvBits, mine);
    RECTL all = {0, 0, 4, 2};
    ASSERT_TRUE(EngEraseSurface(gso, &all, 0x7F));
    // The first and last bytes of the 8-byte buffer show that the fill covered both rows in the
    // caller's own memory.
    EXPECT_EQ(mine[0], 0x7F);
    EXPECT_EQ(mine[7], 0x7F);
    EXPECT_TRUE(EngDeleteSurface(given));
    EXPECT_TRUE(EngDeleteSurface(zeroed));
}

TEST_F(EngSurfaceTest, EraseFillsPixelsOfEveryDepthWithinTheBitmap) {
    HBITMAP mono = EngCreateBitmap({16, 2}, 0, BMF_1BPP, BMF_TOPDOWN, nullptr);
    SURFOBJ* so = EngLockSurface(mono);
    RECTL part = {4, 1, 12, 5};  // the bottom edge lies beyond the bitmap
    ASSERT_TRUE(EngEraseSurface(so, &part, 1));
    const BYTE* bits = static_cast<const BYTE*>(so->pvBits);
    EXPECT_EQ(bits[0], 0);
    // Rows are 4 bytes apart, so byte 4 starts row 1. Columns 4 to 11 are filled: the low four
    // bits of byte 4 and the high four of byte 5, the leftmost pixel being the highest bit.
    EXPECT_EQ(bits[4], 0x0F);
    EXPECT_EQ(bits[5], 0xF0);

    HBITMAP rgb = EngCreateBitmap({2, 1}, 0, BMF_24BPP, 0, nullptr);
    SURFOBJ* rso = EngLockSurface(rgb);
    RECTL pixel = {1, 0, 2, 1};
    ASSERT_TRUE(EngEraseSurface(rso, &pixel, 0x112233));
    const BYTE* row = static_cast<const BYTE*>(rso->pvScan0);
    // Pixel 1 occupies bytes 3 to 5 with the low byte of the colour first, so 0x112233 is stored
    // as 33 22 11. Byte 0 belongs to pixel 0, which the rectangle leaves out.
    EXPECT_EQ(row[3], 0x33);
    EXPECT_EQ(row[5], 0x11);
    EXPECT_EQ(row[0], 0);
}

TEST_F(EngSurfaceTest, DeviceSurfaceAssociatesWithTheDriversDevice) {
    DRVFN hooks[] = {{INDEX_DrvEnablePDEV, nullptr}};
    DRVENABLEDATA enable = {0x30101, 1, hooks};
    HDEV device = QvexCreateEngineDevice(&enable, kPdev);
    ASSERT_NE(device, nullptr);
    HSURF surface = EngCreateDeviceSurface(reinterpret_cast<DHSURF>(kPdev), {4960, 7016}, BMF_24BPP);
    ASSERT_NE(surface, nullptr);
    ASSERT_TRUE(EngAssociateSurface(surface, device, 0x24EB));
    // The flags given at association come back unchanged: 0x24EB is the sum of the eight hook bits
    // named here.
    EXPECT_EQ(QvexSurfaceHooks(surface), HOOK_BITBLT | HOOK_STRETCHBLT | HOOK_TEXTOUT | HOOK_STROKEPATH |
                                             HOOK_FILLPATH | HOOK_STROKEANDFILLPATH | HOOK_COPYBITS |
                                             HOOK_STRETCHBLTROP);
    SURFOBJ* so = EngLockSurface(surface);
    EXPECT_EQ(so->iType, STYPE_DEVICE);
    // A device surface has no engine-held bits; the driver knows it by the dhsurf value it passed
    // in.
    EXPECT_EQ(so->pvBits, nullptr);
    // kPdev served both as the surface's own handle and as the device's, hence the same value in
    // both fields.
    EXPECT_EQ(so->dhsurf, kPdev);
    EXPECT_EQ(so->dhpdev, kPdev);
    EXPECT_EQ(so->hdev, device);
    EXPECT_FALSE(QvexIsBandingSurface(surface));

    // Banding is a mark set on one surface: the device surface above reads false, and the bitmap
    // reads true only after the call.
    HBITMAP band = EngCreateBitmap({64, 32}, 0, BMF_1BPP, BMF_TOPDOWN, nullptr);
    EXPECT_TRUE(EngMarkBandingSurface(band));
    EXPECT_TRUE(QvexIsBandingSurface(band));
    EXPECT_TRUE(EngDeleteSurface(band));
    EXPECT_TRUE(EngDeleteSurface(surface));
    EXPECT_TRUE(QvexDeleteEngineDevice(device));
}

TEST_F(EngSurfaceTest, UnknownDeletedAndForeignHandlesFail) {
    HBITMAP bitmap = EngCreateBitmap({8, 8}, 0, BMF_8BPP, 0, nullptr);
    ULONG white = 0xFFFFFF;
    HPALETTE palette = EngCreatePalette(PAL_INDEXED, 1, &white, 0, 0, 0);
    HANDLE unknown = reinterpret_cast<HANDLE>(0x7FFF0);

    // A palette is no surface and a surface is no palette or device.
    EXPECT_EQ(EngLockSurface(palette), nullptr);
    EXPECT_FALSE(EngDeleteSurface(palette));
    EXPECT_FALSE(EngDeletePalette(bitmap));
    // The surface is valid here and the device argument is the wrong kind, so the error comes from
    // the second handle.
    EXPECT_FALSE(EngAssociateSurface(bitmap, palette, HOOK_BITBLT));
    EXPECT_EQ(GetLastError(), ERROR_INVALID_HANDLE);
    EXPECT_FALSE(EngAssociateSurface(unknown, unknown, HOOK_BITBLT));
    EXPECT_EQ(EngLockSurface(unknown), nullptr);
    EXPECT_EQ(EngLockSurface(nullptr), nullptr);

    // A surface object the engine never handed out is refused.
    SURFOBJ forged = *EngLockSurface(bitmap);
    // The copy has the same field values as the real object but another address, so matching
    // contents are not enough to be accepted.
    RECTL all = {0, 0, 8, 8};
    EXPECT_FALSE(EngEraseSurface(&forged, &all, 0));
    EXPECT_FALSE(EngEraseSurface(nullptr, &all, 0));

    EXPECT_TRUE(EngDeleteSurface(bitmap));
    // A second delete must fail, and so must a lock through the stale handle.
    EXPECT_FALSE(EngDeleteSurface(bitmap));
    EXPECT_EQ(EngLockSurface(bitmap), nullptr);
    EXPECT_TRUE(EngDeletePalette(palette));
    EXPECT_FALSE(EngDeletePalette(palette));
    // The refused calls above must not leave handles behind either.
    EXPECT_EQ(QvexOpenHandleCount(), 0u);
}

TEST_F(EngSurfaceTest, BadBitmapRequestsAndTheFailureSwitch) {
    EXPECT_EQ(EngCreateBitmap({0, 8}, 0, BMF_8BPP, 0, nullptr), nullptr);
    EXPECT_EQ(EngCreateBitmap({8, 8}, 0, 9, 0, nullptr), nullptr);
    // 40 pixels at 1 bpp need 5 bytes a row and only 2 are offered.
    EXPECT_EQ(EngCreateBitmap({40, 8}, 2, BMF_1BPP, 0, nullptr), nullptr);  // rows too short
    // The byte count of such a bitmap goes far beyond 32 bits, so it has to be refused and not
    // wrapped to a small allocation.
    EXPECT_EQ(EngCreateBitmap({0x7FFFFFFF, 0x7FFFFFFF}, 0, BMF_32BPP, 0, nullptr), nullptr);
    EXPECT_EQ(GetLastError(), ERROR_INVALID_PARAMETER);

    // The count starts when the switch is armed and fires once: the first creation works, the
    // second fails for lack of memory, the third works again.
    QvexFailNthBitmapCreation(2);
    HBITMAP first = EngCreateBitmap({8, 8}, 0, BMF_8BPP, 0, nullptr);
    EXPECT_NE(first, nullptr);
    EXPECT_EQ(EngCreateBitmap({8, 8}, 0, BMF_8BPP, 0, nullptr), nullptr);
    EXPECT_EQ(GetLastError(), ERROR_NOT_ENOUGH_MEMORY);
    HBITMAP third = EngCreateBitmap({8, 8}, 0, BMF_8BPP, 0, nullptr);
    EXPECT_NE(third, nullptr);
    EngDeleteSurface(first);
    EngDeleteSurface(third);
}

TEST_F(EngSurfaceTest, PalettesKeepTheirEntriesAndCanBeMadeToFail) {
    ULONG mono[] = {0x000000, 0xFFFFFF};
    HPALETTE indexed = EngCreatePalette(PAL_INDEXED, 2, mono, 0, 0, 0);
    HPALETTE bgr = EngCreatePalette(PAL_BGR, 0, nullptr, 0, 0, 0);
    ASSERT_NE(indexed, nullptr);
    ASSERT_NE(bgr, nullptr);
    ULONG mode = 0;
    // The vector is reused for the second palette, so the empty result below also shows that old
    // entries are replaced.
    std::vector<ULONG> entries;
    ASSERT_TRUE(QvexGetPalette(indexed, &mode, &entries));
    EXPECT_EQ(mode, PAL_INDEXED);
    EXPECT_EQ(entries, (std::vector<ULONG>{0x000000, 0xFFFFFF}));
    ASSERT_TRUE(QvexGetPalette(bgr, &mode, &entries));
    EXPECT_EQ(mode, PAL_BGR);
    EXPECT_TRUE(entries.empty());
    // Two entries are announced but no array is given.
    EXPECT_EQ(EngCreatePalette(PAL_INDEXED, 2, nullptr, 0, 0, 0), nullptr);
    EXPECT_EQ(EngCreatePalette(PAL_BITFIELDS, 0, nullptr, 0xF800, 0x7E0, 0x1F), nullptr);

    QvexFailNthPaletteCreation(1);
    EXPECT_EQ(EngCreatePalette(PAL_BGR, 0, nullptr, 0, 0, 0), nullptr);
    EXPECT_EQ(GetLastError(), ERROR_NOT_ENOUGH_MEMORY);
    EXPECT_TRUE(EngDeletePalette(indexed));
    EXPECT_TRUE(EngDeletePalette(bgr));
}

TEST_F(EngSurfaceTest, ResetForgetsSurfacesAndDisarmsSwitches) {
    // The handle is dropped on purpose, leaving the reset to clear it.
    EngCreateBitmap({8, 8}, 0, BMF_8BPP, 0, nullptr);
    QvexFailNthBitmapCreation(1);
    QvexResetPlatform();
    EXPECT_EQ(QvexOpenHandleCount(), 0u);
    // A switch still armed for the next creation would make this call return null.
    HBITMAP bitmap = EngCreateBitmap({8, 8}, 0, BMF_8BPP, 0, nullptr);
    EXPECT_NE(bitmap, nullptr);
}

}  // namespace
