// What the engine learns about the device from a PDEV's settings: the GDIINFO and
// DEVINFO records, the halftone pattern sizes and the code page to character set
// table, on PDEVs whose settings are set directly.

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <vector>

#include "gr64/pdev/device_caps.h"
#include "gr64/pdev/pdev.h"
#include "platform/codepage.h"
#include "platform/eng_objects.h"

namespace {

// A PDEV with the settings of a 600 dpi colour device job on A4.
std::unique_ptr<Pdev> DevicePdev() {
    // The record is zeroed as a whole, so a setting that is not assigned below, such as banding,
    // language, printAreaMode or oneBitDeviceSurface, is 0 and a test sets only what it varies.
    // The zeroed defaultPalette also tells Release that there is nothing to delete yet.
    auto pdev = std::make_unique<Pdev>();
    std::memset(static_cast<void*>(pdev.get()), 0, sizeof(Pdev));
    pdev->resolution = 600;
    pdev->colourMode = 2;
    pdev->colourProcess = 2;
    pdev->emfSpooling = 1;
    pdev->paperWidth = 4961;
    pdev->paperLength = 7016;
    pdev->printableWidth = 4760;
    pdev->printableLength = 6814;
    // Multiplying before the integer division keeps the tenths of a millimetre: 4760 * 254 / 600
    // gives 2015 and 6814 * 254 / 600 gives 2884, the figures the GDIINFO test expects times 100.
    pdev->printableWidthTenthMm = 4760 * 254 / 600;
    pdev->printableLengthTenthMm = 6814 * 254 / 600;
    pdev->offsetX = 100;
    pdev->offsetY = 101;
    return pdev;
}

struct Filled {
    GDIINFO gdi{};
    DEVINFO dev{};
};

// The GDIINFO is filled first because its ulHTPatternSize is an input of FillDevInfo. The fill
// leaves a palette in pdev->defaultPalette, so callers finish with Release. The check is an EXPECT
// because a gtest ASSERT cannot be used in a function that returns a value.
Filled Fill(Pdev* pdev) {
    Filled f;
    FillGdiInfo(pdev, sizeof(GDIINFO), &f.gdi);
    EXPECT_TRUE(FillDevInfo(pdev, sizeof(DEVINFO), &f.dev, f.gdi.ulHTPatternSize));
    return f;
}

// Clearing the handle after the delete means a second call finds nothing to delete.
void Release(Pdev* pdev) {
    if (pdev->defaultPalette != nullptr) EngDeletePalette(pdev->defaultPalette);
    pdev->defaultPalette = nullptr;
}

TEST(DeviceCaps, GdiInfoDescribesResolutionPaperAndColours) {
    auto pdev = DevicePdev();
    GDIINFO gdi{};
    FillGdiInfo(pdev.get(), sizeof(gdi), &gdi);
    EXPECT_EQ(gdi.ulVersion, 0x500u);
    EXPECT_EQ(gdi.ulTechnology, 2u);
    // GDI reads a negative size as micrometres rather than millimetres, hence the cast into an
    // unsigned field: 2015 tenths of a millimetre times 100 is 201500 micrometres.
    EXPECT_EQ(gdi.ulHorzSize, static_cast<ULONG>(-2015 * 100));
    EXPECT_EQ(gdi.ulVertSize, static_cast<ULONG>(-2884 * 100));
    EXPECT_EQ(gdi.ulHorzRes, 4760u);
    EXPECT_EQ(gdi.ulVertRes, 6814u);
    EXPECT_EQ(gdi.ulLogPixelsX, 600u);
    EXPECT_EQ(gdi.ulLogPixelsY, 600u);
    EXPECT_EQ(gdi.flTextCaps, 0x581Fu);
    // The aspect is the diagonal of the two resolutions, cut to a whole number: the square root of
    // 600 * 600 + 600 * 600 is 848.5, so 848.
    EXPECT_EQ(gdi.ulAspectXY, 848u);
    EXPECT_EQ(gdi.denStyleStep, 24);
    EXPECT_EQ(gdi.ptlPhysOffset.x, 100);
    EXPECT_EQ(gdi.ptlPhysOffset.y, 101);
    EXPECT_EQ(gdi.szlPhysSize.cx, 4961);
    EXPECT_EQ(gdi.szlPhysSize.cy, 7016);
    // Colour values are whole numbers in ten-thousandths, so 6380 is a chromaticity of 0.638 and a
    // gamma of 12500 is 1.25.
    EXPECT_EQ(gdi.ciDevice.Red.x, 6380);
    EXPECT_EQ(gdi.ciDevice.AlignmentWhite.y, 3290);
    EXPECT_EQ(gdi.ciDevice.BlueGamma, 12500);
    EXPECT_EQ(gdi.ciDevice.MagentaInCyanDye, 585);
    EXPECT_EQ(gdi.ciDevice.MagentaInYellowDye, 10000);
    EXPECT_EQ(gdi.ulPrimaryOrder, 4u);
    EXPECT_EQ(gdi.ulHTPatternSize, 7u);
    EXPECT_EQ(gdi.ulHTOutputFormat, 6u);
    EXPECT_EQ(gdi.flHTFlags, 2u);
    // Filling the GDIINFO also writes to the PDEV: both band area fields were 0 from DevicePdev
    // and now hold the printable area.
    EXPECT_EQ(pdev->bandAreaWidth, 4760);
    EXPECT_EQ(pdev->bandAreaLength, 6814);

    // In this mode the size is a positive number of whole millimetres: 2015 tenths become 201,
    // with the remainder dropped.
    pdev->printAreaMode = 2;
    FillGdiInfo(pdev.get(), sizeof(gdi), &gdi);
    EXPECT_EQ(gdi.ulHorzSize, 201u) << "millimetres in print-area mode 2";
}

TEST(DeviceCaps, ColourFormatByBandingAndColour) {
    // Neighbouring rows isolate one input each. Without banding, process 1 reports 8 colours in
    // mode 2 but 2 colours in mode 1, and the one-bit surface then changes only the halftone
    // format, from 6 to 0. Process 2 in mode 2 gives 24 bits in one plane unbanded, but 8 bits in
    // three planes when banding.
    struct {
        SHORT banding, process;
        DWORD mode;
        SHORT oneBitSurface;
        ULONG bits, planes, colours, registers, htFormat;
    } cases[] = {
        {1, 1, 1, 0, 1, 1, 2, 2, 0},
        {1, 2, 2, 0, 8, 3, 0xFFFFFF, 0xFFFFFF, 6},
        {0, 1, 2, 0, 1, 1, 8, 20, 6},
        {0, 1, 1, 0, 1, 1, 2, 2, 6},
        {0, 1, 1, 1, 1, 1, 2, 2, 0},
        {0, 2, 2, 0, 24, 1, 0xFFFFFF, 0xFFFFFF, 6},
        {0, 0, 2, 0, 8, 3, 0xFFFFFF, 0xFFFFFF, 6},
    };
    for (auto c : cases) {
        auto pdev = DevicePdev();
        pdev->banding = c.banding;
        pdev->colourProcess = c.process;
        pdev->colourMode = c.mode;
        pdev->oneBitDeviceSurface = c.oneBitSurface;
        GDIINFO gdi{};
        FillGdiInfo(pdev.get(), sizeof(gdi), &gdi);
        SCOPED_TRACE(testing::Message() << "banding " << c.banding << " process " << c.process << " mode " << c.mode
                                        << " one-bit " << c.oneBitSurface);
        EXPECT_EQ(gdi.cBitsPixel, c.bits);
        EXPECT_EQ(gdi.cPlanes, c.planes);
        EXPECT_EQ(gdi.ulNumColors, c.colours);
        EXPECT_EQ(gdi.ulNumPalReg, c.registers);
        EXPECT_EQ(gdi.ulHTOutputFormat, c.htFormat);
    }
}

TEST(DeviceCaps, ALargerGdiInfoBufferKeepsItsTail) {
    auto pdev = DevicePdev();
    // The size passed in is an upper limit, not a request to clear: with 400 bytes offered, those
    // from 320 on must keep their 0xAB.
    std::vector<BYTE> buffer(400, 0xAB);
    FillGdiInfo(pdev.get(), 400, reinterpret_cast<GDIINFO*>(buffer.data()));
    // Shows that the record really was written, so that an unchanged tail cannot come from a call
    // that did nothing.
    EXPECT_EQ(reinterpret_cast<GDIINFO*>(buffer.data())->ulLogPixelsX, 600u);
    for (size_t i = 320; i < buffer.size(); ++i) ASSERT_EQ(buffer[i], 0xAB) << i;
    // Here the limit is shorter than the record. The buffer has 8 bytes beyond the 40 asked for,
    // and the first of them shows whether the write ran over.
    std::vector<BYTE> small(48, 0xCD);
    FillGdiInfo(pdev.get(), 40, reinterpret_cast<GDIINFO*>(small.data()));
    EXPECT_EQ(small[40], 0xCD) << "only the size asked for is written";
}

TEST(DeviceCaps, HalftonePatternSizeByTheSmallerResolution) {
    // The rows sit on and just under the limits: 1200 gives 11 but 1199 gives 9, and 400 gives 7
    // but 399 gives 5. In 179 by 600 the smaller value decides, so the result is 3 rather than the
    // 7 that 600 by 600 gets.
    struct {
        ULONG x, y, size;
    } cases[] = {{2400, 2400, 15}, {1800, 2400, 13}, {1200, 1200, 11}, {1199, 1200, 9}, {900, 900, 9},
                 {600, 600, 7},    {400, 400, 7},    {399, 600, 5},    {180, 180, 5},   {179, 600, 3}};
    for (auto c : cases) EXPECT_EQ(GetHalftonePatternSize(c.x, c.y), c.size) << c.x << "x" << c.y;
}

TEST(DeviceCaps, BandingMonochromeJobDithersOneBitWithATwoEntryPalette) {
    auto pdev = DevicePdev();
    pdev->banding = 1;
    pdev->colourProcess = 1;
    pdev->colourMode = 1;
    Filled f = Fill(pdev.get());
    EXPECT_EQ(f.gdi.cBitsPixel, 1u);
    EXPECT_EQ(f.gdi.ulNumColors, 2u);
    EXPECT_EQ(f.dev.iDitherFormat, 1u);
    EXPECT_EQ(f.dev.cxDither, 8);
    EXPECT_EQ(f.dev.cyDither, 8);
    EXPECT_EQ(f.dev.flGraphicsCaps, 0x430u | GCAPS_FORCEDITHER);
    ULONG mode = 0;
    std::vector<ULONG> entries;
    ASSERT_TRUE(QvexGetPalette(f.dev.hpalDefault, &mode, &entries));
    EXPECT_EQ(mode, static_cast<ULONG>(PAL_INDEXED));
    EXPECT_EQ(entries, (std::vector<ULONG>{0x000000, 0xFFFFFF}));
    // The DEVINFO and the PDEV hold the same handle, so the palette must be deleted only once.
    // Release does it through the PDEV.
    EXPECT_EQ(pdev->defaultPalette, f.dev.hpalDefault);
    Release(pdev.get());
}

TEST(DeviceCaps, DeviceJobDescribesCurvesAndA24BitPalette) {
    auto pdev = DevicePdev();
    Filled f = Fill(pdev.get());
    EXPECT_EQ(f.dev.flGraphicsCaps, 0x1Fu);
    EXPECT_EQ(f.dev.iDitherFormat, 5u);
    EXPECT_EQ(f.dev.cxDither, 0);
    ULONG mode = 0;
    std::vector<ULONG> entries;
    ASSERT_TRUE(QvexGetPalette(f.dev.hpalDefault, &mode, &entries));
    EXPECT_EQ(mode, static_cast<ULONG>(PAL_BGR));
    // A second fill replaces the palette rather than leaving the first behind.
    HPALETTE first = pdev->defaultPalette;
    Fill(pdev.get());
    // The old handle must no longer resolve to a palette; otherwise each refill would leak one.
    EXPECT_FALSE(QvexGetPalette(first, &mode, &entries));
    Release(pdev.get());
}

TEST(DeviceCaps, CapabilitiesForJournallingAndColourMatching) {
    // GCAPS_DONTJOURNAL is expected when EMF spooling is off or raw output is forced. GCAPS_ICM
    // needs colour mode 2, matching 1 and ICM type 1 together: the last two rows each change one
    // of these and lose the flag.
    struct {
        DWORD emf;
        LONG forceRaw;
        DWORD colourMode;
        BYTE matching, icm;
        bool dontJournal, icmCap;
    } cases[] = {
        {1, 0, 2, 0, 0, false, false}, {0, 0, 2, 0, 0, true, false}, {1, 1, 2, 0, 0, true, false},
        {1, 0, 2, 1, 1, false, true},  {1, 0, 1, 1, 1, false, false}, {1, 0, 2, 1, 2, false, false},
    };
    for (auto c : cases) {
        auto pdev = DevicePdev();
        pdev->emfSpooling = c.emf;
        pdev->filterForceRaw = c.forceRaw;
        pdev->colourMode = c.colourMode;
        pdev->colourMatching = c.matching;
        pdev->icmType = c.icm;
        Filled f = Fill(pdev.get());
        EXPECT_EQ((f.dev.flGraphicsCaps & GCAPS_DONTJOURNAL) != 0, c.dontJournal) << c.emf << " " << c.forceRaw;
        EXPECT_EQ((f.dev.flGraphicsCaps & GCAPS_ICM) != 0, c.icmCap) << c.colourMode << " " << int(c.icm);
        Release(pdev.get());
    }
}

TEST(DeviceCaps, DefaultFontOnlyForUnbandedJobsOfLanguageZeroWithTheSwitch) {
    // The first row meets all three conditions; each later row breaks just one of them and must
    // get no font.
    struct {
        SHORT banding, language;
        DWORD fontSwitch;
        bool font;
    } cases[] = {{0, 0, 1, true}, {1, 0, 1, false}, {0, 3, 1, false}, {0, 0, 0, false}};
    for (auto c : cases) {
        auto pdev = DevicePdev();
        pdev->banding = c.banding;
        pdev->language = c.language;
        pdev->defaultDeviceFont = c.fontSwitch;
        Filled f = Fill(pdev.get());
        const LOGFONTW& font = f.dev.lfDefaultFont;
        SCOPED_TRACE(testing::Message() << c.banding << " " << c.language << " " << c.fontSwitch);
        if (c.font) {
            EXPECT_EQ(font.lfHeight, 87);
            EXPECT_EQ(font.lfWidth, 43);
            EXPECT_EQ(font.lfWeight, 400);
            EXPECT_EQ(font.lfOutPrecision, 1);
            EXPECT_EQ(font.lfClipPrecision, 2);
            EXPECT_EQ(font.lfPitchAndFamily, 0x11);
            EXPECT_EQ(std::u16string(font.lfFaceName), u"\u660E\u671D");
            EXPECT_EQ(std::u16string(f.dev.lfAnsiVarFont.lfFaceName), u"\u660E\u671D");
        } else {
            EXPECT_EQ(font.lfHeight, 0);
            EXPECT_EQ(font.lfFaceName[0], 0);
        }
        // The character set of both ANSI fonts stays 0 whether or not a default font was set.
        EXPECT_EQ(f.dev.lfAnsiVarFont.lfCharSet, 0);
        EXPECT_EQ(f.dev.lfAnsiFixFont.lfCharSet, 0);
        Release(pdev.get());
    }
}

TEST(DeviceCaps, DefaultFontCharsetFollowsTheAnsiCodePage) {
    struct {
        UINT codePage;
        BYTE charset;
    } cases[] = {{1252, 0}, {932, 128}};
    for (auto c : cases) {
        ASSERT_TRUE(QvexSetAnsiCodePage(c.codePage));
        auto pdev = DevicePdev();
        // The PDEV has defaultDeviceFont at 0, so the character set is filled in even where no
        // default font is chosen.
        Filled f = Fill(pdev.get());
        EXPECT_EQ(f.dev.lfDefaultFont.lfCharSet, c.charset) << c.codePage;
        Release(pdev.get());
    }
    // The code page is shared by the whole process, so it goes back to 1252 for the tests that
    // follow.
    QvexSetAnsiCodePage(1252);
}

TEST(DeviceCaps, CodePagesAndCharsetsMapBothWays) {
    const UINT pairs[14][2] = {{1252, 0},   {932, 128},  {949, 129},  {1361, 130}, {936, 134},
                               {950, 136},  {1255, 177}, {1256, 178}, {1253, 161}, {1254, 162},
                               {1257, 186}, {1250, 238}, {1251, 204}, {874, 222}};
    for (const auto& pair : pairs) {
        // Starts at a value that is in neither column, so a call that reports success without
        // writing its result is noticed.
        UINT result = 9999;
        EXPECT_TRUE(MapCodePageCharset(pair[0], kCodePageToCharset, &result));
        EXPECT_EQ(result, pair[1]) << pair[0];
        EXPECT_TRUE(MapCodePageCharset(pair[1], kCharsetToCodePage, &result));
        EXPECT_EQ(result, pair[0]) << pair[1];
    }
    // One variable goes through both failed lookups: an unknown code page or character set returns
    // false and must not touch the output.
    UINT untouched = 7;
    EXPECT_FALSE(MapCodePageCharset(437, kCodePageToCharset, &untouched));
    EXPECT_FALSE(MapCodePageCharset(255, kCharsetToCodePage, &untouched));
    EXPECT_EQ(untouched, 7u);
}

TEST(DeviceCaps, APaletteThatCannotBeMadeFailsTheDevInfo) {
    auto pdev = DevicePdev();
    // Makes the next palette creation fail. The setting outlives this test, so the call with 0 at
    // the end switches it off again.
    QvexFailNthPaletteCreation(1);
    DEVINFO dev{};
    // The pattern size is passed directly, as no GDIINFO is filled here. No Release is needed
    // either, because a failed fill must leave the PDEV without a palette.
    EXPECT_FALSE(FillDevInfo(pdev.get(), sizeof(dev), &dev, 7));
    EXPECT_EQ(pdev->defaultPalette, nullptr);
    QvexFailNthPaletteCreation(0);
}

}  // namespace
