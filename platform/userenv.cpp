// The user-environment library's profile-folder export, answered from the
// identity a token was opened with.

#include "platform/userenv.h"

#include <sys/stat.h>

#include <cstring>
#include <string>

#include "platform/allocation_scope.h"
#include "platform/machine.h"
#include "platform/security.h"

// Builds the profile path from the token's user name, checks the caller's buffer, and only then
// creates the folders and copies the path out.
BOOL QvexGetUserProfileDirectoryW(HANDLE token, LPWSTR directory, LPDWORD size) {
    const QvexPlatformScope platformScope;
    std::u16string user;
    if (!QvexTokenUserName(token, &user)) {
        SetLastError(ERROR_INVALID_HANDLE);
        return FALSE;
    }
    if (size == nullptr) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    std::u16string folder = u"C:\\Users\\" + user;
    // Counted in characters with the terminator: user "Ann" needs 9 + 3 + 1 = 13.
    DWORD needed = DWORD(folder.size() + 1);
    if (directory == nullptr || *size < needed) {
        *size = needed;
        SetLastError(ERROR_INSUFFICIENT_BUFFER);
        return FALSE;
    }
    std::string host;
    // The parent comes first because mkdir makes one level; a folder that already exists does not
    // stop the call.
    if (QvexMapPath(u"C:\\Users", &host)) mkdir(host.c_str(), 0755);
    if (QvexMapPath(folder.c_str(), &host)) mkdir(host.c_str(), 0755);
    std::memcpy(directory, folder.c_str(), needed * sizeof(WCHAR));
    *size = needed;
    return TRUE;
}
