// Print-server configuration synchronisation: the service library bound into a link
// for one operation, the state values that say what was taken, the printer's copy
// folder, the run that takes the server's files, printer data and settings-record
// hand-over, and the two small questions setup, the record conversion and the
// rename ask the service.

#include "ui64/sync/server_sync.h"

#include <cstring>

#include "core/settings/build_switches.h"
#include "core/settings/platform_checks.h"
#include "core/settings/settings_context.h"
#include "core/settings/settings_record.h"
#include "core/settings/system_path_prefix.h"
#include "core/settings/text_buffers.h"
#include "core/settings/wide_text_ops.h"
#include "core/store/field_persistence.h"
#include "core/store/file_helpers.h"
#include "core/store/ini_files.h"
#include "core/store/ini_key_names.h"
#include "core/store/paths.h"
#include "core/store/preset_lists.h"
#include "core/store/printer_sections.h"
#include "core/store/registry_data.h"
#include "platform/files.h"
#include "platform/format.h"
#include "platform/handles.h"
#include "platform/heap.h"
#include "platform/modules.h"
#include "platform/system.h"
#include "ui64/install/data_folders.h"
#include "ui64/install/install_files.h"

// Carries out operations against the print server's configuration service, each with its own link
// that is allocated zeroed, bound to the service library, used and freed. The link holds what the
// steps share: the server type, the server printer's name, the connection, the client's system
// record and the path buffers. Asking the server type therefore comes before connecting, and
// fetching files or records needs an open connection. A synchronisation run clears the saved
// information, connects, copies the files, reloads settings, disconnects and then registers the
// record hand-over. The helpers that make and check file names keep the server's answers inside
// the printer's copy folder.
const char* const kServerEntryPointNames[kServerEntryPointCount] = {
    "HXRegFileGetSize", "HXRegFileGetData",     "HXGetPrinterData",       "HXGetPrinterDataSize",
    "HXDevmode",        "HXDevmodeSize",        "HXSetDevmode",           "HXSaveDevmodeClear",
    "HXGetDataFile",    "HXPrintConfigDisConnect", "HXPrintConfigConnect", "HXPrintConfigConnectEx",
    "HXSaveInformationClear", "HXClientOSType", "HXGetServerType",
};

