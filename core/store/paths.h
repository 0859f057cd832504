// Folders and file paths of the driver: every place in the core that needs a file
// name asks here.
#pragma once

#include "platform/wintypes.h"

// Writes the printer's driver directory, ending in a backslash, into `buffer` (at
// most `capacity` characters with the terminator): the folder of the driver file,
// or the system directory's "\spool\drivers\w32x86\2\" when the driver information
// cannot be read. Answers the buffer.
WCHAR* GetDriverDirectoryOfPrinter(WCHAR* buffer, int capacity, HANDLE printer);
