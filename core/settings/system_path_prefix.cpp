// Expansion of the system prefixes of configured paths and folder settings.

#include "core/settings/system_path_prefix.h"

#include "core/settings/wide_text_ops.h"
#include "platform/system.h"

int ExpandSystemPrefix(const WCHAR* text, WCHAR* out, int capacity, SystemPrefixForm form) {
    if (text == nullptr || out == nullptr || capacity <= 0) return kSystemPrefixAbsent;
    const int length = wtext::Length(text);
    if (length >= MAX_PATH) return kSystemPrefixAbsent;
    const bool filePath = form == SystemPrefixForm::kFilePath;
    WCHAR directory[MAX_PATH];
    UINT directoryLength = 0;
    int taken = 0;     // characters of the directory that stand for the prefix
    bool separator = false;
    int prefix = wtext::PrefixLengthNoCase(text, kSystemDriveToken);
    if (prefix != 0) {
        directoryLength = filePath ? GetSystemDirectoryW(directory, MAX_PATH) : GetWindowsDirectoryW(directory, MAX_PATH);
        taken = filePath ? 3 : 2;
    } else if (form != SystemPrefixForm::kFolderSettingDriveOnly &&
               (prefix = wtext::PrefixLengthNoCase(text, kSystemRootToken)) != 0) {
        directoryLength = GetWindowsDirectoryW(directory, MAX_PATH);
        taken = static_cast<int>(directoryLength);
        separator = filePath;
    } else {
        return kSystemPrefixAbsent;
    }
    const int rest = length - prefix;
    const int used = taken + (separator ? 1 : 0) + rest;
    // The file-path form also refuses a system directory as long as the capacity,
    // however short the result would be.
    if (directoryLength == 0 || directoryLength >= MAX_PATH || static_cast<int>(directoryLength) < taken ||
        (filePath && static_cast<int>(directoryLength) >= capacity) || used + 1 > capacity) {
        out[0] = 0;
        return kSystemPrefixFailed;
    }
    int at = 0;
    for (int i = 0; i < taken; ++i) out[at++] = directory[i];
    if (separator) out[at++] = u'\\';
    for (int i = 0; i < rest; ++i) out[at++] = text[prefix + i];
    out[at] = 0;
    return kSystemPrefixExpanded;
}

int ExpandSystemPathPrefix(WCHAR* path, int capacity, SettingsContext* /*ctx*/) {
    if (path == nullptr || path[0] == 0) return 0;
    if (path[1] == u':') return 1;
    if (capacity <= 0) return 0;
    // The prefix and the rest may each be nearly MAX_PATH long.
    WCHAR result[2 * MAX_PATH];
    const int room = capacity < 2 * MAX_PATH ? capacity : 2 * MAX_PATH;
    const int answer = ExpandSystemPrefix(path, result, room, SystemPrefixForm::kFilePath);
    if (answer == kSystemPrefixAbsent) return 0;
    if (answer == kSystemPrefixFailed) {
        path[0] = 0;
        return 0;
    }
    wtext::Copy(path, capacity, result);
    return path[0];
}
