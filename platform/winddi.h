// Records, constants and objects of the graphics engine's driver interface: the
// layouts a printer graphics driver fills or reads (GDIINFO, DEVINFO, the hook
// table), the engine objects its drawing hooks receive, and the engine services.
#pragma once

#include <cstddef>

#include "platform/wintypes.h"

using FLONG = ULONG;
using FIX = LONG;
using FWORD = SHORT;
using HGLYPH = ULONG;
using FLOATL = float;
using FLOATOBJ = float;
using PFN = INT_PTR (*)();
using HSURF = HANDLE;
using HBITMAP = HANDLE;
using HPALETTE = HANDLE;
using HDEV = HANDLE;
using DHPDEV = void*;
using DHSURF = void*;
using MIX = ULONG;
using ROP4 = ULONG;
using COLORREF = DWORD;

static_assert(sizeof(FLOATL) == 4);

// ---------------------------------------------------------------------------
// Plain records

struct RECTL {
    LONG left;
    LONG top;
    LONG right;
    LONG bottom;
};
static_assert(sizeof(RECTL) == 16);

struct POINTL {
    LONG x;
    LONG y;
};
static_assert(sizeof(POINTL) == 8);

struct SIZEL {
    LONG cx;
    LONG cy;
};
static_assert(sizeof(SIZEL) == 8);

// Points and rectangles in 28.4 fixed point (16 units to the pixel).
struct POINTFIX {
    FIX x;
    FIX y;
};
static_assert(sizeof(POINTFIX) == 8);

struct RECTFX {
    FIX xLeft;
    FIX yTop;
    FIX xRight;
    FIX yBottom;
};
static_assert(sizeof(RECTFX) == 16);

union FLOAT_LONG {
    FLOATL e;
    LONG l;
};
static_assert(sizeof(FLOAT_LONG) == 4);

struct LINEATTRS {
    FLONG fl;
    ULONG iJoin;
    ULONG iEndCap;
    FLOAT_LONG elWidth;
    FLOATL eMiterLimit;
    ULONG cstyle;
    FLOAT_LONG* pstyle;
    FLOAT_LONG elStyleState;
};
static_assert(sizeof(LINEATTRS) == 40);
static_assert(offsetof(LINEATTRS, elWidth) == 12);
static_assert(offsetof(LINEATTRS, cstyle) == 20);
static_assert(offsetof(LINEATTRS, pstyle) == 24);
static_assert(offsetof(LINEATTRS, elStyleState) == 32);

struct XFORML {
    FLOATL eM11;
    FLOATL eM12;
    FLOATL eM21;
    FLOATL eM22;
    FLOATL eDx;
    FLOATL eDy;
};
static_assert(sizeof(XFORML) == 24);

struct FLOATOBJ_XFORM {
    FLOATOBJ eM11;
    FLOATOBJ eM12;
    FLOATOBJ eM21;
    FLOATOBJ eM22;
    FLOATOBJ eDx;
    FLOATOBJ eDy;
};
static_assert(sizeof(FLOATOBJ_XFORM) == 24);

struct COLORADJUSTMENT {
    WORD caSize;
    WORD caFlags;
    WORD caIlluminantIndex;
    WORD caRedGamma;
    WORD caGreenGamma;
    WORD caBlueGamma;
    WORD caReferenceBlack;
    WORD caReferenceWhite;
    SHORT caContrast;
    SHORT caBrightness;
    SHORT caColorfulness;
    SHORT caRedGreenTint;
};
static_assert(sizeof(COLORADJUSTMENT) == 24);
static_assert(offsetof(COLORADJUSTMENT, caRedGamma) == 6);
static_assert(offsetof(COLORADJUSTMENT, caReferenceWhite) == 14);
static_assert(offsetof(COLORADJUSTMENT, caRedGreenTint) == 22);

#define LF_FACESIZE 32

struct LOGFONTW {
    LONG lfHeight;
    LONG lfWidth;
    LONG lfEscapement;
    LONG lfOrientation;
    LONG lfWeight;
    BYTE lfItalic;
    BYTE lfUnderline;
    BYTE lfStrikeOut;
    BYTE lfCharSet;
    BYTE lfOutPrecision;
    BYTE lfClipPrecision;
    BYTE lfQuality;
    BYTE lfPitchAndFamily;
    WCHAR lfFaceName[LF_FACESIZE];
};
static_assert(sizeof(LOGFONTW) == 92);
static_assert(offsetof(LOGFONTW, lfWeight) == 16);
static_assert(offsetof(LOGFONTW, lfCharSet) == 23);
static_assert(offsetof(LOGFONTW, lfPitchAndFamily) == 27);
static_assert(offsetof(LOGFONTW, lfFaceName) == 28);

// Colour information of GDIINFO: chromaticities and dye values in 1/10000.
using LDECI4 = LONG;
struct CIECHROMA {
    LDECI4 x;
    LDECI4 y;
    LDECI4 Y;
};
static_assert(sizeof(CIECHROMA) == 12);

