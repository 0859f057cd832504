// The text edits: the typed length limited by the item or the setting's size, the
// setting's text shown with its line breaks, and the typed text written straight
// into the setting, cut to what the setting's bytes hold on the ANSI code page.
#pragma once

#include "platform/wintypes.h"

// The text a typed edit text becomes in its setting: CR LF pairs of a multi-line
// edit as backslash and "n", cut to what `maxBytes` bytes of the ANSI code page
// hold (a double-byte character is never split) and converted back, so that what
// the setting cannot keep is gone. `out` holds `capacity` characters.
void ConvertEditTextForSetting(const WCHAR* text, bool multiLine, int maxBytes, WCHAR* out, int capacity);
