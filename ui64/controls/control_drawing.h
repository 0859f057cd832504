// The controls the dialog engine draws itself: button faces, the slider and its
// pressed-arrow pop-up, and the entries of the owner-drawn lists and buttons.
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
EntryColours GetEntryColours(bool greyed, bool selected);

// Whether a resource library holds the picture of option `code`.
bool HasOptionPicture(SettingsContext* ctx, UINT code);
// Gives a picture list (flag 0x8000000) rows of its pictures' height when every entry
// has a picture, else rows of a text line's height, so that a list of option names
// shows its entries whole.
void FitPictureListItems(SettingsContext* ctx, DialogControlRow* control);

// WM_DRAWITEM of the owner-drawn entries, one per kind: 48 drop-down list, 47 picture
// list, 49 check list, 50 preset list, 21 and 24 owner-drawn buttons. Each answers 1
// when it drew.
LRESULT PaintOptionListEntry(SettingsContext* ctx, DialogPage* dialog, DialogControlRow* control, const DRAWITEMSTRUCT* item);
LRESULT PaintPictureListEntry(SettingsContext* ctx, DialogPage* dialog, DialogControlRow* control, const DRAWITEMSTRUCT* item);
LRESULT PaintCheckListEntry(SettingsContext* ctx, DialogPage* dialog, DialogControlRow* control, const DRAWITEMSTRUCT* item);
LRESULT PaintPresetListEntry(SettingsContext* ctx, DialogPage* dialog, DialogControlRow* control, const DRAWITEMSTRUCT* item);
LRESULT PaintOwnerButton(SettingsContext* ctx, DialogPage* dialog, DialogControlRow* control, const DRAWITEMSTRUCT* item);