struct COLORINFO {
    CIECHROMA Red;
    CIECHROMA Green;
    CIECHROMA Blue;
    CIECHROMA Cyan;
    CIECHROMA Magenta;
    CIECHROMA Yellow;
    CIECHROMA AlignmentWhite;
    LDECI4 RedGamma;
    LDECI4 GreenGamma;
    LDECI4 BlueGamma;
    LDECI4 MagentaInCyanDye;
    LDECI4 YellowInCyanDye;
    LDECI4 CyanInMagentaDye;
    LDECI4 YellowInMagentaDye;
    LDECI4 CyanInYellowDye;
    LDECI4 MagentaInYellowDye;
};
static_assert(sizeof(COLORINFO) == 120);
static_assert(offsetof(COLORINFO, RedGamma) == 84);
static_assert(offsetof(COLORINFO, MagentaInYellowDye) == 116);

struct GDIINFO {
    ULONG ulVersion;
    ULONG ulTechnology;
    ULONG ulHorzSize;
    ULONG ulVertSize;
    ULONG ulHorzRes;
    ULONG ulVertRes;
    ULONG cBitsPixel;
    ULONG cPlanes;
    ULONG ulNumColors;
    ULONG flRaster;
    ULONG ulLogPixelsX;
    ULONG ulLogPixelsY;
    ULONG flTextCaps;
    ULONG ulDACRed;
    ULONG ulDACGreen;
    ULONG ulDACBlue;
    ULONG ulAspectX;
    ULONG ulAspectY;
    ULONG ulAspectXY;
    LONG xStyleStep;
    LONG yStyleStep;
    LONG denStyleStep;
    POINTL ptlPhysOffset;
    SIZEL szlPhysSize;
    ULONG ulNumPalReg;
    COLORINFO ciDevice;
    ULONG ulDevicePelsDPI;
    ULONG ulPrimaryOrder;
    ULONG ulHTPatternSize;
    ULONG ulHTOutputFormat;
    ULONG flHTFlags;
    // Display and blending fields a printer leaves zero.
    ULONG ulVRefresh;
    ULONG ulBltAlignment;
    ULONG ulPanningHorzRes;
    ULONG ulPanningVertRes;
    ULONG xPanningAlignment;
    ULONG yPanningAlignment;
    ULONG cxHTPat;
    ULONG cyHTPat;
    BYTE* pHTPatA;
    BYTE* pHTPatB;
    BYTE* pHTPatC;
    ULONG flShadeBlend;
    ULONG ulPhysicalPixelCharacteristics;
    ULONG ulPhysicalPixelGamma;
    ULONG ulBlendCaps;
};
static_assert(sizeof(GDIINFO) == 320);
static_assert(offsetof(GDIINFO, ulLogPixelsX) == 40);
static_assert(offsetof(GDIINFO, flTextCaps) == 48);
static_assert(offsetof(GDIINFO, ulAspectXY) == 72);
static_assert(offsetof(GDIINFO, denStyleStep) == 84);
static_assert(offsetof(GDIINFO, ptlPhysOffset) == 88);
static_assert(offsetof(GDIINFO, szlPhysSize) == 96);
static_assert(offsetof(GDIINFO, ulNumPalReg) == 104);
static_assert(offsetof(GDIINFO, ciDevice) == 108);
static_assert(offsetof(GDIINFO, ulDevicePelsDPI) == 228);
static_assert(offsetof(GDIINFO, ulPrimaryOrder) == 232);
static_assert(offsetof(GDIINFO, ulHTPatternSize) == 236);
static_assert(offsetof(GDIINFO, ulHTOutputFormat) == 240);
static_assert(offsetof(GDIINFO, flHTFlags) == 244);
static_assert(offsetof(GDIINFO, pHTPatA) == 280);
static_assert(offsetof(GDIINFO, ulBlendCaps) == 316);

struct DEVINFO {
    FLONG flGraphicsCaps;
    LOGFONTW lfDefaultFont;
    LOGFONTW lfAnsiVarFont;
    LOGFONTW lfAnsiFixFont;
    ULONG cFonts;
    ULONG iDitherFormat;
    USHORT cxDither;
    USHORT cyDither;
    HPALETTE hpalDefault;
    FLONG flGraphicsCaps2;
};
static_assert(sizeof(DEVINFO) == 312);
static_assert(offsetof(DEVINFO, lfDefaultFont) == 4);
static_assert(offsetof(DEVINFO, lfAnsiVarFont) == 96);
static_assert(offsetof(DEVINFO, lfAnsiFixFont) == 188);
static_assert(offsetof(DEVINFO, cFonts) == 280);
static_assert(offsetof(DEVINFO, iDitherFormat) == 284);
static_assert(offsetof(DEVINFO, cxDither) == 288);
static_assert(offsetof(DEVINFO, cyDither) == 290);
static_assert(offsetof(DEVINFO, hpalDefault) == 296);
static_assert(offsetof(DEVINFO, flGraphicsCaps2) == 304);

