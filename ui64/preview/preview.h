// The pictures of the property sheets: preview bitmaps from the two resource
// libraries or from ".bmp" files, laid as key-coloured layers into an off-screen
// composition, colour-adjusted for the quality samples and shown with one copy or
// stretch. What the dialog engine and the feature dialogs call.
#pragma once

#include "ui64/base/ui_state.h"
#include <cstddef>

#include "platform/wingdi.h"
#include "platform/wintypes.h"

struct SettingsContext;
struct DialogPage;
struct DialogControlRow;

// Which resource library holds a range of bitmap ids.
enum : LONG { kPreviewModelLibrary = 0, kPreviewCommonLibrary = 1 };

struct PreviewBitmapRange {
    LONG first;
    LONG last;
    LONG library;  // kPreviewModelLibrary or kPreviewCommonLibrary
};
static_assert(sizeof(PreviewBitmapRange) == 12);

// One layer picture: where it goes and how it is combined.
struct PreviewLayerRow {
    WORD id;
    WORD underlay;   // bitmap drawn beneath the layer first, 0 none
    SHORT dx;        // added to the anchor
    SHORT dy;
    DWORD flags;     // PreviewDrawFlags OR-ed into the caller's
    SHORT width;     // the picture's size, not read when drawing
    SHORT height;
    WORD kind;       // 3: `colour` is the background while the layer is drawn
    WORD reserved;
    COLORREF colour;
};
static_assert(sizeof(PreviewLayerRow) == 24);
static_assert(offsetof(PreviewLayerRow, underlay) == 2 && offsetof(PreviewLayerRow, dx) == 4 &&
              offsetof(PreviewLayerRow, dy) == 6 && offsetof(PreviewLayerRow, flags) == 8 &&
              offsetof(PreviewLayerRow, width) == 12 && offsetof(PreviewLayerRow, height) == 14 &&
              offsetof(PreviewLayerRow, kind) == 16 && offsetof(PreviewLayerRow, reserved) == 18 &&
              offsetof(PreviewLayerRow, colour) == 20);

inline constexpr int kPreviewBitmapRangeCount = 12;
inline constexpr int kPreviewLayerCount = 2128;

// PreviewDrawFlags: how a bitmap is laid into its target.
enum : DWORD {
    kPreviewTransparent = 0x0001,   // over the picture already there; key pixels leave it visible
    kPreviewBaseLayer = 0x0002,     // own size at the origin, palette adjusted, sets the base size
    kPreviewOpaque = 0x0004,        // copied unmasked
    kPreviewCentreX = 0x0010,
    kPreviewRightOnAnchor = 0x0020,
    kPreviewCentreY = 0x0040,
    kPreviewBottomOnAnchor = 0x0080,
    kPreviewUnderlayMode = 0x1000,  // no masking
    kPreviewCombineAnd = 0x2000,    // no masking
    kPreviewMergePaint = 0x4000,    // no masking
};

// The default transparent colour (red 204, green 0, blue 51).
inline constexpr COLORREF kPreviewKeyColour = 0x3300CC;
inline constexpr int kPreviewColourNeutral = 50;
// Layer kind whose row colour becomes the background colour.
inline constexpr WORD kPreviewLayerKindBackground = 3;

// The context's preview state, made on first use with neutral colour parameters and
// the button-face background; null without a context of its own or memory.
PreviewState* GetPreviewState(SettingsContext* ctx);

// The range table (kPreviewBitmapRangeCount rows and the end row).
const PreviewBitmapRange* GetPreviewBitmapRangeTable();
// The layer table (kPreviewLayerCount rows and the end row with id 0).
const PreviewLayerRow* GetPreviewLayerTable();
// The first layer row of `id`, or null.
const PreviewLayerRow* FindPreviewLayerRow(WORD id);
// The library that holds bitmap `id` by the first range row after row `from` (-1:
// from the start) that holds it; answers the row index, -1 for an id in no range.
int FindPreviewBitmapRange(LONG id, int from = -1);

