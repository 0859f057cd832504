// Fuzz target: the answers of the UI-control plug-ins, which the merge of a caller's
// settings record asks whether they take over the copy guard or the watermark. A
// plug-in is another maker's library: its interface call may refuse, give no table,
// or a table with empty slots; its open may fail or give no connection; its
// queries may fail or answer anything. Four plug-in doubles are registered in the
// driver folder of an installed Lineo 520 (plus a name whose library is missing),
// and the plug-in INI file lists some of them, in any order, any one more than once.
//
// Input: byte 0 gives how many plug-ins are listed (0-4), then one byte per listed
// plug-in picks its library; the rest are the plug-ins' answers, read front to back
// by whichever call comes (an exhausted input answers zeros). Each setting must say
// whether a plug-in answered that it takes the function over; a taken function has
// its own switch turned off. Every table given is disposed of once, no connection is
// closed more often than opened, no slot is called on a connection that was not
// opened, and no plug-in library stays loaded. The context's settings are put back after
// every input.
//
// Speed: the plug-in INI file and the libraries' files stay in the driver folder for
// the whole run; only the INI file's text is rewritten in place. Most of an input's
// time is the profile reads of the plug-in list (each opens the file again). Leak
// checks run in a periodic pass rather than after each input.

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <utility>
#include <vector>

#include "core/settings/field_access.h"
#include "core/settings/setting_id_names.h"
#include "core/settings/settings_context.h"
#include "core/settings/snapshot_stack.h"
#include "core/store/paths.h"
#include "core/store/plugin_registry.h"
#include "fuzz/fuzz_machine.h"
#include "fuzz/fuzz_reader.h"
#include "platform/machine.h"
#include "platform/modules.h"