// One row of a driver's hook table: the engine's function index and the hook.
struct DRVFN {
    ULONG iFunc;
    PFN pfn;
};
static_assert(sizeof(DRVFN) == 16);
static_assert(offsetof(DRVFN, pfn) == 8);

struct DRVENABLEDATA {
    ULONG iDriverVersion;
    ULONG c;
    DRVFN* pdrvfn;
};
static_assert(sizeof(DRVENABLEDATA) == 16);
static_assert(offsetof(DRVENABLEDATA, pdrvfn) == 8);

struct PATHOBJ;

// A glyph's bitmap: origin relative to the character origin, size, then rows of
// (width + 7) / 8 bytes, most significant bit leftmost.
struct GLYPHBITS {
    POINTL ptlOrigin;
    SIZEL sizlBitmap;
    BYTE aj[1];
};
static_assert(offsetof(GLYPHBITS, sizlBitmap) == 8);
static_assert(offsetof(GLYPHBITS, aj) == 16);

union GLYPHDEF {
    GLYPHBITS* pgb;
    PATHOBJ* ppo;
};
static_assert(sizeof(GLYPHDEF) == 8);

struct GLYPHPOS {
    HGLYPH hg;
    GLYPHDEF* pgdf;
    POINTL ptl;
};
static_assert(sizeof(GLYPHPOS) == 24);
static_assert(offsetof(GLYPHPOS, pgdf) == 8);
static_assert(offsetof(GLYPHPOS, ptl) == 16);

struct POINTQF {
    LARGE_INTEGER x;
    LARGE_INTEGER y;
};
static_assert(sizeof(POINTQF) == 16);

struct GLYPHDATA {
    GLYPHDEF gdf;
    HGLYPH hg;
    FIX fxD;
    FIX fxA;
    FIX fxAB;
    FIX fxInkTop;
    FIX fxInkBottom;
    RECTL rclInk;
    POINTQF ptqD;
};
static_assert(sizeof(GLYPHDATA) == 64);
static_assert(offsetof(GLYPHDATA, hg) == 8);
static_assert(offsetof(GLYPHDATA, fxD) == 12);
static_assert(offsetof(GLYPHDATA, rclInk) == 32);
static_assert(offsetof(GLYPHDATA, ptqD) == 48);

struct PATHDATA {
    FLONG flags;
    ULONG count;
    POINTFIX* pptfx;
};
static_assert(sizeof(PATHDATA) == 16);
static_assert(offsetof(PATHDATA, pptfx) == 8);

// The rectangles one CLIPOBJ_bEnum call hands back; callers declare arcl larger.
struct ENUMRECTS {
    ULONG c;
    RECTL arcl[1];
};
static_assert(sizeof(ENUMRECTS) == 20);
static_assert(offsetof(ENUMRECTS, arcl) == 4);

struct ENG_TIME_FIELDS {
    USHORT usYear;
    USHORT usMonth;
    USHORT usDay;
    USHORT usHour;
    USHORT usMinute;
    USHORT usSecond;
    USHORT usMilliseconds;
    USHORT usWeekday;  // 0 is Sunday
};
static_assert(sizeof(ENG_TIME_FIELDS) == 16);
static_assert(offsetof(ENG_TIME_FIELDS, usMilliseconds) == 12);

// A font's metrics as the engine describes them. The names are UTF-16 texts at
// byte offsets from the start of the record; the offsets the driver reads sit
// where the documented layout puts them, and what follows the last field the
// driver reads is left out.
struct IFIMETRICS {
    ULONG cjThis;
    ULONG cjIfiExtra;
    LONG dpwszFamilyName;
    LONG dpwszStyleName;
    LONG dpwszFaceName;
    LONG dpwszUniqueName;
    LONG dpFontSim;
    LONG lEmbedId;
    LONG lItalicAngle;
    LONG lCharBias;
    LONG dpCharSets;
    BYTE jWinCharSet;
    BYTE jWinPitchAndFamily;
    USHORT usWinWeight;
    ULONG flInfo;
    USHORT fsSelection;
    USHORT fsType;
    FWORD fwdUnitsPerEm;
    FWORD fwdLowestPPEm;
    FWORD fwdWinAscender;
    FWORD fwdWinDescender;
    FWORD fwdMacAscender;
    FWORD fwdMacDescender;
    FWORD fwdMacLineGap;
    FWORD fwdTypoAscender;
    FWORD fwdTypoDescender;
    FWORD fwdTypoLineGap;
    FWORD fwdAveCharWidth;
    FWORD fwdMaxCharInc;
    FWORD fwdCapHeight;
    FWORD fwdXHeight;
    FWORD fwdSubscriptXSize;
    FWORD fwdSubscriptYSize;
    FWORD fwdSubscriptXOffset;
    FWORD fwdSubscriptYOffset;
    FWORD fwdSuperscriptXSize;
    FWORD fwdSuperscriptYSize;
    FWORD fwdSuperscriptXOffset;
    FWORD fwdSuperscriptYOffset;
    FWORD fwdUnderscoreSize;
    FWORD fwdUnderscorePosition;
    FWORD fwdStrikeoutSize;
    FWORD fwdStrikeoutPosition;
    BYTE chFirstChar;
    BYTE chLastChar;
    BYTE chDefaultChar;
    BYTE chBreakChar;
    WCHAR wcFirstChar;
    WCHAR wcLastChar;
    WCHAR wcDefaultChar;
    WCHAR wcBreakChar;
};
static_assert(offsetof(IFIMETRICS, dpwszFamilyName) == 8);
static_assert(offsetof(IFIMETRICS, dpwszFaceName) == 16);
static_assert(offsetof(IFIMETRICS, jWinCharSet) == 44);
static_assert(offsetof(IFIMETRICS, jWinPitchAndFamily) == 45);
static_assert(offsetof(IFIMETRICS, usWinWeight) == 46);
static_assert(offsetof(IFIMETRICS, fsType) == 54);
static_assert(offsetof(IFIMETRICS, fwdUnitsPerEm) == 56);
static_assert(offsetof(IFIMETRICS, fwdWinAscender) == 60);
static_assert(offsetof(IFIMETRICS, fwdWinDescender) == 62);
static_assert(offsetof(IFIMETRICS, fwdAveCharWidth) == 76);
static_assert(offsetof(IFIMETRICS, wcDefaultChar) == 116);