namespace {

// wsprintfW never writes more than this many characters.
constexpr int kFormatLength = 1024;
// The doubled percent signs come out of wsprintfW as single ones, so the name "Office\" gives
// "%SystemDrive%\_qvex\Office\". The variable is left unexpanded here.
constexpr WCHAR kLocalBaseFormat[] = u"%%SystemDrive%%\\_qvex\\%ws";
constexpr WCHAR kDriverPathPrefix[] = u"%%Driver%%";
// The character of the interface library's name that tells the two libraries apart.
constexpr int kLibraryNameVariantIndex = 6;

// The characters a folder name made from a printer name loses.
bool IsRemovedFromFolderName(WCHAR c) {
    switch (c) {
        case u'"': case u'*': case u'/': case u'<': case u'>': case u'?': case u'\\': case u'|': return true;
        default: return false;
    }
}

template <class Fn>
Fn Entry(FARPROC proc) {
    // The cast is unchecked: the signature the caller names must match the export the pointer was
    // resolved from, or the call passes wrong arguments.
    return reinterpret_cast<Fn>(proc);
}

// Loads the library at `path` into the zeroed link and resolves every entry point.
int BindAt(ServerConfigLink* link, const WCHAR* path) {
    if (link == nullptr) return 0;
    // Zeroing comes before the path checks so that each failure below leaves a link with no
    // library, no connection and no entry points, which the release functions accept.
    std::memset(link, 0, sizeof(*link));
    if (path == nullptr || path[0] == 0) return 0;
    HMODULE library = LoadLibraryW(path);
    if (library == nullptr) return 0;
    // The addresses stay in a local array until all are found. One missing export frees the
    // library and leaves the link empty, so a half-bound link does not occur.
    FARPROC procs[kServerEntryPointCount] = {};
    for (int i = 0; i < kServerEntryPointCount; ++i) {
        procs[i] = GetProcAddress(library, kServerEntryPointNames[i]);
        if (procs[i] == nullptr) {
            FreeLibrary(library);
            return 0;
        }
    }
    // Each index is the position of the name in kServerEntryPointNames; procs[9], for example, is
    // "HXPrintConfigDisConnect". Reordering the table without these lines would call the wrong
    // export through a mismatched signature.
    link->regFileGetSize = procs[0];
    link->regFileGetData = procs[1];
    link->getPrinterData = reinterpret_cast<HxGetPrinterDataFn>(procs[2]);
    link->getPrinterDataSize = reinterpret_cast<HxGetPrinterDataSizeFn>(procs[3]);
    link->devmode = procs[4];
    link->devmodeSize = procs[5];
    link->setDevmode = procs[6];
    link->saveDevmodeClear = procs[7];
    link->getDataFile = procs[8];
    link->disconnect = procs[9];
    link->connect = procs[10];
    link->connectEx = procs[11];
    link->saveInformationClear = procs[12];
    link->clientOSType = procs[13];
    link->getServerType = procs[14];
    // Set last, so a non-null library means that all entry points are resolved;
    // UnbindServerService goes by this field alone.
    link->library = library;
    return 1;
}

int Connect(ServerConfigLink* link) {
    ULONGLONG ignored = 0;
    // The link's server type and the answer block filled by AskServerType go in here, so that
    // query must come first. An answer of 0 with a null connection still counts as failure.
    return Entry<HxPrintConfigConnectExFn>(link->connectEx)(link->serverType, &link->connection, link->connectionBlock,
                                                            link->serverTypeAnswer, &ignored) == 0 &&
                   link->connection != nullptr
               ? 1
               : 0;
}

// Closes the connection when one was made; 1 when there was none or it closed.
int Disconnect(ServerConfigLink* link) {
    // Lets cleanup call this whether or not Connect was reached, since an unused connection is
    // null in the zeroed link.
    if (link->disconnect == nullptr || link->connection == nullptr) return 1;
    const DWORD answer =
        Entry<HxPrintConfigDisConnectFn>(link->disconnect)(link->connection, link->connectionBlock, link->serverType);
    // Cleared even when the service reports an error, so that a second call does not close the
    // same connection again.
    link->connection = nullptr;
    return answer == 0 ? 1 : 0;
}

// The path of the printer-interface library as installed: the driver directory and
// the model's interface-library name with its variant character made '3'.
bool BuildInterfaceLibraryPath(SettingsContext* ctx, WCHAR* path) {
    const WCHAR* folder = GetDriverDirectory(ctx);
    const WCHAR* name = ctx->modelRecord != nullptr ? ctx->modelRecord->slots[kSlotApiLibraryName].text : nullptr;
    // The variant character is the seventh, so a name of 6 characters is refused and one of 7 is
    // the shortest accepted.
    if (folder == nullptr || folder[0] == 0 || name == nullptr || wtext::Length(name) <= kLibraryNameVariantIndex)
        return false;
    WCHAR library[MAX_PATH];
    // The name belongs to the model record, so the variant character is changed in a copy.
    if (!wtext::Copy(library, MAX_PATH, name)) return false;
    library[kLibraryNameVariantIndex] = u'3';
    // Nothing is put between the two parts, so this relies on the driver directory ending in a
    // separator.
    return wtext::Copy(path, MAX_PATH, folder) && wtext::Append(path, MAX_PATH, library);
}

// The operating-system column of the file table for the client's record.
int ServerPathColumn(const ServerConfigLink* link) {
    OSVERSIONINFOW os;
    // The link keeps the record as raw bytes, so it is copied into a proper structure instead of
    // being read through a cast. HXClientOSType must have filled it before this is called.
    std::memcpy(&os, link->osVersion, sizeof(os));
    // Major version 10 gives column 0; version 4 gives column 2 when the platform id is 1 and
    // column 1 for other ids.
    if (os.dwMajorVersion > 4) return 0;
    return os.dwPlatformId == 1 ? 2 : 1;
}

// Formats into a Windows-sized scratch buffer and copies out only a result that fits.
bool FormatPath(WCHAR* destination, const WCHAR* format, const WCHAR* argument) {
    WCHAR scratch[kFormatLength + 1];
    // wsprintfW takes no buffer size, so formatting straight into a MAX_PATH destination could run
    // past its end. The copy below applies the real limit.
    wsprintfW(scratch, format, argument);
    return wtext::Copy(destination, MAX_PATH, scratch) != 0;
}

// Fetches `file` from the server path of `format` into `localBase` + file.
int FetchNamed(ServerConfigLink* link, const WCHAR* format, const WCHAR* localBase, const WCHAR* file) {
    WCHAR serverPath[MAX_PATH];
    WCHAR localPath[MAX_PATH];
    if (!FormatPath(serverPath, format, file)) return 0;
    // The base and the name are simply joined, so localBase must already end in a backslash. The
    // same file name is used on the server and locally.
    if (!wtext::Copy(localPath, MAX_PATH, localBase) || !wtext::Append(localPath, MAX_PATH, file)) return 0;
    return GetServerFile(link, serverPath, localPath, file);
}

// Fetches the file of each entry of a server list ("Count" / "QualityCount") named
// in the fetched user INI. A walk ends at the first entry without a plain file name.
int FetchListFiles(ServerConfigLink* link, const WCHAR* format, const WCHAR* localBase, const WCHAR* userIni,
                   bool quality) {
    // A damaged list of the fetched INI is not fetched from.
    const int count =
        ReadCheckedListCount(userIni, link->serverPrinterName, quality ? kQualityListKind : kPresetListKind);
    // A negative count fails the whole copy, while a count of 0 passes through the loop and
    // succeeds with nothing fetched.
    if (count < 0) return 0;
    for (int i = 0; i < count; ++i) {
        WCHAR key[kUserListKeyLength];
        if (quality) MakeQualityListKey(key, i);
        else FormatPresetKey(key, i, kPresetKeyPath);
        WCHAR path[MAX_PATH] = {};
        // The fetched INI describes the server's printer, so its section is the server printer
        // name, not this printer's section. A missing entry reads as empty and is refused below.
        ReadIniString(link->serverPrinterName, key, u"", path, MAX_PATH, userIni);
        WCHAR name[MAX_PATH];
        // An entry must have a folder part as well as a plain name. Only the name is used, so the
        // folder written in the server's INI has no influence on where the file is fetched from or
        // stored.
        if (FindFileBaseName(path) == path || !TakePlainFileName(path, name)) return 0;
        if (!FetchNamed(link, format, localBase, name)) return 0;
    }
    return 1;
}

}  // namespace

