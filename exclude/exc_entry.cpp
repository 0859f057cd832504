// Library entry of the interface library for other programs: it sets up the
// library's process-wide state when the library is loaded and frees it when the
// library is unloaded.

#include "core/settings/out_of_memory.h"
#include "exclude/exc_process.h"
#include "platform/modules.h"
#include "platform/wintypes.h"

QVEX_EXPORT BOOL DllMain(HINSTANCE /*instance*/, DWORD reason, LPVOID /*reserved*/) {
    // Memory running out refuses the attach, as a failed attach does.
    return AnswerOutOfMemory<BOOL>(FALSE, [&] {
        if (reason == DLL_PROCESS_ATTACH) {
            ExcProcessAttach();
        } else if (reason == DLL_PROCESS_DETACH) {
            ExcProcessDetach();
        }
        return TRUE;
    });
}