// ---------------------------------------------------------------------------
// Engine objects. Drivers receive pointers to them and read their public fields;
// everything else goes through the services below.

struct SURFOBJ {
    DHSURF dhsurf;
    HSURF hsurf;
    DHPDEV dhpdev;
    HDEV hdev;
    SIZEL sizlBitmap;
    ULONG cjBits;
    PVOID pvBits;
    PVOID pvScan0;
    LONG lDelta;
    ULONG iUniq;
    ULONG iBitmapFormat;
    USHORT iType;
    USHORT fjBitmap;
};
static_assert(sizeof(SURFOBJ) == 80);
static_assert(offsetof(SURFOBJ, sizlBitmap) == 32);
static_assert(offsetof(SURFOBJ, pvScan0) == 56);
static_assert(offsetof(SURFOBJ, lDelta) == 64);
static_assert(offsetof(SURFOBJ, iBitmapFormat) == 72);
static_assert(offsetof(SURFOBJ, iType) == 76);
static_assert(offsetof(SURFOBJ, fjBitmap) == 78);

struct CLIPOBJ {
    ULONG iUniq;
    RECTL rclBounds;
    BYTE iDComplexity;
    BYTE iFComplexity;
    BYTE iMode;
    BYTE fjOptions;
};
static_assert(sizeof(CLIPOBJ) == 24);
static_assert(offsetof(CLIPOBJ, rclBounds) == 4);
static_assert(offsetof(CLIPOBJ, iDComplexity) == 20);

struct XLATEOBJ {
    ULONG iUniq;
    FLONG flXlate;
    USHORT iSrcType;
    USHORT iDstType;
    ULONG cEntries;
    ULONG* pulXlate;
};
static_assert(sizeof(XLATEOBJ) == 24);
static_assert(offsetof(XLATEOBJ, cEntries) == 12);
static_assert(offsetof(XLATEOBJ, pulXlate) == 16);

struct PATHOBJ {
    FLONG fl;
    ULONG cCurves;
};
static_assert(sizeof(PATHOBJ) == 8);

struct BRUSHOBJ {
    ULONG iSolidColor;
    PVOID pvRbrush;
    FLONG flColorType;
};
static_assert(sizeof(BRUSHOBJ) == 24);
static_assert(offsetof(BRUSHOBJ, pvRbrush) == 8);
static_assert(offsetof(BRUSHOBJ, flColorType) == 16);

struct XFORMOBJ {
    ULONG ulReserved;
};

struct STROBJ {
    ULONG cGlyphs;
    FLONG flAccel;
    ULONG ulCharInc;
    RECTL rclBkGround;
    GLYPHPOS* pgp;
    LPWSTR pwszOrg;
};
static_assert(sizeof(STROBJ) == 48);
static_assert(offsetof(STROBJ, rclBkGround) == 12);
static_assert(offsetof(STROBJ, pgp) == 32);
static_assert(offsetof(STROBJ, pwszOrg) == 40);

struct FONTOBJ {
    ULONG iUniq;
    ULONG iFace;
    ULONG cxMax;
    FLONG flFontType;
    ULONG_PTR iTTUniq;
    ULONG_PTR iFile;
    SIZEL sizLogResPpi;
    ULONG ulStyleSize;
    PVOID pvConsumer;
    PVOID pvProducer;
};
static_assert(sizeof(FONTOBJ) == 64);
static_assert(offsetof(FONTOBJ, flFontType) == 12);
static_assert(offsetof(FONTOBJ, iTTUniq) == 16);
static_assert(offsetof(FONTOBJ, sizLogResPpi) == 32);
static_assert(offsetof(FONTOBJ, pvConsumer) == 48);

// ---------------------------------------------------------------------------
// Constants

