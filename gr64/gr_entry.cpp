// Library entry of the printer graphics library: it keeps its module handle, sets up
// the core's locks when loaded and frees the core's process-wide state when unloaded.

#include "core/settings/system_services.h"

namespace {
constexpr DWORD kProcessDetach = 0;
constexpr DWORD kProcessAttach = 1;
HINSTANCE graphicsModule = nullptr;
}  // namespace

QVEX_EXPORT BOOL DllMain(HINSTANCE instance, DWORD reason, LPVOID /*reserved*/) {
    if (reason == kProcessAttach) {
        graphicsModule = instance;
        CoreProcessAttach();
    } else if (reason == kProcessDetach) {
        CoreProcessDetach();
        graphicsModule = nullptr;
    }
    return TRUE;
}
