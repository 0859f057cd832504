// The output filter plug-in double: each open binds the next library of the chain
// and keeps it in a state record found by the job handle; every call is logged and
// forwarded unchanged to that library.

#include "tests/support/output_filter_standin.h"

#include <gtest/gtest.h>

#include <map>

#include "platform/modules.h"
#include "platform/output_module.h"
#include "platform/registry.h"
#include "tools/printer_install.h"

namespace {

// Plays up to three filters of an output chain, each with its own script of answers and log. An
// open works down the chain before it returns, so a filter gets its job handle only after all
// libraries below it are bound. Later calls find the next link by that handle and go either
// through a filter's interface table or, at the end of the chain, through the output module's
// exports. The output module's own job begins only at StartDoc, which must therefore come before
// pages and writes. The scripts, the job map and the handle counter are shared without a lock.
OutputFilterScript gScripts[3];

// What an open filter forwards to: the next filter's table and job, or the output
// module's exports and its job handle.
struct Downstream {
    int filter = 0;                  // whose job this is
    // Holds the reference LoadLibraryA gave; Release hands it back.
    HMODULE module = nullptr;
    BYTE* table = nullptr;           // next filter's interface table, or null for the output module
    // Stays null when the library has no such export, and Release then skips the call.
    FilterDisposeInterfaceFn dispose = nullptr;
    HANDLE job = nullptr;            // the next one's job handle
};
// Open adds an entry and Close erases it. The calls hold a pointer into the map while they
// forward, and a forwarded close erases the next filter's entry meanwhile; std::map keeps the
// other entries in place, which a vector or a flat map would not.
std::map<ULONGLONG, Downstream> gJobs;
// Only counts up, even when the map is cleared, so a stale handle finds no entry instead of a
// newer job.
ULONGLONG gNextJob = 0x6F000001;

// Null for a handle that was never given out or is already closed; the forwarding calls answer
// FALSE then.
Downstream* Find(HANDLE job) {
    auto it = gJobs.find(reinterpret_cast<ULONGLONG>(job));
    return it == gJobs.end() ? nullptr : &it->second;
}

// Null when the module lacks the export; each caller decides what that means. The type F is not
// checked against the export.
template <typename F>
F ModuleExport(const Downstream& next, const char* name) {
    return reinterpret_cast<F>(GetProcAddress(next.module, name));
}

// `length` carries whatever number belongs to the call: the byte count of a write, the job id of a
// document start, otherwise 0.
void Log(int index, const char* entry, HANDLE job, DWORD length = 0) {
    gScripts[index].calls.push_back({entry, reinterpret_cast<ULONGLONG>(job), length});
}

// Loads and binds the chain's next library; false when it cannot be loaded or a
// filter's interface cannot be had or opened.
bool OpenNext(LPSTR* chain, Downstream* next) {
    // chain[0] is this filter's own entry and chain[1] the library to bind. A filter that ends the
    // chain has nothing to forward to, so its open fails.
    if (chain[0] == nullptr || chain[1] == nullptr) return false;
    next->module = LoadLibraryA(chain[1]);
    if (next->module == nullptr) return false;
    auto getInterface = reinterpret_cast<FilterGetInterfaceFn>(GetProcAddress(next->module, kFilterGetInterfaceExport));
    // A library without the interface export is taken as the output module. Its table stays null,
    // and that null is what every later call tests to choose the route.
    if (getInterface == nullptr) return true;  // the output module
    next->dispose = reinterpret_cast<FilterDisposeInterfaceFn>(GetProcAddress(next->module, kFilterDisposeInterfaceExport));
    if (!getInterface(kFilterInterfaceVersion, &next->table)) return false;
    // Passing chain + 1 keeps each filter's own entry first: for "a|b|out", filter a hands "b|out"
    // to b, and b then loads out.
    return FilterEntry<FilterOpenFn>(next->table, kFilterOpenAt)(&next->job, chain + 1) != FALSE;
}

// Also takes a half-filled record from a failed OpenNext. The table is disposed of before the
// library is freed, because the dispose function lives in that library.
void Release(Downstream& next) {
    if (next.table != nullptr && next.dispose != nullptr) next.dispose(next.table);
    if (next.module != nullptr) FreeLibrary(next.module);
}

// The table entries carry no filter index, so each N gets its own set of static functions and its
// own table, tied to gScripts[N].
template <int N>
struct Filter {
    static BOOL Open(HANDLE* job, LPSTR* chain) {
        // Logged with a null job because no handle exists yet, and before the script is consulted,
        // so refused opens are recorded too.
        Log(N, "open", nullptr);
        std::string joined;
        for (LPSTR* at = chain; at != nullptr && *at != nullptr; ++at) joined += std::string(joined.empty() ? "" : "|") + *at;
        gScripts[N].chains.push_back(joined);
        if (!gScripts[N].opens) return FALSE;
        Downstream next;
        next.filter = N;
        if (!OpenNext(chain, &next)) {
            Release(next);
            return FALSE;
        }
        // The nested open has already run, so numbers are given from the end of the chain: with
        // two filters and a fresh counter the second gets 0x6F000001 and the first 0x6F000002.
        ULONGLONG value = gNextJob++;
        gJobs[value] = next;
        *job = reinterpret_cast<HANDLE>(value);
        return TRUE;
    }
    static BOOL Close(HANDLE job) {
        Log(N, "close", job);
        Downstream* next = Find(job);
        if (next == nullptr) return FALSE;
        // The next link closes first, while its library is still loaded; Release may unload it.
        // Its answer is not passed on.
        if (next->table != nullptr) FilterEntry<FilterJobFn>(next->table, kFilterCloseAt)(next->job);
        else if (auto close = ModuleExport<DrvSplJobFn>(*next, "DrvSplClose")) close(next->job);
        Release(*next);
        gJobs.erase(reinterpret_cast<ULONGLONG>(job));
        return TRUE;
    }
    static BOOL StartDoc(HANDLE job, HANDLE printer, DWORD jobId) {
        Log(N, "start document", job, jobId);
        Downstream* next = Find(job);
        if (next == nullptr) return FALSE;
        if (next->table != nullptr)
            return FilterEntry<FilterStartDocFn>(next->table, kFilterStartDocAt)(next->job, printer, jobId);
        // The extended export is preferred and the plain one is the fallback.
        auto start = ModuleExport<DrvSplStartDocFn>(*next, "DrvSplStartDocEx");
        if (start == nullptr) start = ModuleExport<DrvSplStartDocFn>(*next, "DrvSplStartDoc");
        // Unlike a filter, which gave its job at open, the output module gives it here, and later
        // calls pass it on. The answer is TRUE even when the module has no start export or returns
        // null.
        next->job = start != nullptr ? start(printer, jobId) : nullptr;
        return TRUE;
    }
    // Forwards a call that takes only the job handle.
    static BOOL Forward(HANDLE job, const char* entry, size_t offset, const char* moduleExport) {
        Log(N, entry, job);
        Downstream* next = Find(job);
        if (next == nullptr) return FALSE;
        if (next->table != nullptr) return FilterEntry<FilterJobFn>(next->table, offset)(next->job);
        auto call = ModuleExport<DrvSplJobFn>(*next, moduleExport);
        // An export the output module lacks counts as success; a filter's or module's own answer
        // is handed back as it is.
        return call != nullptr ? call(next->job) : TRUE;
    }
    static BOOL EndDoc(HANDLE job) { return Forward(job, "end document", kFilterEndDocAt, "DrvSplEndDoc"); }
    static BOOL StartPage(HANDLE job) { return Forward(job, "start page", kFilterStartPageAt, "DrvSplStartPage"); }
    static BOOL EndPage(HANDLE job) {
        // Forwarded before the scripted answer is applied, so a script that refuses the page still
        // lets the rest of the chain end it.
        BOOL forwarded = Forward(job, "end page", kFilterEndPageAt, "DrvSplEndPage");
        return forwarded && gScripts[N].endPageAnswer;
    }
    static BOOL Write(HANDLE job, LPVOID bytes, DWORD length, DWORD* written) {
        Log(N, "write", job, length);
        // Kept before the lookup and the forwarding, so the script holds the bytes even when the
        // next link refuses them.
        gScripts[N].received.append(static_cast<const char*>(bytes), length);
        Downstream* next = Find(job);
        if (next == nullptr) return FALSE;
        if (next->table != nullptr)
            return FilterEntry<FilterWriteFn>(next->table, kFilterWriteAt)(next->job, bytes, length, written);
        auto write = ModuleExport<DrvSplWritePrinterFn>(*next, "DrvSplWritePrinter");
        if (write == nullptr) {
            *written = length;  // a module without a write function receives nothing
            return TRUE;
        }
        return write(next->job, bytes, length, written);
    }

