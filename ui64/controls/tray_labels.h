// The tray labels of the paper-source pages: each names its tray and, where the page
// shows what the trays hold, the paper loaded (cut with an ellipsis when it does not
// fit), an icon of the paper's orientation and "/" with the media type.
#pragma once

#include "platform/winuser.h"

struct SettingsContext;
struct DialogPage;
struct DialogControlRow;

// A tray label (WM_PAINT draws it, WM_ERASEBKGND posts it a paint; other messages
// 0): the tray's value text and, where the page shows tray papers, the paper name,
// the orientation icon and "/" with the media. The three styles: full, without the
// media, the value text only. 1 when handled.
LRESULT PaintTrayLabel(SettingsContext* ctx, DialogPage* page, DialogControlRow* control, UINT message, int tray);
LRESULT PaintTrayLabelNoMedia(SettingsContext* ctx, DialogPage* page, DialogControlRow* control, UINT message, int tray);
LRESULT PaintPlainValueLabel(SettingsContext* ctx, DialogPage* page, DialogControlRow* control, UINT message, int tray);
// A label of the tray-label table painted in the full style with its tray; with no
// control and WM_ERASEBKGND, the first shown and enabled label of the page. 0 for a
// hidden or disabled control and for one the table does not list.
LRESULT PaintTrayLabelControl(SettingsContext* ctx, DialogPage* page, DialogControlRow* control, UINT message);
