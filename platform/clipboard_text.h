// The clipboard's synthesised text formats, for the clipboard itself: CF_TEXT
// and CF_UNICODETEXT each made from the other in the system ANSI code page.
#pragma once

#include "platform/winuser.h"

// The text format that stands for `format` (CF_TEXT <-> CF_UNICODETEXT), else 0.
UINT QvexClipboardTextPartner(UINT format);
// A new movable block with the text of `source` (a block of the partner format)
// converted to `wanted`, terminated; null when memory fails.
HANDLE QvexSynthesiseClipboardText(UINT wanted, HANDLE source);
