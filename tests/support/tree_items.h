// Reading a tree view's items back as a user sees them.
#pragma once

#include <string>

#include "platform/commctrl.h"
#include "platform/winuser.h"

// The text of `item` in tree view `view` (at most 1,024 characters).
inline std::u16string TreeItemText(HWND view, HTREEITEM item) {
    WCHAR buffer[1025] = {};
    TVITEMW request{};
    request.mask = TVIF_TEXT | TVIF_HANDLE;
    request.hItem = item;
    request.pszText = buffer;
    request.cchTextMax = 1025;
    SendMessageW(view, TVM_GETITEMW, 0, reinterpret_cast<LPARAM>(&request));
    return std::u16string(buffer);
}
