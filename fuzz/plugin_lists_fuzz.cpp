// Fuzz target: the lists that announce plug-ins and output filters, and the user's
// list of colour-matching profiles, on a settings context of an installed Lineo 520.
// Whoever installs software on the machine writes the plug-in INI file of the driver
// folder, the printer's data binds plug-ins by id, and the user INI file keeps the
// profile list; the driver reads all three.
//
// Byte 0 picks the reader: 0, the rest is "QVEXPLUG.ini": the plug-ins of every
// kind are listed, the filter chain built from the filters' list, and the SigilUI
// plug-in's path asked into a buffer of the size byte 1 gives; 1, the rest is
// printer data "PluginIDCount" (4 bytes) and "PluginID<n>" values (a length byte,
// then the value); 2, the rest is the user INI file, whose profile entries are read
// into the dialog's items and checked as references. No input may crash, read
// outside a value or write outside a buffer; what the input wrote and the context's
// settings are put back after every input.
//
// Speed: the plug-in INI stays in the driver folder between inputs, empty (which
// every reader takes as a file without sections, as it takes a missing one), and is
// rewritten in place: adding and removing it changed the folder, so every later look
// for a missing file there listed the folder's 2,100 files again. Bound ids are
// written only up to the count the reader takes: each id written and removed is two
// rewrites of the printer's data file. Profile under the sanitizers: the kernel
// (file reads and writes, fresh pages) about a third, the sanitizer's allocator and
// its filling and zeroing of blocks another third, the driver's own work (INI and
// printer-data reads, the plug-in lists) under a quarter; about 200 inputs a second
// of a core.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include "core/settings/modules/cmm_profiles.h"
#include "core/settings/settings_context.h"
#include "core/settings/snapshot_stack.h"
#include "core/settings/text_buffers.h"
#include "core/store/ini_files.h"
#include "core/store/paths.h"
#include "core/store/plugin_registry.h"
#include "fuzz/fuzz_machine.h"
#include "gr64/pdev/memory_pool.h"
#include "gr64/pdev/pdev_settings.h"
#include "gr64/stream/filter_chain.h"
#include "platform/machine.h"
#include "platform/spooler.h"

