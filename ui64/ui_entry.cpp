// Library entry of the printer-interface library: it sets up the core's locks when
// loaded and frees the core's process-wide state when unloaded.

#include "core/settings/core_locks.h"
#include "platform/modules.h"

QVEX_EXPORT BOOL DllMain(HINSTANCE /*instance*/, DWORD reason, LPVOID /*reserved*/) {
    if (reason == DLL_PROCESS_ATTACH) {
        CoreProcessAttach();
    } else if (reason == DLL_PROCESS_DETACH) {
        CoreProcessDetach();
    }
    return TRUE;
}
