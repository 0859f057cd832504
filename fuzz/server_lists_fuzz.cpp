// Fuzz target: what a print server serves, through the configuration service
// stand-in, to a Lineo 520 on a terminal server. By default the input is the
// server's copy of the user INI as arbitrary bytes: the copy of the server's files
// walks its preset and quality lists, then the import takes its sizes, stamps and
// lists into user alice's INI and list files. An input whose byte 0 is 1 is instead
// every other file the server serves (the preset and quality lists the copy
// fetches), behind a user INI that names a preset and a quality list. An input
// whose byte 0 is 2 is instead the server's printer data: entries of a 16-bit name
// number (into the list of the stored settings' value names), a length byte (0 for
// the setting's own size) and that many bytes, which the reload after a
// synchronisation reads into the context and the printer's data; the values it
// wrote and the context's settings are put back after the input.
//
// No name the server gives may make the driver fetch, write or save a file outside
// the copy folder, the shared data folder and the user's own folder. The drive is
// read once; each input then looks at every folder's change times and reads again
// only a folder that changed, keeping the others' listings where they are.
//
// Speed (a profile under the sanitizers, leaving out the run's setup): the copy of
// the server's files is a third of the time, 18% of it securing the shared data
// folder again (its owner and list, as every synchronisation does), the import a
// quarter; the files the service stand-in writes for the fetches 6%; the look over
// the drive 1% (it was 30% while each folder's listing was copied per input). The
// sanitizer's allocator is two fifths of all, libFuzzer's own bookkeeping and the
// kernel a quarter. libFuzzer's leak check after every input that left the caches
// changed is run every kLeakCheckPeriod inputs instead.

#include <sys/stat.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "core/settings/core_locks.h"
#include "core/settings/field_catalogue.h"
#include "core/settings/settings_context.h"
#include "core/settings/snapshot_stack.h"
#include "core/store/ini_files.h"
#include "core/store/preset_lists.h"
#include "core/store/registry_data.h"
#include "core/store/printer_data_names.h"
#include "fuzz/fuzz_machine.h"
#include "fuzz/fuzz_reader.h"
#include "platform/machine.h"
#include "platform/modules.h"
#include "platform/profile.h"
#include "platform/registry.h"
#include "platform/security.h"
#include "platform/spooler.h"
#include "platform/system.h"
#include "tests/support/server_service_standin.h"
#include "tools/printer_install.h"
#include "ui64/sync/server_lists.h"
#include "ui64/sync/server_sync.h"