    static inline BYTE table[kFilterTableSize] = {};
    static BOOL GetInterface(DWORD version, BYTE** out) {
        if (version != kFilterInterfaceVersion || out == nullptr) return FALSE;
        // Filled on every request; repeating it writes the same pointers again.
        Place(kFilterOpenAt, &Open);
        Place(kFilterCloseAt, &Close);
        Place(kFilterStartDocAt, &StartDoc);
        Place(kFilterEndDocAt, &EndDoc);
        Place(kFilterStartPageAt, &StartPage);
        Place(kFilterEndPageAt, &EndPage);
        Place(kFilterWriteAt, &Write);
        *out = table;
        return TRUE;
    }
    static void Dispose(BYTE* given) {
        // Counts only this filter's own table, so a pointer that belongs to another filter leaves
        // the count alone.
        if (given == table) ++gScripts[N].disposes;
    }
    template <typename F>
    static void Place(size_t offset, F entry) {
        // Copied as bytes because a BYTE array promises no alignment for function pointers.
        std::memcpy(table + offset, &entry, sizeof entry);
    }
};

template <int N>
std::vector<std::pair<std::string, FARPROC>> FilterExports(bool withDispose) {
    std::vector<std::pair<std::string, FARPROC>> exports = {
        {kFilterGetInterfaceExport, reinterpret_cast<FARPROC>(&Filter<N>::GetInterface)}};
    // Leaving the export out lets a test run a library that offers no dispose; its count then
    // stays 0.
    if (withDispose)
        exports.push_back({kFilterDisposeInterfaceExport, reinterpret_cast<FARPROC>(&Filter<N>::Dispose)});
    return exports;
}

}  // namespace

