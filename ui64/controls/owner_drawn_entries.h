// The entries of the engine's owner-drawn controls, one painter per kind: option
// lists with their restricted mark or entry picture, picture lists, the check list,
// the preset list drawn with each preset applied, and the owner-drawn buttons. Each
// answers WM_DRAWITEM in the system colours of the entry's state.
#pragma once

#include "platform/wingdi.h"
#include "platform/winuser.h"
#include "ui64/controls/control_drawing.h"

struct SettingsContext;
struct DialogPage;
struct DialogControlRow;

EntryColours GetEntryColours(bool greyed, bool selected);
// A greyed list draws its entries alike; the selected one, the value it holds, gets
// a thin frame in the greyed text's colour so that a user still reads which it is.
void MarkGreyedSelection(HDC dc, const RECT& rect, bool greyed, bool selected);

// Whether a resource library holds the picture of option `code`.
bool HasOptionPicture(SettingsContext* ctx, UINT code);
// Gives a picture list (flag 0x8000000) rows of its pictures' height when every entry
// has a picture, else rows of a text line's height, so that a list of option names
// shows its entries whole; a list of names taller than its entries closes up to them.
void FitPictureListItems(SettingsContext* ctx, DialogControlRow* control);

// WM_DRAWITEM of the owner-drawn entries, one per kind: 48 drop-down list, 47 picture
// list, 49 check list, 50 preset list, 21 and 24 owner-drawn buttons. Each answers 1
// when it drew.
LRESULT PaintOptionListEntry(SettingsContext* ctx, DialogPage* dialog, DialogControlRow* control, const DRAWITEMSTRUCT* item);
LRESULT PaintPictureListEntry(SettingsContext* ctx, DialogPage* dialog, DialogControlRow* control, const DRAWITEMSTRUCT* item);
LRESULT PaintCheckListEntry(SettingsContext* ctx, DialogPage* dialog, DialogControlRow* control, const DRAWITEMSTRUCT* item);
LRESULT PaintPresetListEntry(SettingsContext* ctx, DialogPage* dialog, DialogControlRow* control, const DRAWITEMSTRUCT* item);
LRESULT PaintOwnerButton(SettingsContext* ctx, DialogPage* dialog, DialogControlRow* control, const DRAWITEMSTRUCT* item);
