// File steps of the installation: INI writes that keep a file's last-write time.
#pragma once

#include "platform/wintypes.h"

// Writes an INI value (null deletes the key) keeping the file's last-write time.
int WriteIniKeepFileTime(const WCHAR* section, const WCHAR* key, const WCHAR* value, const WCHAR* file);
