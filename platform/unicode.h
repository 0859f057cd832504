// UTF-16 <-> UTF-8 conversion and the case folding used to compare file names.
// Internal to the stand-in: the host file system speaks UTF-8, Windows names are
// UTF-16 and compare without regard to case.
#pragma once

#include <string>

#include "platform/wintypes.h"

// Appends the UTF-8 form of `length` code units at `text`; false when the text
// holds a lone surrogate (such a name has no UTF-8 spelling).
bool QvexUtf16ToUtf8(const WCHAR* text, size_t length, std::string* out);
// The UTF-16 form of UTF-8 `text`; each byte of an invalid sequence becomes U+FFFD.
std::u16string QvexUtf8ToUtf16(const std::string& text);
// The upper-case form of one code unit for name comparison: ASCII and Latin-1
// letters fold, everything else compares as it stands.
WCHAR QvexFoldCase(WCHAR c);
// True when the two names are equal without regard to case.
bool QvexNamesEqual(const std::u16string& a, const std::u16string& b);
