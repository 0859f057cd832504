// Several files answered to one file dialog: the explorer style's multiple
// selection form of the request's buffer, bounded by the size the caller gave.

#include "platform/allocation_scope.h"
#include "platform/dialog_internal.h"

#include <algorithm>

DWORD QvexWriteFileList(OPENFILENAMEW* request, const std::u16string& folder, const std::vector<std::u16string>& names) {
    const QvexPlatformScope platformScope;
    std::u16string list = folder;
    list.push_back(0);
    for (const std::u16string& name : names) {
        list += name;
        list.push_back(0);
    }
    list.push_back(0);
    if (request->lpstrFile == nullptr || list.size() > request->nMaxFile) {
        // The size needed goes into the first character, as the system does.
        if (request->lpstrFile != nullptr && request->nMaxFile >= 1)
            request->lpstrFile[0] = static_cast<WCHAR>(std::min<size_t>(list.size(), 0xFFFF));
        return FNERR_BUFFERTOOSMALL;
    }
    std::copy(list.begin(), list.end(), request->lpstrFile);
    // The first name follows the folder's terminator; the names carry no one extension.
    request->nFileOffset = static_cast<WORD>(std::min<size_t>(folder.size() + 1, 0xFFFF));
    request->nFileExtension = 0;
    return 0;
}
