// The device as the graphics engine sees it: resolution, paper and printable area,
// colour format, halftoning, text and graphics capabilities, the default fonts and
// the default palette, all derived from the settings the PDEV read.

#include "gr64/pdev/device_caps.h"

#include <algorithm>
#include <cstring>

#include "gr64/pdev/pdev.h"
#include "platform/codepage.h"

namespace {

// Turns the settings held in the PDEV into the records the graphics engine asks for. FillGdiInfo
// and FillDevInfo each build a zeroed local record and copy out as much as the caller's buffer
// takes, but both also change the PDEV: the first sets its band area, the second replaces its
// default palette. One monochrome test steers the pixel format, halftone output, dithering and
// palette, with banding deciding how far it counts. The code page table gives the default font its
// character set and answers lookups in both directions.
struct CodePageCharset {
    UINT codePage;
    UINT charset;
};
// Each code page and each character set occurs once, so the first match is the only one in either
// direction. A new row must keep that.
constexpr CodePageCharset kCodePageCharsets[] = {
    {1252, 0},   {932, 128},  {949, 129},  {1361, 130}, {936, 134},  {950, 136},  {1255, 177},
    {1256, 178}, {1253, 161}, {1254, 162}, {1257, 186}, {1250, 238}, {1251, 204}, {874, 222},
};
static_assert(sizeof(kCodePageCharsets) / sizeof(kCodePageCharsets[0]) == 14);

constexpr FLONG kTextCaps = 0x581F;
constexpr ULONG kHtOutputOneBit = 0;
constexpr ULONG kHtOutput24Bit = 6;
constexpr ULONG kHtFlags = 2;
constexpr ULONG kDitherFormatOneBit = 1;
constexpr ULONG kDitherFormat24Bit = 5;
constexpr WCHAR kDefaultFace[] = u"\u660E\u671D";

// Both values must be 1. Process 1 with mode 2 is not monochrome, although without banding it also
// gets a one-bit, one-plane format.
bool IsMonochrome(const Pdev* pdev) { return pdev->colourProcess == 1 && pdev->colourMode == 1; }

// The colour description of a printer: chromaticities, gammas and dye values.
COLORINFO DeviceColours() {
    // Chromaticities and gammas are in ten-thousandths: the white point 3127, 3290 is x 0.3127, y
    // 0.3290, and 12500 is a gamma of 1.25.
    COLORINFO c{};
    c.Red = {6380, 3350, 0};
    c.Green = {2345, 6075, 0};
    c.Blue = {1410, 932, 0};
    c.Cyan = {2000, 2450, 0};
    c.Magenta = {5210, 2100, 0};
    c.Yellow = {4750, 5100, 0};
    c.AlignmentWhite = {3127, 3290, 0};
    c.RedGamma = c.GreenGamma = c.BlueGamma = 12500;
    c.MagentaInCyanDye = 585;
    c.YellowInCyanDye = 120;
    c.CyanInMagentaDye = 0;
    c.YellowInMagentaDye = 0;
    c.CyanInYellowDye = 0;
    c.MagentaInYellowDye = 10000;
    return c;
}

// Bits per pixel, planes, colours and palette registers by banding and colour.
void SetColourFormat(const Pdev* pdev, GDIINFO* info) {
    struct Format {
        ULONG bits, planes, colours, registers;
    };
    // Stays in force for banding that is not monochrome, and without banding for a process other
    // than 1 or 2.
    Format f{8, 3, 0xFFFFFF, 0xFFFFFF};
    if (pdev->banding != 0) {
        if (IsMonochrome(pdev)) f = {1, 1, 2, 2};
    } else if (pdev->colourProcess == 1) {
        f = pdev->colourMode == 2 ? Format{1, 1, 8, 20} : Format{1, 1, 2, 2};
    } else if (pdev->colourProcess == 2) {
        f = {24, 1, 0xFFFFFF, 0xFFFFFF};
    }
    info->cBitsPixel = f.bits;
    info->cPlanes = f.planes;
    info->ulNumColors = f.colours;
    info->ulNumPalReg = f.registers;
}

// The default device font, or all zero when the engine's own fonts serve.
void SetDefaultFont(const Pdev* pdev, LOGFONTW* font) {
    *font = LOGFONTW{};
    if (pdev->banding != 0 || pdev->language != 0 || pdev->defaultDeviceFont == 0) return;
    const LONG resolution = pdev->resolution;
    // Ten and a half points in device pixels: at 600 dpi (300 + 6000) / 72 gives 87, and the width
    // below becomes 43.
    font->lfHeight = (resolution / 2 + resolution * 10) / 72;
    font->lfWidth = font->lfHeight / 2;
    font->lfWeight = 400;
    font->lfOutPrecision = 1;
    font->lfClipPrecision = 2;
    font->lfPitchAndFamily = 0x11;
    // The size includes the terminating null.
    std::memcpy(font->lfFaceName, kDefaultFace, sizeof(kDefaultFace));
}

}  // namespace

