// The drawing area of the stand-in (GDI): device contexts of windows and memory,
// pens, brushes, fonts and bitmaps, drawing and text on in-memory bitmaps, the
// installed font families, and the hooks that save a bitmap or a window as PNG.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "platform/winddi.h"
#include "platform/winuser.h"

using HGDIOBJ = HANDLE;
using HPEN = HANDLE;
using HRGN = HANDLE;

struct SIZE {
    LONG cx;
    LONG cy;
};
static_assert(sizeof(SIZE) == 8);

struct PAINTSTRUCT {
    HDC hdc;
    BOOL fErase;
    RECT rcPaint;
    BOOL fRestore;
    BOOL fIncUpdate;
    BYTE rgbReserved[32];
};
static_assert(sizeof(PAINTSTRUCT) == 72);
static_assert(offsetof(PAINTSTRUCT, fErase) == 8);
static_assert(offsetof(PAINTSTRUCT, rcPaint) == 12);
static_assert(offsetof(PAINTSTRUCT, rgbReserved) == 36);

struct DRAWITEMSTRUCT {
    UINT CtlType;
    UINT CtlID;
    UINT itemID;
    UINT itemAction;
    UINT itemState;
    HWND hwndItem;
    HDC hDC;
    RECT rcItem;
    ULONG_PTR itemData;
};
static_assert(sizeof(DRAWITEMSTRUCT) == 64);
static_assert(offsetof(DRAWITEMSTRUCT, hwndItem) == 24);
static_assert(offsetof(DRAWITEMSTRUCT, hDC) == 32);
static_assert(offsetof(DRAWITEMSTRUCT, rcItem) == 40);
static_assert(offsetof(DRAWITEMSTRUCT, itemData) == 56);

struct LOGBRUSH {
    UINT lbStyle;
    COLORREF lbColor;
    ULONG_PTR lbHatch;
};
static_assert(sizeof(LOGBRUSH) == 16);

struct LOGPEN {
    UINT lopnStyle;
    POINT lopnWidth;
    COLORREF lopnColor;
};
static_assert(sizeof(LOGPEN) == 16);

struct BITMAP {
    LONG bmType;
    LONG bmWidth;
    LONG bmHeight;
    LONG bmWidthBytes;
    WORD bmPlanes;
    WORD bmBitsPixel;
    LPVOID bmBits;
};
static_assert(sizeof(BITMAP) == 32);
static_assert(offsetof(BITMAP, bmBits) == 24);

#pragma pack(push, 1)
struct RGBQUAD {
    BYTE rgbBlue;
    BYTE rgbGreen;
    BYTE rgbRed;
    BYTE rgbReserved;
};
#pragma pack(pop)
static_assert(sizeof(RGBQUAD) == 4);

struct BITMAPINFOHEADER {
    DWORD biSize;
    LONG biWidth;
    LONG biHeight;
    WORD biPlanes;
    WORD biBitCount;
    DWORD biCompression;
    DWORD biSizeImage;
    LONG biXPelsPerMeter;
    LONG biYPelsPerMeter;
    DWORD biClrUsed;
    DWORD biClrImportant;
};
static_assert(sizeof(BITMAPINFOHEADER) == 40);
static_assert(offsetof(BITMAPINFOHEADER, biBitCount) == 14);
static_assert(offsetof(BITMAPINFOHEADER, biClrUsed) == 32);

struct BITMAPINFO {
    BITMAPINFOHEADER bmiHeader;
    RGBQUAD bmiColors[1];
};
static_assert(sizeof(BITMAPINFO) == 44);