// Function indices of the hook table.
enum : ULONG {
    INDEX_DrvEnablePDEV = 0,
    INDEX_DrvCompletePDEV = 1,
    INDEX_DrvDisablePDEV = 2,
    INDEX_DrvEnableSurface = 3,
    INDEX_DrvDisableSurface = 4,
    INDEX_DrvResetPDEV = 7,
    INDEX_DrvRealizeBrush = 12,
    INDEX_DrvDitherColor = 13,
    INDEX_DrvStrokePath = 14,
    INDEX_DrvFillPath = 15,
    INDEX_DrvStrokeAndFillPath = 16,
    INDEX_DrvBitBlt = 18,
    INDEX_DrvCopyBits = 19,
    INDEX_DrvStretchBlt = 20,
    INDEX_DrvTextOut = 23,
    INDEX_DrvEscape = 24,
    INDEX_DrvQueryFont = 26,
    INDEX_DrvQueryFontTree = 27,
    INDEX_DrvQueryFontData = 28,
    INDEX_DrvSendPage = 32,
    INDEX_DrvStartPage = 33,
    INDEX_DrvEndDoc = 34,
    INDEX_DrvStartDoc = 35,
    INDEX_DrvGetGlyphMode = 37,
    INDEX_DrvQueryAdvanceWidths = 53,
    INDEX_DrvStartBanding = 57,
    INDEX_DrvNextBand = 58,
    INDEX_DrvIcmCreateColorTransform = 64,
    INDEX_DrvIcmDeleteColorTransform = 65,
    INDEX_DrvStretchBltROP = 69,
};

// Hooks a surface is associated with.
enum : FLONG {
    HOOK_BITBLT = 0x1,
    HOOK_STRETCHBLT = 0x2,
    HOOK_TEXTOUT = 0x8,
    HOOK_STROKEPATH = 0x20,
    HOOK_FILLPATH = 0x40,
    HOOK_STROKEANDFILLPATH = 0x80,
    HOOK_COPYBITS = 0x400,
    HOOK_STRETCHBLTROP = 0x2000,
};

// Graphics capabilities of DEVINFO.
enum : FLONG {
    GCAPS_BEZIERS = 0x1,
    GCAPS_GEOMETRICWIDE = 0x2,
    GCAPS_ALTERNATEFILL = 0x4,
    GCAPS_WINDINGFILL = 0x8,
    GCAPS_HALFTONE = 0x10,
    GCAPS_COLOR_DITHER = 0x20,
    GCAPS_MONO_DITHER = 0x400,
    GCAPS_DONTJOURNAL = 0x2000,
    GCAPS_FORCEDITHER = 0x800000,
    GCAPS_ICM = 0x2000000,
};

// Bitmap formats and flags.
enum : ULONG {
    BMF_1BPP = 1,
    BMF_4BPP = 2,
    BMF_8BPP = 3,
    BMF_16BPP = 4,
    BMF_24BPP = 5,
    BMF_32BPP = 6,
};
enum : ULONG {
    BMF_TOPDOWN = 0x1,
    BMF_NOZEROINIT = 0x2,
};

enum : USHORT {
    STYPE_BITMAP = 0,
    STYPE_DEVICE = 1,
};

// Clip complexity and enumeration.
enum : BYTE {
    DC_TRIVIAL = 0,
    DC_RECT = 1,
    DC_COMPLEX = 3,
    FC_RECT = 1,
    FC_RECT4 = 2,
    FC_COMPLEX = 3,
};
enum : ULONG {
    CT_RECTANGLES = 0,
    CD_RIGHTDOWN = 0,
    CD_LEFTDOWN = 1,
    CD_RIGHTUP = 2,
    CD_LEFTUP = 3,
    CD_ANY = 4,
};

// Path batch flags and path object flags.
enum : FLONG {
    PD_BEGINSUBPATH = 0x1,
    PD_ENDSUBPATH = 0x2,
    PD_RESETSTYLE = 0x4,
    PD_CLOSEFIGURE = 0x8,
    PD_BEZIERS = 0x10,
    PO_BEZIERS = 0x1,
    PO_ELLIPSE = 0x2,
    PO_ALL_INTEGERS = 0x4,
    PO_ENUM_AS_INTEGERS = 0x8,
};

// String object accelerators.
enum : FLONG {
    SO_FLAG_DEFAULT_PLACEMENT = 0x1,
    SO_HORIZONTAL = 0x2,
    SO_VERTICAL = 0x4,
    SO_REVERSED = 0x8,
    SO_ZERO_BEARINGS = 0x10,
    SO_CHAR_INC_EQUAL_BM_BASE = 0x20,
    SO_MAXEXT_EQUAL_BM_SIDE = 0x40,
    SO_GLYPHINDEX_TEXTOUT = 0x100,
};

// Font object types and glyph modes.
enum : FLONG {
    FO_TYPE_RASTER = 0x1,
    FO_TYPE_DEVICE = 0x2,
    FO_TYPE_TRUETYPE = 0x4,
    FO_TYPE_OPENTYPE = 0x8,
    FO_SIM_BOLD = 0x2000,
    FO_SIM_ITALIC = 0x4000,
};
enum : ULONG {
    FO_HGLYPHS = 0,
    FO_GLYPHBITS = 1,
    FO_PATHOBJ = 2,
};