// ---- enabling and binding -----------------------------------------------------------

int IsServerServiceApplicable(SettingsContext* ctx) {
    if (ctx == nullptr) return 0;
    return IsTerminalServicesPrinter(ctx->printer) && IsServerServiceInstalled(ctx) ? 1 : 0;
}

bool OpenServerLinkForPrinter(ServerConfigLink* link, SettingsContext* ctx, WCHAR* section, BYTE* type) {
    // After a successful bind the answer is true for any server type, including those no caller
    // handles, so callers must test `type` themselves.
    if (!BindServerService(link, ctx)) return false;
    wtext::CopyCut(section, MAX_PATH, GetPrinterSectionName(ctx));
    *type = AskServerType(link, section);
    // Connect, the fetches and Disconnect read the type from the link; a caller that changes its
    // own copy must change this one too.
    link->serverType = *type;
    return true;
}

int BindServerService(ServerConfigLink* link, SettingsContext* ctx) {
    // Starts empty so that, if no path is built, BindAt refuses it and answers 0 with the link
    // zeroed.
    WCHAR path[MAX_PATH] = {};
    BuildServerServicePath(path, MAX_PATH, ctx);
    return BindAt(link, path);
}

ServerConfigLink* AllocServerLink() {
    // The zeroed memory matters: FreeServerLink may run before any bind and must find a null
    // library. The buffer is released with GlobalFree.
    return static_cast<ServerConfigLink*>(AllocZeroedBuffer(sizeof(ServerConfigLink)));
}

void FreeServerLink(ServerConfigLink* link) {
    if (link == nullptr) return;
    // Unbinding reads the link, so it comes before the memory is released. This does not close a
    // connection; a caller that connected must call Disconnect first, while the library is still
    // loaded.
    UnbindServerService(link);
    GlobalFree(link);
}

BYTE AskServerType(ServerConfigLink* link, const WCHAR* printer) {
    // The name size is in bytes: 260 characters of 2 bytes make 520. The second answer stays in
    // the link because Connect passes it back to the service.
    const DWORD answer = Entry<HxGetServerTypeFn>(link->getServerType)(printer, kServerNameBytes, kServerAnswerBytes,
                                                                       link->serverPrinterName, link->serverTypeAnswer);
    // The name is the peer's text: it must end inside its buffer.
    link->serverPrinterName[MAX_PATH - 1] = 0;
    // Only the low byte is the type, so an answer of 0x0112 gives 0x12, which is 18,
    // kServerTypeRecord.
    return static_cast<BYTE>(answer);
}