struct TEXTMETRICW {
    LONG tmHeight;
    LONG tmAscent;
    LONG tmDescent;
    LONG tmInternalLeading;
    LONG tmExternalLeading;
    LONG tmAveCharWidth;
    LONG tmMaxCharWidth;
    LONG tmWeight;
    LONG tmOverhang;
    LONG tmDigitizedAspectX;
    LONG tmDigitizedAspectY;
    WCHAR tmFirstChar;
    WCHAR tmLastChar;
    WCHAR tmDefaultChar;
    WCHAR tmBreakChar;
    BYTE tmItalic;
    BYTE tmUnderlined;
    BYTE tmStruckOut;
    BYTE tmPitchAndFamily;
    BYTE tmCharSet;
};
static_assert(sizeof(TEXTMETRICW) == 60);
static_assert(offsetof(TEXTMETRICW, tmFirstChar) == 44);
static_assert(offsetof(TEXTMETRICW, tmItalic) == 52);
static_assert(offsetof(TEXTMETRICW, tmCharSet) == 56);

// The metrics a font family's enumeration gives: the text metrics, then the
// family's own fields.
struct NEWTEXTMETRICW {
    TEXTMETRICW tm;
    DWORD ntmFlags;
    UINT ntmSizeEM;
    UINT ntmCellHeight;
    UINT ntmAvgWidth;
};
static_assert(sizeof(NEWTEXTMETRICW) == 76);
static_assert(offsetof(NEWTEXTMETRICW, ntmFlags) == 60);

struct ENUMLOGFONTW {
    LOGFONTW elfLogFont;
    WCHAR elfFullName[64];
    WCHAR elfStyle[32];
};
static_assert(sizeof(ENUMLOGFONTW) == 284);
static_assert(offsetof(ENUMLOGFONTW, elfFullName) == 92);
static_assert(offsetof(ENUMLOGFONTW, elfStyle) == 220);

// The callback of EnumFontFamiliesW: the family's ENUMLOGFONTW, its NEWTEXTMETRICW
// and its font type; an answer of 0 ends the walk.
using FONTENUMPROCW = INT (*)(const LOGFONTW* font, const TEXTMETRICW* metrics, DWORD fontType, LPARAM param);

// Colour helpers.
constexpr BYTE GetRValue(COLORREF c) { return static_cast<BYTE>(c & 0xFF); }
constexpr BYTE GetGValue(COLORREF c) { return static_cast<BYTE>((c >> 8) & 0xFF); }
constexpr BYTE GetBValue(COLORREF c) { return static_cast<BYTE>((c >> 16) & 0xFF); }
inline constexpr COLORREF CLR_INVALID = 0xFFFFFFFF;
#define HGDI_ERROR (reinterpret_cast<HGDIOBJ>(static_cast<intptr_t>(-1)))

// Object types (GetObjectType) and stock objects.
inline constexpr DWORD OBJ_PEN = 1;
inline constexpr DWORD OBJ_BRUSH = 2;
inline constexpr DWORD OBJ_DC = 3;
inline constexpr DWORD OBJ_FONT = 6;
inline constexpr DWORD OBJ_BITMAP = 7;
inline constexpr DWORD OBJ_MEMDC = 10;
inline constexpr INT WHITE_BRUSH = 0;
inline constexpr INT LTGRAY_BRUSH = 1;
inline constexpr INT GRAY_BRUSH = 2;
inline constexpr INT DKGRAY_BRUSH = 3;
inline constexpr INT BLACK_BRUSH = 4;
inline constexpr INT NULL_BRUSH = 5;
inline constexpr INT HOLLOW_BRUSH = NULL_BRUSH;
inline constexpr INT WHITE_PEN = 6;
inline constexpr INT BLACK_PEN = 7;
inline constexpr INT NULL_PEN = 8;
inline constexpr INT ANSI_VAR_FONT = 12;
inline constexpr INT SYSTEM_FONT = 13;
inline constexpr INT DEFAULT_GUI_FONT = 17;

// Brush and pen styles.
inline constexpr UINT BS_SOLID = 0;
inline constexpr UINT BS_NULL = 1;
inline constexpr UINT BS_HOLLOW = BS_NULL;
inline constexpr UINT BS_HATCHED = 2;
inline constexpr INT PS_SOLID = 0;
inline constexpr INT PS_DASH = 1;
inline constexpr INT PS_DOT = 2;
inline constexpr INT PS_NULL = 5;

