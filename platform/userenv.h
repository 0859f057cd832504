// The stand-in of the user-environment library (USERENV.dll), which the driver
// loads by name for the user's profile folder. Only the module table calls this
// header; the driver reaches the export through GetProcAddress.
#pragma once

#include "platform/wintypes.h"

// The library's GetUserProfileDirectoryW: "C:\Users\<user name of the token>",
// the folder created when missing, as a logged-on user's profile always exists.
// FALSE with ERROR_INSUFFICIENT_BUFFER and the needed size (terminator included)
// in *size when `directory` is null or too small; ERROR_INVALID_HANDLE for a
// handle that is not a token.
BOOL QvexGetUserProfileDirectoryW(HANDLE token, LPWSTR directory, LPDWORD size);