void TakeAnsiServerName(ServerConfigLink* link) {
    std::memset(link->serverPrinterNameAnsi, 0, sizeof(link->serverPrinterNameAnsi));
    // The conversion is told one byte less than the buffer holds, so the last zero from the memset
    // remains as terminator even for a name that fills it.
    WideToAnsi(link->serverPrinterNameAnsi, link->serverPrinterName, sizeof(link->serverPrinterNameAnsi) - 1);
}

int UnbindServerService(ServerConfigLink* link) {
    if (link != nullptr && link->library != nullptr) {
        FreeLibrary(link->library);
        // Clearing the handle makes a second call harmless. The entry-point fields keep their old
        // addresses and must not be called after this.
        link->library = nullptr;
    }
    return 1;
}

// ---- state values -------------------------------------------------------------------

int ReadTrelcomIni(HANDLE printer, DWORD* value) {
    if (value == nullptr) return 0;
    return ReadPrinterDataValue(printer, value, sizeof(DWORD), kTrelcomIniValue) ? 1 : 0;
}

int WriteTrelcomIni(HANDLE printer, DWORD value) {
    return WritePrinterDataBinary(printer, &value, sizeof(value), kTrelcomIniValue) ? 1 : 0;
}

int WriteTrelcomConnection(HANDLE printer, DWORD value) {
    return WritePrinterDataBinary(printer, &value, sizeof(value), kTrelcomConnectionValue) ? 1 : 0;
}

// ---- the copy folder ---------------------------------------------------------------

int MakeSafeFileName(WCHAR* name, int limit) {
    if (name == nullptr || limit <= 0) return 0;
    // The result is built apart and copied back only at the end, so `name` is unchanged on
    // failure. For example, "\\srv\Office" becomes "srvOffice".
    WCHAR kept[MAX_PATH];
    int length = 0;
    bool onlyDots = true;
    for (const WCHAR* c = name; *c != 0; ++c) {
        if (IsRemovedFromFolderName(*c)) continue;
        // One place is kept for the terminator: with a limit of 4, "abc" fits and a fourth kept
        // character is refused. Removed characters do not count.
        if (length + 1 >= limit || length + 1 >= MAX_PATH) return 0;
        if (*c != u'.') onlyDots = false;
        kept[length++] = *c;
    }
    // Tested after the removal, because a name such as "\..\" only turns into ".." once its
    // separators are gone.
    if (length == 0 || onlyDots) return 0;
    kept[length] = 0;
    std::memcpy(name, kept, (length + 1) * sizeof(WCHAR));
    return 1;
}

int IsPlainFileName(const WCHAR* name) {
    if (name == nullptr || name[0] == 0) return 0;
    if (wtext::EqualNoCase(name, u".") || wtext::EqualNoCase(name, u"..")) return 0;
    // A separator would lead into another folder; a colon could name a drive or a file stream.
    for (const WCHAR* c = name; *c != 0; ++c)
        if (*c == u'\\' || *c == u'/' || *c == u':') return 0;
    return 1;
}

int TakePlainFileName(const WCHAR* path, WCHAR* name) {
    if (name == nullptr) return 0;
    // Emptied first, so a failure at any later step leaves no usable name behind.
    name[0] = 0;
    if (path == nullptr) return 0;
    auto blank = [](WCHAR c) { return c == u' ' || c == u'\t' || c == u'\r' || c == u'\v' || c == u'\f'; };
    const WCHAR* start = FindFileBaseName(path);
    while (blank(*start)) ++start;
    int length = wtext::Length(start);
    while (length > 0 && blank(start[length - 1])) --length;
    // The check runs on the trimmed text. Checked before trimming, " .. " would pass as a plain
    // name and then become "..".
    if (!wtext::CopyN(name, MAX_PATH, start, length) || !IsPlainFileName(name)) {
        name[0] = 0;
        return 0;
    }
    return 1;
}

