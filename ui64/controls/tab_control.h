// The tab control: one tab per page of its extra record, and the page's controls
// shown while the others' are hidden.
#pragma once

#include "platform/wintypes.h"

struct DialogPage;
struct DialogControlRow;

// Hides the controls of the tab control's other pages and shows those of page `index`.
void ShowTabPage(DialogPage* dialog, DialogControlRow* control, int index);
