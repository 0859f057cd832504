// Fuzz target: the machine's and the user's registry values the driver reads that
// no other target stores: the companion programs' install marks, the shared data
// folder's registry value, the device-setup save switch, the print log's folder and
// size, the user's driver-settings switch, the print-server services' flags, and
// the plug-in announcements (the keys of a plug-in kind, their names, install
// paths and switches). Any installer or administrator may write those keys, with
// any type and any length. The input stores values, then every reader runs on a
// printer-interface context of an installed Lineo 520: the shared data folder is
// asked into a buffer of the size the input gives and must end inside it; each
// plug-in record's texts must be whole. No value may crash a reader or make it read
// outside a value, and every key and value is put back after the input.
//
// Input: byte 0 is the shared data folder's buffer size (1 to 256, and 260 for 0);
// then values, each a slot byte (modulo the slots below), a type byte (modulo 12),
// a 16-bit length and that many bytes (at most eight values). The last slot makes a
// plug-in key whose name is the value's bytes (ANSI, cut at a zero), holding an
// install path.
//
// Coverage (libFuzzer's count over the committed corpus, then over that corpus
// grown by a four-minute run; functions inlined into a caller count in it):
// ReadMachineRegistryValue (3 of 5 edges) and ReadDriverRegistryValue (3 of 4),
// IsCompanionProgramInstalled (6 of 7), the shared data folder by its rules (9
// then 12 of 34) through GetSharedDataFolder (2 of 7), IsSaveDeviceSetupEnabled
// (3 of 3), EnsurePrintLogDefaults (5 then 6 of 15), ReadUserDriverSettingsSwitch
// (4 then 6 of 6), IsServerServiceInstalled (4 then 5 of 9), and of the plug-in
// lists LoadPluginList (4 of 15), the registry's ids (6 of 14) and records (10 of
// 29) with their texts and numbers (4 of 7; ids appended 6 then 9 of 16). Most
// edges left are the sanitizers' own checks and memory running out.
//
// Speed: every value stored rewrites its hive, as an installer's write does; the
// values are put back by writing each hive file the input changed back whole (one
// write a hive, not one rewrite of the hive per value), and the registry reads each
// file as the version it then finds. Opening a key that is there already, which each
// store does first, takes no lock and copies no hive.
//
// Rate per CPU second (libFuzzer with -seed=1 from an empty folder and the committed
// corpus, -runs=1000 and -runs=5000, the difference of their user and system CPU time
// over the 4,000 inputs between, so the set-up and the corpus are taken off): 184 at
// a load of 36 on 8 processors, against 145 at 32 before the put-back and the open
// changed (106 at 20 over 1,000 inputs with the head's earlier count), short of 300
// under load. What is left is the stores and the readers themselves, each sound as
// it stands: each of the twenty-odd registry calls of an input looks at its hive
// file's status and, the file having been written within the clock's present tick,
// reads it again to compare (a sibling process may have written it), and each store
// rewrites its hive under the registry's lock (stores a third of an input, the
// plug-in list a sixth, the companion marks an eighth); the sanitizer's allocator and
// its fill of every block are a third of all.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <iterator>
#include <string>
#include <vector>

#include "core/settings/settings_context.h"
#include "core/store/admin_functions.h"
#include "core/store/paths.h"
#include "core/store/plugin_registry.h"
#include "core/store/printer_data_names.h"
#include "core/store/registry_data.h"
#include "core/store/server_sync.h"
#include "fuzz/fuzz_machine.h"
#include "platform/machine.h"
#include "platform/registry.h"
#include "ui64/base/driver_values.h"