int GetServerCopyFolderName(SettingsContext* ctx, WCHAR* name) {
    if (ctx == nullptr || ctx->working == nullptr || name == nullptr) return 0;
    if (!wtext::Copy(name, MAX_PATH, GetPrinterSectionName(ctx))) return 0;
    return MakeSafeFileName(name, MAX_PATH);
}

int GetServerCopyFolder(SettingsContext* ctx, WCHAR* folder) {
    WCHAR name[MAX_PATH];
    // `folder` is filled piece by piece from here on, so after an answer of 0 it may hold just the
    // shared data folder and must not be used.
    if (folder == nullptr || !GetServerCopyFolderName(ctx, name)) return 0;
    if (GetSharedDataFolder(folder, MAX_PATH, ctx) <= 0) return 0;
    return wtext::Append(folder, MAX_PATH, u"\\") && wtext::Append(folder, MAX_PATH, name) ? 1 : 0;
}

int GetServerUserIniCopyPath(SettingsContext* ctx, WCHAR* path) {
    // On a later failure `path` still holds the copy folder, so only an answer of 1 makes it the
    // INI's path.
    if (!GetServerCopyFolder(ctx, path)) return 0;
    const WCHAR* userIni = GetUserIniPath(ctx);
    const WCHAR* name = FindFileBaseName(userIni);
    if (userIni == nullptr || name == userIni || name[0] == 0) return 0;
    return wtext::Append(path, MAX_PATH, u"\\") && wtext::Append(path, MAX_PATH, name) ? 1 : 0;
}

int EnsureServerCopyFolder(SettingsContext* ctx) {
    // The parent folder is made first, since the copy folder lies inside it. Its outcome is not
    // tested here; the creation of the copy folder decides the answer.
    CreateSharedDataFolderOfContext(ctx);
    WCHAR folder[MAX_PATH];
    if (!GetServerCopyFolder(ctx, folder)) return 0;
    return CreateFolder(folder) ? 1 : 0;
}

// ---- synchronisation ---------------------------------------------------------------

int RunServerSyncEx(SettingsContext* ctx) {
    const int state = GetServerServiceConnectionState(ctx);
    if (state == 0) return 0;
    if (state == 1) return 1;
    const int result = SyncServerConfiguration(ctx);
    // Both state values are written only after a complete run, so a failed one is not recorded as
    // done.
    if (result) {
        WriteTrelcomConnection(ctx->printer, 1);
        WriteTrelcomIni(ctx->printer, 1);
    }
    return result;
}

int SyncServerConfiguration(SettingsContext* ctx) {
    if (ctx == nullptr || ctx->working == nullptr) return 0;
    ServerConfigLink* link = AllocServerLink();
    if (link == nullptr) return 0;
    WCHAR section[MAX_PATH];
    BYTE type = 0;
    if (!OpenServerLinkForPrinter(link, ctx, section, &type)) {
        FreeServerLink(link);
        return 0;
    }
    int result = 0;
    // Type 19 borrows type 17 for the clearing call and then stops at the `!clearOnly` test, so
    // such a run clears the server's information, makes no connection and answers 0.
    const bool clearOnly = type == kServerTypeClearOnly;
    if (clearOnly) type = kServerTypeFiles;
    link->serverType = type;
    if (type == kServerTypeFiles || type == kServerTypeRecord) {
        TakeAnsiServerName(link);
        // The order of this chain matters: HXClientOSType needs the connection and supplies the
        // system record that CopyServerFiles uses to choose its path column, and the reload reads
        // through the same connection. The first failure skips the rest.
        if (Entry<HxSaveInformationClearFn>(link->saveInformationClear)(section, type) == 0 && !clearOnly &&
            Connect(link) &&
            Entry<HxClientOSTypeFn>(link->clientOSType)(link->connection, type,
                                                        reinterpret_cast<OSVERSIONINFOW*>(link->osVersion)) == 0 &&
            CopyServerFiles(link, ctx) && ReloadAfterServerSync(link, ctx))
            result = 1;
    }
    // Runs on success and failure alike, and a close that fails turns a successful run into a
    // failed one.
    if (!Disconnect(link)) result = 0;
    if (result) {
        WCHAR library[MAX_PATH];
        // The service is given the interface library's path and the name of its conversion export.
        // This call takes no connection and so can follow the close, but the service library must
        // still be loaded.
        if (!BuildInterfaceLibraryPath(ctx, library) ||
            Entry<HxSetDevmodeFn>(link->setDevmode)(type, section, library, kConvertDevmodeExport, 0, 0) != 0)
            result = 0;
    }
    if (result) {
        WCHAR copy[MAX_PATH];
        // Marks the fetched copy, not the user's own INI. A failure here does not change the run's
        // result.
        if (GetServerUserIniCopyPath(ctx, copy)) WriteIniString(kTrelcomSection, kTrelcomFlagKey, u"1", copy);
    }
    FreeServerLink(link);
    return result;
}

