// File helpers of the store: existence, forced delete, copies, write-time checks,
// the refresh of a file from the driver directory, raw transfers and the data
// folder named in printer data.

#include "core/store/file_helpers.h"

#include "core/settings/text_buffers.h"
#include "core/settings/wide_text_ops.h"
#include "core/store/paths.h"
#include "platform/files.h"
#include "platform/handles.h"
#include "platform/heap.h"
#include "platform/spooler.h"

namespace {

// The last-write time of a file opened without access rights; false when it does
// not open.
bool ReadWriteTime(const WCHAR* path, ULONGLONG* time) {
    HANDLE file = CreateFileW(path, 0, FILE_SHARE_READ, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) return false;
    FILETIME written = {};
    BOOL ok = GetFileTime(file, nullptr, nullptr, &written);
    CloseHandle(file);
    *time = (static_cast<ULONGLONG>(written.dwHighDateTime) << 32) | written.dwLowDateTime;
    return ok != 0;
}

// The copy step shared by the refreshes: kind 1 copies only a missing target; any
// other kind copies when CompareFileWriteTimes(source, target, mode) is 0, after
// deleting the old target.
int CopyByKind(const WCHAR* source, const WCHAR* target, int kind, int mode) {
    if (source[0] == 0 || target[0] == 0) return 0;
    if (wtext::EqualNoCase(source, target)) return 1;
    if (!FileExists(source)) return 0;
    if (kind == kSyncCopyWhenMissing) {
        if (FileExists(target)) return 1;
        return CopyFileResetAttributes(source, target, FALSE);
    }
    if (CompareFileWriteTimes(source, target, mode) != 0) return 0;
    if (FileExists(target)) ForceDeleteFile(target);
    return CopyFileResetAttributes(source, target, FALSE);
}

int ResolveDataFolder(HANDLE printer, const WCHAR* valueName, WCHAR* destination, int capacity) {
    constexpr int kTextLength = MAX_PATH + 1;  // one more than the value can fill
    auto* text = static_cast<WCHAR*>(AllocZeroedBuffer(kTextLength * sizeof(WCHAR)));
    auto* folder = static_cast<WCHAR*>(AllocZeroedBuffer(kTextLength * sizeof(WCHAR)));
    auto* find = static_cast<WIN32_FIND_DATAW*>(AllocZeroedBuffer(sizeof(WIN32_FIND_DATAW)));
    int result = -1;
    if (text != nullptr && folder != nullptr && find != nullptr) {
        result = 0;
        DWORD type = 0, needed = 0;
        // The value may come from a print server: it is terminated inside the
        // buffer before it is used as text.
        DWORD status = GetPrinterDataW(printer, valueName, &type, reinterpret_cast<BYTE*>(text),
                                       MAX_PATH * sizeof(WCHAR), &needed);
        if (status == ERROR_SUCCESS) text[needed / sizeof(WCHAR) < MAX_PATH ? needed / sizeof(WCHAR) : MAX_PATH] = 0;
        bool checkFolder = false, ready = false;
        if (status != ERROR_SUCCESS || text[0] == 0) {
            // no value: no folder
        } else if (wtext::StartsWithNoCase(text, u"%SYSTEMROOT%")) {
            int length = GetWindowsFolder(folder, kTextLength);
            checkFolder = length > 0 && wtext::Append(folder, kTextLength, text + 12) &&
                          wtext::Length(folder) + 47 < MAX_PATH;
        } else if (wtext::StartsWithNoCase(text, u"%USERPROFILE%")) {
            int length = GetUserDataFolder(folder, kTextLength, printer);
            if (length == 0)
                result = -1;
            else
                ready = length + 41 < MAX_PATH;
        } else {
            checkFolder = wtext::Copy(folder, kTextLength, text) && wtext::Length(folder) + 47 < MAX_PATH;
        }
        if (checkFolder) {
            HANDLE search = FindFirstFileW(folder, find);
            if (search != INVALID_HANDLE_VALUE) {
                FindClose(search);
                int length = wtext::Length(folder);
                ready = (length > 0 && folder[length - 1] == u'\\') || wtext::Append(folder, kTextLength, u"\\");
                ready = ready && wtext::Append(folder, kTextLength, kDataFolderLeaf);
            }
        }
        // A destination too small gets nothing and the answer says so.
        if (ready) result = destination != nullptr && wtext::Copy(destination, capacity, folder) ? 1 : 0;
    }
    if (text != nullptr) GlobalFree(text);
    if (folder != nullptr) GlobalFree(folder);
    if (find != nullptr) GlobalFree(find);
    return result;
}

}  // namespace