// Brush colour types and colour translation flags.
enum : FLONG {
    BR_DEVICE_ICM = 0x1,
    BR_HOST_ICM = 0x2,
};
enum : FLONG {
    XO_TRIVIAL = 0x1,
    XO_TABLE = 0x2,
    XO_TO_MONO = 0x4,
    XO_FROM_CMYK = 0x8,
    XO_DEVICE_ICM = 0x10,
    XO_HOST_ICM = 0x20,
};
enum : ULONG {
    XO_SRCPALETTE = 1,
    XO_DESTPALETTE = 2,
};

// Line attributes.
enum : FLONG {
    LA_GEOMETRIC = 0x1,
    LA_ALTERNATE = 0x2,
    LA_STARTGAP = 0x4,
    LA_STYLED = 0x8,
};
enum : ULONG {
    JOIN_ROUND = 0,
    JOIN_BEVEL = 1,
    JOIN_MITER = 2,
    ENDCAP_ROUND = 0,
    ENDCAP_SQUARE = 1,
    ENDCAP_BUTT = 2,
};

// Fill modes of path fills.
enum : FLONG {
    FP_ALTERNATEMODE = 1,
    FP_WINDINGMODE = 2,
};

// Hatch styles.
enum : ULONG {
    HS_HORIZONTAL = 0,
    HS_VERTICAL = 1,
    HS_FDIAGONAL = 2,
    HS_BDIAGONAL = 3,
    HS_CROSS = 4,
    HS_DIAGCROSS = 5,
    HS_DDI_MAX = 6,
};

// Stretch modes.
enum : ULONG {
    BLACKONWHITE = 1,
    WHITEONBLACK = 2,
    COLORONCOLOR = 3,
    HALFTONE = 4,
};

// Binary raster operations.
enum : ULONG {
    R2_BLACK = 1,
    R2_NOTMERGEPEN = 2,
    R2_MASKNOTPEN = 3,
    R2_NOTCOPYPEN = 4,
    R2_MASKPENNOT = 5,
    R2_NOT = 6,
    R2_XORPEN = 7,
    R2_NOTMASKPEN = 8,
    R2_MASKPEN = 9,
    R2_NOTXORPEN = 10,
    R2_NOP = 11,
    R2_MERGENOTPEN = 12,
    R2_COPYPEN = 13,
    R2_MERGEPENNOT = 14,
    R2_MERGEPEN = 15,
    R2_WHITE = 16,
};

// Transform complexity.
enum : ULONG {
    GX_IDENTITY = 0,
    GX_OFFSET = 1,
    GX_SCALE = 2,
    GX_GENERAL = 3,
};

// Font queries.
enum : ULONG {
    QFT_LIGATURES = 1,
    QFT_KERNPAIRS = 2,
    QFT_GLYPHSET = 3,
    QAW_GETWIDTHS = 0,
    QAW_GETEASYWIDTHS = 1,
};

enum : ULONG {
    FD_ERROR = 0xFFFFFFFFu,
    DDI_ERROR = 0xFFFFFFFFu,
    DCR_SOLID = 0,
    DCR_DRIVER = 1,
    DCR_HALFTONE = 2,
};

// Palette modes.
enum : ULONG {
    PAL_INDEXED = 0x1,
    PAL_BITFIELDS = 0x2,
    PAL_RGB = 0x4,
    PAL_BGR = 0x8,
};

// Technology and raster capabilities a printer reports.
enum : ULONG {
    DT_RASPRINTER = 2,
    DDI_DRIVER_VERSION_NT5 = 0x30000,
};

// DrvEnableDriver's refusal of an engine older than the driver's interface level.
enum : DWORD {
    ERROR_BAD_DRIVER_LEVEL = 119,
};

// ---------------------------------------------------------------------------
// Surfaces, palettes and the engine device

// EngCreateBitmap: an engine bitmap of `size` in `format`. Row bytes as given, or
// rounded up to 4 bytes from the format when 0. Bits are the caller's when `bits`
// is given, else the engine's, zero-filled unless BMF_NOZEROINIT. Bottom-up
// bitmaps (no BMF_TOPDOWN) start pvScan0 at the last row with a negative lDelta.
// Null with ERROR_INVALID_PARAMETER for a bad size or format, ERROR_NOT_ENOUGH_MEMORY
// when creation fails.
HBITMAP EngCreateBitmap(SIZEL size, LONG widthBytes, ULONG format, FLONG flags, PVOID bits);
// EngCreateDeviceSurface: a surface the driver draws itself, without bits, whose
// dhpdev is `device` (the driver's PDEV).
HSURF EngCreateDeviceSurface(DHSURF device, SIZEL size, ULONG formatCompat);
// EngAssociateSurface: ties `surface` to engine device `hdev` with the hooks in
// `hooks`; the surface's dhpdev becomes the device's PDEV. FALSE for an unknown
// surface or device.
BOOL EngAssociateSurface(HSURF surface, HDEV hdev, FLONG hooks);
// EngMarkBandingSurface: marks `surface` as the band bitmap of its device.
BOOL EngMarkBandingSurface(HSURF surface);
// EngLockSurface: the surface object of `surface`, or null; each lock wants an unlock.
SURFOBJ* EngLockSurface(HSURF surface);
// EngUnlockSurface: ends a lock taken by EngLockSurface.
void EngUnlockSurface(SURFOBJ* surfaceObject);
// EngDeleteSurface: deletes a bitmap or device surface; FALSE for an unknown one.
BOOL EngDeleteSurface(HSURF surface);
// EngEraseSurface: fills `rect` (clipped to the bitmap) with `color`, the format's
// low bits repeated per pixel. FALSE for a surface without bits or a null rect.
BOOL EngEraseSurface(SURFOBJ* surfaceObject, RECTL* rect, ULONG color);

