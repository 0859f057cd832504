// Symbolic and hard links on the host file system. A folder link is written with
// a trailing '/' in its target text, so it stays a folder link while its target
// is missing, as a Windows directory link or junction does. Targets are kept
// relative to the link's folder, so a machine root can be moved whole.

#include "platform/links.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <filesystem>

#include "platform/allocation_scope.h"
#include "platform/host_files.h"
#include "platform/machine.h"

namespace {

BOOL Fail(DWORD error) {
    SetLastError(error);
    return FALSE;
}

bool IsInside(const std::string& root, const std::string& path) {
    // The '/' after the root is needed so that a sibling with a longer name does not pass: with
    // root /m, /m/a is inside and /m2/a is not. The root itself counts as inside.
    return path == root || (path.size() > root.size() && path.compare(0, root.size(), root) == 0 && path[root.size()] == '/');
}

std::string ParentOf(const std::string& path) {
    size_t slash = path.rfind('/');
    // "/a/b" gives "/a"; a path with its only slash in front, or with none, gives "/".
    return slash == std::string::npos || slash == 0 ? std::string("/") : path.substr(0, slash);
}

// Where the link at `link` leads, without following any link on the way when the
// target does not exist: the resolved path, or its lexical form.
bool LinkDestination(const std::string& link, std::string* destination) {
    // With a null buffer realpath allocates the result, which must be freed here.
    if (char* resolved = realpath(link.c_str(), nullptr)) {
        *destination = resolved;
        std::free(resolved);
        return true;
    }
    // errno still holds realpath's reason. Links that form a loop lead nowhere, so there is no
    // destination to report.
    if (errno == ELOOP) return false;
    char text[4096];
    ssize_t length = readlink(link.c_str(), text, sizeof(text) - 1);
    if (length < 0) return false;
    // readlink adds no terminator, so the text is built from the returned length.
    std::filesystem::path target(std::string(text, static_cast<size_t>(length)));
    // Relative text counts from the link's folder: /m/a/l holding "../b/" becomes /m/b once
    // normalised and stripped of its final slash.
    if (target.is_relative()) target = std::filesystem::path(ParentOf(link)) / target;
    *destination = target.lexically_normal().string();
    while (destination->size() > 1 && destination->back() == '/') destination->pop_back();
    return true;
}

}  // namespace

bool QvexLinksStayInRoot(const std::string& root, const std::string& hostPath) {
    const QvexPlatformScope platformScope;
    if (!IsInside(root, hostPath)) return false;
    // Stops at each '/' and at the end: for root /m and path /m/a/b it checks /m/a, then /m/a/b. A
    // path equal to the root skips the loop and passes.
    for (size_t at = root.size() + 1; at <= hostPath.size(); ++at) {
        if (at != hostPath.size() && hostPath[at] != '/') continue;
        std::string prefix = hostPath.substr(0, at);
        struct stat info;
        // lstat looks at the link itself, where stat would follow it before its destination had
        // been checked.
        if (lstat(prefix.c_str(), &info) != 0) return true;  // the rest does not exist yet
        if (!S_ISLNK(info.st_mode)) continue;
        std::string destination;
        if (!LinkDestination(prefix, &destination) || !IsInside(root, destination)) return false;
    }
    return true;
}

bool QvexLinkIsFolder(const std::string& hostPath) {
    const QvexPlatformScope platformScope;
    char text[4096];
    ssize_t length = readlink(hostPath.c_str(), text, sizeof(text));
    if (length <= 0) return false;
    // The trailing '/' settles it without touching the target, which may be missing.
    if (text[length - 1] == '/') return true;
    std::string destination;
    struct stat info;
    // The order matters: the destination must be known to lie inside the machine root before stat
    // touches it.
    return LinkDestination(hostPath, &destination) && IsInside(QvexGetMachineRoot(), destination) &&
           stat(destination.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

BOOLEAN CreateSymbolicLinkW(LPCWSTR symlinkFileName, LPCWSTR targetFileName, DWORD flags) {
    const QvexPlatformScope platformScope;
    if (symlinkFileName == nullptr || targetFileName == nullptr || targetFileName[0] == 0 ||
        (flags & ~DWORD{SYMBOLIC_LINK_FLAG_DIRECTORY | SYMBOLIC_LINK_FLAG_ALLOW_UNPRIVILEGED_CREATE}) != 0) {
        return Fail(ERROR_INVALID_PARAMETER);
    }
    std::u16string link = symlinkFileName;
    std::u16string target = targetFileName;
    // A target counts as full when its second character is a colon or when it starts with a slash
    // of either kind.
    bool absolute = (target.size() >= 3 && target[1] == u':') || (target.size() >= 2 && (target[0] == u'\\' || target[0] == u'/'));
    if (!absolute) {
        size_t slash = link.find_last_of(u"\\/");
        if (slash == std::u16string::npos) return Fail(ERROR_PATH_NOT_FOUND);
        // Joined to the link's folder so that both forms map alike: link C:\a\l with target b
        // becomes C:\a\b.
        target = link.substr(0, slash + 1) + target;
    }
    std::string hostLink, hostTarget;
    if (!QvexMapPath(link.c_str(), &hostLink)) return Fail(ERROR_PATH_NOT_FOUND);
    if (!QvexMapPath(target.c_str(), &hostTarget)) return Fail(ERROR_INVALID_PARAMETER);
    // Both host paths are turned into relative text: a link at /m/c/a/l to /m/c/b stores "../b".
    std::string text = std::filesystem::path(hostTarget).lexically_relative(ParentOf(hostLink)).string();
    if (text.empty()) return Fail(ERROR_INVALID_PARAMETER);
    // This is the mark QvexLinkIsFolder looks for.
    if (flags & SYMBOLIC_LINK_FLAG_DIRECTORY) text += '/';
    if (symlink(text.c_str(), hostLink.c_str()) != 0) {
        return Fail(errno == EEXIST ? ERROR_ALREADY_EXISTS : errno == ENOENT ? ERROR_PATH_NOT_FOUND : ERROR_ACCESS_DENIED);
    }
    return TRUE;
}

BOOL CreateHardLinkW(LPCWSTR fileName, LPCWSTR existingFileName, LPSECURITY_ATTRIBUTES /*security*/) {
    const QvexPlatformScope platformScope;
    std::string hostNew, hostExisting;
    if (!QvexMapPath(fileName, &hostNew) || !QvexMapPath(existingFileName, &hostExisting)) return Fail(ERROR_PATH_NOT_FOUND);
    struct stat info;
    if (lstat(hostExisting.c_str(), &info) != 0) return Fail(ERROR_FILE_NOT_FOUND);
    // Because lstat does not follow links, a symbolic link is refused here as well as a folder.
    if (!S_ISREG(info.st_mode)) return Fail(ERROR_ACCESS_DENIED);
    if (!QvexLinkHostFile(hostExisting, hostNew)) {
        return Fail(errno == EEXIST ? ERROR_ALREADY_EXISTS : errno == ENOENT ? ERROR_PATH_NOT_FOUND : ERROR_ACCESS_DENIED);
    }
    return TRUE;
}
