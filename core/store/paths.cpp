// Folders and file paths of the driver: the folder rules, the joins that put a name
// into a folder, the expansion of configured path texts and the builders of the
// names of preset, lock and resource files. Every rule asks the system afresh, so
// a change of the configuration takes effect at the next call.

#include "core/store/paths.h"

#include <iterator>

#include "core/model/node_queries.h"
#include "core/settings/language_table.h"
#include "core/settings/platform_checks.h"
#include "core/settings/printer_info.h"
#include "core/settings/settings_context.h"
#include "core/settings/text_buffers.h"
#include "core/settings/wide_text_ops.h"
#include "core/store/file_helpers.h"
#include "core/store/ini_key_names.h"
#include "core/store/registry_data.h"
#include "core/store/working_texts.h"
#include "platform/handles.h"
#include "platform/heap.h"
#include "platform/modules.h"
#include "platform/security.h"
#include "platform/spooler.h"
#include "platform/system.h"

namespace {

using GetUserProfileDirectoryProc = BOOL (*)(HANDLE, LPWSTR, LPDWORD);

// Empties `buffer` (when there is room for the terminator) and answers 0.
int Fail(WCHAR* buffer, int capacity) {
    // Pairing the empty text with the answer 0 lets a caller write `return Fail(...)` and keep the
    // rule that length 0 and an empty buffer go together.
    if (buffer != nullptr && capacity > 0) buffer[0] = 0;
    return 0;
}

// Writes folder + "\" + name into `buffer` when the folder is not empty, is shorter
// than the capacity and the whole fits; else empties the buffer.
WCHAR* JoinToFolder(WCHAR* buffer, int capacity, const WCHAR* folder, int folderLength, const WCHAR* name) {
    int nameLength = wtext::Length(name);
    // The two extra characters are the joining backslash and the terminator: a folder of 10 and a
    // name of 5 need a capacity of 17. A folder length of 0, the answer of a failed folder rule,
    // ends here as an empty path, so callers can pass that length on unchecked.
    if (folderLength <= 0 || folderLength >= capacity || folderLength + 1 + nameLength + 1 > capacity) {
        Fail(buffer, capacity);
        return buffer;
    }
    WCHAR* p = buffer;
    for (int i = 0; i < folderLength; ++i) *p++ = folder[i];
    *p++ = u'\\';
    for (int i = 0; i < nameLength; ++i) *p++ = name[i];
    *p = 0;
    return buffer;
}


// The shared data folder by its three rules; `remote` says whether the printer is a
// connection to a server's printer.
int SharedDataFolder(WCHAR* buffer, int capacity, HANDLE printer, int remote) {
    if (buffer == nullptr || capacity <= 0) return 0;
    buffer[0] = 0;
    // This rule is asked only for a remote printer. An answer other than 1 moves on to the
    // registry rule instead of failing.
    if (remote && ResolveDataFolderFromPrinterData(printer, kDataFolderClientValue, buffer, capacity) == 1)
        return wtext::Length(buffer);
    // The attempt above may have left text in the buffer, so it is emptied before the next rule.
    buffer[0] = 0;
    // One character more than the read may fill keeps the registry text terminated.
    WCHAR value[MAX_PATH + 1] = {};
    // A registry folder that is set but does not fit the caller's buffer ends in failure; the
    // default folder below is used only when the value is missing or empty.
    if (ReadDriverRegistryValue(kDataFolderRegistryValue, value, MAX_PATH * sizeof(WCHAR)) && value[0] != 0)
        return wtext::Copy(buffer, capacity, value) ? wtext::Length(buffer) : Fail(buffer, capacity);
    WCHAR system[MAX_PATH];
    // The first three characters are the drive root: "C:\Windows\system32" gives "C:\", and
    // kDataFolderLeaf is appended directly because the root already ends in a backslash.
    if (GetSystemFolder(system, MAX_PATH) < 3) return Fail(buffer, capacity);
    if (!wtext::CopyN(buffer, capacity, system, 3) || !wtext::Append(buffer, capacity, kDataFolderLeaf))
        return Fail(buffer, capacity);
    return wtext::Length(buffer);
}

// Replaces the two characters before the extension's dot of the file name in
// `name` by the two letters of `code`; a name without room for them stays.
void SetLanguageLetters(WCHAR* name, const WCHAR* code) {
    WCHAR* base = const_cast<WCHAR*>(FindFileBaseName(name));
    int dot = -1;
    for (int i = 0; base[i] != 0; ++i)
        if (base[i] == u'.') dot = i;
    // With "abcUS.dll" and the code "JP" the dot is at 5, so positions 3 and 4 change and the name
    // becomes "abcJP.dll". A dot below 2 would put the letters in front of the file name, over the
    // folder's backslash or before the text; a name without a dot leaves -1 and stops here too.
    if (dot < 2 || wtext::Length(code) < 2) return;
    base[dot - 2] = code[0];
    base[dot - 1] = code[1];
}

}  // namespace

