// The small file and folder operations the install steps share: folders, wildcard
// deletes, the read-only attribute, the copy that refreshes a changed file, the
// user's LocalLow folder, and the INI write that keeps an administrator's file time.

#include "core/settings/wide_text_ops.h"
#include "core/store/file_helpers.h"
#include "core/store/ini_files.h"
#include "core/store/paths.h"
#include "platform/files.h"
#include "platform/handles.h"
#include "platform/modules.h"
#include "platform/shell.h"
#include "ui64/install/data_folders.h"
#include "ui64/install/install_files.h"

namespace {

using GetKnownFolderPathProc = HRESULT (*)(REFKNOWNFOLDERID, DWORD, HANDLE, LPWSTR*);
using TaskMemFreeProc = void (*)(LPVOID);

bool IsPresent(const WCHAR* path) { return GetFileAttributesW(path) != INVALID_FILE_ATTRIBUTES; }

}  // namespace

bool CreateFolder(const WCHAR* path) {
    if (path == nullptr || path[0] == 0) return false;
    return CreateDirectoryW(path, nullptr) || GetLastError() == ERROR_ALREADY_EXISTS;
}

int DeleteMatchingFiles(const WCHAR* pattern) {
    const WCHAR* name = FindFileBaseName(pattern);
    if (pattern == nullptr || name == pattern) return 0;
    const int folderLength = static_cast<int>(name - pattern);
    WCHAR path[MAX_PATH];
    WIN32_FIND_DATAW find;
    HANDLE search = FindFirstFileW(pattern, &find);
    if (search == INVALID_HANDLE_VALUE) return 0;
    int reset = 0;
    do {
        if (wtext::EqualNoCase(find.cFileName, u".") || wtext::EqualNoCase(find.cFileName, u"..")) continue;
        if (!wtext::CopyN(path, MAX_PATH, pattern, folderLength) || !wtext::Append(path, MAX_PATH, find.cFileName))
            continue;
        if (SetFileAttributesW(path, FILE_ATTRIBUTE_NORMAL)) {
            reset = 1;
            DeleteFileW(path);
        }
    } while (FindNextFileW(search, &find));
    FindClose(search);
    return reset;
}

int ClearReadOnlyAttribute(const WCHAR* path) {
    const DWORD attributes = GetFileAttributesW(path);
    if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_READONLY)) {
        const DWORD rest = attributes & ~static_cast<DWORD>(FILE_ATTRIBUTE_READONLY);
        SetFileAttributesW(path, rest != 0 ? rest : FILE_ATTRIBUTE_NORMAL);
    }
    return 1;
}

int CopyFileIfChanged(const WCHAR* target, const WCHAR* source, int type) {
    if (!IsDrivePath(target) || !IsDrivePath(source)) return 0;
    if (wtext::EqualNoCase(target, source)) return 1;
    if (type == 1) {
        if (IsPresent(target)) return 1;
        return IsPresent(source) && CopyFileResetAttributes(source, target, FALSE) ? 1 : 0;
    }
    if (!IsPresent(source)) return 0;
    // Equal times mean the same file: nothing is copied and the caller learns so.
    if (CompareFileWriteTimes(source, target, 0) == 1) return 0;
    if (IsPresent(target)) ForceDeleteFile(target);
    return CopyFileResetAttributes(source, target, FALSE) ? 1 : 0;
}

int GetLocalLowFolder(WCHAR* buffer, DWORD size) {
    if (buffer == nullptr || size == 0) return 0;
    HMODULE shell = LoadLibraryW(u"shell32.dll");
    HMODULE com = LoadLibraryW(u"ole32.dll");
    auto lookup = shell != nullptr
                      ? reinterpret_cast<GetKnownFolderPathProc>(GetProcAddress(shell, "SHGetKnownFolderPath"))
                      : nullptr;
    auto release = com != nullptr ? reinterpret_cast<TaskMemFreeProc>(GetProcAddress(com, "CoTaskMemFree")) : nullptr;
    int found = 0;
    if (lookup != nullptr && release != nullptr) {
        LPWSTR path = nullptr;
        if (lookup(FOLDERID_LocalAppDataLow, 0, nullptr, &path) == S_OK && path != nullptr)
            found = wtext::Copy(buffer, static_cast<int>(size), path);
        if (path != nullptr) release(path);
    }
    if (com != nullptr) FreeLibrary(com);
    if (shell != nullptr) FreeLibrary(shell);
    return found;
}

int WriteIniKeepFileTime(const WCHAR* section, const WCHAR* key, const WCHAR* value, const WCHAR* file) {
    FILETIME lastWrite{};
    WIN32_FILE_ATTRIBUTE_DATA before{};
    bool known = GetFileAttributesExW(file, GetFileExInfoStandard, &before) != FALSE;
    HANDLE handle = INVALID_HANDLE_VALUE;
    if (known) {
        lastWrite = before.ftLastWriteTime;
    } else {
        // Opening creates a missing file, as the write would.
        handle = CreateFileW(file, GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                             OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
        if (handle != INVALID_HANDLE_VALUE) {
            known = GetFileTime(handle, nullptr, nullptr, &lastWrite) != FALSE;
            CloseHandle(handle);
        }
    }
    const BOOL written = WriteIniString(section, key, value, file);
    // A write that left the file alone (a key removed that was not there, a value
    // written that it held) leaves the time as it was: setting it again would still
    // mark the file changed for every reader that keeps it.
    WIN32_FILE_ATTRIBUTE_DATA now{};
    if (known && GetFileAttributesExW(file, GetFileExInfoStandard, &now) &&
        now.ftLastWriteTime.dwLowDateTime == lastWrite.dwLowDateTime &&
        now.ftLastWriteTime.dwHighDateTime == lastWrite.dwHighDateTime)
        return written;
    if (known) {
        // The INI may have been replaced by the write: the time goes on the file as it now is.
        handle = CreateFileW(file, GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING,
                             FILE_ATTRIBUTE_NORMAL, nullptr);
        if (handle != INVALID_HANDLE_VALUE) {
            SetFileTime(handle, nullptr, nullptr, &lastWrite);
            CloseHandle(handle);
        }
    }
    return written;
}
