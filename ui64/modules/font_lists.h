// The font lists of the interface library's dialogs: the TrueType families of the
// screen as the font-substitution list and the stamp, header/footer and copy-protect
// font choices see them, and the substitution dialog's hook.
#pragma once

#include "platform/wingdi.h"
#include "platform/winuser.h"

struct SettingsContext;

// What EnumTrueTypeFontProc fills: the substitution list (control 2385) gets one
// line per face, any other control (a combo box) the face with its index as data.
struct FontEnumTarget {
    SettingsContext* ctx;
    HWND control;
    WCHAR* text;  // 1,025 characters of line buffer
};

// The font-family callback: takes TrueType faces that are not vertical ("@");
// always 1 so that the walk goes on.
INT EnumTrueTypeFontProc(const LOGFONTW* font, const TEXTMETRICW* metrics, DWORD fontType, LPARAM param);
// Walks the screen's font families (the desktop window's DC) through
// EnumTrueTypeFontProc into `target`.
void FillFromScreenFonts(FontEnumTarget* target);
// Row 6's dialog hook: every message of dialogs 1009 and 4004 to the handler below.
int FontSubstDialogHook(SettingsContext* ctx, HWND dialog, void* control, UINT message, UINT_PTR wParam,
                        LONG_PTR lParam, void* privateData);
// 1 for the messages of the two lists and the defaults button it handled.
int HandleFontSubstMessage(SettingsContext* ctx, HWND dialog, void* control, UINT message, UINT_PTR wParam,
                           LONG_PTR lParam);
// Rebuilds the substitution table from the list's lines; SetFontSubstitutionTable's
// answer.
int SaveFontSubstitutionList(SettingsContext* ctx, HWND list);

// Fills font list `list` of `dialog` and selects the face of setting `faceId`, or the
// default face, or the first entry; the chosen face is stored back.
void FillFontList(SettingsContext* ctx, HWND dialog, WORD list, WORD faceId);
// The list's selection into its setting and its face into setting `faceId`.
void StoreFontChoice(SettingsContext* ctx, HWND dialog, WORD list, WORD faceId);
// Selects the default face (or the locked face the dialog keeps) in list `list`.
void ResetFontChoice(SettingsContext* ctx, HWND dialog, WORD control, WORD faceId, WORD list);
