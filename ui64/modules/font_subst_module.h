// Font substitution (row 6 of the interface library's module table): the list of
// TrueType faces with the printer font that replaces each, the list of printer fonts
// to choose from, and the table in the settings rebuilt from the list at every choice.
#pragma once

#include "platform/wingdi.h"
#include "platform/winuser.h"
#include "ui64/modules/font_lists.h"

struct SettingsContext;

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
