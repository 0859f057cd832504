// Library entry of the interface library for other programs: it sets up the core's
// locks when the library is loaded and frees the process-wide model images and
// cached contexts when it is unloaded.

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