int CopyServerFiles(ServerConfigLink* link, SettingsContext* ctx) {
    if (link == nullptr || ctx == nullptr || !EnsureServerCopyFolder(ctx)) return 0;
    WCHAR name[MAX_PATH];
    // The backslash is added to the name so that the formatted base can be joined directly with
    // file names.
    if (!GetServerCopyFolderName(ctx, name) || !wtext::Append(name, MAX_PATH, u"\\")) return 0;
    WCHAR localBase[MAX_PATH];
    if (!FormatPath(localBase, kLocalBaseFormat, name)) return 0;
    const int column = ServerPathColumn(link);
    if (!FetchNamed(link, kServerSyncRow.pathFormats[column], localBase, kServerSyncRow.fileName)) return 0;
    // The other files are kept where the device-configuration file is.
    const WCHAR* format = kServerSyncRow.pathFormats[column];

    const WCHAR* userIni = GetUserIniPath(ctx);
    const WCHAR* userIniName = FindFileBaseName(userIni);
    if (userIni == nullptr || userIniName == userIni) return 0;
    // The user INI must arrive before the lists, because FetchListFiles reads the entries from
    // this fetched copy.
    if (!FetchNamed(link, format, localBase, userIniName)) return 0;
    WCHAR fetched[MAX_PATH];
    // The fetch wrote through the "%SystemDrive%" form of the folder, and the lists are read
    // through the path built from the shared data folder. Both must lead to the same folder, so a
    // change to one needs the other changed as well.
    if (!GetServerUserIniCopyPath(ctx, fetched)) return 0;
    return FetchListFiles(link, format, localBase, fetched, false) &&
                   FetchListFiles(link, format, localBase, fetched, true)
               ? 1
               : 0;
}

int GetServerFile(ServerConfigLink* link, const WCHAR* serverPath, const WCHAR* localPath, const WCHAR* fileName) {
    if (link == nullptr || serverPath == nullptr || localPath == nullptr) return 0;
    char* server = link->ansiPaths[0];
    char* local = link->ansiPaths[1];
    // The two path buffers belong to the link and are reused by each fetch. Clearing them and
    // converting one byte less than their size keeps both terminated.
    std::memset(link->ansiPaths, 0, sizeof(link->ansiPaths));
    WideToAnsi(server, serverPath, sizeof(link->ansiPaths[0]) - 1);
    WideToAnsi(local, localPath, sizeof(link->ansiPaths[1]) - 1);
    const char* serverName = wtext::StartsWithNoCase(serverPath, kDriverPathPrefix) ? link->serverPrinterNameAnsi : nullptr;
    DWORD size = 0;
    if (Entry<HxRegFileGetSizeFn>(link->regFileGetSize)(link->connection, link->serverType, server, 1, serverName,
                                                        &size) != 0)
        return 0;
    // The size from the first call is passed on to the fetch. A size of 0 skips the fetch, which
    // makes an absent file count as success.
    if (size != 0)
        return Entry<HxGetDataFileFn>(link->getDataFile)(link->connection, link->serverType, server, local, 0, 0,
                                                         size) == 0
                   ? 1
                   : 0;
    // Only the device-configuration file is replaced by an empty one; for other files of size 0
    // nothing is written locally.
    if (fileName != nullptr && wtext::EqualNoCase(fileName, kServerSyncRow.fileName)) CreateEmptyLocalFile(localPath);
    return 1;
}

void CreateEmptyLocalFile(const WCHAR* localPath) {
    WCHAR path[MAX_PATH];
    // The path arrives with its variable unexpanded, which the file functions below would not
    // resolve. Any other answer returns before a file is touched.
    if (ExpandSystemPrefix(localPath, path, MAX_PATH, SystemPrefixForm::kFolderSettingDriveOnly) !=
        kSystemPrefixExpanded)
        return;
    // OPEN_ALWAYS would open an existing file with its contents, so it is this deletion that makes
    // the result empty.
    ForceDeleteFile(path);
    HANDLE file = CreateFileW(path, GENERIC_READ | GENERIC_WRITE, 0, nullptr, OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL,
                              nullptr);
    if (file != INVALID_HANDLE_VALUE) CloseHandle(file);
}