// ---- folder rules ----------------------------------------------------------------

int GetSystemFolder(WCHAR* buffer, int capacity) {
    if (buffer == nullptr || capacity <= 0) return 0;
    UINT length = GetSystemDirectoryW(buffer, static_cast<UINT>(capacity));
    // On success the system call answers the length without the terminator, but for a buffer that
    // is too small it answers the size needed. A value at or above the capacity therefore means
    // that no path was written.
    if (length == 0 || length >= static_cast<UINT>(capacity)) return Fail(buffer, capacity);
    return static_cast<int>(length);
}

int GetWindowsFolder(WCHAR* buffer, int capacity) {
    if (buffer == nullptr || capacity <= 0) return 0;
    UINT length = GetWindowsDirectoryW(buffer, static_cast<UINT>(capacity));
    // The answer is read as in GetSystemFolder: at or above the capacity it is a needed size, not
    // a length.
    if (length == 0 || length >= static_cast<UINT>(capacity)) return Fail(buffer, capacity);
    return static_cast<int>(length);
}

namespace {
// The pointer is kept per thread, so a scope serves only calls made on its own thread and needs no
// lock.
thread_local DriverFolderScope* activeDriverFolder = nullptr;

// Calls `use` with the driver file's path and the length of its folder, up to and
// with its last backslash (0 without one); false when the driver information
// cannot be read.
template <typename Use>
bool WithDriverPath(HANDLE printer, Use use) {
    // Level 2 holds the driver path; level 3 adds the path of every dependent file,
    // thousands of them, which the folder does not need.
    auto* info = static_cast<DRIVER_INFO_2W*>(AllocPrinterDriverInfo(printer, 2));
    // `use` is not called in this case, so results the caller set up beforehand keep their
    // starting values.
    if (info == nullptr) return false;
    // The cut counts the backslash itself: "C:\a\b.dll" has its last one at 4, giving 5 and the
    // folder "C:\a\".
    int cut = 0;
    if (info->pDriverPath != nullptr)
        for (int i = 0; info->pDriverPath[i] != 0; ++i)
            if (info->pDriverPath[i] == u'\\') cut = i + 1;
    // The path points into the block freed on the next line, so `use` must copy what it wants to
    // keep. The path can be null, in which case the cut is 0; test the cut before touching the
    // path.
    use(static_cast<const WCHAR*>(info->pDriverPath), cut);
    GlobalFree(info);
    return true;
}
}  // namespace

// Gives the driver's folder with its trailing backslash and answers its length, or 0 when the
// information cannot be read, the path has no folder or the buffer is too small. An active
// DriverFolderScope for the same printer handle answers from its stored copy, so the spooler is
// asked once per scope.
int ReadDriverFolder(HANDLE printer, WCHAR* buffer, int capacity) {
    DriverFolderScope* scope = activeDriverFolder;
    // Scopes are matched by handle value, so a second handle to the same printer is read directly.
    if (scope == nullptr || scope->printer_ != printer) {
        int length = 0;
        WithDriverPath(printer, [&](const WCHAR* path, int cut) {
            length = cut > 0 && wtext::CopyN(buffer, capacity, path, cut) ? cut : 0;
        });
        return length;
    }
    if (!scope->read_) {
        scope->found_ = WithDriverPath(printer, [scope](const WCHAR* path, int cut) {
            const int fits = cut > 0 && wtext::CopyN(scope->folder_, static_cast<int>(std::size(scope->folder_)), path, cut);
            scope->length_ = fits ? cut : 0;
        });
        // The error code is stored with the result and set again on later calls, so a caller that
        // looks at GetLastError sees the same outcome whether the answer was read or remembered.
        scope->error_ = GetLastError();
        // Set after a failed read as well: failure is remembered for the life of the scope and not
        // tried again.
        scope->read_ = true;
    } else {
        SetLastError(scope->error_);
    }
    if (!scope->found_) return 0;
    const int cut = scope->length_;
    // The stored folder is fitted to each caller's own capacity, so one call with a short buffer
    // fails alone and later calls still get the folder.
    return cut > 0 && wtext::CopyN(buffer, capacity, scope->folder_, cut) ? cut : 0;
}

