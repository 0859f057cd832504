// What the control window procedures and painting ask of the control kinds'
// handlers: the control under a point, the scroll-bar handler, the value pictures.
#pragma once

#include "core/settings/control_types.h"
#include "platform/winuser.h"

struct SettingsContext;
struct DialogPage;
struct DialogControlRow;

// The last visible control row of `dialog` whose window contains the screen point
// (left and top inclusive); null when none or without a dialog.
DialogControlRow* FindControlAtPoint(DialogPage* dialog, int x, int y);
// The message handler of kinds 82 and 84 (scroll bar, slider).
LRESULT OnScrollBarMessage(SettingsContext* ctx, DialogPage* dialog, DialogControlRow* control, UINT message,
                           WPARAM wParam, LPARAM lParam);
// The show handler of kind 2: invalidates the picture so that it is composed when painted.
LRESULT RepaintValuePicture(SettingsContext* ctx, DialogPage* dialog, DialogControlRow* control, UINT message,
                            WPARAM wParam, LPARAM lParam);
// The show handler of kind 3: draws the icons of the offered options on the window.
LRESULT ShowValueIcons(SettingsContext* ctx, DialogPage* dialog, DialogControlRow* control, UINT message,
                       WPARAM wParam, LPARAM lParam);
