// Row 4 of the interface library's module table: the chapter dialog and the chapter
// list of the cover-and-marks page. The rows, their storage and the merge are the
// core's chapters module; this row adds the buttons, the owner-drawn row lists, the
// Delete buttons' states, the dialog's OK and Cancel, and the row snapshot that the
// settings state save and restore carry. Codes it does not answer go to the core's row.
#pragma once

#include "platform/wintypes.h"

struct SettingsContext;

// The chapter rows in use (wdmChapterNum); 0 without a context.
int GetChapterCount(SettingsContext* ctx);
