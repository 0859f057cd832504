// Host-side file helpers of the stand-in's persisted stores.

#include "platform/host_files.h"

#include <errno.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cstdio>

#include "platform/files.h"
#include "platform/unicode.h"
#include "platform/wide_text.h"

bool QvexMakeHostFolders(const std::string& folder) {
    // Every lock and store change asks: an existing folder costs one look.
    struct stat info;
    if (stat(folder.c_str(), &info) == 0 && S_ISDIR(info.st_mode)) return true;
    for (size_t at = 1; at <= folder.size(); ++at) {
        if (at == folder.size() || folder[at] == '/') {
            std::string part = folder.substr(0, at);
            if (mkdir(part.c_str(), 0777) != 0 && errno != EEXIST) return false;
        }
    }
    return stat(folder.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

namespace {

// The failure hook's allowance: bytes still to be written, or -1 with no hook.
std::atomic<long long> gWriteAllowance{-1};

}  // namespace

void QvexFailFileWritesAfter(long long bytes) {
    gWriteAllowance = bytes < 0 ? -1 : bytes;
}

size_t QvexFileWriteAllowance(size_t count) {
    long long left = gWriteAllowance.load();
    while (left >= 0) {
        const long long granted = static_cast<long long>(count) < left ? static_cast<long long>(count) : left;
        if (gWriteAllowance.compare_exchange_weak(left, left - granted)) return static_cast<size_t>(granted);
    }
    return count;
}

bool QvexReadHostDescriptor(int fd, std::string* bytes, size_t expected) {
    // One byte past the size expected, so a file that grew since is read on; a short
    // read is the end of a regular file, so a file of the expected size takes one call.
    bytes->resize(expected + 1);
    size_t have = 0;
    for (;;) {
        if (have == bytes->size()) bytes->resize(bytes->size() * 2);
        const ssize_t got = pread(fd, bytes->data() + have, bytes->size() - have, off_t(have));
        if (got < 0 && errno == EINTR) continue;
        if (got < 0) {
            bytes->clear();
            return false;
        }
        have += size_t(got);
        if (got == 0 || have < bytes->size()) break;
    }
    bytes->resize(have);
    return true;
}

bool QvexReadHostFile(const std::string& path, std::string* bytes) {
    bytes->clear();
    const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return false;
    struct stat info;
    const bool read = fstat(fd, &info) == 0 && S_ISREG(info.st_mode) &&
                      QvexReadHostDescriptor(fd, bytes, size_t(info.st_size));
    close(fd);
    if (!read) bytes->clear();
    return read;
}

bool QvexReplaceHostFile(const std::string& path, const std::string& bytes, mode_t mode) {
    static std::atomic<unsigned> counter{0};
    std::string temporary = path + ".qvextmp" + std::to_string(getpid()) + "-" + std::to_string(counter++);
    int fd = open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, mode);
    if (fd < 0) return false;
    size_t done = 0;
    while (done < bytes.size()) {
        const size_t allowed = QvexFileWriteAllowance(bytes.size() - done);
        ssize_t put = allowed == 0 ? (errno = ENOSPC, -1) : write(fd, bytes.data() + done, allowed);
        if (put < 0 && errno == EINTR) continue;
        if (put <= 0) {
            int error = put < 0 ? errno : ENOSPC;
            close(fd);
            unlink(temporary.c_str());
            errno = error;
            return false;
        }
        done += static_cast<size_t>(put);
    }
    if (close(fd) != 0 || rename(temporary.c_str(), path.c_str()) != 0) {
        int error = errno;
        unlink(temporary.c_str());
        errno = error;
        return false;
    }
    return true;
}

QvexHostFileVersion QvexVersionOf(const struct stat& info) {
    QvexHostFileVersion version;
    version.device = info.st_dev;
    version.inode = info.st_ino;
    version.size = info.st_size;
    version.modified = info.st_mtim;
    version.changed = info.st_ctim;
    timespec now{};
    clock_gettime(CLOCK_REALTIME_COARSE, &now);
    auto before = [&](const timespec& t) {
        return t.tv_sec < now.tv_sec || (t.tv_sec == now.tv_sec && t.tv_nsec < now.tv_nsec);
    };
    version.racy = !before(info.st_mtim) || !before(info.st_ctim);
    return version;
}

bool QvexIsKeptVersion(const QvexHostFileVersion& kept, const struct stat& info) {
    auto same = [](const timespec& a, const timespec& b) { return a.tv_sec == b.tv_sec && a.tv_nsec == b.tv_nsec; };
    return !kept.racy && kept.device == info.st_dev && kept.inode == info.st_ino && kept.size == info.st_size &&
           same(kept.modified, info.st_mtim) && same(kept.changed, info.st_ctim);
}

namespace {

// Opens `lockFile` for locking, with its folders; -1 when it cannot be opened.
int OpenLockFile(const std::string& lockFile) {
    QvexMakeHostFolders(lockFile.substr(0, lockFile.rfind('/')));
    return open(lockFile.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
}

// True when `kept` still names `lockFile` as it is on disk for this process: a file
// removed with its machine root, or one inherited over fork, is opened afresh.
bool IsKeptLockUsable(const QvexKeptLockFile& kept, const std::string& lockFile) {
    struct stat info;
    return kept.fd >= 0 && kept.owner == getpid() && kept.path == lockFile && fstat(kept.fd, &info) == 0 &&
           info.st_nlink > 0;
}

void TakeFileLock(int fd) {
    while (flock(fd, LOCK_EX) != 0 && errno == EINTR) {
    }
}

}  // namespace

QvexHostFileLock::QvexHostFileLock(const std::string& lockFile, std::recursive_mutex* inProcess,
                                   QvexKeptLockFile* kept)
    : inProcess_(inProcess), kept_(inProcess != nullptr ? kept : nullptr) {
    if (inProcess_ != nullptr) inProcess_->lock();
    if (lockFile.empty()) {
        kept_ = nullptr;
        return;
    }
    if (kept_ == nullptr) {
        fd_ = OpenLockFile(lockFile);
        if (fd_ >= 0) TakeFileLock(fd_);
        return;
    }
    if (kept_->depth++ > 0) return;  // a nested hold: the file is locked already
    if (!IsKeptLockUsable(*kept_, lockFile)) {
        // An inherited descriptor is only closed: unlocking it would free the parent's lock.
        if (kept_->fd >= 0) close(kept_->fd);
        kept_->fd = OpenLockFile(lockFile);
        kept_->path = lockFile;
        kept_->owner = getpid();
    }
    if (kept_->fd >= 0) TakeFileLock(kept_->fd);
}

QvexHostFileLock::~QvexHostFileLock() {
    if (kept_ != nullptr) {
        if (--kept_->depth == 0 && kept_->fd >= 0) flock(kept_->fd, LOCK_UN);
    } else if (fd_ >= 0) {
        close(fd_);
    }
    if (inProcess_ != nullptr) inProcess_->unlock();
}

int QvexHexDigitValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

std::string QvexEscapeHostText(const std::u16string& text, bool escapeComma) {
    std::string out;
    for (char c : widetext::ToUtf8(text)) {
        if (c == '%' || c == '\n' || c == '\r' || (escapeComma && c == ',')) {
            char code[4];
            std::snprintf(code, sizeof code, "%%%02x", static_cast<unsigned char>(c));
            out += code;
        } else {
            out.push_back(c);
        }
    }
    return out;
}

std::u16string QvexUnescapeHostText(const std::string& text) {
    std::string out;
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '%' && i + 2 < text.size() && QvexHexDigitValue(text[i + 1]) >= 0 &&
            QvexHexDigitValue(text[i + 2]) >= 0) {
            out.push_back(static_cast<char>(QvexHexDigitValue(text[i + 1]) * 16 + QvexHexDigitValue(text[i + 2])));
            i += 2;
        } else {
            out.push_back(text[i]);
        }
    }
    return QvexUtf8ToUtf16(out);
}