// Background modes, stretch modes and raster operations.
inline constexpr INT TRANSPARENT = 1;
inline constexpr INT OPAQUE = 2;
inline constexpr INT STRETCH_ANDSCANS = BLACKONWHITE;
inline constexpr INT STRETCH_ORSCANS = WHITEONBLACK;
inline constexpr INT STRETCH_DELETESCANS = COLORONCOLOR;
inline constexpr INT STRETCH_HALFTONE = HALFTONE;
inline constexpr DWORD SRCCOPY = 0x00CC0020;
inline constexpr DWORD SRCPAINT = 0x00EE0086;
inline constexpr DWORD SRCAND = 0x008800C6;
inline constexpr DWORD SRCINVERT = 0x00660046;
inline constexpr DWORD SRCERASE = 0x00440328;
inline constexpr DWORD NOTSRCCOPY = 0x00330008;
inline constexpr DWORD MERGECOPY = 0x00C000CA;
inline constexpr DWORD PATCOPY = 0x00F00021;
inline constexpr DWORD PATINVERT = 0x005A0049;
inline constexpr DWORD DSTINVERT = 0x00550009;
inline constexpr DWORD BLACKNESS = 0x00000042;
inline constexpr DWORD WHITENESS = 0x00FF0062;
inline constexpr DWORD MERGEPAINT = 0x00BB0226;

// Bitmap records.
inline constexpr DWORD BI_RGB = 0;
inline constexpr DWORD BI_RLE8 = 1;
inline constexpr DWORD BI_RLE4 = 2;
inline constexpr UINT DIB_RGB_COLORS = 0;
inline constexpr DWORD CBM_INIT = 0x04;

// Clipping answers.
inline constexpr INT ERROR = 0;
inline constexpr INT NULLREGION = 1;
inline constexpr INT SIMPLEREGION = 2;
inline constexpr INT COMPLEXREGION = 3;

// GetDeviceCaps indices and answers.
inline constexpr INT TECHNOLOGY = 2;
inline constexpr INT HORZSIZE = 4;
inline constexpr INT VERTSIZE = 6;
inline constexpr INT HORZRES = 8;
inline constexpr INT VERTRES = 10;
inline constexpr INT BITSPIXEL = 12;
inline constexpr INT PLANES = 14;
inline constexpr INT NUMCOLORS = 24;
inline constexpr INT RASTERCAPS = 38;
inline constexpr INT LOGPIXELSX = 88;
inline constexpr INT LOGPIXELSY = 90;
inline constexpr INT SIZEPALETTE = 104;
inline constexpr INT NUMRESERVED = 106;
inline constexpr INT COLORRES = 108;
inline constexpr INT DT_RASDISPLAY = 1;
inline constexpr INT RC_BITBLT = 0x0001;
inline constexpr INT RC_PALETTE = 0x0100;
inline constexpr INT RC_DI_BITMAP = 0x0080;
inline constexpr INT RC_STRETCHBLT = 0x0800;

// Fonts.
inline constexpr LONG FW_NORMAL = 400;
inline constexpr LONG FW_BOLD = 700;
inline constexpr BYTE ANSI_CHARSET = 0;
inline constexpr BYTE DEFAULT_CHARSET = 1;
inline constexpr BYTE SHIFTJIS_CHARSET = 128;
inline constexpr BYTE FIXED_PITCH = 1;
inline constexpr BYTE VARIABLE_PITCH = 2;
inline constexpr BYTE FF_SWISS = 0x20;
inline constexpr BYTE FF_MODERN = 0x30;
inline constexpr DWORD RASTER_FONTTYPE = 0x0001;
inline constexpr DWORD DEVICE_FONTTYPE = 0x0002;
inline constexpr DWORD TRUETYPE_FONTTYPE = 0x0004;
inline constexpr DWORD NTM_REGULAR = 0x00000040;

