// The font lists of the interface library's dialogs: what the screen's TrueType
// families are filled into. The walk and the substitution dialog's hook are
// font_subst_module.h's; the stamp, header/footer and copy-protect font choices are
// stamps_module.h's.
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