// A scope opened while another is active on the thread, or for a null printer, stays inactive: it
// stores nothing, and the outer scope goes on answering for its own printer.
DriverFolderScope::DriverFolderScope(HANDLE printer)
    : active_(activeDriverFolder == nullptr && printer != nullptr), printer_(printer) {
    if (active_) activeDriverFolder = this;
}

DriverFolderScope::~DriverFolderScope() {
    // Only the scope that registered itself clears the pointer, so the end of an inner, inactive
    // scope does not switch off the outer one. Since the pointer belongs to the thread, a scope
    // must end on the thread where it began.
    if (active_) activeDriverFolder = nullptr;
}

WCHAR* GetDriverDirectoryOfPrinter(WCHAR* buffer, int capacity, HANDLE printer) {
    if (buffer == nullptr || capacity <= 0) return buffer;
    if (ReadDriverFolder(printer, buffer, capacity) > 0) return buffer;
    // Without driver information the folder of the oldest layout stands in; the
    // 64-bit build keeps its name.
    if (GetSystemFolder(buffer, capacity) == 0 || !wtext::Append(buffer, capacity, u"\\spool\\drivers\\w32x86\\2\\"))
        Fail(buffer, capacity);
    return buffer;
}

WCHAR* GetDriverDirectory(SettingsContext* ctx) {
    if (ctx == nullptr) return nullptr;
    // MAX_PATH is passed as the capacity, so the buffer from DriverDirectoryBuffer must hold at
    // least that many characters.
    return GetDriverDirectoryOfPrinter(DriverDirectoryBuffer(ctx), MAX_PATH, ctx->printer);
}

int GetSharedDataFolder(WCHAR* buffer, int capacity, SettingsContext* ctx) {
    if (ctx == nullptr) return Fail(buffer, capacity);
    return SharedDataFolder(buffer, capacity, ctx->printer, IsRemotePrinter(ctx));
}

// Follows the same three rules as GetSharedDataFolder, for callers that hold a printer handle but
// no context; whether the printer is remote is then asked of the handle.
int GetSharedDataFolderOfPrinter(WCHAR* buffer, int capacity, HANDLE printer) {
    return SharedDataFolder(buffer, capacity, printer, IsRemotePrinterHandle(printer));
}

namespace {
thread_local SettingsDataFolderScope* activeDataFolder = nullptr;

// From Windows 2000 (NT 5) on, settings files live in the shared data folder; earlier systems use
// the system folder.
int LookUpSettingsDataFolder(WCHAR* buffer, int capacity, SettingsContext* ctx) {
    return IsNt5OrLater() ? GetSharedDataFolder(buffer, capacity, ctx) : GetSystemFolder(buffer, capacity);
}
}  // namespace