// Bitmap `id` from the first library of its range rows that can be had; null for an
// id in no range, a missing bitmap or one of more than kPreviewMaxResourcePixels
// pixels. The caller deletes it.
HBITMAP LoadPreviewBitmap(SettingsContext* ctx, UINT id);
// The RT_BITMAP resource (a packed DIB) of `id` from the library chosen as
// LoadPreviewBitmap chooses it, and its size in *size; null when there is none or it
// is too large (as above).
HGLOBAL FindPreviewBitmapResource(SettingsContext* ctx, UINT id, DWORD* size);
// Named bitmap `name` of the common resource library; null without that library or
// when it is too large (as above).
HBITMAP LoadNamedPreviewBitmap(SettingsContext* ctx, LPCWSTR name);
// The bitmap of ".bmp" file `path` with its size; null for a file that is not a
// bitmap with a 40-byte header, palette and bits the file really holds.
HBITMAP LoadBitmapFile(LPCWSTR path, INT* width, INT* height);
// Reads `count` bytes from the file's position into `block` in pieces of at most
// 16,384 bytes; FALSE when the file ends early or a read fails.
BOOL ReadFileInChunks(HANDLE file, HGLOBAL block, DWORD count);

// Draws icon `id` of the model's resource library at the top-left of `window`.
void DrawIconOnWindow(SettingsContext* ctx, HWND window, UINT id);
// Draws icon `id` (low 16 bits) of the model's resource library at (x, y) of `dc`.
void DrawResourceIcon(SettingsContext* ctx, HDC dc, INT x, INT y, UINT id);

// Starts a composed picture: later layers draw off screen until EndPreviewComposition.
void BeginPreviewComposition(SettingsContext* ctx);
// Shows the composition in `rect` (else `window`'s client area): stretched from the
// base size when a base layer set one, else copied; always frees it.
void EndPreviewComposition(SettingsContext* ctx, HWND window, const RECT* rect);
// Draws layer `id` of a picture control with its row's offsets and flags; FALSE
// when nothing could be drawn (no paint DC).
BOOL DrawPreviewLayer(SettingsContext* ctx, DialogPage* page, DialogControlRow* control, HWND window,
                      const RECT* rect, UINT id, DWORD flags, BOOL external);
// Draws one bitmap into `dc` within `rect`, anchored at (x, y) of the rectangle.
// `source`: null the overlay slot, an id (MAKEINTRESOURCEW), a path "X:..." or a
// bitmap name of the common resource library.
void DrawPreviewBitmap(SettingsContext* ctx, DialogPage* page, DialogControlRow* control, HDC dc, const RECT* rect,
                       INT x, INT y, LPCWSTR source, DWORD flags, BOOL noTheme);
// Draws bitmap `id` as a colour-adjusted base layer with its key colour left
// transparent; nothing when `flags` is 0.
void DrawColourAdjustedLayer(SettingsContext* ctx, HDC dc, const RECT* rect, INT x, INT y, UINT id, DWORD flags);

// `colour` under the context's six colour-adjust parameters; grey gives equal channels.
COLORREF AdjustPreviewColour(SettingsContext* ctx, COLORREF colour, BOOL grey);
// The same under the parameters of `state`.
COLORREF AdjustPreviewColourWith(const PreviewState* state, COLORREF colour, BOOL grey);
// The process palette. With `dc` null: the display flag (1 when the display lacks
// exact colours) as the handle value. On an exact-colour display: null, nothing done.
// index < 0: selects and realises the palette in `dc`, answers the previous one;
// index >= 0: stores `colour` as entry `index`, answers null.
HPALETTE GetPreviewPalette(HDC dc, INT index, COLORREF colour);
// The common-controls version as major * 100 + minor; 0 when it cannot be had.
DWORD GetCommonControlsVersion();

// Test hook: searches `rows` (ended by id 0) instead of the layer table; null puts
// the table back.
void UsePreviewLayerTable(const PreviewLayerRow* rows);
// Test hook: forgets the display test, so that the next palette call tests again.
void ForgetPreviewDisplayTest();
// The shared paint DC when set, else the window's DC clipped to its client area;
// null on failure.
HDC GetControlPaintDC(SettingsContext* ctx, HWND window);
// Releases a DC from GetControlPaintDC unless it is the shared paint DC.
void ReleaseControlPaintDC(SettingsContext* ctx, HWND window, HDC dc);
