// The process's current folder and full path names. The current folder is a Windows
// path that maps under the machine root ("C:\" until set); full names are worked out
// by text alone, as Windows does, so "." and ".." never climb above a drive or share.

#include <sys/stat.h>

#include <mutex>
#include <string>
#include <vector>

#include "platform/allocation_scope.h"
#include "platform/files.h"
#include "platform/machine.h"

namespace {

std::mutex folderLock;
std::u16string currentFolder = u"C:\\";

bool IsSeparator(WCHAR c) {
    return c == u'\\' || c == u'/';
}

bool IsDriveLetter(WCHAR c) {
    return (c >= u'A' && c <= u'Z') || (c >= u'a' && c <= u'z');
}

WCHAR Upper(WCHAR c) {
    return c >= u'a' && c <= u'z' ? static_cast<WCHAR>(c - 32) : c;
}

// The anchor of a full path ("C:" or "\\server\share") and where the rest starts;
// false when `path` is not a full path.
bool SplitAnchor(const std::u16string& path, std::u16string* anchor, size_t* rest) {
    if (path.size() >= 3 && IsDriveLetter(path[0]) && path[1] == u':' && IsSeparator(path[2])) {
        *anchor = path.substr(0, 2);
        *rest = 3;
        return true;
    }
    if (path.size() < 2 || !IsSeparator(path[0]) || !IsSeparator(path[1])) return false;
    std::u16string unc = u"\\";
    size_t at = 2;
    for (int part = 0; part < 2; ++part) {
        size_t end = at;
        while (end < path.size() && !IsSeparator(path[end])) ++end;
        if (end == at) return false;  // no server or no share
        unc += u"\\" + path.substr(at, end - at);
        at = end < path.size() ? end + 1 : end;
    }
    *anchor = unc;
    *rest = at;
    return true;
}

// Appends the components of `text` from `at` to `parts`, resolving "." and ".."
// (a ".." at the anchor stays there).
void AddComponents(const std::u16string& text, size_t at, std::vector<std::u16string>* parts) {
    while (at < text.size()) {
        size_t end = at;
        while (end < text.size() && !IsSeparator(text[end])) ++end;
        std::u16string name = text.substr(at, end - at);
        at = end + 1;
        if (name.empty() || name == u".") continue;
        if (name == u"..") {
            if (!parts->empty()) parts->pop_back();
            continue;
        }
        parts->push_back(name);
    }
}

// The full path of `name` against the current folder `current`; false with the
// last error for a name that cannot be one.
bool FullPathOf(const std::u16string& name, const std::u16string& current, std::u16string* full) {
    if (name.empty()) {
        SetLastError(ERROR_INVALID_NAME);
        return false;
    }
    std::u16string anchor, currentAnchor;
    size_t rest = 0, currentRest = 0;
    SplitAnchor(current, &currentAnchor, &currentRest);
    std::vector<std::u16string> parts;
    if (IsSeparator(name[0]) && name.size() >= 2 && IsSeparator(name[1])) {
        if (!SplitAnchor(name, &anchor, &rest)) {
            SetLastError(ERROR_INVALID_NAME);
            return false;
        }
    } else if (name.size() >= 2 && IsDriveLetter(name[0]) && name[1] == u':') {
        anchor = name.substr(0, 2);
        rest = 2;
        // "X:name" is relative to the current folder when that is on drive X, else
        // to the drive's root, as this process keeps no folder for other drives.
        bool sameDrive = currentAnchor.size() == 2 && Upper(currentAnchor[0]) == Upper(name[0]);
        if (sameDrive && !(name.size() > 2 && IsSeparator(name[2]))) AddComponents(current, currentRest, &parts);
    } else if (IsSeparator(name[0])) {
        anchor = currentAnchor;
    } else {
        anchor = currentAnchor;
        AddComponents(current, currentRest, &parts);
    }
    AddComponents(name, rest, &parts);

    *full = anchor;
    for (const std::u16string& part : parts) *full += u"\\" + part;
    // A drive root keeps its separator, and so does a name that ends in one.
    bool endsInSeparator = IsSeparator(name.back()) || (anchor.size() == 2 && parts.empty());
    if (endsInSeparator) *full += u'\\';
    return true;
}

// Copies `text` with its terminator when it fits in `size` characters: answers its
// length then, else the size needed including the terminator (buffer untouched).
DWORD CopyOut(const std::u16string& text, DWORD size, LPWSTR buffer) {
    if (buffer == nullptr || size <= text.size()) return static_cast<DWORD>(text.size() + 1);
    text.copy(buffer, text.size());
    buffer[text.size()] = 0;
    return static_cast<DWORD>(text.size());
}

}  // namespace

DWORD GetFullPathNameW(LPCWSTR fileName, DWORD size, LPWSTR buffer, LPWSTR* filePart) {
    const QvexPlatformScope platformScope;
    if (fileName == nullptr) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    std::u16string current;
    {
        std::lock_guard<std::mutex> guard(folderLock);
        current = currentFolder;
    }
    std::u16string full;
    if (!FullPathOf(fileName, current, &full)) return 0;
    DWORD answer = CopyOut(full, size, buffer);
    if (filePart != nullptr && answer == full.size()) {
        size_t slash = full.rfind(u'\\');
        *filePart = slash + 1 < full.size() ? buffer + slash + 1 : nullptr;
    }
    return answer;
}

DWORD GetCurrentDirectoryW(DWORD size, LPWSTR buffer) {
    const QvexPlatformScope platformScope;
    std::lock_guard<std::mutex> guard(folderLock);
    return CopyOut(currentFolder, size, buffer);
}

BOOL SetCurrentDirectoryW(LPCWSTR pathName) {
    const QvexPlatformScope platformScope;
    if (pathName == nullptr) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    std::lock_guard<std::mutex> guard(folderLock);
    std::u16string full;
    if (!FullPathOf(pathName, currentFolder, &full)) return FALSE;
    std::string host;
    struct stat info;
    if (!QvexMapPath(full.c_str(), &host)) {
        SetLastError(ERROR_PATH_NOT_FOUND);
        return FALSE;
    }
    if (stat(host.c_str(), &info) != 0) {
        size_t slash = host.rfind('/');
        struct stat parent;
        bool parentThere = stat(host.substr(0, slash).c_str(), &parent) == 0 && S_ISDIR(parent.st_mode);
        SetLastError(parentThere ? ERROR_FILE_NOT_FOUND : ERROR_PATH_NOT_FOUND);
        return FALSE;
    }
    if (!S_ISDIR(info.st_mode)) {
        SetLastError(ERROR_DIRECTORY);
        return FALSE;
    }
    // Kept without a trailing separator, except at a drive root ("C:\").
    if (full.size() > 3 && full.back() == u'\\') full.pop_back();
    currentFolder = full;
    return TRUE;
}

void QvexResetCurrentFolder() {
    const QvexPlatformScope platformScope;
    std::lock_guard<std::mutex> guard(folderLock);
    currentFolder = u"C:\\";
}
