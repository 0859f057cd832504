// Files of the stand-in: each open file is a kernel object holding its host file
// descriptor; folders, searches and read-only mappings sit beside it. Host errors
// become the Windows error codes callers test for.

#include "platform/files.h"
#include "platform/host_files.h"

#include <dirent.h>
#include <fcntl.h>
#include <linux/openat2.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "platform/allocation_scope.h"
#include "platform/file_security.h"
#include "platform/handles.h"
#include "platform/links.h"
#include "platform/machine.h"
#include "platform/unicode.h"

namespace {

struct FileObject : KernelObject {
    int fd = -1;
    bool canRead = false;
    bool canWrite = false;
    std::string host;  // the host path it was opened by
    std::mutex holdsLock;
    std::vector<std::unique_ptr<QvexStoredFileLock>> holds;  // LockFileEx holds, latest last
    ~FileObject() override {
        if (fd >= 0) close(fd);
    }
};

struct MappingObject : KernelObject {
    std::shared_ptr<FileObject> file;  // keeps the descriptor open while the mapping lives
    uint64_t size = 0;
};

struct FindObject : KernelObject {
    std::vector<WIN32_FIND_DATAW> entries;
    size_t next = 0;
};

// Live views: base address -> length (0: a copy on the heap), so UnmapViewOfFile
// knows what to release.
std::mutex viewLock;
std::map<uintptr_t, size_t> views;

// Views up to this size are read into the heap instead of being mapped: every view
// the stand-in serves is read-only, and on a virtual machine taking a mapping down
// costs far more than reading a model description's bytes.
constexpr uint64_t kCopiedViewLimit = 16 << 20;

// A heap copy of `length` bytes of `fd` from `offset`; bytes past the file's end read
// as zero. Null when memory or the read fails. A plain heap block: the heap keeps it
// for the next view when it is freed, where a page-aligned block of many megabytes
// came back as fresh pages each time, so a view of a large description cost its
// pages' faults at every read (a 12 MB description's parse took four times as long).
void* CopyView(int fd, uint64_t offset, uint64_t length) {
    void* view = std::malloc(length);
    if (view == nullptr) return nullptr;
    size_t done = 0;
    while (done < length) {
        ssize_t got = pread(fd, static_cast<char*>(view) + done, length - done, off_t(offset + done));
        if (got < 0 && errno == EINTR) continue;
        if (got < 0) {
            std::free(view);
            return nullptr;
        }
        if (got == 0) break;
        done += size_t(got);
    }
    std::memset(static_cast<char*>(view) + done, 0, length - done);
    return view;
}

constexpr int64_t kFileTimeUnixEpoch = 116444736000000000LL;  // 1970-01-01 in 100-ns units since 1601

FILETIME ToFileTime(int64_t seconds, int64_t nanoseconds) {
    int64_t ticks = seconds * 10000000 + nanoseconds / 100 + kFileTimeUnixEpoch;
    if (ticks < 0) ticks = 0;
    return FILETIME{static_cast<DWORD>(static_cast<uint64_t>(ticks) & 0xFFFFFFFFu),
                    static_cast<DWORD>(static_cast<uint64_t>(ticks) >> 32)};
}

// A time to set, or UTIME_OMIT for a null time or one of the "leave alone" values.
timespec FromFileTime(const FILETIME* time) {
    timespec result{0, UTIME_OMIT};
    if (time == nullptr) return result;
    uint64_t ticks = static_cast<uint64_t>(time->dwHighDateTime) << 32 | time->dwLowDateTime;
    if (ticks == 0 || ticks == 0xFFFFFFFFFFFFFFFFull) return result;
    int64_t sinceUnix = static_cast<int64_t>(ticks) - kFileTimeUnixEpoch;
    int64_t seconds = sinceUnix / 10000000;
    int64_t rest = sinceUnix % 10000000;
    if (rest < 0) {
        rest += 10000000;
        --seconds;
    }
    result.tv_sec = static_cast<time_t>(seconds);
    result.tv_nsec = static_cast<long>(rest * 100);
    return result;
}

// What the Windows calls tell of a host file.
struct HostInfo {
    DWORD attributes = 0;
    FILETIME creation{}, lastAccess{}, lastWrite{}, change{};
    uint64_t size = 0;
    dev_t device = 0;  // as stat answers it
    uint64_t index = 0, links = 0;
};

// A time as the records that hold it in one 64-bit value give it.
LARGE_INTEGER TimeValue(const FILETIME& time) {
    LARGE_INTEGER value{};
    value.QuadPart = static_cast<LONGLONG>((static_cast<ULONGLONG>(time.dwHighDateTime) << 32) | time.dwLowDateTime);
    return value;
}

bool IsReadOnly(mode_t mode) {
    return (mode & S_IWUSR) == 0;
}

// Describes the file `path` (relative to `dirFd`, or the open file itself with an
// empty path); false with errno set when it cannot be examined.
bool Describe(int dirFd, const char* path, HostInfo* info) {
    struct statx sx;
    // A link describes itself, never its target, as Windows reports a reparse point.
    int flags = path[0] == 0 ? AT_EMPTY_PATH : AT_SYMLINK_NOFOLLOW;
    if (statx(dirFd, path, flags, STATX_BASIC_STATS | STATX_BTIME, &sx) != 0) return false;
    bool link = S_ISLNK(sx.stx_mode);
    bool folder = S_ISDIR(sx.stx_mode) || (link && QvexLinkIsFolder(path));
    info->attributes = folder ? DWORD{FILE_ATTRIBUTE_DIRECTORY} : DWORD{0};
    if (link) info->attributes |= FILE_ATTRIBUTE_REPARSE_POINT;
    else if (IsReadOnly(sx.stx_mode)) info->attributes |= FILE_ATTRIBUTE_READONLY;
    if (info->attributes == 0) info->attributes = FILE_ATTRIBUTE_NORMAL;
    // The host may not keep a birth time; the last write time stands in for it.
    const statx_timestamp& born = (sx.stx_mask & STATX_BTIME) ? sx.stx_btime : sx.stx_mtime;
    info->creation = ToFileTime(born.tv_sec, born.tv_nsec);
    info->lastAccess = ToFileTime(sx.stx_atime.tv_sec, sx.stx_atime.tv_nsec);
    info->lastWrite = ToFileTime(sx.stx_mtime.tv_sec, sx.stx_mtime.tv_nsec);
    info->change = ToFileTime(sx.stx_ctime.tv_sec, sx.stx_ctime.tv_nsec);
    info->size = folder || link ? 0 : sx.stx_size;
    info->device = makedev(sx.stx_dev_major, sx.stx_dev_minor);
    info->index = sx.stx_ino;
    info->links = sx.stx_nlink;
    return true;
}

std::string ParentOf(const std::string& hostPath) {
    size_t slash = hostPath.rfind('/');
    return slash == std::string::npos || slash == 0 ? std::string("/") : hostPath.substr(0, slash);
}

bool IsFolder(const std::string& hostPath) {
    struct stat info;
    return stat(hostPath.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

// The Windows error for host error `error` on `hostPath`: a missing entry is
// ERROR_FILE_NOT_FOUND when its folder exists, ERROR_PATH_NOT_FOUND when not.
DWORD ErrorFromHost(int error, const std::string& hostPath) {
    switch (error) {
    case ENOENT:
        return IsFolder(ParentOf(hostPath)) ? ERROR_FILE_NOT_FOUND : ERROR_PATH_NOT_FOUND;
    case ENOTDIR:
    case ENAMETOOLONG:
    case ELOOP:
        return ERROR_PATH_NOT_FOUND;
    case EEXIST:
        return ERROR_FILE_EXISTS;
    case ENOTEMPTY:
        return ERROR_DIR_NOT_EMPTY;
    case ENOSPC:
    case EDQUOT:
        return ERROR_DISK_FULL;
    case ENOMEM:
        return ERROR_NOT_ENOUGH_MEMORY;
    case EMFILE:
    case ENFILE:
        return ERROR_TOO_MANY_OPEN_FILES;
    case EINVAL:
        return ERROR_INVALID_PARAMETER;
    case EXDEV:
        return ERROR_NOT_SAME_DEVICE;
    default:
        return ERROR_ACCESS_DENIED;
    }
}

template <typename T>
T Fail(DWORD error, T result) {
    SetLastError(error);
    return result;
}

// Maps `path`, setting ERROR_PATH_NOT_FOUND when it does not map.
bool MapOrFail(LPCWSTR path, std::string* hostPath) {
    if (QvexMapPath(path, hostPath)) return true;
    SetLastError(ERROR_PATH_NOT_FOUND);
    return false;
}

// True when `hostPath` is a drive folder or a share folder: the top of a volume,
// which has no "." and ".." entries and cannot be removed.
bool IsVolumeRoot(const std::string& hostPath) {
    std::string root = QvexGetMachineRoot();
    if (hostPath.size() <= root.size() + 1 || hostPath.compare(0, root.size(), root) != 0) return false;
    std::string rest = hostPath.substr(root.size() + 1);
    size_t slashes = static_cast<size_t>(std::count(rest.begin(), rest.end(), '/'));
    if (slashes == 0) return true;
    return slashes == 2 && rest.compare(0, 4, "UNC/") == 0;
}

// Moves the file pointer of `file` (whence FILE_BEGIN/CURRENT/END); 0 or the error.
DWORD Seek(const FileObject& file, int64_t distance, DWORD method, int64_t* position) {
    int64_t base = 0;
    if (method == FILE_CURRENT) {
        base = lseek(file.fd, 0, SEEK_CUR);
    } else if (method == FILE_END) {
        struct stat info;
        base = fstat(file.fd, &info) == 0 ? info.st_size : -1;
    } else if (method != FILE_BEGIN) {
        return ERROR_INVALID_PARAMETER;
    }
    if (base < 0) return ErrorFromHost(errno, {});
    int64_t target = 0;
    if (__builtin_add_overflow(base, distance, &target)) return ERROR_INVALID_PARAMETER;
    if (target < 0) return ERROR_NEGATIVE_SEEK;
    if (lseek(file.fd, target, SEEK_SET) < 0) return ErrorFromHost(errno, {});
    *position = target;
    return ERROR_SUCCESS;
}

// Copies host file `from` onto `to` (replaced), with its permission bits and
// times; 0 or the error. A partly written target is removed. Both are reached
// through no link below the root: a link at either leads the copy nowhere.
DWORD CopyHostFile(const std::string& from, const std::string& to, bool failIfExists) {
    int in = QvexOpenHostFile(from, O_RDONLY);
    if (in < 0) return ErrorFromHost(errno, from);
    struct stat source;
    fstat(in, &source);
    int out = QvexOpenHostFile(to, O_WRONLY | O_CREAT | O_TRUNC | (failIfExists ? O_EXCL : 0), 0666);
    if (out < 0) {
        int error = errno;
        close(in);
        return ErrorFromHost(error, to);
    }
    DWORD result = ERROR_SUCCESS;
    char buffer[65536];
    for (;;) {
        ssize_t got = read(in, buffer, sizeof(buffer));
        if (got < 0 && errno == EINTR) continue;
        if (got < 0) {
            result = ErrorFromHost(errno, from);
            break;
        }
        if (got == 0) break;
        for (ssize_t done = 0; done < got;) {
            ssize_t put = write(out, buffer + done, static_cast<size_t>(got - done));
            if (put < 0 && errno == EINTR) continue;
            if (put < 0) {
                result = ErrorFromHost(errno, to);
                break;
            }
            done += put;
        }
        if (result != ERROR_SUCCESS) break;
    }
    if (result == ERROR_SUCCESS) {
        timespec times[2] = {source.st_atim, source.st_mtim};
        futimens(out, times);
        fchmod(out, source.st_mode & 07777);
    }
    close(out);
    close(in);
    if (result != ERROR_SUCCESS) unlink(to.c_str());
    return result;
}

// Windows wildcard match of `name` against `pattern`: '*' any run, '?' any one
// character, letters without regard to case; "*.*" matches every name.
bool MatchesPattern(const std::u16string& pattern, const std::u16string& name) {
    if (pattern == u"*.*") return true;
    size_t p = 0, n = 0, starAt = std::u16string::npos, resumeAt = 0;
    while (n < name.size()) {
        if (p < pattern.size() && pattern[p] == u'*') {
            starAt = p++;
            resumeAt = n;
        } else if (p < pattern.size() && (pattern[p] == u'?' || QvexFoldCase(pattern[p]) == QvexFoldCase(name[n]))) {
            ++p;
            ++n;
        } else if (starAt != std::u16string::npos) {
            p = starAt + 1;
            n = ++resumeAt;
        } else {
            return false;
        }
    }
    while (p < pattern.size() && pattern[p] == u'*') ++p;
    return p == pattern.size();
}

// A find record for host entry `hostPath` under the name `name`; false when the
// entry cannot be examined or its name does not fit.
bool MakeFindData(const std::string& hostPath, const std::u16string& name, WIN32_FIND_DATAW* data) {
    HostInfo info;
    if (name.size() >= MAX_PATH || !Describe(AT_FDCWD, hostPath.c_str(), &info)) return false;
    *data = WIN32_FIND_DATAW{};
    data->dwFileAttributes = info.attributes;
    data->ftCreationTime = info.creation;
    data->ftLastAccessTime = info.lastAccess;
    data->ftLastWriteTime = info.lastWrite;
    data->nFileSizeHigh = static_cast<DWORD>(info.size >> 32);
    data->nFileSizeLow = static_cast<DWORD>(info.size);
    std::memcpy(data->cFileName, name.data(), name.size() * sizeof(WCHAR));
    return true;
}

std::shared_ptr<FileObject> LookupFile(HANDLE file) {
    auto object = QvexLookupHandleAs<FileObject>(file);
    if (!object) SetLastError(ERROR_INVALID_HANDLE);
    return object;
}

// A handle for open host file `fd`, opened by `host`.
HANDLE NewFileHandle(int fd, const std::string& host, bool canRead, bool canWrite) {
    auto file = std::make_shared<FileObject>();
    file->fd = fd;
    file->canRead = canRead;
    file->canWrite = canWrite;
    file->host = host;
    return QvexNewHandle(file);
}

// The open of an existing file for reading alone, when its Windows path exists as
// spelt through no link: the open is then the mapping's one look at the disk, and
// the file's status is asked of the descriptor, so that an open looks up a path by
// name twice (the open and the security store's look) instead of four times. True
// with the answer in *handle; false when the path must go the long way (a name
// spelt otherwise on disk, a link on the way, a missing file, anything but a plain
// file or a folder), having touched nothing. The open does not wait on a device or
// a pipe (it has no effect on a plain file's reads), so one met is only closed again.
bool OpenExistingForReading(LPCWSTR fileName, DWORD desiredAccess, DWORD creationDisposition, HANDLE* handle) {
    std::string spelt;
    if (!QvexSpellPath(fileName, &spelt)) return false;
    open_how how{};
    how.flags = O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY;
    how.resolve = RESOLVE_NO_SYMLINKS;
    const long opened = syscall(SYS_openat2, AT_FDCWD, spelt.c_str(), &how, sizeof how);
    if (opened < 0) return false;
    const int fd = static_cast<int>(opened);
    struct stat info;
    if (fstat(fd, &info) != 0 || !(S_ISREG(info.st_mode) || S_ISDIR(info.st_mode))) {
        close(fd);
        return false;
    }
    if (S_ISDIR(info.st_mode) || QvexCheckFileAccess(spelt, desiredAccess) != ERROR_SUCCESS) {
        close(fd);
        *handle = Fail(ERROR_ACCESS_DENIED, INVALID_HANDLE_VALUE);
        return true;
    }
    *handle = NewFileHandle(fd, spelt, (desiredAccess & GENERIC_READ) != 0, false);
    SetLastError(creationDisposition == OPEN_ALWAYS ? ERROR_ALREADY_EXISTS : ERROR_SUCCESS);
    return true;
}

// True when host path `host` lies below the machine root.
bool BelowMachineRoot(const std::string& host) {
    const std::string root = QvexGetMachineRoot();
    return !root.empty() && host.size() > root.size() + 1 && host.compare(0, root.size(), root) == 0 &&
           host[root.size()] == '/';
}

// Opens host path `host` for CreateFileW with `flags` (and `mode` for a file it
// makes). A file below the machine root opened to be written, made or emptied is
// reached through no link, in one step from the root's folder: a link planted on
// the way (or swapped in after the mapping looked) could otherwise lead the write
// to another file; -1 with errno ELOOP or EXDEV then. A file opened only to be
// read is reached so too: a link swapped in after the mapping looked could lead
// the read out of the root.
int OpenForCreateFile(const std::string& host, int flags, mode_t mode) {
    return QvexOpenHostFile(host, flags, mode);
}

}  // namespace

HANDLE CreateFileW(LPCWSTR fileName, DWORD desiredAccess, DWORD /*shareMode*/, LPSECURITY_ATTRIBUTES security,
                   DWORD creationDisposition, DWORD /*flagsAndAttributes*/, HANDLE /*templateFile*/) {
    const QvexPlatformScope platformScope;
    if (creationDisposition < CREATE_NEW || creationDisposition > TRUNCATE_EXISTING) {
        return Fail(ERROR_INVALID_PARAMETER, INVALID_HANDLE_VALUE);
    }
    bool wantsRead = (desiredAccess & GENERIC_READ) != 0;
    bool wantsWrite = (desiredAccess & GENERIC_WRITE) != 0;
    if (creationDisposition == TRUNCATE_EXISTING && !wantsWrite) return Fail(ERROR_INVALID_PARAMETER, INVALID_HANDLE_VALUE);
    if (!wantsWrite && (creationDisposition == OPEN_EXISTING || creationDisposition == OPEN_ALWAYS)) {
        HANDLE opened = INVALID_HANDLE_VALUE;
        if (OpenExistingForReading(fileName, desiredAccess, creationDisposition, &opened)) return opened;
    }
    std::string host;
    if (!MapOrFail(fileName, &host)) return INVALID_HANDLE_VALUE;

    int mode = wantsWrite ? (wantsRead ? O_RDWR : O_WRONLY) : O_RDONLY;
    bool truncate = creationDisposition == CREATE_ALWAYS || creationDisposition == TRUNCATE_EXISTING;
    int fd = -1;
    bool existed = false;
    // Open the existing file, or create a new one exclusively; a file appearing or
    // vanishing between the two attempts sends the loop round again.
    for (int attempt = 0; attempt < 4 && fd < 0; ++attempt) {
        struct stat info;
        if (stat(host.c_str(), &info) == 0) {
            if (creationDisposition == CREATE_NEW) return Fail(ERROR_FILE_EXISTS, INVALID_HANDLE_VALUE);
            if (S_ISDIR(info.st_mode)) return Fail(ERROR_ACCESS_DENIED, INVALID_HANDLE_VALUE);
            // Enforced here, not left to the host, which lets a privileged user write anyway.
            if (IsReadOnly(info.st_mode) && (wantsWrite || truncate)) return Fail(ERROR_ACCESS_DENIED, INVALID_HANDLE_VALUE);
            if (QvexCheckFileAccess(host, desiredAccess | (truncate ? DWORD{FILE_WRITE_DATA} : 0)) != ERROR_SUCCESS) {
                return Fail(ERROR_ACCESS_DENIED, INVALID_HANDLE_VALUE);
            }
            fd = OpenForCreateFile(host, mode | (truncate ? O_TRUNC : 0), 0);
            existed = true;
            if (fd < 0 && (errno == ELOOP || errno == EXDEV)) return Fail(ERROR_ACCESS_DENIED, INVALID_HANDLE_VALUE);
            if (fd < 0 && errno != ENOENT) return Fail(ErrorFromHost(errno, host), INVALID_HANDLE_VALUE);
        } else {
            if (errno != ENOENT) return Fail(ErrorFromHost(errno, host), INVALID_HANDLE_VALUE);
            if (creationDisposition == OPEN_EXISTING || creationDisposition == TRUNCATE_EXISTING) {
                return Fail(ErrorFromHost(ENOENT, host), INVALID_HANDLE_VALUE);
            }
            if (QvexCheckFileAccess(ParentOf(host), FILE_ADD_FILE) != ERROR_SUCCESS) {
                return Fail(ERROR_ACCESS_DENIED, INVALID_HANDLE_VALUE);
            }
            // A new file has the mode its folder's files have, whatever the umask.
            const mode_t made = QvexNewFileMode(host);
            fd = OpenForCreateFile(host, mode | O_CREAT | O_EXCL, made);
            if (fd >= 0 && fchmod(fd, made) != 0) {
                // A file system without modes keeps the one it gives.
            }
            existed = false;
            if (fd < 0 && (errno == ELOOP || errno == EXDEV)) return Fail(ERROR_ACCESS_DENIED, INVALID_HANDLE_VALUE);
            // A dangling link where the file is to be made is no file to make.
            struct stat at;
            if (fd < 0 && errno == EEXIST && BelowMachineRoot(host) && lstat(host.c_str(), &at) == 0 && S_ISLNK(at.st_mode))
                return Fail(ERROR_ACCESS_DENIED, INVALID_HANDLE_VALUE);
            if (fd < 0 && errno != EEXIST) return Fail(ErrorFromHost(errno, host), INVALID_HANDLE_VALUE);
            if (fd >= 0) QvexSecureNewEntry(host, false, security);
        }
    }
    if (fd < 0) return Fail(ERROR_ACCESS_DENIED, INVALID_HANDLE_VALUE);

    HANDLE handle = NewFileHandle(fd, host, wantsRead, wantsWrite);
    bool reportExisting = existed && (creationDisposition == CREATE_ALWAYS || creationDisposition == OPEN_ALWAYS);
    SetLastError(reportExisting ? ERROR_ALREADY_EXISTS : ERROR_SUCCESS);
    return handle;
}

BOOL ReadFile(HANDLE file, LPVOID buffer, DWORD toRead, LPDWORD bytesRead, LPOVERLAPPED overlapped) {
    const QvexPlatformScope platformScope;
    if (bytesRead != nullptr) *bytesRead = 0;
    auto object = LookupFile(file);
    if (!object) return FALSE;
    if (overlapped != nullptr || (buffer == nullptr && toRead != 0)) return Fail(ERROR_INVALID_PARAMETER, FALSE);
    if (!object->canRead) return Fail(ERROR_ACCESS_DENIED, FALSE);
    DWORD done = 0;
    while (done < toRead) {
        ssize_t got = read(object->fd, static_cast<char*>(buffer) + done, toRead - done);
        if (got < 0 && errno == EINTR) continue;
        if (got < 0) return Fail(ErrorFromHost(errno, {}), FALSE);
        if (got == 0) break;
        done += static_cast<DWORD>(got);
    }
    if (bytesRead != nullptr) *bytesRead = done;
    return TRUE;
}

BOOL WriteFile(HANDLE file, LPCVOID buffer, DWORD toWrite, LPDWORD bytesWritten, LPOVERLAPPED overlapped) {
    const QvexPlatformScope platformScope;
    if (bytesWritten != nullptr) *bytesWritten = 0;
    auto object = LookupFile(file);
    if (!object) return FALSE;
    if (overlapped != nullptr || (buffer == nullptr && toWrite != 0)) return Fail(ERROR_INVALID_PARAMETER, FALSE);
    if (!object->canWrite) return Fail(ERROR_ACCESS_DENIED, FALSE);
    DWORD done = 0;
    while (done < toWrite) {
        const size_t allowed = QvexFileWriteAllowance(toWrite - done);
        ssize_t put = allowed == 0 ? (errno = ENOSPC, -1)
                                   : write(object->fd, static_cast<const char*>(buffer) + done, allowed);
        if (put < 0 && errno == EINTR) continue;
        if (put < 0) {
            if (bytesWritten != nullptr) *bytesWritten = done;
            return Fail(ErrorFromHost(errno, {}), FALSE);
        }
        done += static_cast<DWORD>(put);
    }
    if (bytesWritten != nullptr) *bytesWritten = done;
    return TRUE;
}

DWORD SetFilePointer(HANDLE file, LONG distance, LONG* distanceHigh, DWORD moveMethod) {
    const QvexPlatformScope platformScope;
    auto object = LookupFile(file);
    if (!object) return INVALID_SET_FILE_POINTER;
    int64_t move = distance;
    if (distanceHigh != nullptr) {
        move = static_cast<int64_t>(static_cast<uint64_t>(static_cast<DWORD>(*distanceHigh)) << 32 |
                                    static_cast<DWORD>(distance));
    }
    // Without a high part the position must stay below 4 GiB - 1, which the
    // answer could not tell apart from INVALID_SET_FILE_POINTER.
    int64_t before = lseek(object->fd, 0, SEEK_CUR);
    int64_t position = 0;
    DWORD error = Seek(*object, move, moveMethod, &position);
    if (error == ERROR_SUCCESS && distanceHigh == nullptr && position >= 0xFFFFFFFFLL) {
        lseek(object->fd, before, SEEK_SET);
        error = ERROR_INVALID_PARAMETER;
    }
    if (error != ERROR_SUCCESS) return Fail(error, INVALID_SET_FILE_POINTER);
    if (distanceHigh != nullptr) *distanceHigh = static_cast<LONG>(static_cast<uint64_t>(position) >> 32);
    auto low = static_cast<DWORD>(static_cast<uint64_t>(position) & 0xFFFFFFFFu);
    // A genuine position whose low part looks like the failure value is told
    // apart by a cleared last error.
    if (low == INVALID_SET_FILE_POINTER) SetLastError(ERROR_SUCCESS);
    return low;
}

BOOL SetFilePointerEx(HANDLE file, LARGE_INTEGER distance, LARGE_INTEGER* newPosition, DWORD moveMethod) {
    const QvexPlatformScope platformScope;
    auto object = LookupFile(file);
    if (!object) return FALSE;
    int64_t position = 0;
    DWORD error = Seek(*object, distance.QuadPart, moveMethod, &position);
    if (error != ERROR_SUCCESS) return Fail(error, FALSE);
    if (newPosition != nullptr) newPosition->QuadPart = position;
    return TRUE;
}

BOOL SetEndOfFile(HANDLE file) {
    const QvexPlatformScope platformScope;
    auto object = LookupFile(file);
    if (!object) return FALSE;
    if (!object->canWrite) return Fail(ERROR_ACCESS_DENIED, FALSE);
    off_t position = lseek(object->fd, 0, SEEK_CUR);
    if (position < 0 || ftruncate(object->fd, position) != 0) return Fail(ErrorFromHost(errno, {}), FALSE);
    return TRUE;
}

BOOL FlushFileBuffers(HANDLE file) {
    const QvexPlatformScope platformScope;
    auto object = LookupFile(file);
    if (!object) return FALSE;
    if (!object->canWrite) return Fail(ERROR_ACCESS_DENIED, FALSE);
    // A file in a folder this process made has nothing a flush could keep: the
    // folder's own entry has reached no disk (QvexNoteFolderMade).
    if (QvexFolderMadeHere(object->host)) return TRUE;
    if (fsync(object->fd) != 0) return Fail(ErrorFromHost(errno, {}), FALSE);
    return TRUE;
}

DWORD GetFileSize(HANDLE file, LPDWORD sizeHigh) {
    const QvexPlatformScope platformScope;
    auto object = LookupFile(file);
    if (!object) return INVALID_FILE_SIZE;
    struct stat info;
    if (fstat(object->fd, &info) != 0) return Fail(ErrorFromHost(errno, {}), INVALID_FILE_SIZE);
    auto size = static_cast<uint64_t>(info.st_size);
    if (sizeHigh != nullptr) *sizeHigh = static_cast<DWORD>(size >> 32);
    auto low = static_cast<DWORD>(size & 0xFFFFFFFFu);
    if (low == INVALID_FILE_SIZE) SetLastError(ERROR_SUCCESS);
    return low;
}

BOOL GetFileSizeEx(HANDLE file, LARGE_INTEGER* size) {
    const QvexPlatformScope platformScope;
    auto object = LookupFile(file);
    if (!object) return FALSE;
    if (size == nullptr) return Fail(ERROR_INVALID_PARAMETER, FALSE);
    struct stat info;
    if (fstat(object->fd, &info) != 0) return Fail(ErrorFromHost(errno, {}), FALSE);
    size->QuadPart = info.st_size;
    return TRUE;
}

BOOL GetFileTime(HANDLE file, FILETIME* creation, FILETIME* lastAccess, FILETIME* lastWrite) {
    const QvexPlatformScope platformScope;
    auto object = LookupFile(file);
    if (!object) return FALSE;
    HostInfo info;
    if (!Describe(object->fd, "", &info)) return Fail(ErrorFromHost(errno, {}), FALSE);
    if (creation != nullptr) *creation = info.creation;
    if (lastAccess != nullptr) *lastAccess = info.lastAccess;
    if (lastWrite != nullptr) *lastWrite = info.lastWrite;
    return TRUE;
}

BOOL GetFileInformationByHandle(HANDLE file, BY_HANDLE_FILE_INFORMATION* information) {
    const QvexPlatformScope platformScope;
    auto object = LookupFile(file);
    if (!object) return FALSE;
    if (information == nullptr) return Fail(ERROR_INVALID_PARAMETER, FALSE);
    // One look answers it all: the identity comes with the times.
    HostInfo info;
    if (!Describe(object->fd, "", &info)) return Fail(ErrorFromHost(errno, {}), FALSE);
    *information = BY_HANDLE_FILE_INFORMATION{};
    information->dwFileAttributes = info.attributes;
    information->ftCreationTime = info.creation;
    information->ftLastAccessTime = info.lastAccess;
    information->ftLastWriteTime = info.lastWrite;
    information->dwVolumeSerialNumber = static_cast<DWORD>(info.device);
    information->nFileSizeHigh = static_cast<DWORD>(info.size >> 32);
    information->nFileSizeLow = static_cast<DWORD>(info.size);
    information->nNumberOfLinks = static_cast<DWORD>(info.links);
    auto index = info.index;
    information->nFileIndexHigh = static_cast<DWORD>(index >> 32);
    information->nFileIndexLow = static_cast<DWORD>(index);
    return TRUE;
}

BOOL GetFileInformationByHandleEx(HANDLE file, FILE_INFO_BY_HANDLE_CLASS infoClass, LPVOID information, DWORD size) {
    const QvexPlatformScope platformScope;
    auto object = LookupFile(file);
    if (!object) return FALSE;
    if (information == nullptr) return Fail(ERROR_INVALID_PARAMETER, FALSE);
    if (infoClass != FileBasicInfo) return Fail(ERROR_INVALID_PARAMETER, FALSE);
    if (size < sizeof(FILE_BASIC_INFO)) return Fail(ERROR_BAD_LENGTH, FALSE);
    HostInfo info;
    if (!Describe(object->fd, "", &info)) return Fail(ErrorFromHost(errno, {}), FALSE);
    FILE_BASIC_INFO basic{};
    basic.CreationTime = TimeValue(info.creation);
    basic.LastAccessTime = TimeValue(info.lastAccess);
    basic.LastWriteTime = TimeValue(info.lastWrite);
    basic.ChangeTime = TimeValue(info.change);
    basic.FileAttributes = info.attributes;
    std::memcpy(information, &basic, sizeof basic);
    return TRUE;
}

BOOL GetFileInformationByName(LPCWSTR fileName, FILE_INFO_BY_NAME_CLASS infoClass, LPVOID information, DWORD size) {
    const QvexPlatformScope platformScope;
    if (information == nullptr || infoClass != FileStatBasicByNameInfo) return Fail(ERROR_INVALID_PARAMETER, FALSE);
    if (size < sizeof(FILE_STAT_BASIC_INFORMATION)) return Fail(ERROR_BAD_LENGTH, FALSE);
    HostInfo info;
    // A path that exists as spelt through no link is looked up once, by the open of
    // a descriptor that only describes; any other goes the long way.
    std::string spelt;
    const int fd = QvexSpellPath(fileName, &spelt) ? QvexOpenWithoutLinks(spelt, O_PATH) : -1;
    if (fd >= 0) {
        const bool described = Describe(fd, "", &info);
        const int error = errno;
        close(fd);
        if (!described) return Fail(ErrorFromHost(error, spelt), FALSE);
    } else {
        std::string host;
        if (!MapOrFail(fileName, &host)) return FALSE;
        if (!Describe(AT_FDCWD, host.c_str(), &info)) return Fail(ErrorFromHost(errno, host), FALSE);
    }
    FILE_STAT_BASIC_INFORMATION record{};
    record.FileId.QuadPart = static_cast<LONGLONG>(info.index);
    record.CreationTime = TimeValue(info.creation);
    record.LastAccessTime = TimeValue(info.lastAccess);
    record.LastWriteTime = TimeValue(info.lastWrite);
    record.ChangeTime = TimeValue(info.change);
    record.EndOfFile.QuadPart = static_cast<LONGLONG>(info.size);
    record.AllocationSize.QuadPart = static_cast<LONGLONG>((info.size + 4095) & ~uint64_t{4095});
    record.FileAttributes = info.attributes;
    record.NumberOfLinks = static_cast<DWORD>(info.links);
    // The volume as a handle's record gives it, so that the two compare.
    record.VolumeSerialNumber.QuadPart = static_cast<DWORD>(info.device);
    std::memcpy(record.FileId128.Identifier, &info.index, sizeof(info.index));
    std::memcpy(information, &record, sizeof record);
    return TRUE;
}

BOOL SetFileTime(HANDLE file, const FILETIME* /*creation*/, const FILETIME* lastAccess, const FILETIME* lastWrite) {
    const QvexPlatformScope platformScope;
    auto object = LookupFile(file);
    if (!object) return FALSE;
    if (!object->canWrite) return Fail(ERROR_ACCESS_DENIED, FALSE);
    timespec times[2] = {FromFileTime(lastAccess), FromFileTime(lastWrite)};
    if (futimens(object->fd, times) != 0) return Fail(ErrorFromHost(errno, {}), FALSE);
    return TRUE;
}

DWORD GetFileAttributesW(LPCWSTR fileName) {
    const QvexPlatformScope platformScope;
    std::string host;
    if (!MapOrFail(fileName, &host)) return INVALID_FILE_ATTRIBUTES;
    HostInfo info;
    if (!Describe(AT_FDCWD, host.c_str(), &info)) return Fail(ErrorFromHost(errno, host), INVALID_FILE_ATTRIBUTES);
    return info.attributes;
}

BOOL GetFileAttributesExW(LPCWSTR fileName, GET_FILEEX_INFO_LEVELS level, LPVOID information) {
    const QvexPlatformScope platformScope;
    if (level != GetFileExInfoStandard || information == nullptr) return Fail(ERROR_INVALID_PARAMETER, FALSE);
    std::string host;
    if (!MapOrFail(fileName, &host)) return FALSE;
    HostInfo info;
    if (!Describe(AT_FDCWD, host.c_str(), &info)) return Fail(ErrorFromHost(errno, host), FALSE);
    WIN32_FILE_ATTRIBUTE_DATA data{};
    data.dwFileAttributes = info.attributes;
    data.ftCreationTime = info.creation;
    data.ftLastAccessTime = info.lastAccess;
    data.ftLastWriteTime = info.lastWrite;
    data.nFileSizeHigh = static_cast<DWORD>(info.size >> 32);
    data.nFileSizeLow = static_cast<DWORD>(info.size);
    std::memcpy(information, &data, sizeof(data));
    return TRUE;
}

BOOL SetFileAttributesW(LPCWSTR fileName, DWORD attributes) {
    const QvexPlatformScope platformScope;
    std::string host;
    if (!MapOrFail(fileName, &host)) return FALSE;
    // The mode is changed on the file the opener reaches, through a descriptor: a
    // link planted at the name (or on the way) must not hand the change to the
    // file it points at. A file this identity cannot read is reached by a path-only
    // descriptor, whose file the process's own descriptor folder names exactly.
    int fd = QvexOpenHostFile(host, O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY);
    const bool readable = fd >= 0;
    if (fd < 0 && errno == EACCES) fd = QvexOpenHostFile(host, O_PATH | O_NOFOLLOW);
    if (fd < 0) return Fail(ErrorFromHost(errno, host), FALSE);
    struct stat info;
    if (fstat(fd, &info) != 0 || S_ISLNK(info.st_mode)) {
        const int error = S_ISLNK(info.st_mode) ? ELOOP : errno;
        close(fd);
        return Fail(ErrorFromHost(error, host), FALSE);
    }
    mode_t mode = info.st_mode & 07777;
    mode = (attributes & FILE_ATTRIBUTE_READONLY) ? mode & ~static_cast<mode_t>(S_IWUSR | S_IWGRP | S_IWOTH)
                                                  : mode | S_IWUSR;
    const std::string own = "/proc/self/fd/" + std::to_string(fd);
    const bool changed = readable ? fchmod(fd, mode) == 0 : chmod(own.c_str(), mode) == 0;
    const int error = errno;
    close(fd);
    if (!changed) return Fail(ErrorFromHost(error, host), FALSE);
    return TRUE;
}

BOOL DeleteFileW(LPCWSTR fileName) {
    const QvexPlatformScope platformScope;
    std::string host;
    if (!MapOrFail(fileName, &host)) return FALSE;
    struct stat info;
    if (lstat(host.c_str(), &info) != 0) return Fail(ErrorFromHost(errno, host), FALSE);
    // A folder link is removed with RemoveDirectoryW, as on Windows.
    if (S_ISDIR(info.st_mode) || (S_ISREG(info.st_mode) && IsReadOnly(info.st_mode)) ||
        (S_ISLNK(info.st_mode) && QvexLinkIsFolder(host))) {
        return Fail(ERROR_ACCESS_DENIED, FALSE);
    }
    if (QvexCheckFileDelete(host) != ERROR_SUCCESS) return Fail(ERROR_ACCESS_DENIED, FALSE);
    if (unlink(host.c_str()) != 0) return Fail(ErrorFromHost(errno, host), FALSE);
    QvexForgetEntrySecurity(host);
    return TRUE;
}

BOOL CopyFileW(LPCWSTR existingFileName, LPCWSTR newFileName, BOOL failIfExists) {
    const QvexPlatformScope platformScope;
    std::string from, to;
    if (!MapOrFail(existingFileName, &from) || !MapOrFail(newFileName, &to)) return FALSE;
    struct stat source, target;
    if (stat(from.c_str(), &source) != 0) return Fail(ErrorFromHost(errno, from), FALSE);
    if (S_ISDIR(source.st_mode)) return Fail(ERROR_ACCESS_DENIED, FALSE);
    if (stat(to.c_str(), &target) == 0) {
        // Copying a file onto itself would truncate it before reading it.
        if (target.st_dev == source.st_dev && target.st_ino == source.st_ino) return Fail(ERROR_SHARING_VIOLATION, FALSE);
        if (failIfExists) return Fail(ERROR_FILE_EXISTS, FALSE);
        if (S_ISDIR(target.st_mode) || IsReadOnly(target.st_mode)) return Fail(ERROR_ACCESS_DENIED, FALSE);
    }
    bool replacing = stat(to.c_str(), &target) == 0;
    DWORD allowed = replacing ? QvexCheckFileAccess(to, FILE_WRITE_DATA) : QvexCheckFileAccess(ParentOf(to), FILE_ADD_FILE);
    if (allowed != ERROR_SUCCESS) return Fail(allowed, FALSE);
    DWORD error = CopyHostFile(from, to, failIfExists != FALSE);
    if (error != ERROR_SUCCESS) return Fail(error, FALSE);
    if (!replacing) QvexSecureNewEntry(to, false, nullptr);
    return TRUE;
}

BOOL MoveFileExW(LPCWSTR existingFileName, LPCWSTR newFileName, DWORD flags) {
    const QvexPlatformScope platformScope;
    constexpr DWORD kServed = MOVEFILE_REPLACE_EXISTING | MOVEFILE_COPY_ALLOWED | MOVEFILE_WRITE_THROUGH;
    if (newFileName == nullptr || (flags & ~kServed) != 0) {
        return Fail(ERROR_INVALID_PARAMETER, FALSE);
    }
    std::string from, to;
    if (!MapOrFail(existingFileName, &from) || !MapOrFail(newFileName, &to)) return FALSE;
    struct stat source, target;
    if (lstat(from.c_str(), &source) != 0) return Fail(ErrorFromHost(errno, from), FALSE);
    if (lstat(to.c_str(), &target) == 0 && !(target.st_dev == source.st_dev && target.st_ino == source.st_ino)) {
        if (!(flags & MOVEFILE_REPLACE_EXISTING)) return Fail(ERROR_ALREADY_EXISTS, FALSE);
        if (S_ISDIR(target.st_mode) || S_ISDIR(source.st_mode) || IsReadOnly(target.st_mode)) {
            return Fail(ERROR_ACCESS_DENIED, FALSE);
        }
    }
    if (QvexRenameHostFile(from, to)) {
        // A writer replacing its file by a move sweeps the copies killed writers left.
        QvexRemoveLeftoverCopies(to);
        QvexMoveEntrySecurity(from, to);
        if (flags & MOVEFILE_WRITE_THROUGH) QvexFlushHostFolder(to);
        return TRUE;
    }
    if (errno == EXDEV && (flags & MOVEFILE_COPY_ALLOWED) && S_ISREG(source.st_mode)) {
        DWORD error = CopyHostFile(from, to, false);
        if (error != ERROR_SUCCESS) return Fail(error, FALSE);
        unlink(from.c_str());
        return TRUE;
    }
    return Fail(ErrorFromHost(errno, to), FALSE);
}

BOOL ReplaceFileW(LPCWSTR replacedFileName, LPCWSTR replacementFileName, LPCWSTR backupFileName, DWORD flags,
                  LPVOID /*exclude*/, LPVOID /*reserved*/) {
    const QvexPlatformScope platformScope;
    constexpr DWORD kServed = REPLACEFILE_WRITE_THROUGH | REPLACEFILE_IGNORE_MERGE_ERRORS | REPLACEFILE_IGNORE_ACL_ERRORS;
    if (replacedFileName == nullptr || replacementFileName == nullptr || backupFileName != nullptr ||
        (flags & ~kServed) != 0) {
        return Fail(ERROR_INVALID_PARAMETER, FALSE);
    }
    std::string replaced, replacement;
    if (!MapOrFail(replacedFileName, &replaced) || !MapOrFail(replacementFileName, &replacement)) return FALSE;
    struct stat old, fresh;
    if (lstat(replaced.c_str(), &old) != 0) return Fail(ErrorFromHost(errno, replaced), FALSE);
    if (lstat(replacement.c_str(), &fresh) != 0) return Fail(ErrorFromHost(errno, replacement), FALSE);
    if (!S_ISREG(old.st_mode) || !S_ISREG(fresh.st_mode) || IsReadOnly(old.st_mode) ||
        QvexCheckFileAccess(replaced, FILE_WRITE_DATA) != ERROR_SUCCESS) {
        return Fail(ERROR_ACCESS_DENIED, FALSE);
    }
    // The file under the old name stays the old one's: mode, owner and group, given
    // to the replacement opened through no link.
    const int fd = QvexOpenHostFile(replacement, O_RDONLY);
    if (fd < 0) return Fail(ERROR_UNABLE_TO_REMOVE_REPLACED, FALSE);
    bool kept = ((old.st_uid == fresh.st_uid && old.st_gid == fresh.st_gid) || fchown(fd, old.st_uid, old.st_gid) == 0) &&
                fchmod(fd, old.st_mode & 07777) == 0;
    const bool flushed = !kept || (flags & REPLACEFILE_WRITE_THROUGH) == 0 || QvexFolderMadeHere(replacement) ||
                         fdatasync(fd) == 0;
    close(fd);
    if (!kept) return Fail(ERROR_UNABLE_TO_REMOVE_REPLACED, FALSE);
    if (!flushed) return Fail(ERROR_UNABLE_TO_MOVE_REPLACEMENT, FALSE);
    if (!QvexRenameHostFile(replacement, replaced)) return Fail(ERROR_UNABLE_TO_MOVE_REPLACEMENT, FALSE);
    QvexRemoveLeftoverCopies(replaced);
    QvexForgetEntrySecurity(replacement);
    QvexKeepEntrySecurity(replaced, static_cast<uint64_t>(old.st_ino));
    if (flags & REPLACEFILE_WRITE_THROUGH) QvexFlushHostFolder(replaced);
    return TRUE;
}

BOOL LockFileEx(HANDLE file, DWORD flags, DWORD /*reserved*/, DWORD /*bytesLow*/, DWORD /*bytesHigh*/,
                LPOVERLAPPED overlapped) {
    const QvexPlatformScope platformScope;
    auto object = LookupFile(file);
    if (!object) return FALSE;
    if (overlapped == nullptr || (flags & ~DWORD{LOCKFILE_EXCLUSIVE_LOCK}) != 0) {
        return Fail(ERROR_INVALID_PARAMETER, FALSE);
    }
    auto hold = std::make_unique<QvexStoredFileLock>(object->host, (flags & LOCKFILE_EXCLUSIVE_LOCK) != 0);
    if (!hold->Held()) return Fail(ERROR_ACCESS_DENIED, FALSE);
    std::lock_guard<std::mutex> guard(object->holdsLock);
    object->holds.push_back(std::move(hold));
    return TRUE;
}

BOOL UnlockFileEx(HANDLE file, DWORD /*reserved*/, DWORD /*bytesLow*/, DWORD /*bytesHigh*/, LPOVERLAPPED overlapped) {
    const QvexPlatformScope platformScope;
    auto object = LookupFile(file);
    if (!object) return FALSE;
    if (overlapped == nullptr) return Fail(ERROR_INVALID_PARAMETER, FALSE);
    std::unique_ptr<QvexStoredFileLock> hold;
    {
        std::lock_guard<std::mutex> guard(object->holdsLock);
        if (object->holds.empty()) return Fail(ERROR_NOT_LOCKED, FALSE);
        hold = std::move(object->holds.back());
        object->holds.pop_back();
    }
    return TRUE;
}

BOOL CreateDirectoryW(LPCWSTR pathName, LPSECURITY_ATTRIBUTES security) {
    const QvexPlatformScope platformScope;
    std::string host;
    if (!MapOrFail(pathName, &host)) return FALSE;
    struct stat info;
    if (lstat(host.c_str(), &info) != 0 && QvexCheckFileAccess(ParentOf(host), FILE_ADD_SUBDIRECTORY) != ERROR_SUCCESS) {
        return Fail(ERROR_ACCESS_DENIED, FALSE);
    }
    if (mkdir(host.c_str(), 0777) != 0) {
        DWORD error = errno == EEXIST ? ERROR_ALREADY_EXISTS : errno == ENOENT ? ERROR_PATH_NOT_FOUND : ErrorFromHost(errno, host);
        return Fail(error, FALSE);
    }
    QvexNoteFolderMade(host);
    QvexSecureNewEntry(host, true, security);
    return TRUE;
}

BOOL RemoveDirectoryW(LPCWSTR pathName) {
    const QvexPlatformScope platformScope;
    std::string host;
    if (!MapOrFail(pathName, &host)) return FALSE;
    struct stat info;
    if (lstat(host.c_str(), &info) != 0) return Fail(ErrorFromHost(errno, host), FALSE);
    // A folder link goes by itself; its target and what lies in it stay.
    bool folderLink = S_ISLNK(info.st_mode) && QvexLinkIsFolder(host);
    if (!S_ISDIR(info.st_mode) && !folderLink) return Fail(ERROR_DIRECTORY, FALSE);
    if (IsVolumeRoot(host)) return Fail(ERROR_ACCESS_DENIED, FALSE);
    if (QvexCheckFileDelete(host) != ERROR_SUCCESS) return Fail(ERROR_ACCESS_DENIED, FALSE);
    if (folderLink) return unlink(host.c_str()) == 0 ? TRUE : Fail(ErrorFromHost(errno, host), FALSE);
    if (rmdir(host.c_str()) != 0) {
        return Fail(errno == EEXIST || errno == ENOTEMPTY ? ERROR_DIR_NOT_EMPTY : ErrorFromHost(errno, host), FALSE);
    }
    QvexForgetEntrySecurity(host);  // the folder was empty: nothing below it kept security
    return TRUE;
}

HANDLE FindFirstFileW(LPCWSTR pattern, WIN32_FIND_DATAW* findData) {
    const QvexPlatformScope platformScope;
    if (pattern == nullptr || findData == nullptr) return Fail(ERROR_INVALID_PARAMETER, INVALID_HANDLE_VALUE);
    std::u16string text(pattern);
    size_t split = text.find_last_of(u"\\/");
    if (split == std::u16string::npos) return Fail(ERROR_PATH_NOT_FOUND, INVALID_HANDLE_VALUE);
    std::u16string folderPart = text.substr(0, split + 1);
    std::u16string namePattern = text.substr(split + 1);
    if (namePattern.empty()) return Fail(ERROR_FILE_NOT_FOUND, INVALID_HANDLE_VALUE);
    std::string folder;
    if (!MapOrFail(folderPart.c_str(), &folder)) return INVALID_HANDLE_VALUE;
    if (!IsFolder(folder)) return Fail(ERROR_PATH_NOT_FOUND, INVALID_HANDLE_VALUE);

    auto search = std::make_shared<FindObject>();
    WIN32_FIND_DATAW data;
    if (namePattern.find_first_of(u"*?") == std::u16string::npos) {
        // A plain name: the one entry it resolves to, under its name on disk.
        std::string host;
        if (!MapOrFail(pattern, &host)) return INVALID_HANDLE_VALUE;
        std::u16string name = namePattern == u"." || namePattern == u".."
                                  ? namePattern
                                  : QvexUtf8ToUtf16(host.substr(host.rfind('/') + 1));
        if (MakeFindData(host, name, &data)) search->entries.push_back(data);
    } else {
        std::vector<std::pair<std::u16string, std::string>> names;  // UTF-16 name, host name
        if (DIR* dir = opendir(folder.c_str())) {
            while (dirent* entry = readdir(dir)) {
                std::string hostName = entry->d_name;
                if (hostName == "." || hostName == "..") continue;
                std::u16string name = QvexUtf8ToUtf16(hostName);
                if (MatchesPattern(namePattern, name)) names.emplace_back(name, hostName);
            }
            closedir(dir);
        }
        auto folded = [](const std::u16string& name) {
            std::u16string out = name;
            for (WCHAR& c : out) c = QvexFoldCase(c);
            return out;
        };
        std::sort(names.begin(), names.end(),
                  [&](const auto& a, const auto& b) { return folded(a.first) < folded(b.first); });
        if (!IsVolumeRoot(folder)) {
            if (MatchesPattern(namePattern, u"..")) names.insert(names.begin(), {u"..", ""});
            if (MatchesPattern(namePattern, u".")) names.insert(names.begin(), {u".", ""});
        }
        for (const auto& [name, hostName] : names) {
            std::string host = name == u"." ? folder : name == u".." ? ParentOf(folder) : folder + "/" + hostName;
            if (MakeFindData(host, name, &data)) search->entries.push_back(data);
        }
    }
    if (search->entries.empty()) return Fail(ERROR_FILE_NOT_FOUND, INVALID_HANDLE_VALUE);
    *findData = search->entries[0];
    search->next = 1;
    return QvexNewHandle(search);
}

BOOL FindNextFileW(HANDLE find, WIN32_FIND_DATAW* findData) {
    const QvexPlatformScope platformScope;
    auto search = QvexLookupHandleAs<FindObject>(find);
    if (!search) return Fail(ERROR_INVALID_HANDLE, FALSE);
    if (findData == nullptr) return Fail(ERROR_INVALID_PARAMETER, FALSE);
    if (search->next >= search->entries.size()) return Fail(ERROR_NO_MORE_FILES, FALSE);
    *findData = search->entries[search->next++];
    return TRUE;
}

BOOL FindClose(HANDLE find) {
    const QvexPlatformScope platformScope;
    if (!QvexLookupHandleAs<FindObject>(find)) return Fail(ERROR_INVALID_HANDLE, FALSE);
    return CloseHandle(find);
}

HANDLE CreateFileMappingW(HANDLE file, LPSECURITY_ATTRIBUTES /*security*/, DWORD protect, DWORD maximumSizeHigh,
                          DWORD maximumSizeLow, LPCWSTR name) {
    const QvexPlatformScope platformScope;
    auto object = QvexLookupHandleAs<FileObject>(file);
    if (!object) return Fail(ERROR_INVALID_HANDLE, HANDLE{nullptr});
    if (protect != PAGE_READONLY || name != nullptr) return Fail(ERROR_INVALID_PARAMETER, HANDLE{nullptr});
    if (!object->canRead) return Fail(ERROR_ACCESS_DENIED, HANDLE{nullptr});
    struct stat info;
    if (fstat(object->fd, &info) != 0) return Fail(ErrorFromHost(errno, {}), HANDLE{nullptr});
    auto fileSize = static_cast<uint64_t>(info.st_size);
    uint64_t size = static_cast<uint64_t>(maximumSizeHigh) << 32 | maximumSizeLow;
    if (size == 0) {
        if (fileSize == 0) return Fail(ERROR_FILE_INVALID, HANDLE{nullptr});
        size = fileSize;
    } else if (size > fileSize) {
        // A read-only mapping cannot grow the file.
        return Fail(ERROR_INVALID_PARAMETER, HANDLE{nullptr});
    }
    auto mapping = std::make_shared<MappingObject>();
    mapping->file = object;
    mapping->size = size;
    return QvexNewHandle(mapping);
}

LPVOID MapViewOfFile(HANDLE mapping, DWORD desiredAccess, DWORD offsetHigh, DWORD offsetLow, SIZE_T bytes) {
    const QvexPlatformScope platformScope;
    auto object = QvexLookupHandleAs<MappingObject>(mapping);
    if (!object) return Fail(ERROR_INVALID_HANDLE, LPVOID{nullptr});
    if (desiredAccess != FILE_MAP_READ) return Fail(ERROR_ACCESS_DENIED, LPVOID{nullptr});
    uint64_t offset = static_cast<uint64_t>(offsetHigh) << 32 | offsetLow;
    if (offset % 65536 != 0 || offset >= object->size) return Fail(ERROR_INVALID_PARAMETER, LPVOID{nullptr});
    uint64_t length = bytes == 0 ? object->size - offset : bytes;
    if (length > object->size - offset) return Fail(ERROR_ACCESS_DENIED, LPVOID{nullptr});
    const bool copied = length <= kCopiedViewLimit;
    void* view = copied ? CopyView(object->file->fd, offset, length)
                        : mmap(nullptr, length, PROT_READ, MAP_SHARED, object->file->fd, static_cast<off_t>(offset));
    if (view == nullptr || view == MAP_FAILED) return Fail(ERROR_NOT_ENOUGH_MEMORY, LPVOID{nullptr});
    std::lock_guard<std::mutex> guard(viewLock);
    views[reinterpret_cast<uintptr_t>(view)] = copied ? 0 : length;
    return view;
}

BOOL UnmapViewOfFile(LPCVOID baseAddress) {
    const QvexPlatformScope platformScope;
    size_t length = 0;
    {
        std::lock_guard<std::mutex> guard(viewLock);
        auto it = views.find(reinterpret_cast<uintptr_t>(baseAddress));
        if (it == views.end()) return Fail(ERROR_INVALID_ADDRESS, FALSE);
        length = it->second;
        views.erase(it);
    }
    if (length == 0) std::free(const_cast<void*>(baseAddress));
    else munmap(const_cast<void*>(baseAddress), length);
    return TRUE;
}

// Files keep no process-wide state of their own: open files, searches and
// mappings go with the handle table, and views still mapped stay readable for
// whoever holds them until they are unmapped.
void QvexResetFiles() {
    const QvexPlatformScope platformScope;
    QvexFailFileWritesAfter(-1);
    QvexForgetLeftoverLooks();
}
