// Composition and layer drawing: the layers of a picture are laid off screen, bottom
// first, each cut out by its key colour over the picture below, the themed tab pane
// or the plain background colour, and the finished composition is shown with one
// copy or stretch, so that a preview neither flickers nor is scaled more than once.
#pragma once

#include "platform/wingdi.h"
#include "platform/wintypes.h"

struct SettingsContext;
struct DialogPage;
struct DialogControlRow;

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

// The common-controls version as major * 100 + minor; 0 when it cannot be had.
DWORD GetCommonControlsVersion();

// The shared paint DC when set, else the window's DC clipped to its client area;
// null on failure.
HDC GetControlPaintDC(SettingsContext* ctx, HWND window);
// Releases a DC from GetControlPaintDC unless it is the shared paint DC.
void ReleaseControlPaintDC(SettingsContext* ctx, HWND window, HDC dc);
