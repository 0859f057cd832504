// Host-side file helpers shared by the stand-in's persisted stores (spooler,
// registry, INI files, lock files): folders, whole-file replacement by rename, the
// lock file that serialises a store's changes across processes, and the escaping of
// names inside the stores' text lines.
#pragma once

#include <sys/stat.h>
#include <sys/types.h>

#include <ctime>

#include <mutex>
#include <string>

#include "platform/wintypes.h"

// Creates `folder` and its missing parents (0755: no umask widens them); true when
// it exists afterwards.
bool QvexMakeHostFolders(const std::string& folder);

// Replaces `path` with `bytes` in one step: a temporary file beside it (of a name no
// other writer uses) renamed into place, so a reader never sees a half-written file.
// Where it replaces a file that holds bytes, the new bytes reach the disk before
// the rename and the rename before the answer (the folder is flushed), so a power
// loss leaves the old file or the new one; a new or empty file loses nothing to a
// crash and is not flushed. A new
// file is given `mode` exactly, whatever the umask (0: the mode its folder's files
// have, as QvexNewFileMode says); an existing one keeps its mode, owner, group and the
// access entries the stand-in keeps for it. Where the folder takes no new file (or
// the file's owner cannot be given to a new one) but the file itself is writable,
// the bytes are written into the file in place. False with errno set when it fails;
// the temporary file is then removed.
// `No` skips the flushes for a file whose bytes are only a hint, rebuilt from others
// when a power loss takes them (it still never shows half-written).
enum class QvexReplaceFlush { WhereBytesAreReplaced, No };
bool QvexReplaceHostFile(const std::string& path, const std::string& bytes, mode_t mode = 0,
                         QvexReplaceFlush flush = QvexReplaceFlush::WhereBytesAreReplaced);
// The mode a new stored file at host path `path` is given, whatever the umask: the
// mode its folder's files have, which is the folder's read bits, and its owner's
// write bit; never execute, and never write for anyone but the owner (a folder
// open to all gives files every user reads and its owner writes). 0644 where the
// folder cannot be looked at.
mode_t QvexNewFileMode(const std::string& path);
// Flushes the folder holding `path`, so that a rename into it survives a power loss.
// Nothing is flushed in a folder this process made (QvexFolderMadeHere).
void QvexFlushHostFolder(const std::string& path);
// Notes that this process made folder `path` (a new machine root's folders, made
// by the first run). Until another process writes there, nothing in such a folder
// is flushed: the folder's own entry has reached no disk, so a power loss may take
// it with every file in it whatever was flushed inside, and a flush of a file there
// buys nothing a file made new (which is not flushed) does not already have. The
// files of a new root become durable as the system writes them back, and from
// the next process on every replacement flushes its data, renames and flushes the
// folder, in that order.
void QvexNoteFolderMade(const std::string& path);
// True when the folder holding host file `path` was made by this process.
bool QvexFolderMadeHere(const std::string& path);
// Removes, beside host file `path`, the temporary copies of rewrites whose writer
// is gone (killed in the middle of a rewrite): copies older than half a minute of
// no process now, or of a process that started after the copy was last written.
// One process looks through one folder at most once a minute; QvexReplaceHostFile
// does it itself, and every writer that changes a file without it (an append, a
// change in place) calls this.
void QvexRemoveLeftoverCopies(const std::string& path);
// Forgets when this process last looked through each folder, so that the next
// writer there looks at once (a reset platform, or a test).
void QvexForgetLeftoverLooks();
// The whole of open file `fd` into `bytes`, read from its start with `expected` (its
// size as last seen) as the first guess. False when a read fails (`bytes` then empty).
bool QvexReadHostDescriptor(int fd, std::string* bytes, size_t expected);
// True when open file `fd` holds exactly `bytes`, read from its start a piece at a
// time into a buffer of the thread's own (no copy of the file's size is made).
bool QvexHostDescriptorHolds(int fd, const std::string& bytes);
// The whole of host file `path` into `bytes`: one read where the file is as long as
// its status says. False when it cannot be opened or read or is no plain file (`bytes` then
// empty).
bool QvexReadHostFile(const std::string& path, std::string* bytes);
// How many of `count` bytes a write of the stand-in's files may put now: all of
// them unless a test has set the failure hook (QvexFailFileWritesAfter in files.h),
// which lets through what is left of its allowance and then fails every write.
size_t QvexFileWriteAllowance(size_t count);