// Text output.
inline constexpr UINT ETO_OPAQUE = 0x0002;
inline constexpr UINT ETO_CLIPPED = 0x0004;
inline constexpr UINT DT_TOP = 0x00000000;
inline constexpr UINT DT_LEFT = 0x00000000;
inline constexpr UINT DT_CENTER = 0x00000001;
inline constexpr UINT DT_RIGHT = 0x00000002;
inline constexpr UINT DT_VCENTER = 0x00000004;
inline constexpr UINT DT_BOTTOM = 0x00000008;
inline constexpr UINT DT_WORDBREAK = 0x00000010;
inline constexpr UINT DT_SINGLELINE = 0x00000020;
inline constexpr UINT DT_EXPANDTABS = 0x00000040;
inline constexpr UINT DT_NOCLIP = 0x00000100;
inline constexpr UINT DT_CALCRECT = 0x00000400;
inline constexpr UINT DT_NOPREFIX = 0x00000800;
inline constexpr UINT DT_END_ELLIPSIS = 0x00008000;

// Owner-draw actions and states.
inline constexpr UINT ODA_DRAWENTIRE = 0x0001;
inline constexpr UINT ODA_SELECT = 0x0002;
inline constexpr UINT ODA_FOCUS = 0x0004;
inline constexpr UINT ODS_SELECTED = 0x0001;
inline constexpr UINT ODS_GRAYED = 0x0002;
inline constexpr UINT ODS_DISABLED = 0x0004;
inline constexpr UINT ODS_CHECKED = 0x0008;
inline constexpr UINT ODS_FOCUS = 0x0010;
inline constexpr UINT ODS_COMBOBOXEDIT = 0x1000;

// --- Device contexts ----------------------------------------------------------

// GetDC: a context on the window's client area (null or the desktop window: the
// screen), drawing into its top-level window's bitmap, clipped to the client area.
HDC GetDC(HWND window);
// GetWindowDC: a context on the whole window, frame included.
HDC GetWindowDC(HWND window);
// ReleaseDC: gives back a context of GetDC or GetWindowDC; 1 when released.
INT ReleaseDC(HWND window, HDC dc);
// BeginPaint: sends WM_ERASEBKGND when an erase is pending, validates the window
// and answers a context clipped to the update rectangle; fills `paint`.
HDC BeginPaint(HWND window, PAINTSTRUCT* paint);
BOOL EndPaint(HWND window, const PAINTSTRUCT* paint);
// CreateCompatibleDC: a memory context holding a 1 x 1 monochrome bitmap.
HDC CreateCompatibleDC(HDC dc);
BOOL DeleteDC(HDC dc);
// SaveDC: pushes the context's state; answers its level (0 on failure).
INT SaveDC(HDC dc);
// RestoreDC: pops to `level` (negative: relative to the current one).
BOOL RestoreDC(HDC dc, INT level);
INT IntersectClipRect(HDC dc, INT left, INT top, INT right, INT bottom);
INT ExcludeClipRect(HDC dc, INT left, INT top, INT right, INT bottom);
// GetClipBox: the bounding box of the drawable area; the region kind.
INT GetClipBox(HDC dc, RECT* rect);
// GetDeviceCaps: the display: 96 dpi, 32 bits per pixel, no palette (a palette
// display: 8 bits, 256 palette entries of which 20 are reserved).
INT GetDeviceCaps(HDC dc, INT index);
// WindowFromDC: the window a context of GetDC/BeginPaint draws on, else null.
HWND WindowFromDC(HDC dc);

// --- Objects ------------------------------------------------------------------

