// The spooler's store under the machine root, shared by the printer and driver
// records and the job records: one lock file around every change, and one reader of
// the stored "key=value" lines.
#pragma once

#include <istream>
#include <string>
#include <utility>
#include <vector>

#include "platform/host_files.h"
#include "platform/wintypes.h"

// Holds the spooler's lock file while stored records are read, changed and written
// back; every process on the machine root takes the same file.
class QvexSpoolerLock : public QvexHostFileLock {
public:
    QvexSpoolerLock();
};

// Appends the "key=value" lines of `in` to `lines`; lines without "=" are skipped.
void QvexSplitStoredLines(std::istream& in, std::vector<std::pair<std::string, std::string>>* lines);

// True when `handle` is an open printer handle.
bool QvexIsPrinterHandle(HANDLE handle);