// What tells one version of a host file from another: identity, size and change
// times. The file system stamps times with a coarse clock, so a version stamped
// within the clock tick it was looked at (`racy`) may share its times with a write
// still to come; its bytes must be compared before anything kept from it is used.
// A file system that keeps whole seconds only (no sub-second part in either time)
// can hide a change for up to a second, so such a version is always racy.
struct QvexHostFileVersion {
    dev_t device = 0;
    ino_t inode = 0;
    off_t size = 0;
    timespec modified{}, changed{};
    bool racy = true;
};
// The version of `info` as seen now.
QvexHostFileVersion QvexVersionOf(const struct stat& info);
// True when `info` is the version `kept` and that version's times can be trusted.
bool QvexIsKeptVersion(const QvexHostFileVersion& kept, const struct stat& info);
// For tests: with `on`, every time looked at by the two calls above loses its
// sub-second part, as on a file system with whole-second times.
void QvexUseWholeSecondStamps(bool on);
// After a write of the caller's own into open file `fd`, made under the file's
// lock, where `before` is the file's status looked at under that lock before the
// write: answers the file's status and version, and makes that version one no
// later write leaves, so that it can be trusted at once with no look at the bytes.
// Where the file system stamped the write finely (later than the coarse clock,
// which a local file system does after a look at the times, and then gives any
// later change a later time still), the write's own time does it. Else the
// modification time is set to the present (by the fine clock, and past the time of
// the version it changed): a write stamps both times alike, so a version whose
// modification time differs from its change time is so left by no later write, and
// no other version set this way has its time; it is trusted where the time reads
// back exactly as set. Where neither holds (a file of another owner, a file system
// of coarser times) the version is what QvexVersionOf answers. False when the
// status cannot be read.
bool QvexSettleOwnWrite(int fd, const struct stat& before, struct stat* info, QvexHostFileVersion* version);

// Opens host file `path` (taken from open folder `at` when it is relative) with
// `flags` only when no component of it is a link; -1 with errno set otherwise
// (ELOOP or EXDEV for a link on the way, ENOSYS where the system cannot tell).
int QvexOpenWithoutLinks(const std::string& path, int flags, int at = -100 /* AT_FDCWD */);
// Opens host path `path` with `flags` (and `mode` for a file it makes) following no
// link below the machine root, in one step from the root's folder (which is opened
// as the host names it); a path elsewhere follows no link at all. -1 with errno set
// (ELOOP for a link on the way).
int QvexOpenBelowRoot(const std::string& path, int flags, mode_t mode = 0);

// The one opener of host files, which every store, every file call and every tool
// uses (scripts/check_layers.py refuses a file opened around it): a path below the
// machine root is reached through no link at any step, as QvexOpenBelowRoot does;
// a path elsewhere (the build's own resources, a file a user named for output) is
// opened as the host names it. -1 with errno set (ELOOP or EXDEV for a link).
int QvexOpenHostFile(const std::string& path, int flags, mode_t mode = 0);
// Renames host file `from` to `to` (replacing a file there), each folder reached
// as the opener reaches it, so that no link on the way leads the rename elsewhere;
// false with errno set.
bool QvexRenameHostFile(const std::string& from, const std::string& to);
// Gives existing host file `from` the further name `to`, each folder reached as
// the opener reaches it; false with errno set (EEXIST where `to` is taken).
bool QvexLinkHostFile(const std::string& from, const std::string& to);

// The modes of a lock folder and its lock files, given exactly whatever the umask;
// with `readOnlyServes`, a file that cannot be opened to write is opened to read.
struct QvexLockFileModes {
    mode_t folder;
    mode_t file;
    bool readOnlyServes;
};
// Opens (making it and its folders as needed) lock file `lockFile` to read and
// write, following no link below the machine root: each folder is opened from the
// one before, and the file from its folder, refusing links. A lock folder or file
// made here, or of this user with another mode, gets its mode from `modes`. The
// file must be a plain file of one name. Answers the descriptor with its status in
// *info; -1 with errno set (ELOOP for a link or a second name).
int QvexOpenLockFile(const std::string& lockFile, const QvexLockFileModes& modes, struct stat* info);

// The id of this process, asked of the system once per process (a forked child
// asks again).
pid_t QvexProcessId();

// The lock of one stored file, named by its host path, across threads and processes
// (a lock file under the machine root per file): shared to read a file that is
// changed in place, exclusive to change it. Every writer of a stored file holds it
// while it reads, changes and writes the file, so two writers never interleave and
// no change is lost. The lock is a word in a shared mapping of the lock file, so a
// hold no other process contends makes no system call; a shared hold is then as
// exclusive as any, and a process that ends holding it (killed, crashed) has its
// hold taken over by the next taker within a fraction of a second. Where the word
// cannot be mapped (a file system without shared mappings or byte locks, where
// every process falls back alike) the file is held with flock instead. One thread
// may nest its holds (a shared hold taken again exclusive is made exclusive); the
// hold is released when the last one ends, whichever thread ends it. Without a
// machine root it serialises the threads of this process only.
// The lock files lie in one sticky folder that every writer adds to (01777), each
// file 0666 whatever the umask, opened through no link; every user's writer takes
// the same word, and one that cannot open the file to write holds nothing
// (`Held()` false) and must not write. Once the word is taken, the lock file's path
// is looked at: a file removed with its folder or root, or replaced, since it was
// opened is let go and the one there now is taken, so that every hold taken after
// a removal is the same lock for every process.
class QvexStoredFileLock {
public:
    struct State;  // the in-process side of one lock file