int GetSettingsDataFolder(WCHAR* buffer, int capacity, SettingsContext* ctx) {
    if (ctx == nullptr) return Fail(buffer, capacity);
    SettingsDataFolderScope* scope = activeDataFolder;
    // The stored answer was made for a buffer of MAX_PATH characters. With another capacity the
    // lookup could fail or succeed differently, so such calls, and those for another context, go
    // past the scope.
    if (scope == nullptr || scope->ctx_ != ctx || buffer == nullptr || capacity != MAX_PATH)
        return LookUpSettingsDataFolder(buffer, capacity, ctx);
    if (!scope->read_) {
        // The answer is kept even when it is 0, so a failed lookup is not repeated within the
        // scope. A configuration change made while the scope lasts is not seen through it.
        scope->length_ = LookUpSettingsDataFolder(scope->folder_, MAX_PATH, ctx);
        scope->read_ = true;
    }
    // The look's answer as it left its buffer: the folder, or empty after a failure.
    for (int i = 0; i < MAX_PATH; ++i) {
        buffer[i] = scope->folder_[i];
        if (buffer[i] == 0) break;
    }
    return scope->length_;
}

SettingsDataFolderScope::SettingsDataFolderScope(const SettingsContext* ctx)
    : active_(activeDataFolder == nullptr && ctx != nullptr), ctx_(ctx) {
    // As with DriverFolderScope, the first scope on the thread takes effect and one nested inside
    // it does nothing.
    if (active_) activeDataFolder = this;
}

SettingsDataFolderScope::~SettingsDataFolderScope() {
    if (active_) activeDataFolder = nullptr;
}

int GetSettingsDataFolderOfPrinter(WCHAR* buffer, int capacity, HANDLE printer) {
    return IsNt5OrLater() ? GetSharedDataFolderOfPrinter(buffer, capacity, printer) : GetSystemFolder(buffer, capacity);
}

int GetUserProfileFolder(WCHAR* buffer, int capacity, HANDLE printer, int withFallback) {
    if (buffer == nullptr || capacity <= 0) return 0;
    BOOL found = FALSE;
    // The library is loaded by name and the function looked up at run time, so a system lacking
    // either one reaches the fallback below instead of failing to load the driver.
    HMODULE library = LoadLibraryW(u"USERENV.dll");
    if (library != nullptr) {
        auto query = reinterpret_cast<GetUserProfileDirectoryProc>(GetProcAddress(library, "GetUserProfileDirectoryW"));
        HANDLE token = nullptr;
        // The thread's token comes first, so that a thread impersonating a user gets that user's
        // profile. The TRUE makes the access check use the process's identity, because the
        // impersonated user may lack the right to open the token.
        BOOL opened = OpenThreadToken(GetCurrentThread(), TOKEN_QUERY, TRUE, &token);
        // The process token is used only when the thread has none. After any other error no token
        // is opened, so an impersonating thread is not given the profile of the process's account.
        if (!opened && GetLastError() == ERROR_NO_TOKEN) opened = OpenProcessToken(GetCurrentProcess(), TOKEN_QUERY, &token);
        if (query != nullptr && opened) {
            DWORD size = static_cast<DWORD>(capacity);
            found = query(token, buffer, &size);
        }
        if (opened) CloseHandle(token);
        FreeLibrary(library);
    }
    if (found && buffer[0] != 0) return 1;
    // Without the fallback, a text that the query left behind is cleared too, so the caller never
    // sees 0 beside a non-empty buffer.
    if (!withFallback) return Fail(buffer, capacity);
    // Whatever keeps the profile folder from us, the printer's shared data folder
    // stands in, so that per-user files still have a home.
    return GetSharedDataFolderOfPrinter(buffer, capacity, printer) > 0 ? 1 : Fail(buffer, capacity);
}

int GetUserDataFolder(WCHAR* buffer, int capacity, HANDLE printer) {
    if (buffer == nullptr || capacity <= 0) return 0;
    WCHAR profile[MAX_PATH];
    if (!GetUserProfileFolder(profile, MAX_PATH, printer)) return Fail(buffer, capacity);
    if (IsNt5OrLater()) {
        // A join that does not fit empties the buffer, so the length on the next line is then 0,
        // which is this method's failure answer.
        JoinToFolder(buffer, capacity, profile, wtext::Length(profile), kDataFolderLeaf);
        return wtext::Length(buffer);
    }
    // Before Windows 2000 the per-user folders lay under the system directory.
    if (GetSystemFolder(buffer, capacity) == 0 || !wtext::Append(buffer, capacity, u"\\vorna\\") ||
        !wtext::Append(buffer, capacity, kDataFolderLeaf) || !wtext::Append(buffer, capacity, u"\\") ||
        !wtext::Append(buffer, capacity, FindFileBaseName(profile)))
        return Fail(buffer, capacity);
    return wtext::Length(buffer);
}

