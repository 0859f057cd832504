// Whole INI sections copied from one file to another, as the install steps, the
// default packages and a printer rename carry a printer's sections over.
#pragma once

#include "platform/wintypes.h"

// Copies `sourceSection` of `source` as `targetSection` of `target` (replacing it):
// at most `limit` characters, or with `limit` 0 the whole section however long. 1
// when a non-empty section was read and written; 0 when it is empty, cannot be read
// whole, or the write fails.
int CopyIniSection(const WCHAR* source, const WCHAR* sourceSection, const WCHAR* target, const WCHAR* targetSection,
                   DWORD limit);
// Copies a whole section as CopyIniSection with `limit` 0, the first read through
// `firstChars` characters.
int CopyWholeIniSection(const WCHAR* source, const WCHAR* sourceSection, const WCHAR* target,
                        const WCHAR* targetSection, DWORD firstChars);
