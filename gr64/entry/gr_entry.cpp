// Library entry of the printer graphics library: it keeps its module handle, sets up
// the core's locks when loaded and frees the core's process-wide state when unloaded.

#include "core/settings/core_locks.h"
#include "platform/modules.h"

namespace {
HINSTANCE graphicsModule = nullptr;
}  // namespace

QVEX_EXPORT BOOL DllMain(HINSTANCE instance, DWORD reason, LPVOID /*reserved*/) {
    if (reason == DLL_PROCESS_ATTACH) {
        graphicsModule = instance;
        CoreProcessAttach();
    } else if (reason == DLL_PROCESS_DETACH) {
        CoreProcessDetach();
        graphicsModule = nullptr;
    }
    return TRUE;
}