namespace {

constexpr char16_t kSharedFolder[] = u"C:\\_qvex\\";
constexpr char16_t kCopyFolder[] = u"C:\\_qvex\\VORNA Lineo 520 QVEX\\";
constexpr char16_t kUserIni[] = u"C:\\Users\\alice\\_qvex\\ZQ6AE170.ini";
constexpr char16_t kServerPrinter[] = u"SRV Lineo";
constexpr char kUserIniOnServer[] = "%SystemDrive%\\_qvex\\ZQ6AE170.ini";
constexpr char kListFile[] = "[SRV Lineo]\r\nQstVersion=334\r\nQstMachine=121\r\nqdmPrnMethod=4\r\n";
// The user INI in front of the input's list files.
constexpr char kListingUserIni[] =
    "[SRV Lineo]\r\nCount=1\r\nPresetList0=C:\\srv\\user0001.qst\r\nQualityCount=1\r\n"
    "QualityList0=C:\\srv\\quality1.qsq\r\n";
// Entries of printer data an input serves at most.
constexpr int kMostServedValues = 8;

enum Reader : uint8_t { kUserIniCopy = 0, kOtherFiles = 1, kPrinterData = 2 };

std::string HostOf(const std::u16string& windowsPath) {
    std::string host;
    return QvexMapPath(windowsPath.c_str(), &host) ? host : std::string();
}

// A folder of the machine's drive as last read: its change times, its files and its
// subfolders. Adding, removing or renaming an entry changes a folder's times.
struct FolderState {
    timespec modified{};
    timespec changed{};
    bool trusted = false;  // the times tell a later change apart
    unsigned look = 0;     // the last look that found the folder
    std::vector<std::string> files;
    std::vector<std::string> folders;
};
// The drive as the last look found it, outside the folders the driver may write.
struct DriveState {
    std::string root;
    std::set<std::string> skipped;
    std::map<std::string, FolderState> folders;
    unsigned looks = 0;
};

bool SameTime(const timespec& a, const timespec& b) { return a.tv_sec == b.tv_sec && a.tv_nsec == b.tv_nsec; }

// File times move in clock ticks: a folder changed within the last few ticks may
// change again without its times showing it, so it is read again next time.
bool Settled(const timespec& time) {
    timespec now{};
    clock_gettime(CLOCK_REALTIME, &now);
    return (now.tv_sec - time.tv_sec) * 1000000000LL + (now.tv_nsec - time.tv_nsec) > 50000000LL;
}

// Looks at `folder` and its subfolders, except the skipped ones, and reads again
// only a folder whose times are not those the last look kept; the others are
// left as they are, so an input costs a look at each folder's times, not a copy
// of its listing.
void ReadFolder(const std::string& folder, DriveState* drive, bool* reread) {
    struct stat info;
    if (drive->skipped.count(folder) != 0 || stat(folder.c_str(), &info) != 0) return;
    FolderState& known = drive->folders[folder];  // a folder not seen before is not trusted
    known.look = drive->looks;
    if (!known.trusted || !SameTime(known.modified, info.st_mtim) || !SameTime(known.changed, info.st_ctim)) {
        *reread = true;
        known.modified = info.st_mtim;
        known.changed = info.st_ctim;
        known.trusted = Settled(info.st_mtim) && Settled(info.st_ctim);
        known.files.clear();
        known.folders.clear();
        std::error_code error;
        for (const auto& entry : std::filesystem::directory_iterator(folder, error)) {
            const std::string path = entry.path().string();
            if (entry.is_directory(error)) known.folders.push_back(path);
            else if (entry.is_regular_file(error)) known.files.push_back(path);
        }
    }
    // The map keeps its elements in place as subfolders are added.
    for (size_t i = 0; i < known.folders.size(); ++i) ReadFolder(known.folders[i], drive, reread);
}

// Looks at the machine's drive again, except the two folders the driver may write
// (the copy folder lies in the shared one). True when a folder had to be read
// again or went.
bool LookAtDrive(DriveState* drive) {
    if (drive->root.empty()) {
        drive->root = HostOf(u"C:\\");
        drive->skipped = {HostOf(u"C:\\_qvex"), HostOf(u"C:\\Users\\alice\\_qvex")};
    }
    ++drive->looks;
    bool reread = false;
    ReadFolder(drive->root, drive, &reread);
    for (auto it = drive->folders.begin(); it != drive->folders.end();) {
        if (it->second.look == drive->looks) {
            ++it;
        } else {
            it = drive->folders.erase(it);
            reread = true;
        }
    }
    return reread;
}

// Every file the last look found.
std::set<std::string> FilesOf(const DriveState& drive) {
    std::set<std::string> files;
    for (const auto& [folder, entries] : drive.folders) files.insert(entries.files.begin(), entries.files.end());
    return files;
}

// Whether the files outside those folders are still `before`: when no folder had
// to be read again, every one is as the last look found it, which matched.
bool NoNewFilesOutside(DriveState* drive, const std::set<std::string>& before) {
    return !LookAtDrive(drive) || FilesOf(*drive) == before;
}

struct Run {
    SettingsContext* ctx = nullptr;
    DriveState drive;
    std::set<std::string> outside;
    std::vector<const FieldDescriptor*> stored;  // the settings kept in printer data
};

Run* TheRun() {
    static Run* run = []() -> Run* {
        const uint8_t nothing = 0;
        WriteFuzzInput(u"C:\\_qvex\\seed.bin", &nothing, 0);
        QvexSetTerminalServerQueryAnswer(1);
        QvexSetIdentity(true, u"alice");
        CoreProcessAttach();
        if (!InstallLineoPrinter(LineoModel::Lineo520, Brand::Vorna, u"")) return nullptr;
        if (!InstallServerServiceStandin() || !WriteMachineFile(kUserIni, "")) return nullptr;
        HKEY key = nullptr;
        const DWORD one = 1;
        if (RegCreateKeyExW(HKEY_LOCAL_MACHINE, kRelayDriverRegistryKey, 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key,
                            nullptr) != ERROR_SUCCESS)
            return nullptr;
        RegSetValueExW(key, kHxBidiFlagValue, 0, REG_DWORD, reinterpret_cast<const BYTE*>(&one), 4);
        RegCloseKey(key);
        const std::u16string name = DriverName(LineoModel::Lineo520, Brand::Vorna);
        HANDLE printer = nullptr;
        PRINTER_DEFAULTSW all{nullptr, nullptr, PRINTER_ALL_ACCESS};
        if (!OpenPrinterW(name.c_str(), &printer, &all)) return nullptr;
        auto* made = new Run;
        made->ctx = CreateSettingsContextEx(printer, printer, nullptr, 0, kModeInterfaceLibrary, 0, nullptr);
        if (made->ctx == nullptr) return nullptr;
        LookAtDrive(&made->drive);
        made->outside = FilesOf(made->drive);
        const FieldCatalogue* catalogue = made->ctx->catalogue;
        for (SHORT i = 0; i < catalogue->count; ++i)
            if (catalogue->rows[i].storageKind == 1 && catalogue->rows[i].valueName != nullptr)
                made->stored.push_back(&catalogue->rows[i]);
        return made;
    }();
    return run;
}

bool StartsWith(const std::u16string& text, const std::u16string& prefix) {
    return text.size() >= prefix.size() && text.compare(0, prefix.size(), prefix) == 0;
}

// A path directly in `folder` with a plain name.
bool IsDirectlyIn(const std::u16string& path, const std::u16string& folder) {
    if (!StartsWith(path, folder)) return false;
    const std::u16string name = path.substr(folder.size());
    return !name.empty() && name != u"." && name != u".." && name.find_first_of(u"\\/:") == std::u16string::npos;
}

void Check(bool condition) {
    if (!condition) std::abort();
}

// The server's printer data read back by the reload after a synchronisation; the
// printer's values and the context's settings are put back after it.
void ServePrinterData(Run* run, const std::string& input, ServerConfigLink* link) {
    SettingsContext* ctx = run->ctx;
    ServerServiceScript& script = ServerServiceStandin();
    FuzzReader in(reinterpret_cast<const uint8_t*>(input.data()), input.size());
    std::vector<std::pair<std::u16string, KeptPrinterValue>> kept{
        {kPresetRefreshValue, KeepPrinterValue(ctx->printer, kPresetRefreshValue)}};
    for (int i = 0; i < kMostServedValues && !in.AtEnd() && !run->stored.empty(); ++i) {
        const FieldDescriptor* field = run->stored[in.Word(2) % run->stored.size()];
        const uint8_t length = in.Byte();
        const std::vector<uint8_t> bytes = in.Bytes(length != 0 ? length : GetPackedSize(field->packed));
        const std::u16string name(field->valueName);
        script.printerData[{"SRV Lineo", std::string(name.begin(), name.end())}] = bytes;
        kept.emplace_back(name, KeepPrinterValue(ctx->printer, name));
    }
    PushSettingsSnapshot(ctx);
    ReloadAfterServerSync(link, ctx);
    UnbindServerService(link);
    PopSettingsSnapshot(ctx, TRUE);
    for (auto it = kept.rbegin(); it != kept.rend(); ++it) PutBackPrinterValue(ctx->printer, it->first, it->second);
    Check(NoNewFilesOutside(&run->drive, run->outside));
}

}  // namespace