HBRUSH CreateSolidBrush(COLORREF color);
HBRUSH CreateBrushIndirect(const LOGBRUSH* brush);
HPEN CreatePen(INT style, INT width, COLORREF color);
HFONT CreateFontIndirectW(const LOGFONTW* font);
// CreateCompatibleBitmap: a bitmap in the context's format (a memory context that
// holds its monochrome start-up bitmap makes monochrome ones).
HBITMAP CreateCompatibleBitmap(HDC dc, INT width, INT height);
// CreateBitmap: a device bitmap of 1 or 32 bits per pixel from rows of WORD-aligned bytes.
HBITMAP CreateBitmap(INT width, INT height, UINT planes, UINT bitsPerPixel, const void* bits);
// CreateDIBSection: a bitmap whose bits the caller reads and writes at *bits;
// 1, 4, 8, 24 or 32 bits per pixel, top-down for a negative height.
HBITMAP CreateDIBSection(HDC dc, const BITMAPINFO* info, UINT usage, void** bits, HANDLE section, DWORD offset);
HGDIOBJ GetStockObject(INT index);
// SelectObject: selects a pen, brush, font or bitmap; answers the previous one of
// that kind, or null (an unknown object, a bitmap in a window context or already in another).
HGDIOBJ SelectObject(HDC dc, HGDIOBJ object);
HGDIOBJ GetCurrentObject(HDC dc, UINT type);
// DeleteObject: a stock object answers TRUE and stays; a selected pen, brush or
// font answers TRUE and goes once it is deselected; a selected bitmap is refused.
BOOL DeleteObject(HGDIOBJ object);
// GetObjectW: BITMAP, LOGFONTW, LOGBRUSH or LOGPEN; a null buffer answers the size.
INT GetObjectW(HGDIOBJ object, INT size, LPVOID buffer);
DWORD GetObjectType(HGDIOBJ object);

// --- Drawing ------------------------------------------------------------------

INT FillRect(HDC dc, const RECT* rect, HBRUSH brush);
INT FrameRect(HDC dc, const RECT* rect, HBRUSH brush);
BOOL InvertRect(HDC dc, const RECT* rect);
BOOL Rectangle(HDC dc, INT left, INT top, INT right, INT bottom);
BOOL MoveToEx(HDC dc, INT x, INT y, POINT* previous);
BOOL LineTo(HDC dc, INT x, INT y);
BOOL Polyline(HDC dc, const POINT* points, INT count);
BOOL Polygon(HDC dc, const POINT* points, INT count);
BOOL DrawFocusRect(HDC dc, const RECT* rect);
BOOL PatBlt(HDC dc, INT x, INT y, INT width, INT height, DWORD rop);
BOOL BitBlt(HDC dc, INT x, INT y, INT width, INT height, HDC source, INT sx, INT sy, DWORD rop);
BOOL StretchBlt(HDC dc, INT x, INT y, INT width, INT height, HDC source, INT sx, INT sy, INT sw, INT sh, DWORD rop);
INT SetStretchBltMode(HDC dc, INT mode);
INT GetStretchBltMode(HDC dc);
COLORREF GetPixel(HDC dc, INT x, INT y);
COLORREF SetPixel(HDC dc, INT x, INT y, COLORREF color);

// --- Text ---------------------------------------------------------------------

BOOL GetTextExtentPoint32W(HDC dc, LPCWSTR text, INT count, SIZE* size);
BOOL GetTextMetricsW(HDC dc, TEXTMETRICW* metrics);
BOOL TextOutW(HDC dc, INT x, INT y, LPCWSTR text, INT count);
BOOL ExtTextOutW(HDC dc, INT x, INT y, UINT options, const RECT* rect, LPCWSTR text, UINT count, const INT* dx);
// DrawTextW: formats text in `rect`; answers the height of the text (with
// DT_VCENTER or DT_BOTTOM, the offset of its bottom from rect->top), 0 on failure.
INT DrawTextW(HDC dc, LPCWSTR text, INT count, RECT* rect, UINT format);
COLORREF SetTextColor(HDC dc, COLORREF color);
COLORREF GetTextColor(HDC dc);
COLORREF SetBkColor(HDC dc, COLORREF color);
COLORREF GetBkColor(HDC dc);
INT SetBkMode(HDC dc, INT mode);
INT GetBkMode(HDC dc);

// --- Installed font families --------------------------------------------------

// EnumFontFamiliesW: one call of `callback` per installed family (or the family
// named `family`); answers the last callback answer (0 ends the walk).
INT EnumFontFamiliesW(HDC dc, LPCWSTR family, FONTENUMPROCW callback, LPARAM param);

// --- Palettes and the display ------------------------------------------------

