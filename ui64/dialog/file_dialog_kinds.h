// What each file-dialog kind offers: the row of the kind table that the request's
// preparation and the check after the dialog share.
#pragma once

#include "platform/wintypes.h"

struct DialogPage;

namespace qvexui {

struct FileDialogKind {
    DWORD bit;                   // the kind's bit in the dialog row's flag word
    WORD filterText;             // message text of the filter's description
    const WCHAR* pattern;        // the filter's pattern, also the default name
    WORD secondFilterText;       // a second filter, 0 none
    const WCHAR* secondPattern;
    WORD titleId;                // message text of the title
    WORD nameBox;                // control of the calling dialog that names the file, 0 none
    const WCHAR* rememberKey;    // key of the remembered folder, null none
    bool save;                   // a save dialog, else an open dialog
};

}  // namespace qvexui
