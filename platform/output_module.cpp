// The output module "ZQ6AC124.DLL": a job handle stands for a printer handle and
// its spooler job; every write goes unchanged into that job through WritePrinter.
// Job handles are values of the module's own table, never pointers.

#include "platform/output_module.h"

#include <map>
#include <mutex>

#include "platform/allocation_scope.h"
#include "platform/spooler.h"

namespace {

struct OpenJob {
    HANDLE printer = nullptr;
    DWORD jobId = 0;
};

// The log keeps at most this many calls since its last reset; a long-lived process
// that prints job after job (thousands of writes each) would otherwise grow it
// without end.
constexpr size_t kLoggedCallsKept = 65536;

// A logged call as kept: the export's name is one of the module's own constants.
struct LoggedCall {
    const char* entry;
    ULONGLONG job;
    DWORD jobId, length, written;
};

struct ModuleState {
    std::mutex lock;
    std::map<ULONGLONG, OpenJob> jobs;
    ULONGLONG nextJob = 0x5A000001;
    std::vector<LoggedCall> calls;
};

ModuleState& State() {
    static auto* state = new ModuleState();
    return *state;
}

ULONGLONG ValueOf(HANDLE job) {
    return reinterpret_cast<ULONGLONG>(job);
}

void Log(ModuleState& state, const char* entry, ULONGLONG job, DWORD jobId = 0, DWORD length = 0,
         DWORD written = 0) {
    if (state.calls.size() < kLoggedCallsKept) state.calls.push_back({entry, job, jobId, length, written});
}

// Opens a job handle for the printer handle's spooler job `jobId`.
HANDLE StartDocument(const char* entry, HANDLE printer, DWORD jobId) {
    ModuleState& state = State();
    std::lock_guard<std::mutex> guard(state.lock);
    ULONGLONG job = printer != nullptr ? state.nextJob++ : 0;
    if (job != 0) state.jobs[job] = {printer, jobId};
    Log(state, entry, job, jobId);
    return reinterpret_cast<HANDLE>(job);
}

HANDLE DrvSplStartDocEx(HANDLE printer, DWORD jobId) {
    const QvexPlatformScope platformScope;
    return StartDocument("DrvSplStartDocEx", printer, jobId);
}

HANDLE DrvSplStartDoc(HANDLE printer, DWORD jobId) {
    const QvexPlatformScope platformScope;
    return StartDocument("DrvSplStartDoc", printer, jobId);
}

// Writes the bytes unchanged into the job; fails for an unknown job handle.
BOOL DrvSplWritePrinter(HANDLE job, LPVOID bytes, DWORD length, DWORD* written) {
    const QvexPlatformScope platformScope;
    ModuleState& state = State();
    HANDLE printer = nullptr;
    {
        std::lock_guard<std::mutex> guard(state.lock);
        auto it = state.jobs.find(ValueOf(job));
        if (it != state.jobs.end()) printer = it->second.printer;
    }
    DWORD done = 0;
    BOOL ok = FALSE;
    if (printer == nullptr) SetLastError(ERROR_INVALID_HANDLE);
    else ok = WritePrinter(printer, bytes, length, &done);
    if (written != nullptr) *written = done;
    std::lock_guard<std::mutex> guard(state.lock);
    Log(state, "DrvSplWritePrinter", ValueOf(job), 0, length, done);
    return ok;
}

// The page and end calls: logged; the job handle is known or the call fails.
BOOL JobCall(const char* entry, HANDLE job, bool closes) {
    ModuleState& state = State();
    std::lock_guard<std::mutex> guard(state.lock);
    Log(state, entry, ValueOf(job));
    auto it = state.jobs.find(ValueOf(job));
    if (it == state.jobs.end()) {
        SetLastError(ERROR_INVALID_HANDLE);
        return FALSE;
    }
    if (closes) state.jobs.erase(it);
    return TRUE;
}

BOOL DrvSplStartPage(HANDLE job) {
    const QvexPlatformScope platformScope;
    return JobCall("DrvSplStartPage", job, false);
}
BOOL DrvSplEndPage(HANDLE job) {
    const QvexPlatformScope platformScope;
    return JobCall("DrvSplEndPage", job, false);
}
BOOL DrvSplEndDoc(HANDLE job) {
    const QvexPlatformScope platformScope;
    return JobCall("DrvSplEndDoc", job, false);
}
BOOL DrvSplClose(HANDLE job) {
    const QvexPlatformScope platformScope;
    return JobCall("DrvSplClose", job, true);
}

}  // namespace

std::vector<std::pair<std::string, FARPROC>> QvexOutputModuleExports() {
    const QvexPlatformScope platformScope;
    return {
        {"DrvSplStartDocEx", reinterpret_cast<FARPROC>(static_cast<DrvSplStartDocFn>(&DrvSplStartDocEx))},
        {"DrvSplStartDoc", reinterpret_cast<FARPROC>(static_cast<DrvSplStartDocFn>(&DrvSplStartDoc))},
        {"DrvSplWritePrinter", reinterpret_cast<FARPROC>(static_cast<DrvSplWritePrinterFn>(&DrvSplWritePrinter))},
        {"DrvSplStartPage", reinterpret_cast<FARPROC>(static_cast<DrvSplJobFn>(&DrvSplStartPage))},
        {"DrvSplEndPage", reinterpret_cast<FARPROC>(static_cast<DrvSplJobFn>(&DrvSplEndPage))},
        {"DrvSplEndDoc", reinterpret_cast<FARPROC>(static_cast<DrvSplJobFn>(&DrvSplEndDoc))},
        {"DrvSplClose", reinterpret_cast<FARPROC>(static_cast<DrvSplJobFn>(&DrvSplClose))},
    };
}

std::vector<OutputModuleCall> QvexOutputModuleCalls() {
    const QvexPlatformScope platformScope;
    ModuleState& state = State();
    std::lock_guard<std::mutex> guard(state.lock);
    std::vector<OutputModuleCall> calls;
    calls.reserve(state.calls.size());
    for (const LoggedCall& call : state.calls)
        calls.push_back({call.entry, call.job, call.jobId, call.length, call.written});
    return calls;
}

void QvexResetOutputModule() {
    const QvexPlatformScope platformScope;
    ModuleState& state = State();
    std::lock_guard<std::mutex> guard(state.lock);
    state.jobs.clear();
    state.calls.clear();
}