// Each threshold belongs to its own step, and the coarser axis decides: 1200 by 600 dpi is judged
// as 600 and gives 7.
ULONG GetHalftonePatternSize(ULONG xResolution, ULONG yResolution) {
    const ULONG r = std::min(xResolution, yResolution);
    if (r >= 2400) return 15;
    if (r >= 1800) return 13;
    if (r >= 1200) return 11;
    if (r >= 900) return 9;
    if (r >= 400) return 7;
    if (r >= 180) return 5;
    return 3;
}

void FillGdiInfo(Pdev* pdev, ULONG size, GDIINFO* out) {
    GDIINFO info{};
    const ULONG resolution = pdev->resolution;
    info.ulVersion = 0x500;
    info.ulTechnology = DT_RASPRINTER;
    // Mode 2 reports whole millimetres and drops the tenths: 2097 becomes 209, where the other
    // branch gives -209700.
    if (pdev->printAreaMode == 2) {
        info.ulHorzSize = static_cast<ULONG>(pdev->printableWidthTenthMm / 10);
        info.ulVertSize = static_cast<ULONG>(pdev->printableLengthTenthMm / 10);
    } else {
        // Negative sizes are micrometres.
        info.ulHorzSize = static_cast<ULONG>(static_cast<LONGLONG>(pdev->printableWidthTenthMm) * -100);
        info.ulVertSize = static_cast<ULONG>(static_cast<LONGLONG>(pdev->printableLengthTenthMm) * -100);
    }
    info.ulHorzRes = static_cast<ULONG>(pdev->printableWidth);
    info.ulVertRes = static_cast<ULONG>(pdev->printableLength);
    // Set even when `out` is null.
    pdev->bandAreaWidth = pdev->printableWidth;
    pdev->bandAreaLength = pdev->printableLength;
    SetColourFormat(pdev, &info);
    info.ulLogPixelsX = info.ulLogPixelsY = resolution;
    info.flTextCaps = kTextCaps;
    info.ulAspectX = info.ulAspectY = resolution;
    // Diagonal resolution, with 1.414 for the square root of two: 600 gives 848.
    info.ulAspectXY = resolution * 1414 / 1000;
    info.xStyleStep = info.yStyleStep = 1;
    info.denStyleStep = static_cast<LONG>(resolution / 25);
    info.ptlPhysOffset = {pdev->offsetX, pdev->offsetY};
    info.szlPhysSize = {static_cast<LONG>(pdev->paperWidth), static_cast<LONG>(pdev->paperLength)};
    info.ciDevice = DeviceColours();
    info.ulPrimaryOrder = 4;
    info.ulHTPatternSize = GetHalftonePatternSize(resolution, resolution);
    // Without banding, being monochrome is not enough: oneBitDeviceSurface must be set too,
    // otherwise halftones are asked for in 24 bits.
    const bool oneBit = pdev->banding != 0 ? IsMonochrome(pdev) : (pdev->oneBitDeviceSurface != 0 && IsMonochrome(pdev));
    info.ulHTOutputFormat = oneBit ? kHtOutputOneBit : kHtOutput24Bit;
    info.flHTFlags = kHtFlags;
    if (out != nullptr) std::memcpy(out, &info, std::min<ULONG>(size, kGdiInfoBytes));
}

