// Text, file and path checks of the driver interface. Status records carry
// ANSI texts in the system code page, so every walk steps over a double-byte
// character whole: its trail byte may equal a backslash or a refused character.

#include "exclude/drv/support/api_file_checks.h"

#include <cstring>

#include "core/store/file_helpers.h"
#include "core/store/message_texts.h"
#include "core/store/paths.h"
#include "platform/codepage.h"
#include "platform/files.h"
#include "platform/handles.h"

namespace {

constexpr int kPathChars = MAX_PATH;

// The byte after the character at `at`: two on for a lead byte with a trail, else one.
const char* NextChar(const char* at) {
    if (IsDBCSLeadByte(static_cast<BYTE>(*at)) && at[1] != 0) return at + 2;
    return at + 1;
}

// The last single-byte `byte` in `text`, or null.
const char* LastSingleByte(const char* text, char byte) {
    const char* found = nullptr;
    for (const char* at = text; *at != 0; at = NextChar(at)) {
        if (*at == byte) found = at;
    }
    return found;
}

// 1 when `a` (wide, of `length` characters) is `b` in any ASCII case.
bool EqualsIgnoringCase(const WCHAR* a, int length, const char* b) {
    for (int i = 0; i < length; ++i) {
        if (b[i] == 0) return false;
        WCHAR x = a[i];
        if (x >= u'A' && x <= u'Z') x = static_cast<WCHAR>(x - u'A' + u'a');
        if (x != static_cast<WCHAR>(b[i])) return false;
    }
    return b[length] == 0;
}

// `name` from the ANSI page into `wide` (`capacity` characters); false when it does
// not fit whole: a cut name would name another file or font.
bool ToWide(const char* name, WCHAR* wide, int capacity) {
    return name != nullptr && MultiByteToWideChar(CP_ACP, 0, name, -1, wide, capacity) > 0;
}

// Creates `path` new for the probe and removes it again; the CreateFileW error on
// failure, ERROR_FILE_EXISTS when someone made it first.
DWORD CreateAndRemoveProbe(const WCHAR* path) {
    HANDLE file = CreateFileW(path, GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ, nullptr, CREATE_NEW,
                              FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) return GetLastError();
    CloseHandle(file);
    DeleteFileW(path);
    return ERROR_SUCCESS;
}

}  // namespace

int IsAlphanumericText(const char* text) {
    if (text == nullptr) return 0;
    for (const char* at = text; *at != 0; ++at) {
        const char c = *at;
        if (!((c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'))) return 0;
    }
    return 1;
}

int ContainsByteDbcs(const char* text, BYTE byte) {
    if (text == nullptr) return 0;
    for (const char* at = text; *at != 0; at = NextChar(at)) {
        if (!IsDBCSLeadByte(static_cast<BYTE>(*at)) && static_cast<BYTE>(*at) == byte) return 1;
    }
    return 0;
}

int IsValidNameChars(const char* text, BOOL allowBackslash) {
    if (text == nullptr) return 0;
    for (const char* at = text; *at != 0; at = NextChar(at)) {
        if (IsDBCSLeadByte(static_cast<BYTE>(*at)) && at[1] != 0) continue;
        if (std::strchr("/:;,*?\"<>|", *at) != nullptr) return 0;
        if (*at == '\\' && !allowBackslash) return 0;
    }
    return 1;
}

int IsValidFileNameText(const char* text) { return IsValidNameChars(text, FALSE); }

int IsValidPathText(const char* text) {
    if (text == nullptr) return 0;
    if (text[0] != 0 && text[1] == ':') text += 2;
    return IsValidNameChars(text, TRUE);
}

const char* AfterLastBackslash(const char* text) {
    if (text == nullptr) return nullptr;
    const char* backslash = LastSingleByte(text, '\\');
    return backslash != nullptr ? backslash + 1 : text;
}

const char* ExtensionOf(const char* text, int* length) {
    if (length != nullptr) *length = 0;
    if (text == nullptr) return nullptr;
    const char* backslash = LastSingleByte(text, '\\');
    if (backslash == nullptr || backslash[1] == 0) return text;
    const char* stop = LastSingleByte(backslash + 1, '.');
    if (stop == nullptr) return text;
    if (length != nullptr) *length = static_cast<int>(std::strlen(stop + 1));
    return stop + 1;
}

int IsOverlayFilePath(const char* text) {
    if (!IsValidPathText(text) || LastSingleByte(text, '\\') == nullptr) return 0;
    if (!IsValidFileNameText(AfterLastBackslash(text))) return 0;
    int length = 0;
    const char* extension = ExtensionOf(text, &length);
    if (length != 3) return 0;
    for (int i = 0; i < 3; ++i) {
        char c = extension[i];
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
        if (c != "qpo"[i]) return 0;
    }
    return 1;
}

int UsesBindingMargin(DWORD duplexKind) { return duplexKind >= 1 && duplexKind <= 3 ? 1 : 0; }

int CheckRecordFile(SettingsContext* /*ctx*/, int kind, const char* name) {
    WCHAR path[kPathChars];
    if (!ToWide(name, path, kPathChars) || !IsFullPath(path)) return 0;
    if (kind == kRecordFileImage) {
        HANDLE file = INVALID_HANDLE_VALUE;
        if (!OpenBitmapFile(path, &file)) return 0;
        CloseHandle(file);
        return 1;
    }
    if (kind == kRecordFileOverlay) {
        if (!FileExists(path)) return 0;
        int length = 0;
        const WCHAR* extension = FindFileExtension(path, &length);
        return extension != nullptr && EqualsIgnoringCase(extension, length, "qpo") ? 1 : 0;
    }
    return 0;
}

// The probe file is created with CREATE_NEW: a file that appears between the
// existence test and the probe is left alone and counts as existing.
int ProbeWritablePath(const char* name, char* fullPath) {
    if (fullPath != nullptr) fullPath[0] = 0;
    WCHAR path[kPathChars];
    if (!ToWide(name, path, kPathChars) || path[0] == 0) return 0;
    if (GetFileAttributesW(path) == INVALID_FILE_ATTRIBUTES) {
        const DWORD error = CreateAndRemoveProbe(path);
        if (error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND) {
            WCHAR folder[kPathChars];
            std::memcpy(folder, path, sizeof(folder));
            WCHAR* backslash = nullptr;
            for (WCHAR* at = folder; *at != 0; ++at) {
                if (*at == u'\\') backslash = at;
            }
            if (backslash == nullptr || backslash == folder) return 0;
            *backslash = 0;
            if (!CreateDirectoryW(folder, nullptr)) return 0;
            const DWORD again = CreateAndRemoveProbe(path);
            RemoveDirectoryW(folder);
            if (again != ERROR_SUCCESS) return 0;
        } else if (error != ERROR_SUCCESS && error != ERROR_FILE_EXISTS && error != ERROR_ALREADY_EXISTS) {
            return 0;
        }
    }
    WCHAR full[kPathChars];
    const DWORD length = GetFullPathNameW(path, kPathChars, full, nullptr);
    if (fullPath != nullptr && length > 0 && length < static_cast<DWORD>(kPathChars)) {
        if (WideCharToMultiByte(CP_ACP, 0, full, -1, fullPath, kPathChars, nullptr, nullptr) <= 0) fullPath[0] = 0;
    }
    return 1;
}

int GetApiShortPath(const char* source, char* out) {
    if (source == nullptr || out == nullptr) return 0;
    const size_t length = strnlen(source, kPathChars);
    if (length >= static_cast<size_t>(kPathChars)) return 0;
    std::memcpy(out, source, length + 1);
    return 1;
}