// EngCreatePalette: an indexed palette of `count` entries `colors`, or a BGR or
// RGB palette. Null with ERROR_INVALID_PARAMETER for another mode.
HPALETTE EngCreatePalette(ULONG mode, ULONG count, ULONG* colors, FLONG red, FLONG green, FLONG blue);
// EngDeletePalette: FALSE for an unknown palette.
BOOL EngDeletePalette(HPALETTE palette);

// EngQueryLocalTime: the local clock of GetLocalTime, with Sunday as weekday 0.
void EngQueryLocalTime(ENG_TIME_FIELDS* time);
// EngUnicodeToMultiByteN: `unicodeBytes` bytes of UTF-16 into at most
// `maxBytes` bytes of the system ANSI code page; *bytesWritten gets the count.
void EngUnicodeToMultiByteN(LPSTR multiByte, ULONG maxBytes, ULONG* bytesWritten, LPCWSTR unicode,
                            ULONG unicodeBytes);

// ---------------------------------------------------------------------------
// Object services

// XLATEOBJ_iXlate: the colour `color` translates to; the colour itself when the
// translation is trivial, 0xFFFFFFFF for an index beyond the table.
ULONG XLATEOBJ_iXlate(XLATEOBJ* xlate, ULONG color);

// CLIPOBJ_cEnumStart: starts enumerating the clip's rectangles; answers their
// count when `limit` is 0 or the count does not exceed it, else 0xFFFFFFFF.
ULONG CLIPOBJ_cEnumStart(CLIPOBJ* clip, BOOL all, ULONG type, ULONG direction, ULONG limit);
// CLIPOBJ_bEnum: fills `rects` with as many rectangles as `size` bytes hold;
// TRUE when more follow.
BOOL CLIPOBJ_bEnum(CLIPOBJ* clip, ULONG size, ULONG* rects);
// CLIPOBJ_ppoGetPath: the clip region as a path, one closed sub-path per
// rectangle; freed with EngDeletePath. Null for a trivial clip or no memory.
PATHOBJ* CLIPOBJ_ppoGetPath(CLIPOBJ* clip);
// EngDeletePath: frees a path the engine handed out.
void EngDeletePath(PATHOBJ* path);

// PATHOBJ_vEnumStart: the next PATHOBJ_bEnum answers the first batch again.
void PATHOBJ_vEnumStart(PATHOBJ* path);
// PATHOBJ_bEnum: the next batch of points; TRUE when more batches follow.
BOOL PATHOBJ_bEnum(PATHOBJ* path, PATHDATA* data);
// PATHOBJ_vGetBounds: the bounds of every point, in 28.4.
void PATHOBJ_vGetBounds(PATHOBJ* path, RECTFX* bounds);

// BRUSHOBJ_pvGetRbrush: the brush realized by the driver, asking the target
// surface's device through DrvRealizeBrush the first time; null when it fails.
PVOID BRUSHOBJ_pvGetRbrush(BRUSHOBJ* brush);
// BRUSHOBJ_pvAllocRbrush: `size` bytes the brush owns, to hold its realization.
PVOID BRUSHOBJ_pvAllocRbrush(BRUSHOBJ* brush, ULONG size);
// BRUSHOBJ_ulGetBrushColor: the brush's solid colour, 0xFFFFFFFF for a pattern.
ULONG BRUSHOBJ_ulGetBrushColor(BRUSHOBJ* brush);

// XFORMOBJ_iGetXform: copies the matrix and offsets; answers the complexity, or
// DDI_ERROR when the transform cannot be read.
ULONG XFORMOBJ_iGetXform(XFORMOBJ* xform, XFORML* out);
// XFORMOBJ_iGetFloatObjXform: the same as 32-bit floats.
ULONG XFORMOBJ_iGetFloatObjXform(XFORMOBJ* xform, FLOATOBJ_XFORM* out);

// STROBJ_vEnumStart: the next STROBJ_bEnum answers the first batch again.
void STROBJ_vEnumStart(STROBJ* text);
// STROBJ_bEnum: the next batch of glyph positions; TRUE when more follow.
BOOL STROBJ_bEnum(STROBJ* text, ULONG* count, GLYPHPOS** positions);