// The heap an input leaves changed (caches of files and contexts) made libFuzzer's
// leak check after such an input a large part of the run: the check runs every
// kLeakCheckPeriod inputs instead.
extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
    KeepLeakChecksPeriodic(argc, argv);
    SetUpBeforeFirstInput();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    PeriodicLeakCheck();
    Run* run = TheRun();
    if (run == nullptr) return 0;
    SettingsContext* ctx = run->ctx;
    ServerServiceScript& script = ServerServiceStandin();
    script.calls.clear();
    script.files.clear();
    script.printerData.clear();
    const Reader reader = size > 0 && (data[0] == kOtherFiles || data[0] == kPrinterData) ? Reader(data[0])
                                                                                            : kUserIniCopy;
    const std::string rest = reader == kUserIniCopy ? std::string(reinterpret_cast<const char*>(data), size)
                                                    : std::string(reinterpret_cast<const char*>(data) + 1, size - 1);
    script.files[kUserIniOnServer] = reader == kOtherFiles ? std::string(kListingUserIni) : rest;
    script.servesAnyFile = true;
    script.anyFile = reader == kOtherFiles ? rest : std::string(kListFile);
    WriteMachineFile(kUserIni, "");

    ServerConfigLink link;
    if (!BindServerService(&link, ctx)) std::abort();
    link.serverType = kServerTypeRecord;
    std::char_traits<char16_t>::copy(link.serverPrinterName, kServerPrinter, 9);
    std::char_traits<char>::copy(link.serverPrinterNameAnsi, "SRV Lineo", 9);
    OSVERSIONINFOW os{};
    os.dwMajorVersion = 10;
    std::memcpy(link.osVersion, &os, sizeof(os));

    if (reader == kPrinterData) {
        ServePrinterData(run, rest, &link);
        return 0;
    }

    CopyServerFiles(&link, ctx);
    for (const auto& call : script.CallsOf("HXGetDataFile"))
        Check(IsDirectlyIn(ServerServiceLocalPath(call.args[2]), kCopyFolder));

    ImportServerLists(&link, ctx);
    UnbindServerService(&link);
    // Every list entry the user now has names a file directly in the shared folder.
    for (const char16_t* countKey : {u"Count", u"QualityCount"}) {
        const bool quality = countKey[0] == u'Q';
        const int count = ReadIniInt(u"VORNA Lineo 520 QVEX", countKey, 0, kUserIni);
        for (int i = 0; i < count && i < 256; ++i) {
            WCHAR key[kUserListKeyLength];
            if (quality) MakeQualityListKey(key, i);
            else FormatPresetKey(key, i, kPresetKeyPath);
            WCHAR path[MAX_PATH] = {};
            if (GetPrivateProfileStringW(u"VORNA Lineo 520 QVEX", key, u"", path, MAX_PATH, kUserIni) == 0) continue;
            Check(IsDirectlyIn(path, kSharedFolder));
        }
    }
    Check(NoNewFilesOutside(&run->drive, run->outside));
    return 0;
}
