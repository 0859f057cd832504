// The byte length of a text in the system ANSI code page, which the text edits'
// limits are counted in (the settings store such texts as 8-bit characters).
#pragma once

#include "platform/wintypes.h"

// The length in bytes of `count` UTF-16 units in the system ANSI code page (a
// double-byte character counts two).
int AnsiByteLength(const WCHAR* text, int count);