int FileExists(const WCHAR* path) {
    if (path == nullptr || path[0] == 0) return 0;
    HANDLE file = CreateFileW(path, GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) return 0;
    CloseHandle(file);
    return 1;
}

int ForceDeleteFile(const WCHAR* path) {
    if (path == nullptr || !SetFileAttributesW(path, FILE_ATTRIBUTE_NORMAL)) return 0;
    return DeleteFileW(path) ? 1 : 0;
}

int CopyFileResetAttributes(const WCHAR* source, const WCHAR* destination, BOOL failIfExists) {
    if (source == nullptr || destination == nullptr || !CopyFileW(source, destination, failIfExists)) return 0;
    // The copy must not inherit a read-only attribute from the driver's files.
    return SetFileAttributesW(destination, FILE_ATTRIBUTE_NORMAL) &&
                   SetFileAttributesW(destination, FILE_ATTRIBUTE_ARCHIVE)
               ? 1
               : 0;
}

int CompareFileWriteTimes(const WCHAR* first, const WCHAR* second, int mode) {
    if (mode != 0 && mode != 1) return 0;
    ULONGLONG firstTime = 0, secondTime = 0;
    if (first == nullptr || second == nullptr || !ReadWriteTime(first, &firstTime) ||
        !ReadWriteTime(second, &secondTime))
        return 0;
    return mode == 0 ? (firstTime == secondTime ? 1 : 0) : (secondTime >= firstTime ? 1 : 0);
}

int ReadFileBytes(HANDLE file, void* buffer, DWORD count) {
    DWORD moved = 0;
    if (!ReadFile(file, buffer, count, &moved, nullptr)) return -1;
    return static_cast<int>(moved);
}

int WriteFileBytes(HANDLE file, const void* buffer, DWORD count) {
    DWORD moved = 0;
    if (!WriteFile(file, buffer, count, &moved, nullptr)) return -1;
    return static_cast<int>(moved);
}

int SyncFileFromDriverFolder(const WCHAR* target, const WCHAR* sourceName, int kind, SettingsContext* ctx,
                             int compareMode) {
    if (target == nullptr) return 0;
    if (!IsDrivePath(target)) return CopyDriverFileToSystemFolder(target, sourceName, kind, ctx);
    WCHAR source[MAX_PATH] = {};
    MakeDriverFolderPath(source, MAX_PATH, sourceName != nullptr ? sourceName : FindFileBaseName(target), ctx);
    return CopyByKind(source, target, kind, compareMode);
}

int RefreshFileFromDriverFolder(const WCHAR* target, const WCHAR* sourceName, int kind, SettingsContext* ctx) {
    return SyncFileFromDriverFolder(target, sourceName, kind, ctx, 0);
}

int CopyDriverFileToSystemFolder(const WCHAR* name, const WCHAR* sourceName, int kind, SettingsContext* ctx) {
    if (name == nullptr) return 0;
    WCHAR source[MAX_PATH] = {}, target[MAX_PATH] = {};
    MakeDriverFolderPath(source, MAX_PATH, sourceName != nullptr ? sourceName : name, ctx);
    MakeSystemFolderPath(target, MAX_PATH, name);
    // The system folder keeps its copy unless it is missing or older than the source.
    return CopyByKind(source, target, kind, 1);
}

int ResolveDataFolderFromPrinterData(HANDLE printer, const WCHAR* valueName, WCHAR* destination, int capacity) {
    // "%USERPROFILE%" asks for the per-user folder, whose fallback is the shared data
    // folder, which for a server's printer comes back here: a second visit on the
    // same thread cannot be answered.
    static thread_local bool resolving = false;
    if (resolving) return -1;
    resolving = true;
    int result = ResolveDataFolder(printer, valueName, destination, capacity);
    resolving = false;
    return result;
}
