// Links of the stand-in: symbolic links (file and folder links, the folder kind
// standing in for junctions too) and hard links under the machine root. The find
// functions and GetFileAttributesW report a link as FILE_ATTRIBUTE_REPARSE_POINT;
// deleting a link removes the link, never its target; and a link whose target
// lies outside the machine root is never followed by any stand-in call.
#pragma once

#include <string>

#include "platform/wintypes.h"

enum : DWORD {
    SYMBOLIC_LINK_FLAG_DIRECTORY = 0x1,
    SYMBOLIC_LINK_FLAG_ALLOW_UNPRIVILEGED_CREATE = 0x2,
};

// CreateSymbolicLinkW: makes `symlinkFileName` a link to `targetFileName` (a full
// path, or a path relative to the link's folder; either must map under the root),
// a folder link with SYMBOLIC_LINK_FLAG_DIRECTORY. The target need not exist.
// FALSE with ERROR_ALREADY_EXISTS, ERROR_PATH_NOT_FOUND or ERROR_INVALID_PARAMETER.
BOOLEAN CreateSymbolicLinkW(LPCWSTR symlinkFileName, LPCWSTR targetFileName, DWORD flags);
// CreateHardLinkW: gives the existing file `existingFileName` the further name
// `fileName`. FALSE with ERROR_ALREADY_EXISTS, ERROR_FILE_NOT_FOUND or
// ERROR_ACCESS_DENIED (a folder).
BOOL CreateHardLinkW(LPCWSTR fileName, LPCWSTR existingFileName, LPSECURITY_ATTRIBUTES security);

// Internal to the stand-in. Whether every link met on the way to host path
// `hostPath` (the last component included) leads to a place inside `root`.
bool QvexLinksStayInRoot(const std::string& root, const std::string& hostPath);
// Whether the link at `hostPath` is a folder link: made as one, or leading to a
// folder inside the machine root. Never follows a link out of the root.
bool QvexLinkIsFolder(const std::string& hostPath);