namespace {

constexpr DWORD kMostIds = 64;
constexpr char kModulePath[] = "C:\\Windows\\System32\\spool\\drivers\\x64\\3\\ZQ6AC124.DLL";

struct Run {
    HANDLE printer = nullptr;
    SettingsContext* ctx = nullptr;
    char directory[MAX_PATH + 1] = {};  // the driver folder without its last backslash
    std::u16string pluginIni;
    std::string pluginIniHost;  // its host path
    std::string userIni;
    std::string userIniText;
};

Run* TheRun() {
    static Run* run = [] {
        auto* made = new Run;
        made->ctx = OpenLineoFuzzContext(kModeCommandBase, &made->printer);
        if (made->ctx == nullptr || GetDriverDirectory(made->ctx) == nullptr ||
            !QvexMapPath(GetUserIniPath(made->ctx), &made->userIni))
            return static_cast<Run*>(nullptr);
        const std::u16string folder = GetDriverDirectory(made->ctx);
        made->pluginIni = folder + u"QVEXPLUG.ini";
        const uint8_t nothing = 0;
        if (!WriteFuzzInput(made->pluginIni.c_str(), &nothing, 0) ||
            !QvexMapPath(made->pluginIni.c_str(), &made->pluginIniHost))
            return static_cast<Run*>(nullptr);
        WideToAnsi(made->directory, folder.c_str(), MAX_PATH);
        const size_t length = std::strlen(made->directory);
        if (length > 0 && made->directory[length - 1] == '\\') made->directory[length - 1] = 0;
        made->userIniText = ReadHostFileText(made->userIni);
        return made;
    }();
    return run;
}

// Every kind's list, and the chain the filters' list makes.
void ReadPluginIni(Run* run, uint8_t capacity) {
    for (const char* kind : {kPluginKindSigilUi, kPluginKindUiControl, kFilterPluginKind}) {
        PluginList* list = LoadPluginList(kind, run->directory);
        if (list == nullptr) continue;
        if (kind == kFilterPluginKind) {
            MemoryPool* pool = CreatePool();
            if (pool != nullptr) {
                FilterChain* chain = BuildFilterChain(pool, list, kModulePath);
                // The chain ends with the module's path and a null mark.
                if (chain != nullptr && (chain->count < 2 || chain->paths[chain->count - 1] != nullptr ||
                                         std::strcmp(chain->paths[chain->count - 2], kModulePath) != 0))
                    std::abort();
                DestroyPool(pool);
            }
        }
        FreePluginList(list);
    }
    std::vector<char> path(capacity + 1u);
    if (FindSigilUiPluginPath(run->ctx, path.data(), capacity) && std::strlen(path.data()) >= capacity) std::abort();
}

// Ids bound in printer data; the values written are removed again. The reader
// looks at no id past the count, so none past it is written: each value written
// and removed is a rewrite of the printer's data file.
void ReadBoundIds(Run* run, const uint8_t* data, size_t size) {
    DWORD count = 0;
    std::memcpy(&count, data, std::min<size_t>(size, 4));
    SetPrinterDataW(run->printer, kPluginIdCountValue, REG_DWORD, data, static_cast<DWORD>(std::min<size_t>(size, 4)));
    size_t at = 4;
    DWORD written = 0;
    for (; at < size && written < std::min(count, kMostIds); ++written) {
        const size_t length = std::min<size_t>(data[at], size - at - 1);
        char name[32];
        std::snprintf(name, sizeof name, "PluginID%u", static_cast<unsigned>(written));
        const std::u16string wide(name, name + std::strlen(name));
        SetPrinterDataW(run->printer, wide.c_str(), REG_SZ, data + at + 1, static_cast<DWORD>(length));
        at += 1 + length;
    }
    IsSigilUiPluginListed(run->ctx);
    DeletePrinterDataW(run->printer, kPluginIdCountValue);
    for (DWORD i = 0; i < written; ++i) {
        char name[32];
        std::snprintf(name, sizeof name, "PluginID%u", static_cast<unsigned>(i));
        const std::u16string wide(name, name + std::strlen(name));
        DeletePrinterDataW(run->printer, wide.c_str());
    }
}

// The profile list of the user INI file, entry by entry, and references to it.
void ReadProfileList(Run* run) {
    SettingsContext* ctx = run->ctx;
    const int count = std::min(GetCmmCount(ctx), 64);
    GetCmmDefault(ctx);
    GetCmmMax(ctx);
    for (int index = -1; index <= count; ++index) {
        LoadCmmProfileByItemId(ctx, index);
        GetCmmProfileIndex(ctx, kCmmReferenceBase + static_cast<DWORD>(index));
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    Run* run = TheRun();
    if (run == nullptr || size < 2) return 0;
    PushSettingsSnapshot(run->ctx);
    switch (data[0] % 3) {
    case 0:
        std::ofstream(run->pluginIniHost, std::ios::binary | std::ios::trunc)
            .write(reinterpret_cast<const char*>(data + 2), static_cast<std::streamsize>(size - 2));
        ReadPluginIni(run, data[1]);
        std::ofstream(run->pluginIniHost, std::ios::binary | std::ios::trunc).flush();
        break;
    case 1:
        ReadBoundIds(run, data + 1, size - 1);
        break;
    case 2:
        std::ofstream(run->userIni, std::ios::binary | std::ios::trunc)
            .write(reinterpret_cast<const char*>(data + 1), static_cast<std::streamsize>(size - 1));
        ReadProfileList(run);
        std::ofstream(run->userIni, std::ios::binary | std::ios::trunc) << run->userIniText;
        break;
    }
    PopSettingsSnapshot(run->ctx, TRUE);
    return 0;
}
