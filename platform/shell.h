// The shell and component libraries' stand-ins (shell32.dll, ole32.dll), which the
// driver loads by name: the known-folder lookup for the user's LocalLow folder and
// the task allocator's free. The module table registers these exports. Beside
// them, the user's Documents folder, which the driver asks for by a direct call.
#pragma once

#include "platform/com.h"
#include "platform/wintypes.h"

using KNOWNFOLDERID = GUID;
using REFKNOWNFOLDERID = const KNOWNFOLDERID&;

// The user's low-integrity application data folder, A520A1A4-1780-4FF6-BD18-167343C5AF16.
inline constexpr KNOWNFOLDERID FOLDERID_LocalAppDataLow = {
    0xA520A1A4, 0x1780, 0x4FF6, {0xBD, 0x18, 0x16, 0x73, 0x43, 0xC5, 0xAF, 0x16}};

// The shell library's SHGetKnownFolderPath. Knows FOLDERID_LocalAppDataLow: the
// profile folder of the token's user (the user-environment stand-in's, or the
// caller's identity for a null token) + "\AppData\LocalLow", created when missing
// as a logged-on user's folder always exists. The text comes from CoTaskMemAlloc.
// E_INVALIDARG for another folder id or a null `path`, the error of an invalid
// token; *path is null on failure.
HRESULT QvexSHGetKnownFolderPath(REFKNOWNFOLDERID folderId, DWORD flags, HANDLE token, LPWSTR* path);

inline constexpr INT CSIDL_PERSONAL = 0x0005;
inline constexpr INT CSIDL_FLAG_CREATE = 0x8000;
// SHGetFolderPathW: the user's Documents folder for CSIDL_PERSONAL: the token's
// profile folder (as above) + "\Documents", into `path` of MAX_PATH characters,
// created with CSIDL_FLAG_CREATE. E_INVALIDARG for another folder or a null `path`.
HRESULT SHGetFolderPathW(HWND owner, INT folder, HANDLE token, DWORD flags, LPWSTR path);
