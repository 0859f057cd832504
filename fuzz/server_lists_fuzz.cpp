// Fuzz target: the print server's copy of the user INI as arbitrary bytes, served by
// the configuration service stand-in to a Lineo 520 on a terminal server. The copy
// of the server's files walks its preset and quality lists, then the import takes
// its sizes, stamps and lists into user alice's INI and list files. No name the
// server gives may make the driver fetch, write or save a file outside the copy
// folder, the shared data folder and the user's own folder.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <set>
#include <string>

#include "core/settings/core_locks.h"
#include "core/settings/settings_context.h"
#include "core/store/ini_files.h"
#include "core/store/preset_lists.h"
#include "core/store/registry_data.h"
#include "fuzz/fuzz_machine.h"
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

std::string HostOf(const std::u16string& windowsPath) {
    std::string host;
    return QvexMapPath(windowsPath.c_str(), &host) ? host : std::string();
}

// Every file under the machine's drive that lies outside the three folders.
std::set<std::string> FilesOutsideTheFolders() {
    const std::string shared = HostOf(u"C:\\_qvex");
    const std::string user = HostOf(u"C:\\Users\\alice\\_qvex");
    std::set<std::string> files;
    std::error_code error;
    for (auto it = std::filesystem::recursive_directory_iterator(HostOf(u"C:\\"), error);
         it != std::filesystem::recursive_directory_iterator(); it.increment(error)) {
        if (error) break;
        const std::string path = it->path().string();
        if (path.rfind(shared, 0) == 0 || path.rfind(user, 0) == 0) continue;
        if (it->is_regular_file(error)) files.insert(path);
    }
    return files;
}

struct Run {
    SettingsContext* ctx = nullptr;
    std::set<std::string> outside;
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
        made->outside = FilesOutsideTheFolders();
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

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    Run* run = TheRun();
    if (run == nullptr) return 0;
    SettingsContext* ctx = run->ctx;
    ServerServiceScript& script = ServerServiceStandin();
    script.calls.clear();
    script.files.clear();
    script.files[kUserIniOnServer] = std::string(reinterpret_cast<const char*>(data), size);
    script.servesAnyFile = true;
    script.anyFile = kListFile;
    WriteMachineFile(kUserIni, "");

    ServerConfigLink link;
    if (!BindServerService(&link, ctx)) std::abort();
    link.serverType = kServerTypeRecord;
    std::char_traits<char16_t>::copy(link.serverPrinterName, kServerPrinter, 9);
    std::char_traits<char>::copy(link.serverPrinterNameAnsi, "SRV Lineo", 9);
    OSVERSIONINFOW os{};
    os.dwMajorVersion = 10;
    std::memcpy(link.osVersion, &os, sizeof(os));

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
    Check(FilesOutsideTheFolders() == run->outside);
    return 0;
}