struct PALETTEENTRY {
    BYTE peRed;
    BYTE peGreen;
    BYTE peBlue;
    BYTE peFlags;
};
static_assert(sizeof(PALETTEENTRY) == 4);

struct LOGPALETTE {
    WORD palVersion;
    WORD palNumEntries;
    PALETTEENTRY palPalEntry[1];
};
static_assert(sizeof(LOGPALETTE) == 8);
static_assert(offsetof(LOGPALETTE, palPalEntry) == 4);

inline constexpr DWORD OBJ_PAL = 5;
inline constexpr INT DEFAULT_PALETTE = 15;

// CreatePalette: a logical palette of version 0x300 with 1 to 256 entries; null
// with ERROR_INVALID_PARAMETER otherwise.
HPALETTE CreatePalette(const LOGPALETTE* palette);
// SelectPalette: gives the context `palette`; answers the previous one (every
// context starts with the stock DEFAULT_PALETTE), null for an unknown handle.
HPALETTE SelectPalette(HDC dc, HPALETTE palette, BOOL forceBackground);
// RealizePalette: maps the context's palette into the system palette; answers the
// number of entries mapped (0 on a true-colour display, which has no system
// palette), GDI_ERROR for an unknown context.
UINT RealizePalette(HDC dc);
// GetNearestColor: the colour the device would show for `color`: itself on a
// true-colour display, the nearest of the system palette on a palette display.
COLORREF GetNearestColor(HDC dc, COLORREF color);
// CreateDCW: a context on the display for driver "DISPLAY", or on installed
// printer `device` for driver null or "WINSPOOL" (platform/printer_dc.h), deleted
// with DeleteDC; null with ERROR_INVALID_PARAMETER otherwise.
HDC CreateDCW(LPCWSTR driver, LPCWSTR device, LPCWSTR output, const void* devmode);
inline constexpr UINT GDI_ERROR = 0xFFFFFFFF;

// The device-capability indexes of DeviceCapabilitiesW and the TrueType answer bits.
enum : WORD {
    DC_FIELDS = 1, DC_PAPERS = 2, DC_PAPERSIZE = 3, DC_MINEXTENT = 4, DC_MAXEXTENT = 5, DC_BINS = 6,
    DC_DUPLEX = 7, DC_SIZE = 8, DC_EXTRA = 9, DC_VERSION = 10, DC_DRIVER = 11, DC_BINNAMES = 12,
    DC_ENUMRESOLUTIONS = 13, DC_FILEDEPENDENCIES = 14, DC_TRUETYPE = 15, DC_PAPERNAMES = 16,
    DC_ORIENTATION = 17, DC_COPIES = 18, DC_BINADJUST = 19, DC_EMF_COMPLIANT = 20, DC_DATATYPE_PRODUCED = 21,
    DC_COLLATE = 22, DC_MANUFACTURER = 23, DC_MODEL = 24, DC_PERSONALITY = 25, DC_PRINTRATE = 26,
    DC_PRINTRATEUNIT = 27, DC_PRINTERMEM = 28, DC_MEDIAREADY = 29, DC_STAPLE = 30, DC_PRINTRATEPPM = 31,
    DC_COLORDEVICE = 32, DC_NUP = 33,
};
enum : DWORD { DCTT_BITMAP = 1, DCTT_DOWNLOAD = 2, DCTT_SUBDEV = 4, PRINTRATEUNIT_PPM = 1 };

// --- Device-independent bitmaps -----------------------------------------------

// CreateDIBitmap: a bitmap in the context's format from a BITMAPINFOHEADER; with
// CBM_INIT its pixels are read from `bits` with the colours of `info`
// (DIB_RGB_COLORS), BI_RLE4 and BI_RLE8 streams decoded as the BMP reader does.
// Null with ERROR_INVALID_PARAMETER for a header or stream the reader refuses.
HBITMAP CreateDIBitmap(HDC dc, const BITMAPINFOHEADER* header, DWORD init, const void* bits, const BITMAPINFO* info,
                       UINT usage);