namespace {

constexpr char kKind[] = "iQVEXFilter";
constexpr char kKindKey[] = "Software\\VORNA\\QvexPlugins\\iQVEXFilter";
constexpr char kDriverFolder[] = "C:\\Windows\\System32\\spool\\drivers\\x64\\3";
constexpr size_t kMostValues = 8;

struct Slot {
    HKEY root;
    const char16_t* key;
    const char16_t* value;
};
const Slot kSlots[] = {
    {HKEY_LOCAL_MACHINE, kPageWeaverRegistryKey, kPageWeaverInstalledValue},
    {HKEY_LOCAL_MACHINE, kPreviewRegistryKey, kPreviewInstalledValue},
    {HKEY_LOCAL_MACHINE, kDriverRegistryKey, kDataFolderRegistryValue},
    {HKEY_LOCAL_MACHINE, kCustomSetupRegistryKey, kSaveDeviceSetupValue},
    {HKEY_LOCAL_MACHINE, kPrintLogRegistryKey, kLogFileDirectoryValue},
    {HKEY_LOCAL_MACHINE, kPrintLogRegistryKey, kMaxLogFileSizeValue},
    {HKEY_CURRENT_USER, kUserSettingsRegistryKey, kUserSettingsEnabledValue},
    {HKEY_LOCAL_MACHINE, kRelayDriverRegistryKey, kHxBidiFlagValue},
    {HKEY_LOCAL_MACHINE, kRelayDriverRegistryKey, kTrelcomFlagValue},
    {HKEY_LOCAL_MACHINE, u"Software\\VORNA\\QvexPlugins\\iQVEXFilter\\com.vorna.a", u"Name"},
    {HKEY_LOCAL_MACHINE, u"Software\\VORNA\\QvexPlugins\\iQVEXFilter\\com.vorna.a", u"InstallPath"},
    {HKEY_LOCAL_MACHINE, u"Software\\VORNA\\QvexPlugins\\iQVEXFilter\\com.vorna.a", u"ForceRAW"},
    {HKEY_LOCAL_MACHINE, u"Software\\VORNA\\QvexPlugins\\iQVEXFilter\\com.vorna.a", u"PerPrinter"},
};
const size_t kSlotCount = std::size(kSlots) + 1;  // and a plug-in key named by the input

void Fail(const char* what) {
    std::fprintf(stderr, "registry_values: %s\n", what);
    std::abort();
}

void Store(const Slot& slot, DWORD type, const BYTE* bytes, DWORD size) {
    HKEY key = nullptr;
    if (RegCreateKeyExW(slot.root, slot.key, 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key, nullptr) != ERROR_SUCCESS)
        return;
    RegSetValueExW(key, slot.value, 0, type, bytes, size);
    RegCloseKey(key);
}

// A hive file of the run's machine as it was before any input.
struct KeptHive {
    std::string path;  // host path
    std::string bytes;
};

struct Run {
    SettingsContext* ctx = nullptr;
    std::vector<KeptHive> hives;
};

// The hive files of the run's machine (one file per hive under the machine root's
// registry folder) with their bytes.
std::vector<KeptHive> KeepHives() {
    std::vector<KeptHive> hives;
    std::error_code error;
    const std::filesystem::path folder = QvexGetMachineRoot() + "/.qvex/registry";
    for (const auto& entry : std::filesystem::directory_iterator(folder, error))
        if (entry.path().extension() == ".reg")
            hives.push_back({entry.path().string(), ReadHostFileText(entry.path().string())});
    return hives;
}

Run* TheRun() {
    static Run* run = [] {
        auto* made = new Run;
        made->ctx = OpenInterfaceFuzzContext();
        if (made->ctx == nullptr) Fail("the printer or its context could not be made");
        // The print log's values stand as the first use seeds them, so an input that
        // leaves them alone has nothing written back.
        EnsurePrintLogDefaults(made->ctx);
        made->hives = KeepHives();
        if (made->hives.empty()) Fail("the machine has no hive files");
        return made;
    }();
    return run;
}

void CheckPluginList(const PluginList* list) {
    if (list == nullptr) return;
    volatile size_t total = 0;
    for (DWORD i = 0; i < list->count; ++i) {
        const PluginRecord* record = list->records[i];
        if (record == nullptr) continue;
        for (const char* text : {record->id, record->name, record->installPath})
            if (text != nullptr) total = total + std::strlen(text);
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    Run* run = TheRun();
    if (size < 1) return 0;
    const int capacity = data[0] == 0 ? MAX_PATH : data[0];
    bool touched[std::size(kSlots)] = {};
    std::string namedKey;
    size_t at = 1;
    for (size_t values = 0; at + 4 <= size && values < kMostValues; ++values) {
        const size_t slot = data[at] % kSlotCount;
        const DWORD type = data[at + 1] % 12;
        size_t length = data[at + 2] | data[at + 3] << 8;
        at += 4;
        length = std::min(length, size - at);
        if (slot < std::size(kSlots)) {
            touched[slot] = true;
            Store(kSlots[slot], type, data + at, DWORD(length));
        } else if (namedKey.empty()) {
            const auto* name = reinterpret_cast<const char*>(data + at);
            namedKey.assign(name, strnlen(name, length));
            if (!namedKey.empty()) {
                HKEY key = nullptr;
                const std::string path = std::string(kKindKey) + "\\" + namedKey;
                if (RegCreateKeyExA(HKEY_LOCAL_MACHINE, path.c_str(), 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key,
                                    nullptr) == ERROR_SUCCESS) {
                    constexpr char kPath[] = "C:\\Program Files\\Filters\\Named.dll";
                    RegSetValueExA(key, "InstallPath", 0, REG_SZ, reinterpret_cast<const BYTE*>(kPath), sizeof kPath);
                    RegCloseKey(key);
                }
            }
        }
        at += length;
    }

    SettingsContext* ctx = run->ctx;
    IsCompanionProgramInstalled(kCompanionPageWeaver, ctx);
    IsCompanionProgramInstalled(kCompanionPreview, ctx);
    std::vector<WCHAR> folder(size_t(capacity) + 1, u'#');
    const int length = GetSharedDataFolder(folder.data(), capacity, ctx);
    if (length < 0 || length >= capacity || folder[size_t(length)] != 0 ||
        std::char_traits<char16_t>::length(folder.data()) != size_t(length))
        Fail("the shared data folder does not end inside its buffer");
    if (folder[size_t(capacity)] != u'#') Fail("the shared data folder was written past its buffer");
    IsSaveDeviceSetupEnabled(ctx);
    EnsurePrintLogDefaults(ctx);
    ReadUserDriverSettingsSwitch();
    IsServerServiceInstalled(ctx);
    PluginList* plugins = LoadPluginList(kKind, kDriverFolder);
    CheckPluginList(plugins);
    FreePluginList(plugins);

    // Every value the input stored goes back as it was (the log defaults are seeded
    // only over a value the input changed): the hive files it changed are written
    // back whole, one write each rather than one rewrite of the hive per value. The
    // registry reads each file as the version it finds, so the next input's reads
    // see them as they were.
    if (namedKey.empty() && std::find(std::begin(touched), std::end(touched), true) == std::end(touched)) return 0;
    for (const KeptHive& hive : run->hives)
        if (ReadHostFileText(hive.path) != hive.bytes) WriteHostFileText(hive.path, hive.bytes);
    // A hive the machine did not have (the user's, first written by the input) goes.
    std::error_code error;
    if (run->hives.size() < 2)
        for (const KeptHive& hive : KeepHives())
            if (std::none_of(run->hives.begin(), run->hives.end(),
                             [&](const KeptHive& kept) { return kept.path == hive.path; }))
                std::filesystem::remove(hive.path, error);
    return 0;
}

// The machine and the printer are made before the first input, so that their
// set-up counts against no input's time limit.
extern "C" int LLVMFuzzerInitialize(int*, char***) {
    TheRun();
    return 0;
}