int GetContextUserDataFolder(WCHAR* buffer, int capacity, SettingsContext* ctx) {
    // The working data is needed because the user INI path is read from it; without it the answer
    // is an empty folder, not the general rule.
    if (buffer == nullptr || capacity <= 0 || ctx == nullptr || ctx->working == nullptr) return Fail(buffer, capacity);
    const WCHAR* iniPath = ctx->working->userIniPath;
    // A user INI path on a drive decides the folder, so per-user files stay beside that file.
    // Other paths go to GetUserDataFolder.
    if (IsDrivePath(iniPath)) {
        int cut = -1;
        for (int i = 0; iniPath[i] != 0; ++i)
            if (iniPath[i] == u'\\') cut = i;
        if (cut > 0) {
            // The buffer may be the user INI path itself: copying forward is safe.
            return wtext::CopyN(buffer, capacity, iniPath, cut) ? cut : Fail(buffer, capacity);
        }
    }
    return GetUserDataFolder(buffer, capacity, ctx->printer);
}

int GetPresetFolder(WCHAR* buffer, int capacity, SettingsContext* ctx) {
    if (ctx == nullptr || ctx->working == nullptr) return Fail(buffer, capacity);
    // Presets go to the user's own folder when the printer counts as a terminal services one and
    // kModeConversionBit is clear; with the bit set they use the common settings folder even
    // there.
    if (IsTerminalServicesCached(ctx->printer) && (ctx->working->modeWord & kModeConversionBit) == 0)
        return GetContextUserDataFolder(buffer, capacity, ctx);
    return GetSettingsDataFolder(buffer, capacity, ctx);
}

// ---- folder joins -------------------------------------------------------------------

WCHAR* MakeDataFolderPath(WCHAR* buffer, int capacity, const WCHAR* name, SettingsContext* ctx) {
    // A null name leaves the buffer as it was, whereas a folder that cannot be found empties it.
    if (buffer == nullptr || name == nullptr || capacity <= 0) return buffer;
    WCHAR folder[MAX_PATH];
    // Asking with exactly MAX_PATH lets an active SettingsDataFolderScope answer; another size
    // would repeat the full lookup on each call.
    int length = GetSettingsDataFolder(folder, MAX_PATH, ctx);
    return JoinToFolder(buffer, capacity, folder, length, name);
}

WCHAR* MakeSystemFolderPath(WCHAR* buffer, int capacity, const WCHAR* name) {
    if (buffer == nullptr || name == nullptr || capacity <= 0) return buffer;
    WCHAR folder[MAX_PATH];
    int length = GetSystemFolder(folder, MAX_PATH);
    return JoinToFolder(buffer, capacity, folder, length, name);
}

WCHAR* BuildWindowsDirectoryPath(WCHAR* buffer, int capacity, const WCHAR* name) {
    if (buffer == nullptr || name == nullptr || capacity <= 0) return buffer;
    WCHAR folder[MAX_PATH];
    int length = GetWindowsFolder(folder, MAX_PATH);
    return JoinToFolder(buffer, capacity, folder, length, name);
}

WCHAR* MakeDriverFolderPath(WCHAR* buffer, int capacity, const WCHAR* name, SettingsContext* ctx) {
    if (buffer == nullptr || name == nullptr || capacity <= 0) return buffer;
    WCHAR folder[MAX_PATH];
    if (ctx == nullptr || ReadDriverFolder(ctx->printer, folder, MAX_PATH) == 0 ||
        !wtext::Append(folder, MAX_PATH, name) || !wtext::Copy(buffer, capacity, folder))
        Fail(buffer, capacity);
    return buffer;
}

