// File versions read by name or by handle, and when one may be trusted.

#include "core/store/file_versions.h"

#include "platform/files.h"
#include "platform/system.h"

namespace {

// 100-ns units in a second: a version is trusted only once its change time is this
// far behind the moment it was checked, so that no later write can share its times.
constexpr LONGLONG kSettledUnits = 10000000;

}  // namespace

LONGLONG FileTimeNow() {
    FILETIME now{};
    GetSystemTimeAsFileTime(&now);
    return static_cast<LONGLONG>((static_cast<ULONGLONG>(now.dwHighDateTime) << 32) | now.dwLowDateTime);
}

bool ReadFileVersionByName(LPCWSTR path, FileVersion* version) {
    FILE_STAT_BASIC_INFORMATION stat{};
    if (!GetFileInformationByName(path, FileStatBasicByNameInfo, &stat, sizeof(stat))) return false;
    version->volume = static_cast<DWORD>(stat.VolumeSerialNumber.QuadPart);
    version->index = static_cast<ULONGLONG>(stat.FileId.QuadPart);
    version->size = static_cast<ULONGLONG>(stat.EndOfFile.QuadPart);
    version->created = stat.CreationTime.QuadPart;
    version->written = stat.LastWriteTime.QuadPart;
    version->changed = stat.ChangeTime.QuadPart;
    return true;
}

bool ReadFileVersion(HANDLE file, FileVersion* version) {
    BY_HANDLE_FILE_INFORMATION identity{};
    FILE_BASIC_INFO basic{};
    if (file == INVALID_HANDLE_VALUE || !GetFileInformationByHandle(file, &identity) ||
        !GetFileInformationByHandleEx(file, FileBasicInfo, &basic, sizeof(basic)))
        return false;
    version->volume = identity.dwVolumeSerialNumber;
    version->index = (static_cast<ULONGLONG>(identity.nFileIndexHigh) << 32) | identity.nFileIndexLow;
    version->size = (static_cast<ULONGLONG>(identity.nFileSizeHigh) << 32) | identity.nFileSizeLow;
    version->created = basic.CreationTime.QuadPart;
    version->written = basic.LastWriteTime.QuadPart;
    version->changed = basic.ChangeTime.QuadPart;
    return true;
}

bool IsSettled(const FileVersion& version, LONGLONG checkedAt) {
    constexpr LONGLONG kSecond = 10000000;
    const bool wholeSeconds = version.written % kSecond == 0 && version.changed % kSecond == 0;
    return !wholeSeconds && version.changed + kSettledUnits < checkedAt;
}