int ReloadAfterServerSync(ServerConfigLink* link, SettingsContext* ctx) {
    // Reads through the link, so the caller must still have the connection open.
    LoadStoredFieldsEx(ctx->printer, ctx, 2, kLoadFromServer, link);
    const DWORD one = 1;
    // The refresh mark is set in two places, the printer data and the printer's section of the
    // user INI. Neither write affects the answer.
    WritePrinterDataBinary(ctx->printer, &one, sizeof(one), kPresetRefreshValue);
    WriteIniString(GetPrinterSectionName(ctx), kPresetRefreshKey, u"1", GetUserIniPath(ctx));
    return 1;
}

int FetchServerDevmode(SettingsContext* ctx, BYTE* record, DWORD* serverType) {
    if (!IsServerServiceApplicable(ctx) || ctx->working == nullptr) return 0;
    ServerConfigLink* link = AllocServerLink();
    if (link == nullptr) return 0;
    int result = 0;
    WCHAR section[MAX_PATH];
    BYTE type = 0;
    if (OpenServerLinkForPrinter(link, ctx, section, &type)) {
        // Reported before the record is considered, so a caller can learn the type from a call
        // that answers 0, for instance with a null `record`.
        if (serverType != nullptr) *serverType = type;
        if (type == kServerTypeRecord && record != nullptr) {
            TakeAnsiServerName(link);
            DWORD size = 0;
            // A record of another size is not the driver's and is refused unread.
            if (Connect(link) &&
                Entry<HxDevmodeSizeFn>(link->devmodeSize)(link->connection, type, link->serverPrinterNameAnsi,
                                                          &size) == 0 &&
                size == GetDevmodeTotalSize() &&
                Entry<HxDevmodeFn>(link->devmode)(link->connection, type, link->serverPrinterNameAnsi, size, record) ==
                    0)
                result = 1;
        }
        // The record is taken whatever the close answers.
        Disconnect(link);
    }
    FreeServerLink(link);
    return result;
}

int ClearServerRegistration(SettingsContext* ctx) {
    if (!IsServerServiceApplicable(ctx) || ctx->working == nullptr) return 0;
    ServerConfigLink* link = AllocServerLink();
    if (link == nullptr) return 0;
    int result = 0;
    WCHAR section[MAX_PATH];
    BYTE type = 0;
    if (OpenServerLinkForPrinter(link, ctx, section, &type)) {
        if (type == kServerTypeFiles || type == kServerTypeRecord || type == kServerTypeClearOnly) {
            TakeAnsiServerName(link);
            // Clearing needs no connection. Type 19 is cleared as well but still answers 0.
            if (Entry<HxSaveInformationClearFn>(link->saveInformationClear)(section, type) == 0 &&
                type != kServerTypeClearOnly)
                result = 1;
        }
    }
    FreeServerLink(link);
    return result;
}

int GetServerTypeOfPrinter(HANDLE printer, const WCHAR* printerName, DWORD* type) {
    // There is no context here, so the installation check and the bind are both made with null,
    // and the service is asked with the given printer name instead of a section name.
    if (printerName == nullptr || !IsTerminalServicesPrinter(printer) || !IsServerServiceInstalled(nullptr)) return 0;
    ServerConfigLink* link = AllocServerLink();
    if (link == nullptr) return 0;
    int result = 0;
    if (BindServerService(link, nullptr)) {
        const BYTE answer = AskServerType(link, printerName);
        // With a null `type` the service is still asked, but the function answers 0.
        if (type != nullptr) {
            *type = answer;
            result = 1;
        }
    }
    FreeServerLink(link);
    return result;
}

int SyncWithPrintServer(int which, SettingsContext* ctx) {
    // Other numbers are refused before the build switches are looked up.
    if (which != 0 && which != 7) return 0;
    if (!IsBuildSwitchOn(which)) return 0;
    // Switch 0 would run the older synchronisation; it is off in this build.
    return which == 7 ? RunServerSyncEx(ctx) : 0;
}