WCHAR* MakeSystemParentPath(WCHAR* buffer, int capacity, const WCHAR* text) {
    if (buffer == nullptr || text == nullptr || capacity <= 0) return buffer;
    int groups = 0;
    const WCHAR* rest = text;
    // Only groups at the very start count; a "..\" further on stays part of the name.
    while (rest[0] == u'.' && rest[1] == u'.' && rest[2] == u'\\') {
        ++groups;
        rest += 3;
    }
    WCHAR system[MAX_PATH];
    int length = GetSystemFolder(system, MAX_PATH);
    if (groups == 0 || length == 0) {
        Fail(buffer, capacity);
        return buffer;
    }
    // Walk back to the n-th backslash: each "..\" climbs one folder.
    int at = -1, found = 0;
    // With the system folder "C:\Windows\System32", "..\x.ini" stops at the backslash at 10 and
    // gives "C:\Windows\x.ini"; "..\..\x.ini" stops at 2 and gives "C:\x.ini". A third group finds
    // no backslash, and the buffer is emptied.
    for (int i = length - 1; i >= 0; --i) {
        if (system[i] == u'\\' && ++found == groups) {
            at = i;
            break;
        }
    }
    if (at < 0) {
        Fail(buffer, capacity);
        return buffer;
    }
    // The backslash itself is cut off, so `at` is the new length and JoinToFolder writes the
    // separator afresh.
    system[at] = 0;
    return JoinToFolder(buffer, capacity, system, at, rest);
}

// Rewrites the path in place and answers 1 when it holds a usable result. A leading token or dot
// group picks the base folder, and mode 1 on Windows 2000 or later swaps the Windows and system
// folders for the driver and data folders.
int ExpandConfiguredPath(WCHAR* path, int capacity, int mode, SettingsContext* ctx) {
    if (path == nullptr || capacity <= 0) return 0;
    // The text is copied aside because the builders below write into `path` while still reading
    // the name from their argument.
    auto* scratch = static_cast<WCHAR*>(AllocZeroedBuffer(MAX_PATH * sizeof(WCHAR)));
    if (scratch == nullptr) return 0;
    int result = 0;
    // A path that already names a drive is left untouched and counts as success.
    if (IsDrivePath(path)) {
        result = 1;
    } else if (wtext::Copy(scratch, MAX_PATH, path)) {
        const bool newer = mode == 1 && IsNt5OrLater();
        // The 8 skips the token "%windir%"; the branch for kSystemFolderToken uses the same
        // offset, so that token must keep a length of 8.
        if (wtext::StartsWithNoCase(scratch, u"%windir%")) {
            if (newer)
                MakeDriverFolderPath(path, capacity, scratch + 8, ctx);
            else
                BuildWindowsDirectoryPath(path, capacity, scratch + 8);
        } else if (wtext::StartsWithNoCase(scratch, kSystemFolderToken)) {
            if (newer)
                MakeDataFolderPath(path, capacity, scratch + 8, ctx);
            else
                MakeSystemFolderPath(path, capacity, scratch + 8);
        } else if (wtext::StartsWithNoCase(scratch, u"..\\")) {
            // The whole text is passed on, since MakeSystemParentPath counts the "..\" groups
            // itself. This form climbs from the system folder in either mode.
            MakeSystemParentPath(path, capacity, scratch);
        } else if (wtext::StartsWithNoCase(scratch, u".\\")) {
            if (newer)
                MakeDriverFolderPath(path, capacity, scratch + 2, ctx);
            else
                MakeSystemFolderPath(path, capacity, scratch + 2);
        } else if (newer) {
            // A bare name, without token or dot group, is looked for in the same folder as one
            // with ".\" in front.
            MakeDriverFolderPath(path, capacity, scratch, ctx);
        } else {
            MakeSystemFolderPath(path, capacity, scratch);
        }
        // The builders report failure by emptying the buffer, so the first character tells whether
        // the expansion worked. A text too long for the scratch copy skips all this, leaving
        // `path` unchanged and the result 0.
        result = path[0] != 0 ? 1 : 0;
    }
    GlobalFree(scratch);
    return result;
}

int ExpandDriverFilePath(WCHAR* path, int capacity, SettingsContext* ctx) {
    // The extension is checked after the expansion, so an answer of 0 can come with a path that
    // has already been rewritten.
    return ExpandConfiguredPath(path, capacity, 1, ctx) && HasShortExtension(path) ? 1 : 0;
}

// ---- file-name builders ------------------------------------------------------------

