// A lock word in a lock file: the first bytes of the file, mapped shared by every
// process that takes the lock, so that a hold which meets no other holder costs no
// system call. The word holds its holder's process id; a process that waits marks
// it and sleeps on it, and the holder that lets go of a marked word wakes one.
// A process that dies holding the word cannot let go, so each process that uses a
// lock file shows it is alive by a read lock of its own on one byte of the file (far
// past its end, at a place given by its process id) for as long as it has the file
// open, which the system drops when the process ends; a waiter that has slept a
// while without the word coming free looks, and takes over the hold of a holder no
// open file shows alive. The stored files' locks and the named mutexes both live on
// such words.
// Every user's process writes the lock file, so any of them may cut it short under
// a mapping: a touch of the word then faults, which is caught and answered as
// `Cut` (the file is opened and made ready again, or the hold fails), never as the
// end of the process. Garbage in the word reads as a holder no open file shows
// alive, and is taken over.
#pragma once

#include <chrono>
#include <cstdint>

struct QvexLockPage {
    uint32_t magic;  // set once the word is ready for use
    uint32_t word;   // 0 when free, else the holder's process id, with a waiter mark
};

// What a lock file held the old way (flock, with its first byte '1' while held and
// '0' after) says when it is given its word: nothing, or, for a '1', that a holder
// died holding it.
enum class QvexOldLockMark { None, HeldByte };

// Maps the word of lock file `fd`, open for reading and writing, shared, and shows
// this process alive to the word's other users; null where the file system takes
// neither the mapping nor the byte locks, and the file is then held with flock. A
// file without a ready word (new, of the old layout, or cut short) is grown and
// given one under flock, which every other process making it ready, or holding it
// the old way, takes too; a word found there is kept (a live holder's stays his).
// Null with errno EIO where the file is cut again each time it is made ready: the
// caller then holds nothing, and must not fall back to flock.
QvexLockPage* QvexMapLockPage(int fd, QvexOldLockMark oldMark);

// Unmaps `*page` (this process's copy of the mapping only) and clears it.
void QvexUnmapLockPage(QvexLockPage** page);

enum class QvexWordTake {
    Taken,
    TakenFromDeadHolder,  // its holder ended without letting go
    TimedOut,
    Cut,  // the lock file was cut short under the mapping: nothing is held
};

// Takes the word of `page` (mapped from `fd`) for this process, waiting while a
// live holder keeps it: for ever, or until `deadline`, when the holder is looked at
// once more before giving up, so that a hold a dead process left is taken even by a
// wait that cannot wait.
QvexWordTake QvexTakeLockWord(QvexLockPage* page, int fd, bool forever,
                              std::chrono::steady_clock::time_point deadline);

// Lets go of the word this process holds, waking one waiter when one is marked
// (nothing where the file was cut short meanwhile).
void QvexReleaseLockWord(QvexLockPage* page);

// flock(fd, operation), again while a signal interrupts it.
void QvexFlockRetrying(int fd, int operation);
