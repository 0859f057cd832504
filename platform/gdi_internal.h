// Pieces the drawing area's files share inside the platform: the object records
// behind GDI handles, the device-context record with its clip as rectangles, and
// the pixel helpers over the engine's pixel layer. Nothing outside platform/ includes it.
#pragma once

#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "platform/wingdi.h"

struct GdiObject {
    virtual ~GdiObject() = default;
    DWORD type = 0;
    bool stock = false;
    INT selections = 0;         // contexts that hold it now
    bool deletePending = false;  // deleted while selected: goes when deselected
};

struct GdiBrush : GdiObject {
    UINT style = BS_SOLID;
    COLORREF color = 0;
};

struct GdiPen : GdiObject {
    INT style = PS_SOLID;
    INT width = 1;
    COLORREF color = 0;
};

struct GdiFont : GdiObject {
    LOGFONTW font{};
};

// A bitmap: rows of `stride` bytes, top row first in `bits` unless bottom-up.
struct GdiBitmap : GdiObject {
    INT width = 0;
    INT height = 0;
    INT bitsPerPixel = 32;
    INT stride = 0;
    bool bottomUp = false;
    bool monoDevice = false;  // a monochrome device bitmap: text and background colours map its bits
    bool dibSection = false;
    std::vector<RGBQUAD> colors;  // colour table of indexed formats
    BYTE* bits = nullptr;
    std::vector<BYTE> storage;
};

// A rectangle list standing for a region, in bitmap coordinates; the rectangles never overlap.
using ClipRects = std::vector<RECT>;

struct DcState {
    HPEN pen = nullptr;
    HBRUSH brush = nullptr;
    HFONT font = nullptr;
    COLORREF textColor = 0;
    COLORREF bkColor = 0xFFFFFF;
    INT bkMode = OPAQUE;
    INT stretchMode = BLACKONWHITE;
    POINT position{0, 0};
    ClipRects clip;  // device clip cut by the caller's clipping
};

struct GdiDc : GdiObject {
    enum Kind { kWindow, kMemory } kind = kWindow;
    HWND window = nullptr;                // window contexts
    HBITMAP bitmap = nullptr;             // memory contexts: the selected bitmap
    std::shared_ptr<GdiBitmap> surface;   // where drawing lands
    POINT origin{0, 0};                   // logical (0, 0) in surface coordinates
    RECT bounds{};                        // the device clip, in surface coordinates
    DcState state;
    std::vector<DcState> saved;
    HPALETTE palette = nullptr;           // SelectPalette's; null: the default palette
    // The path bracket: open between BeginPath and EndPath, then ready to stroke.
    enum PathState { kNoPath, kPathOpen, kPathClosed } pathState = kNoPath;
    std::vector<std::pair<POINT, POINT>> path;  // line segments, logical coordinates
};

// The stock index of the 1 x 1 monochrome bitmap every memory context starts with.
inline constexpr INT kDefaultBitmap = 21;

// The lock of the drawing area; window procedures never run under it.
std::recursive_mutex& QvexGdiLock();
// Enters an object and answers its new handle.
HGDIOBJ QvexGdiAdd(std::shared_ptr<GdiObject> object);
// The object behind a handle (system-colour brushes and colour-index brushes
// included), or null.
std::shared_ptr<GdiObject> QvexGdiFind(HGDIOBJ handle);
template <typename T>
std::shared_ptr<T> QvexGdiFindAs(HGDIOBJ handle) {
    return std::dynamic_pointer_cast<T>(QvexGdiFind(handle));
}
std::shared_ptr<GdiDc> QvexFindDc(HDC dc);
// Removes a handle from the table (a context being freed).
void QvexGdiForget(HGDIOBJ handle);
// What DefWindowProcW answers for WM_PAINT, WM_ERASEBKGND and the WM_CTLCOLOR messages.
LRESULT QvexDefaultPaintMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
// A new 32-bit bitmap (entered) holding a decoded picture; null when too large.
HBITMAP QvexBitmapFromPixels(const struct DecodedBitmap& picture);
// A new bitmap record (not entered) with zeroed bits.
std::shared_ptr<GdiBitmap> QvexNewBitmap(INT width, INT height, INT bitsPerPixel);
// Marks the object selected or no longer selected; frees it once deselected after a deletion.
void QvexGdiSelect(HGDIOBJ handle);
void QvexGdiDeselect(HGDIOBJ handle);
void QvexResetGdiObjects();
// The stock default palette (gdi_palettes.cpp) and whether the display is a palette one.
std::shared_ptr<GdiObject> QvexMakeDefaultPalette();
bool QvexPaletteDisplay();
void QvexResetGdiContexts();

