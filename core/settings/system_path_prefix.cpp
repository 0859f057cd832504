// Expansion of the system prefixes of configured paths.

#include "core/settings/system_path_prefix.h"

#include "core/settings/wide_text_ops.h"
#include "platform/system.h"

int ExpandSystemPathPrefix(WCHAR* path, int capacity, SettingsContext* /*ctx*/) {
    if (path == nullptr || path[0] == 0) return 0;
    if (path[1] == u':') return 1;
    int length = wtext::Length(path);
    if (length >= MAX_PATH || capacity <= 0) return 0;
    WCHAR result[2 * MAX_PATH];
    int used = 0;
    if (int prefix = wtext::PrefixLengthNoCase(path, kSystemDriveToken)) {
        // The drive root is the first three characters of the system directory; the
        // remainder follows as written, so "%SYSTEMDRIVE%\x" gives "C:\\x".
        WCHAR system[MAX_PATH];
        UINT systemLength = GetSystemDirectoryW(system, MAX_PATH);
        int rest = length - prefix;
        if (systemLength < 3 || static_cast<int>(systemLength) >= capacity || capacity < rest + 4) {
            path[0] = 0;
            return 0;
        }
        for (int i = 0; i < 3; ++i) result[used++] = system[i];
        for (int i = 0; i < rest; ++i) result[used++] = path[prefix + i];
    } else if (int prefix = wtext::PrefixLengthNoCase(path, kSystemRootToken)) {
        WCHAR windows[MAX_PATH];
        UINT windowsLength = GetWindowsDirectoryW(windows, MAX_PATH);
        int rest = length - prefix;
        if (windowsLength == 0 || windowsLength >= MAX_PATH || static_cast<int>(windowsLength) + 1 + rest + 1 > capacity) {
            path[0] = 0;
            return 0;
        }
        for (UINT i = 0; i < windowsLength; ++i) result[used++] = windows[i];
        result[used++] = u'\\';
        for (int i = 0; i < rest; ++i) result[used++] = path[prefix + i];
    } else {
        return 0;
    }
    if (used + 1 > capacity) {
        path[0] = 0;
        return 0;
    }
    for (int i = 0; i < used; ++i) path[i] = result[i];
    path[used] = 0;
    return path[0];
}