OutputFilterScript& OutputFilterStandin(int index) {
    return gScripts[index];
}

void InstallOutputFilterStandin(int index, const std::u16string& path, bool withDispose) {
    ASSERT_TRUE(index >= 0 && index < 3);
    // Installing filter 0 forgets the open jobs of all three filters, so it has to come before any
    // open that the test still needs.
    if (index == 0) gJobs.clear();
    gScripts[index] = OutputFilterScript{};
    EXPECT_TRUE(WriteMachineFile(path, "filter plug-in"));
    // Modules are registered by bare file name: "C:\x\f.dll" gives "f.dll". Without a backslash,
    // npos + 1 wraps to 0 and the whole path is used.
    const std::u16string fileName = path.substr(path.find_last_of(u'\\') + 1);
    // The template argument must be a constant, so the run-time index is turned into one of three
    // instances here.
    QvexRegisterModule(fileName, index == 0   ? FilterExports<0>(withDispose)
                                 : index == 1 ? FilterExports<1>(withDispose)
                                              : FilterExports<2>(withDispose));
}

void AnnounceOutputFilter(const std::string& id, const std::string& installPath, DWORD forceRaw) {
    const std::string keyName = std::string("Software\\VORNA\\QvexPlugins\\") + kFilterPluginKind + "\\" + id;
    HKEY key = nullptr;
    ASSERT_EQ(RegCreateKeyExA(HKEY_LOCAL_MACHINE, keyName.c_str(), 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key,
                              nullptr),
              LONG(ERROR_SUCCESS));
    // The size of a REG_SZ value includes its terminator, hence the + 1.
    RegSetValueExA(key, "InstallPath", 0, REG_SZ, reinterpret_cast<const BYTE*>(installPath.c_str()),
                   DWORD(installPath.size() + 1));
    RegSetValueExA(key, "ForceRAW", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&forceRaw), 4);
    RegCloseKey(key);
}

void AnnounceOutputFiltersInIni(const std::vector<std::pair<std::string, std::string>>& idsAndPaths,
                                DWORD forceRaw) {
    // Count and the PluginID numbers, which start at 0, come first, and each id then names a
    // section of its own: one filter F gives Count=1, PluginID0=F and a section [F]. One forceRaw
    // value serves all of them.
    std::string text = std::string("[") + kFilterPluginKind + "]\r\nCount=" + std::to_string(idsAndPaths.size()) + "\r\n";
    for (size_t i = 0; i < idsAndPaths.size(); ++i)
        text += "PluginID" + std::to_string(i) + "=" + idsAndPaths[i].first + "\r\n";
    for (auto& [id, path] : idsAndPaths)
        text += "[" + id + "]\r\nInstallPath=" + path + "\r\nForceRAW=" + std::to_string(forceRaw) + "\r\n";
    EXPECT_TRUE(WriteMachineFile(std::u16string(kDriverFilesFolder) + u"\\QVEXPLUG.ini", text));
}