// Pixels: the colour (COLORREF) of pixel (x, y) of a bitmap and writes of one.
COLORREF QvexBitmapColor(const GdiBitmap& bitmap, INT x, INT y);
// The colour (COLORREF) a raw pixel value of the bitmap stands for.
COLORREF QvexBitmapColorOf(const GdiBitmap& bitmap, ULONG raw);
// The bits per pixel of a bitmap's rows.
inline ULONG QvexBitmapDepth(const GdiBitmap& bitmap) {
    switch (bitmap.bitsPerPixel) {
    case 1: case 4: case 8: case 24: return static_cast<ULONG>(bitmap.bitsPerPixel);
    default: return 32;
    }
}
// The bytes of pixel row y of a bitmap (counted from the top, whichever way it is stored).
inline BYTE* QvexBitmapRow(const GdiBitmap& bitmap, INT y) {
    return bitmap.bits + static_cast<size_t>(bitmap.bottomUp ? bitmap.height - 1 - y : y) * bitmap.stride;
}
// The raw value of pixel (x, y) and its write (the caller keeps (x, y) inside).
ULONG QvexBitmapRaw(const GdiBitmap& bitmap, INT x, INT y);
void QvexBitmapWriteRaw(GdiBitmap* bitmap, INT x, INT y, ULONG value);
// The pixel value of `color` in the bitmap's format (nearest table entry for indexed ones).
ULONG QvexBitmapValueOf(const GdiBitmap& bitmap, COLORREF color);

// Drawing helpers on a context, in logical coordinates; each honours the clip.
// Fills `rect` (logical) with the brush; a null brush draws nothing.
void QvexDcFillRect(GdiDc* dc, RECT rect, HBRUSH brush);
// Fills `rect` (logical) with colour `color`.
void QvexDcFillColour(GdiDc* dc, RECT rect, COLORREF color);
// Writes one pixel of colour `color` with binary raster code R2_COPYPEN or R2_NOT.
void QvexDcPlot(GdiDc* dc, INT x, INT y, COLORREF color, bool invert);
// Draws the segment from a to b, both ends included, with the context's pen (none: nothing).
void QvexDcPenSegment(GdiDc* dc, POINT a, POINT b);
// Adds a segment to the context's open path (gdi_paths.cpp).
void QvexPathAddLine(GdiDc* dc, POINT a, POINT b);
// Whether surface point (sx, sy) is inside the context's clip.
bool QvexDcInClip(const GdiDc& dc, INT sx, INT sy);
// The colour a brush handle paints with, or false for the null brush / an unknown one.
bool QvexBrushColor(HBRUSH brush, COLORREF* color);
// Cuts every clip rectangle to `rect` (surface coordinates).
void QvexClipIntersect(ClipRects* clip, const RECT& rect);
// Removes `rect` (surface coordinates) from the clip.
void QvexClipExclude(ClipRects* clip, const RECT& rect);

// The font a context draws with: its em height and the record.
LOGFONTW QvexDcFont(const GdiDc& dc);
// The metrics of the built-in font drawing `font`.
void QvexTextMetricsOf(const LOGFONTW& font, TEXTMETRICW* metrics);
// The font of a window's WM_GETFONT, or the System font a window without one draws with.
HFONT QvexWindowFont(HWND window);
// A stock font's object (SYSTEM_FONT, DEFAULT_GUI_FONT, ANSI_VAR_FONT), or null (gdi_fonts.cpp).
std::shared_ptr<GdiObject> QvexMakeStockFont(INT index);
// The one font the system owns for `font`'s record, made on first use; every
// dialog of one template font shares it, and DeleteObject leaves it.
HFONT QvexSharedFont(const LOGFONTW& font);

// The window bitmap of a top-level window (made or resized as needed), and the
// offset of `window`'s client area (or whole window) within it.
std::shared_ptr<GdiBitmap> QvexWindowSurface(HWND window, bool whole, POINT* origin, RECT* clip);
