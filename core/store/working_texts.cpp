// Per-context texts of the store. The working record has no room for them yet, so
// they live per thread: a context is used by one thread at a time, and a caller
// holds an answered text only until its next call of the same kind, which is the
// rule the working record's own buffers follow.

#include "core/store/working_texts.h"

namespace {

thread_local WCHAR driverDirectory[MAX_PATH];
thread_local WCHAR driverIniPath[kDriverIniPathLength];
thread_local WCHAR modelDatabaseName[kModelDatabaseNameLength];

}  // namespace

WCHAR* DriverDirectoryBuffer(SettingsContext* /*ctx*/) {
    return driverDirectory;
}

WCHAR* DriverIniPathBuffer(SettingsContext* /*ctx*/) {
    return driverIniPath;
}

WCHAR* ModelDatabaseNameBuffer(SettingsContext* /*ctx*/) {
    return modelDatabaseName;
}
