// The controls the dialog engine draws itself: button faces and the slider with its
// pressed-arrow pop-up. The entries of the owner-drawn lists and buttons are
// owner_drawn_entries.h's.
#pragma once

#include "platform/wingdi.h"
#include "platform/winuser.h"

struct SettingsContext;
struct DialogPage;
struct DialogControlRow;

// Fills and frames a button face in `rect` in `style` (2 raised edge, 4 rounded
// corners), with the window's caption when `window` is given; the caption's width in
// pixels (0 without a window).
int DrawButtonFace(SettingsContext* ctx, DialogPage* dialog, DialogControlRow* control, HWND window, HDC dc,
                   const RECT* rect, DWORD style, int pressed, int focused);
// Fills and outlines `rect` in one colour.
void FillSolidRect(HDC dc, const RECT* rect, COLORREF colour);
// The extent of `text`; for null the font's average character width and height.
void MeasureText(HDC dc, const WCHAR* text, SIZE* size);
// The system width of a horizontal scroll arrow.
int GetScrollArrowWidth();
// Draws a kind-84 slider, mirrored when `reversed` is non-zero.
void DrawSlider(SettingsContext* ctx, DialogPage* dialog, DialogControlRow* control, int reversed);
// Paints the client area of a slider's pressed-arrow pop-up; `increasing` adds the plus bar.
void PaintArrowPopup(HWND popup, HDC dc, int increasing);

// The system colours of an owner-drawn entry: greyed, else selected, else plain.
struct EntryColours {
    COLORREF background;
    COLORREF text;
};