namespace {

constexpr int kDoubles = 4;
// Four listings are enough for a library listed twice and a missing one beside it;
// every listing costs a handful of profile reads.
constexpr int kMostListed = 4;

FuzzReader gAnswers;

// What the doubles saw during one input.
struct Seen {
    int tablesGiven = 0;
    int disposed = 0;
    int opened = 0;
    int closed = 0;
    bool offered[3] = {};  // by query kind: a successful, non-zero answer
};
Seen gSeen;

// A connection the doubles handed out, or the null one an open may give.
constexpr UINT_PTR kConnectionBase = 0x7000;
UINT_PTR gNextConnection = kConnectionBase;
bool IsOpenConnection(HANDLE connection) {
    const auto value = reinterpret_cast<UINT_PTR>(connection);
    return value >= kConnectionBase && value < gNextConnection;
}

BOOL Open(HANDLE, HANDLE* connection) {
    const uint8_t how = gAnswers.Byte();
    if (how % 4 == 3) return FALSE;
    ++gSeen.opened;
    *connection = how % 4 == 2 ? nullptr : reinterpret_cast<HANDLE>(gNextConnection++);
    return TRUE;
}
void Close(HANDLE connection) {
    if (connection != nullptr && !IsOpenConnection(connection)) std::abort();
    ++gSeen.closed;
}
BOOL Query(HANDLE connection, DWORD kind, DWORD* answer) {
    if (!IsOpenConnection(connection) || answer == nullptr) std::abort();
    const BOOL ok = gAnswers.Byte() % 4 != 0;
    *answer = gAnswers.Word(4);
    if (ok && *answer != 0 && kind < 3) gSeen.offered[kind] = true;
    return ok;
}

// One table per double, so that a table's slots can be emptied per plug-in.
UiControlInterface gTables[kDoubles];

template <int N>
BOOL GetInterface(DWORD version, UiControlInterface** table) {
    if (version != kUiControlInterfaceVersion || table == nullptr) std::abort();
    const uint8_t how = gAnswers.Byte();
    if (how % 8 == 7) return FALSE;
    if (how % 8 == 6) {
        *table = nullptr;
        return TRUE;
    }
    // Bits 3-5 empty the open, close and query slots.
    gTables[N] = {nullptr, nullptr, (how & 8) != 0 ? nullptr : Open, (how & 16) != 0 ? nullptr : Close,
                  (how & 32) != 0 ? nullptr : Query};
    *table = &gTables[N];
    ++gSeen.tablesGiven;
    return TRUE;
}
template <int N>
void DisposeInterface(UiControlInterface* table) {
    if (table != &gTables[N]) std::abort();
    ++gSeen.disposed;
}

template <int N>
std::vector<std::pair<std::string, FARPROC>> Exports() {
    return {{kUiControlGetInterfaceExport, reinterpret_cast<FARPROC>(GetInterface<N>)},
            {kUiControlDisposeInterfaceExport, reinterpret_cast<FARPROC>(DisposeInterface<N>)}};
}

struct Run {
    HANDLE printer = nullptr;
    SettingsContext* ctx = nullptr;
    std::u16string folder;      // the driver folder, with its last backslash
    std::string pluginIniHost;  // host path of its plug-in INI file
};

Run* TheRun() {
    static Run* run = []() -> Run* {
        auto* made = new Run;
        made->ctx = OpenLineoFuzzContext(0, &made->printer);
        if (made->ctx == nullptr || GetDriverDirectory(made->ctx) == nullptr) return nullptr;
        made->folder = GetDriverDirectory(made->ctx);
        if (!made->folder.empty() && made->folder.back() != u'\\') made->folder.push_back(u'\\');
        const std::u16string ini = made->folder + u"QVEXPLUG.ini";
        const uint8_t nothing = 0;
        if (!WriteFuzzInput(ini.c_str(), &nothing, 0) || !QvexMapPath(ini.c_str(), &made->pluginIniHost))
            return nullptr;
        const std::vector<std::pair<std::string, FARPROC>> exports[kDoubles] = {Exports<0>(), Exports<1>(),
                                                                                Exports<2>(), Exports<3>()};
        for (int n = 0; n < kDoubles; ++n) {
            const std::u16string name = u"uictl" + std::u16string(1, static_cast<char16_t>(u'0' + n)) + u".dll";
            WriteFuzzInput((made->folder + name).c_str(), reinterpret_cast<const uint8_t*>("double"), 6);
            QvexRegisterModule(name, exports[n]);
        }
        return made;
    }();
    return run;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    Run* run = TheRun();
    if (run == nullptr || size < 1) return 0;
    FuzzReader in(data, size);
    const int listed = in.Byte() % (kMostListed + 1);
    std::string ini = "[UIControl]\r\nCount=" + std::to_string(listed) + "\r\n";
    std::string sections;
    for (int i = 0; i < listed; ++i) {
        // Libraries 0-3 are the doubles; 4 names a file that is not there.
        const int library = in.Byte() % (kDoubles + 1);
        ini += "PluginID" + std::to_string(i) + "=u." + std::to_string(i) + "\r\n";
        sections += "[u." + std::to_string(i) + "]\r\nInstallPath=uictl" + std::to_string(library) + ".dll\r\n";
    }
    std::ofstream(run->pluginIniHost, std::ios::binary | std::ios::trunc) << ini << sections;
    gAnswers = in;
    gSeen = Seen{};

    SettingsContext* ctx = run->ctx;
    PushSettingsSnapshot(ctx);
    SetFieldValue(ctx, kId_qdmFuncSelectCopyProtect, 1);
    SetFieldValue(ctx, kId_qdmFuncSelectWaterMark, 1);
    QueryUiControlPlugins(ctx);

    const bool copyGuard = gSeen.offered[kUiControlCopyGuard], watermark = gSeen.offered[kUiControlWatermark];
    if (GetFieldValue(ctx, kId_qdmFunc2SelectUICtrlCopyGuard) != (copyGuard ? 1u : 0u) ||
        GetFieldValue(ctx, kId_qdmFunc2SelectUICtrlWaterMark) != (watermark ? 1u : 0u) ||
        GetFieldValue(ctx, kId_qdmFuncSelectCopyProtect) != (copyGuard ? 0u : 1u) ||
        GetFieldValue(ctx, kId_qdmFuncSelectWaterMark) != (watermark ? 0u : 1u)) {
        std::fprintf(stderr, "ui_control_answers: the settings do not say what the plug-ins answered\n");
        std::abort();
    }
    if (gSeen.disposed != gSeen.tablesGiven || gSeen.closed > gSeen.opened) {
        std::fprintf(stderr, "ui_control_answers: %d tables given, %d disposed; %d opened, %d closed\n",
                     gSeen.tablesGiven, gSeen.disposed, gSeen.opened, gSeen.closed);
        std::abort();
    }
    for (int n = 0; n < kDoubles; ++n) {
        const std::u16string path = run->folder + u"uictl" + std::u16string(1, static_cast<char16_t>(u'0' + n)) + u".dll";
        if (GetModuleHandleW(path.c_str()) != nullptr) std::abort();
    }
    PopSettingsSnapshot(ctx, TRUE);
    PeriodicLeakCheck();
    return 0;
}

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
    KeepLeakChecksPeriodic(argc, argv);
    SetUpBeforeFirstInput();
    return 0;
}
