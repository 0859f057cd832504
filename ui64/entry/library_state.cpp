// The printer-interface library's process state behind the exported DllMain. The
// loader does not run it, so the module handle normally stays empty and the core's
// locks are created on first use; a host that calls it with reason 0 before the
// last FreeLibrary frees the core's process-wide lists.

#include "ui64/entry/library_state.h"

#include <atomic>

#include "core/settings/core_locks.h"
#include "platform/modules.h"

namespace {

std::atomic<HINSTANCE> interfaceModule{nullptr};

}  // namespace

BOOL InterfaceLibraryState(HINSTANCE instance, DWORD reason) {
    if (reason == DLL_PROCESS_ATTACH) {
        interfaceModule.store(instance);
        CoreProcessAttach();
    } else if (reason == DLL_PROCESS_DETACH) {
        CoreProcessDetach();
    }
    return TRUE;
}

HINSTANCE GetInterfaceModule() { return interfaceModule.load(); }