BOOL FillDevInfo(Pdev* pdev, ULONG size, DEVINFO* out, ULONG halftonePatternSize) {
    DEVINFO info{};
    const bool banding = pdev->banding != 0;
    info.flGraphicsCaps = banding ? (GCAPS_HALFTONE | GCAPS_COLOR_DITHER | GCAPS_MONO_DITHER)
                                  : (GCAPS_BEZIERS | GCAPS_GEOMETRICWIDE | GCAPS_ALTERNATEFILL | GCAPS_WINDINGFILL |
                                     GCAPS_HALFTONE);
    // GCAPS_DONTJOURNAL keeps the engine from spooling the job as a metafile.
    if (pdev->emfSpooling == 0 || pdev->filterForceRaw != 0) info.flGraphicsCaps |= GCAPS_DONTJOURNAL;
    if (pdev->colourMode == 2 && pdev->colourMatching == 1 && pdev->icmType == 1) info.flGraphicsCaps |= GCAPS_ICM;

    SetDefaultFont(pdev, &info.lfDefaultFont);
    // Copied before the character set is filled in, so only lfDefaultFont carries the one of the
    // system code page.
    info.lfAnsiVarFont = info.lfDefaultFont;
    info.lfAnsiFixFont = info.lfDefaultFont;
    UINT charset = 0;
    // A code page outside the table, such as 65001, falls back to character set 0.
    if (!MapCodePageCharset(GetAnsiCodePage(), kCodePageToCharset, &charset)) charset = 0;
    info.lfDefaultFont.lfCharSet = static_cast<BYTE>(charset);
    info.lfAnsiVarFont.lfCharSet = 0;
    info.lfAnsiFixFont.lfCharSet = 0;

    // The PDEV owns one palette at a time. Clearing the field matters because creation below can
    // fail, and a stale handle would then be deleted again on the next call.
    if (pdev->defaultPalette != nullptr) {
        EngDeletePalette(pdev->defaultPalette);
        pdev->defaultPalette = nullptr;
    }
    HPALETTE palette = nullptr;
    if (banding && IsMonochrome(pdev)) {
        // Gives the next even number above the pattern size, at most 16: 7 becomes 8, and 15 or
        // more becomes 16.
        const ULONG dither = std::min<ULONG>(halftonePatternSize, 15) / 2 * 2 + 2;
        info.iDitherFormat = kDitherFormatOneBit;
        info.cxDither = info.cyDither = static_cast<USHORT>(dither);
        info.flGraphicsCaps |= GCAPS_FORCEDITHER;
        // Index 0 is black and index 1 white.
        ULONG entries[2] = {0x000000, 0xFFFFFF};
        palette = EngCreatePalette(PAL_INDEXED, 2, entries, 0, 0, 0);
    } else {
        info.iDitherFormat = kDitherFormat24Bit;
        palette = EngCreatePalette(PAL_BGR, 0, nullptr, 0, 0, 0);
    }
    // On failure `out` is untouched and the PDEV is left without a palette.
    if (palette == nullptr) return FALSE;
    pdev->defaultPalette = palette;
    info.hpalDefault = palette;
    if (out != nullptr) std::memcpy(out, &info, std::min<size_t>(size, sizeof(DEVINFO)));
    return TRUE;
}

// `result` may be null to test only whether a pair exists; when nothing matches it keeps its old
// value.
BOOL MapCodePageCharset(UINT value, CharsetLookup direction, UINT* result) {
    for (const CodePageCharset& row : kCodePageCharsets) {
        const UINT key = direction == kCodePageToCharset ? row.codePage : row.charset;
        if (key != value) continue;
        if (result != nullptr) *result = direction == kCodePageToCharset ? row.charset : row.codePage;
        return TRUE;
    }
    return FALSE;
}

UINT GetAnsiCodePage() { return GetACP(); }