int ReplaceFileExtension(WCHAR* destination, int capacity, const WCHAR* source, const WCHAR* extension) {
    if (destination == nullptr || source == nullptr || extension == nullptr || source[0] == 0) return 0;
    const WCHAR* base = FindFileBaseName(source);
    // `keep` counts the characters up to and including the last dot of the file name; dots in
    // folder names do not count. For "C:\a.b\file.ini" it is 12, so "qsd" gives a total of 15 and
    // needs a capacity of 16.
    int keep = -1;
    for (int i = 0; base[i] != 0; ++i)
        if (base[i] == u'.') keep = static_cast<int>(base - source) + i + 1;
    int sourceLength = wtext::Length(source);
    int extensionLength = wtext::Length(extension);
    int total = keep >= 0 ? keep + extensionLength : sourceLength + 1 + extensionLength;
    // Checked before anything is written, so a result that does not fit leaves the destination as
    // it was.
    if (total + 1 > capacity) return 0;
    // Forward copies keep this safe when destination and source are one buffer.
    int n = keep >= 0 ? keep : sourceLength;
    for (int i = 0; i < n; ++i) destination[i] = source[i];
    if (keep < 0) destination[n++] = u'.';
    for (int i = 0; i < extensionLength; ++i) destination[n++] = extension[i];
    destination[n] = 0;
    return 1;
}

int MakeQsdFileName(WCHAR* destination, int capacity, const WCHAR* source) {
    return ReplaceFileExtension(destination, capacity, source, u"qsd");
}

int MakeQsqFileName(WCHAR* destination, int capacity, const WCHAR* source) {
    return ReplaceFileExtension(destination, capacity, source, u"qsq");
}

int MakeQsrFilePath(WCHAR* destination, const WCHAR* name, int capacity, SettingsContext* ctx) {
    if (destination == nullptr || name == nullptr || capacity <= 0 || ctx == nullptr) return 0;
    WCHAR folder[MAX_PATH], file[MAX_PATH];
    int length = GetPresetFolder(folder, MAX_PATH, ctx);
    // Only the file name of `name` is used; any folder in it is replaced by the preset folder.
    // Failure here leaves the destination untouched, while a join that does not fit empties it.
    if (length == 0 || !ReplaceFileExtension(file, MAX_PATH, FindFileBaseName(name), u"qsr")) return 0;
    JoinToFolder(destination, capacity, folder, length, file);
    return destination[0] != 0 ? 1 : 0;
}

int BuildSharedLockFilePath(WCHAR* destination, const WCHAR* name, int capacity, DWORD flags,
                            SettingsContext* ctx) {
    if (destination == nullptr || name == nullptr || capacity <= 0 || ctx == nullptr) return 0;
    WCHAR folder[MAX_PATH], file[MAX_PATH];
    // The shared data folder is used on every system version and for terminal services printers
    // too, unlike the folder of MakeQsrFilePath, so all users of the printer meet at one lock
    // file.
    int length = GetSharedDataFolder(folder, MAX_PATH, ctx);
    if (length == 0) return 0;
    const WCHAR* base = FindFileBaseName(name);
    // kLockFileQsd wins when both flags are set; with neither, the file name keeps its own
    // extension.
    int made = (flags & kLockFileQsd)   ? MakeQsdFileName(file, MAX_PATH, base)
               : (flags & kLockFileQsq) ? MakeQsqFileName(file, MAX_PATH, base)
                                        : wtext::Copy(file, MAX_PATH, base);
    if (!made) return 0;
    JoinToFolder(destination, capacity, folder, length, file);
    return destination[0] != 0 ? 1 : 0;
}

int BuildSharedQsqFilePath(WCHAR* destination, const WCHAR* name, int capacity, SettingsContext* ctx) {
    return BuildSharedLockFilePath(destination, name, capacity, kLockFileQsq, ctx);
}