    // The lock file kept open from an earlier hold is used while its path names it.
    // A caller that looks under the lock at a stored file it holds open, and lets
    // go and takes the lock again without this where that file's path no longer
    // names it (a root removed or restored from a copy changes it), may pass
    // `rootVouchedFor`: the lock file is then not looked at when taken, and the
    // caller asks Confirmed() before it reads the stored file from the disk or
    // writes it. A caller that finds the file as it last knew it and has nothing to
    // write needs no look at the lock file at all: its answer holds at its look at
    // the file, whichever lock other processes hold.
    QvexStoredFileLock(const std::string& hostPath, bool exclusive, bool rootVouchedFor = false);
    // The same lock by its in-process side, as StateFor answered it.
    QvexStoredFileLock(State* state, bool exclusive, bool rootVouchedFor = false);
    ~QvexStoredFileLock();
    QvexStoredFileLock(const QvexStoredFileLock&) = delete;
    QvexStoredFileLock& operator=(const QvexStoredFileLock&) = delete;

    // The in-process side of the lock of `hostPath` under the machine root in use.
    // It lives as long as the process, so a caller that takes one file's lock on
    // every call may keep it while the root stands, and not name the lock file each
    // time.
    static State* StateFor(const std::string& hostPath);

    // False when the lock file could not be taken: the caller holds no lock, and
    // errno (right after the constructor) tells why (EACCES where this user may not
    // make or write it, ELOOP for a link).
    bool Held() const { return held_; }

    // Whether the lock file held still has its name (its folder removed takes it),
    // asked once a hold: always true for a hold taken without `rootVouchedFor`. False
    // when it has none: the hold excludes no other process, and the caller must
    // read and write nothing under it, let it go and take the lock without
    // `rootVouchedFor`, which takes the lock file there now.
    bool Confirmed();

private:
    State* state_;
    bool held_ = false;
};

// A lock file a store keeps open between its changes, so that a change costs two
// flock calls instead of a look for the folder, an open and a close. Guarded by the
// store's in-process lock; `depth` counts the nested holds of the thread that has it.
struct QvexKeptLockFile {
    std::string path;
    int fd = -1;
    pid_t owner = 0;  // the process that opened it: a forked child opens its own
    dev_t device = 0;  // and which file it is
    ino_t inode = 0;
    int depth = 0;
    bool held = false;  // the present hold has the file locked
};

// Holds `lockFile` (created 0644 with its folders, through no link below the root)
// locked with flock for the lock's life, after taking `inProcess` when given: the
// flock excludes other processes and other open descriptions, the recursive mutex
// lets one thread nest its changes. Once locked, the path must still name the file
// held (else it is opened afresh). With `kept` (which needs `inProcess`) the lock
// file stays open for the next hold. `Held()` is false when the file could not be
// locked.
class QvexHostFileLock {
public:
    explicit QvexHostFileLock(const std::string& lockFile, std::recursive_mutex* inProcess = nullptr,
                              QvexKeptLockFile* kept = nullptr);
    ~QvexHostFileLock();
    QvexHostFileLock(const QvexHostFileLock&) = delete;
    QvexHostFileLock& operator=(const QvexHostFileLock&) = delete;

    bool Held() const { return held_; }

private:
    std::recursive_mutex* inProcess_;
    QvexKeptLockFile* kept_;
    int fd_ = -1;
    bool held_ = false;
};

// The change lock of one store kept in host files (INI files, registry hives): the
// store's lock file, so that other processes' changes do not overwrite each other's,
// and an in-process lock of the store's own. `Store::LockFile()` names the lock file
// (empty: no file lock); each Store type has its own in-process lock.
template <class Store>
class QvexStoreChangeLock : public QvexHostFileLock {
public:
    QvexStoreChangeLock() : QvexHostFileLock(Store::LockFile(), &Mutex(), &Kept()) {}

private:
    static std::recursive_mutex& Mutex() {
        static auto* mutex = new std::recursive_mutex();
        return *mutex;
    }
    static QvexKeptLockFile& Kept() {
        static auto* kept = new QvexKeptLockFile();
        return *kept;
    }
};

// Text of a name inside a store's "key=value" line: UTF-8 with '%', line ends and,
// when asked, ',' written as "%xx".
std::string QvexEscapeHostText(const std::u16string& text, bool escapeComma);
std::u16string QvexUnescapeHostText(const std::string& text);
// 0-15 for a hexadecimal digit, -1 for any other byte.
int QvexHexDigitValue(char c);
