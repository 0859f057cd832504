// Labels and pictures: a label bound to an item shows an option's text formatted
// with the setting's value; a value picture is composed when its window paints; an
// icon picture draws the icons of its options; and the control under a point.
#pragma once

#include "platform/wintypes.h"

struct DialogPage;
struct DialogControlRow;

// The last visible control row of `dialog` whose window contains the screen point
// (left and top inclusive); null when none or without a dialog.
DialogControlRow* FindControlAtPoint(DialogPage* dialog, int x, int y);
