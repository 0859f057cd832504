// Resources of the stand-in. The driver's resource library is kept as a text
// resource script (the project's resources/ folder) installed under the library's
// file name; a module loaded from such a file serves its string table to
// LoadStringW, as a resource-only library does on Windows.
#pragma once

#include <string>

#include "platform/wintypes.h"

enum : DWORD {
    ERROR_RESOURCE_DATA_NOT_FOUND = 1812,
    ERROR_RESOURCE_NAME_NOT_FOUND = 1814,
};

// LoadStringW: copies string `id` of `module` into `buffer` (at most size - 1
// characters, always terminated) and answers the number of characters copied.
// 0 with ERROR_RESOURCE_DATA_NOT_FOUND when the module has no string table,
// ERROR_RESOURCE_NAME_NOT_FOUND when the table lacks the id (the buffer then
// holds an empty text), ERROR_INVALID_PARAMETER for a missing buffer or a size
// below 1 (the read-only pointer form of size 0 is not offered).
int LoadStringW(HINSTANCE module, UINT id, LPWSTR buffer, int size);

// True when the host file at `hostPath` is a resource script: UTF-8 text made of
// comment lines, "#pragma code_page(65001)" and STRINGTABLE blocks
//     STRINGTABLE
//     BEGIN
//         30, "Tray 2"
//     END
// with ids 0-65535 given once, texts in double quotes ("" for a quote, \n, \t and
// \\ as escapes). The module table loads such files as resource-only modules.
bool QvexIsResourceScript(const std::string& hostPath);