// FONTOBJ_pifi: the font's metrics, or null.
IFIMETRICS* FONTOBJ_pifi(FONTOBJ* font);
// FONTOBJ_pxoGetXform: the font's notional-to-device transform, or null.
XFORMOBJ* FONTOBJ_pxoGetXform(FONTOBJ* font);
// FONTOBJ_cGetGlyphs: the glyph bitmap (FO_GLYPHBITS) or outline (FO_PATHOBJ) of
// the first of `count` glyphs into *data; answers 1, or 0 when there is none.
ULONG FONTOBJ_cGetGlyphs(FONTOBJ* font, ULONG mode, ULONG count, HGLYPH* glyphs, PVOID* data);

// ---------------------------------------------------------------------------
// The engine's own drawing on bitmaps, which drivers fall back to. Each honours
// the clip, never writes outside the target bitmap, and answers FALSE without
// drawing for a combination it does not handle (a device surface, a missing
// source or brush the raster operation needs, a mask that is not one bit).

// EngBitBlt: ROP4 `rop4` over `targetRect`: the low byte where the 1-bit mask is
// set (or everywhere without a mask), the high byte where it is clear; the source
// from `sourcePoint`, the mask from `maskPoint`, the brush tiled from `brushOrigin`.
BOOL EngBitBlt(SURFOBJ* target, SURFOBJ* source, SURFOBJ* mask, CLIPOBJ* clip, XLATEOBJ* xlate, RECTL* targetRect,
               POINTL* sourcePoint, POINTL* maskPoint, BRUSHOBJ* brush, POINTL* brushOrigin, ROP4 rop4);
// EngCopyBits: copies `source` from `sourcePoint` to `targetRect`, translated.
BOOL EngCopyBits(SURFOBJ* target, SURFOBJ* source, CLIPOBJ* clip, XLATEOBJ* xlate, RECTL* targetRect,
                 POINTL* sourcePoint);
// EngStretchBlt: stretches `sourceRect` onto `targetRect` by nearest pixel,
// mirrored where a rectangle is not well ordered; HALFTONE dithers into a 1-bit
// target. With a mask only pixels with the mask bit set are copied.
BOOL EngStretchBlt(SURFOBJ* target, SURFOBJ* source, SURFOBJ* mask, CLIPOBJ* clip, XLATEOBJ* xlate,
                   COLORADJUSTMENT* adjustment, POINTL* halftoneOrigin, RECTL* targetRect, RECTL* sourceRect,
                   POINTL* maskPoint, ULONG mode);
// EngStretchBltROP: EngStretchBlt with the ROP4 `rop4` and the brush.
BOOL EngStretchBltROP(SURFOBJ* target, SURFOBJ* source, SURFOBJ* mask, CLIPOBJ* clip, XLATEOBJ* xlate,
                      COLORADJUSTMENT* adjustment, POINTL* halftoneOrigin, RECTL* targetRect, RECTL* sourceRect,
                      POINTL* maskPoint, ULONG mode, BRUSHOBJ* brush, DWORD rop4);
// EngFillPath: fills `path` (Béziers flattened, figures closed) with `brush`
// under the binary raster code in the low byte of `mix`, by FP_ALTERNATEMODE or
// FP_WINDINGMODE; a pixel is inside when its centre is.
BOOL EngFillPath(SURFOBJ* target, PATHOBJ* path, CLIPOBJ* clip, BRUSHOBJ* brush, POINTL* brushOrigin, MIX mix,
                 FLONG options);
// EngStrokePath: strokes `path` one pixel wide, or of the line width through
// `xform` for a geometric line, with `brush` under `mix`.
BOOL EngStrokePath(SURFOBJ* target, PATHOBJ* path, CLIPOBJ* clip, XFORMOBJ* xform, BRUSHOBJ* brush,
                   POINTL* brushOrigin, LINEATTRS* attrs, MIX mix);
// EngStrokeAndFillPath: fills with `fillBrush`, then strokes with `strokeBrush`.
BOOL EngStrokeAndFillPath(SURFOBJ* target, PATHOBJ* path, CLIPOBJ* clip, XFORMOBJ* xform, BRUSHOBJ* strokeBrush,
                          LINEATTRS* attrs, BRUSHOBJ* fillBrush, POINTL* brushOrigin, MIX mix, FLONG options);
// EngTextOut: fills `opaqueRect` with `opaqueBrush`, draws each glyph bitmap of
// `font` at the string's positions (enumerated when pgp is absent) with
// `foreBrush` under the binary raster code in the low byte of `mix`, then the
// `extraRects` up to the first empty one with `foreBrush`.
BOOL EngTextOut(SURFOBJ* target, STROBJ* text, FONTOBJ* font, CLIPOBJ* clip, RECTL* extraRects, RECTL* opaqueRect,
                BRUSHOBJ* foreBrush, BRUSHOBJ* opaqueBrush, POINTL* brushOrigin, MIX mix);
