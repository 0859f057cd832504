// Library entry of the interface library for other programs: it sets up the
// library's process-wide state when the library is loaded and frees it when the
// library is unloaded.

#include "exclude/exc_process.h"
#include "platform/wintypes.h"

namespace {
constexpr DWORD kProcessDetach = 0;
constexpr DWORD kProcessAttach = 1;
}  // namespace

QVEX_EXPORT BOOL DllMain(HINSTANCE /*instance*/, DWORD reason, LPVOID /*reserved*/) {
    if (reason == kProcessAttach) {
        ExcProcessAttach();
    } else if (reason == kProcessDetach) {
        ExcProcessDetach();
    }
    return TRUE;
}