// SetDIBitsToDevice: draws rows `startScan` .. startScan + lines of a DIB (rows
// counted from its bottom) at (x, y) of the context, the source rectangle
// (sx, sy, width, height) in DIB coordinates with y from the bottom, as Windows
// has it. Answers the number of rows drawn, 0 on failure.
INT SetDIBitsToDevice(HDC dc, INT x, INT y, DWORD width, DWORD height, INT sx, INT sy, UINT startScan, UINT lines,
                      const void* bits, const BITMAPINFO* info, UINT usage);

// --- Character widths, paths and arcs -----------------------------------------

struct ABC {
    INT abcA;
    UINT abcB;
    INT abcC;
};
static_assert(sizeof(ABC) == 12);

// GetCharABCWidthsW: the A, B and C spacing of characters `first` .. `last` of
// the context's font; A + B + C is each one's advance, so the widths of a text
// add up to its extent.
BOOL GetCharABCWidthsW(HDC dc, UINT first, UINT last, ABC* widths);
// BeginPath: opens a path bracket (discarding any earlier path); lines, arcs and
// text drawn until EndPath go into the path as outlines instead of onto the bitmap.
BOOL BeginPath(HDC dc);
// EndPath: closes the bracket; FALSE with ERROR_CAN_NOT_COMPLETE when none is open.
BOOL EndPath(HDC dc);
// StrokePath: draws the closed path with the current pen and discards it; FALSE
// with ERROR_CAN_NOT_COMPLETE when there is no closed path.
BOOL StrokePath(HDC dc);
// Arc: the part of the ellipse in the bounding rectangle from the ray towards
// the start point counter-clockwise to the ray towards the end point (the same
// point twice: the whole ellipse), with the current pen.
BOOL Arc(HDC dc, INT left, INT top, INT right, INT bottom, INT xStart, INT yStart, INT xEnd, INT yEnd);
inline constexpr DWORD ERROR_CAN_NOT_COMPLETE = 1003;

// --- Icons --------------------------------------------------------------------

// LoadIconW: icon `name` (MAKEINTRESOURCEW) of a resource library; null with
// ERROR_RESOURCE_NAME_NOT_FOUND when the library lacks it. A null module is not
// served: the system's own icons are not stood in.
HICON LoadIconW(HINSTANCE module, LPCWSTR name);
// DrawIcon: draws the icon with its top-left corner at (x, y). The stand-in's
// icon pictures carry no mask, so every pixel is drawn.
BOOL DrawIcon(HDC dc, INT x, INT y, HICON icon);
// DestroyIcon: frees an icon of LoadIconW; FALSE with ERROR_INVALID_HANDLE otherwise.
BOOL DestroyIcon(HICON icon);

// --- Hooks for tests and tools (not Windows functions) ------------------------

// Makes the display a palette display (8 bits, a system palette of the 20 static
// colours plus what is realised) or, by default, a true-colour one.
void QvexSetPaletteDisplay(BOOL palette);

// Adds an installed family (kept under the machine root for every process).
BOOL QvexAddFontFamily(LPCWSTR face, BOOL trueType, BYTE charSet);
BOOL QvexRemoveFontFamily(LPCWSTR face);
// Saves a bitmap (not selected anywhere, or selected: its pixels as they stand)
// as an RGBA PNG file at host path `path`.
BOOL QvexSaveBitmapPng(HBITMAP bitmap, const std::string& path);
// Renders a window with its visible children into a fresh 32-bit bitmap: erases
// and paints the window, then each child from the bottom of the z-order to the
// top. The caller deletes the bitmap.
HBITMAP QvexRenderWindow(HWND window);
// QvexRenderWindow followed by QvexSaveBitmapPng.
BOOL QvexSaveWindowPng(HWND window, const std::string& path);
// Reads an RGBA PNG file into `pixels` (0xAARRGGBB per pixel, rows top first).
BOOL QvexReadPng(const std::string& path, INT* width, INT* height, std::vector<DWORD>* pixels);
// Number of live drawing objects and contexts, stock ones not counted.
size_t QvexGdiObjectCount();
// Forgets every drawing object, context and window bitmap.
void QvexResetGdi();
