// Known folders of the shell stand-in: the LocalLow folder by its known-folder id
// and the Documents folder by its folder number, the two the driver asks for.

#include "platform/shell.h"

#include <cstring>
#include <string>

#include "platform/allocation_scope.h"
#include "platform/files.h"
#include "platform/handles.h"
#include "platform/security.h"
#include "platform/userenv.h"

namespace {

// Comparing raw bytes is enough because a GUID's fields (4 + 2 + 2 + 8 bytes) fill its 16 bytes
// with no padding.
bool SameId(const GUID& a, const GUID& b) {
    return std::memcmp(&a, &b, sizeof(GUID)) == 0;
}

// The profile folder of `token`'s user; a null token stands for the caller.
bool ProfileFolder(HANDLE token, std::u16string* folder, DWORD* error) {
    // Stays null when the caller passed a token, so that only a token opened here is closed below.
    HANDLE own = nullptr;
    if (token == nullptr) {
        if (!OpenProcessToken(GetCurrentProcess(), TOKEN_QUERY, &own)) {
            *error = GetLastError();
            return false;
        }
        token = own;
    }
    WCHAR buffer[MAX_PATH];
    DWORD size = MAX_PATH;
    // The error is read straight after this call, before CloseHandle can replace the last error.
    bool found = QvexGetUserProfileDirectoryW(token, buffer, &size) != FALSE;
    *error = found ? ERROR_SUCCESS : GetLastError();
    if (own != nullptr) CloseHandle(own);
    if (found) *folder = buffer;
    return found;
}

}  // namespace

HRESULT QvexSHGetKnownFolderPath(REFKNOWNFOLDERID folderId, DWORD /*flags*/, HANDLE token, LPWSTR* path) {
    const QvexPlatformScope platformScope;
    if (path == nullptr) return E_INVALIDARG;
    *path = nullptr;
    if (!SameId(folderId, FOLDERID_LocalAppDataLow)) return E_INVALIDARG;
    std::u16string folder;
    DWORD error = ERROR_SUCCESS;
    if (!ProfileFolder(token, &folder, &error)) return HresultFromWin32(error);
    // CreateDirectoryW makes only the last component of a path, so AppData has to exist before
    // LocalLow. A folder already there counts as success.
    for (const char16_t* part : {u"\\AppData", u"\\LocalLow"}) {
        folder += part;
        if (!CreateDirectoryW(folder.c_str(), nullptr) && GetLastError() != ERROR_ALREADY_EXISTS) {
            return HresultFromWin32(GetLastError());
        }
    }
    // One extra unit holds the terminator: 30 characters take 62 bytes. The caller owns the block
    // and releases it with CoTaskMemFree.
    auto* text = static_cast<LPWSTR>(CoTaskMemAlloc((folder.size() + 1) * sizeof(WCHAR)));
    if (text == nullptr) return E_OUTOFMEMORY;
    std::memcpy(text, folder.c_str(), (folder.size() + 1) * sizeof(WCHAR));
    *path = text;
    return S_OK;
}

HRESULT SHGetFolderPathW(HWND, INT folder, HANDLE token, DWORD, LPWSTR path) {
    const QvexPlatformScope platformScope;
    // The create flag is masked off before comparing, so 0x8005 and 0x0005 both pass.
    if (path == nullptr || (folder & ~CSIDL_FLAG_CREATE) != CSIDL_PERSONAL) return E_INVALIDARG;
    // From here on, a failure leaves the caller an empty string.
    path[0] = 0;
    std::u16string documents;
    DWORD error = ERROR_SUCCESS;
    if (!ProfileFolder(token, &documents, &error)) return HresultFromWin32(error);
    documents += u"\\Documents";
    // The terminator must fit too: with MAX_PATH at 260, 259 characters pass and 260 are refused,
    // before any folder is created.
    if (documents.size() >= MAX_PATH) return HresultFromWin32(ERROR_INSUFFICIENT_BUFFER);
    // Without the flag the path is returned whether or not the folder exists.
    if ((folder & CSIDL_FLAG_CREATE) && !CreateDirectoryW(documents.c_str(), nullptr) &&
        GetLastError() != ERROR_ALREADY_EXISTS)
        return HresultFromWin32(GetLastError());
    std::memcpy(path, documents.c_str(), (documents.size() + 1) * sizeof(WCHAR));
    return S_OK;
}
