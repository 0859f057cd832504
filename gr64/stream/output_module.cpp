// Calls into the output module by export name. Nothing is cached: the module is
// asked for an export at each use, as a module may lack any of them.

#include "gr64/stream/output_module.h"

#include "platform/modules.h"

namespace {

// The export `name` of `module` as a function of type F, or null.
template <typename F>
F FindExport(HMODULE module, const char* name) {
    if (module == nullptr) return nullptr;
    return reinterpret_cast<F>(GetProcAddress(module, name));
}

}  // namespace

HANDLE StartModuleDocument(HMODULE module, HANDLE printer, DWORD jobId) {
    auto start = FindExport<SplStartDocFn>(module, kSplStartDocEx);
    if (start == nullptr) start = FindExport<SplStartDocFn>(module, kSplStartDoc);
    return start != nullptr ? start(printer, jobId) : nullptr;
}

void CallModuleJobEntry(HMODULE module, const char* exportName, HANDLE job) {
    if (auto entry = FindExport<SplJobFn>(module, exportName)) entry(job);
}

ChannelWriteFn FindModuleWrite(HMODULE module) {
    return FindExport<ChannelWriteFn>(module, kSplWritePrinter);
}
