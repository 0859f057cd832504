// Library entry of the printer-interface library: it sets up the core's locks when
// loaded and frees the core's process-wide state when unloaded.

#include "core/settings/system_services.h"

namespace {
constexpr DWORD kProcessDetach = 0;
constexpr DWORD kProcessAttach = 1;
}  // namespace

QVEX_EXPORT BOOL DllMain(HINSTANCE /*instance*/, DWORD reason, LPVOID /*reserved*/) {
    if (reason == kProcessAttach) {
        CoreProcessAttach();
    } else if (reason == kProcessDetach) {
        CoreProcessDetach();
    }
    return TRUE;
}