// The answer points into the buffer that GetDriverDirectory filled, not into new memory, so copy
// it if it must outlast a later call that rebuilds the directory.
WCHAR* BuildDriverFilePath(SettingsContext* ctx, const WCHAR* name) {
    WCHAR* buffer = GetDriverDirectory(ctx);
    if (buffer == nullptr || buffer[0] == 0 || name == nullptr) return nullptr;
    if (!wtext::Append(buffer, MAX_PATH, name)) {
        // Clearing the buffer keeps a bare folder from being taken for a file path after the
        // append failed.
        buffer[0] = 0;
        return nullptr;
    }
    return buffer;
}

WCHAR* BuildLanguageLibraryPath(SettingsContext* ctx, const WCHAR* libraryName) {
    if (ctx == nullptr || libraryName == nullptr || libraryName[0] == 0) return nullptr;
    WCHAR name[MAX_PATH];
    if (!wtext::Copy(name, MAX_PATH, libraryName)) return nullptr;
    // The letters are changed in a local copy because the caller's library name is constant. A
    // name too short for them goes on unchanged and still gives a path.
    SetLanguageLetters(name, GetSettingsLanguageCode(ctx));
    return BuildDriverFilePath(ctx, name);
}

WCHAR* BuildResourceLibraryPath(SettingsContext* ctx) {
    return BuildLanguageLibraryPath(ctx, GetUiResourceDllName(ctx));
}

int IsJapaneseResourceLibrary(SettingsContext* ctx) {
    const WCHAR* path = BuildResourceLibraryPath(ctx);
    int length = wtext::Length(path);
    // The test assumes an extension of three letters: in "abcJP.dll", of length 9, the letters are
    // at 3 and 4, which are length - 6 and length - 5. Shorter texts stop here, so neither index
    // falls before the start.
    if (length < 6) return 0;
    WCHAR j = path[length - 6], p = path[length - 5];
    return (j == u'J' || j == u'j') && (p == u'P' || p == u'p') ? 1 : 0;
}

// ---- path text helpers ---------------------------------------------------------------

const WCHAR* FindFileBaseName(const WCHAR* path) {
    if (path == nullptr) return nullptr;
    // Without a backslash the whole path is the name, and a path ending in one gives an empty
    // name. A forward slash does not separate folders here.
    const WCHAR* base = path;
    for (const WCHAR* p = path; *p != 0; ++p)
        if (*p == u'\\') base = p + 1;
    return base;
}

const WCHAR* FindFileExtension(const WCHAR* path, int* length) {
    if (length != nullptr) *length = 0;
    const WCHAR* base = FindFileBaseName(path);
    if (base == nullptr || base[0] == 0) return path;
    const WCHAR* dot = nullptr;
    for (const WCHAR* p = base; *p != 0; ++p)
        if (*p == u'.') dot = p;
    // With no dot the answer is the file name itself, not null or an empty text, so callers must
    // go by the length, which stays 0.
    if (dot == nullptr) return base;
    if (length != nullptr) *length = wtext::Length(dot + 1);
    return dot + 1;
}

const WCHAR* FindFileStem(const WCHAR* path, int* length) {
    if (length != nullptr) *length = 0;
    const WCHAR* base = FindFileBaseName(path);
    if (base == nullptr || base[0] == 0) return path;
    // The stem ends at the first dot, while FindFileExtension starts after the last: "a.b.ini" has
    // the stem "a" and the extension "ini".
    int n = 0;
    while (base[n] != 0 && base[n] != u'.') ++n;
    if (length != nullptr) *length = n;
    return base;
}

int HasShortExtension(const WCHAR* path) {
    int stem = 0, extension = 0;
    FindFileStem(path, &stem);
    FindFileExtension(path, &extension);
    // "a.ini" passes, ".ini" fails for its empty stem, and "a.jpeg" and "a." fail with extensions
    // of 4 and 0 characters. A null path leaves both lengths 0 and fails as well.
    return stem > 0 && extension >= 1 && extension <= 3 ? 1 : 0;
}

int IsFullPath(const WCHAR* path) {
    if (path == nullptr || path[0] == 0) return 0;
    // Each character is read only after the one before it proved not to be the terminator, so
    // short texts are not overrun. "C:\x" and "\\server\share" count as full; "C:x" and "\x" do
    // not.
    if (path[1] == u':' && path[2] == u'\\') return 1;
    return path[0] == u'\\' && path[1] == u'\\' ? 1 : 0;
}
