// Library entry of the printer graphics library: the loader's call, handed to the
// library's own attach and detach work.

#include "core/settings/out_of_memory.h"
#include "gr64/entry/driver_entry.h"
#include "platform/modules.h"

QVEX_EXPORT BOOL DllMain(HINSTANCE instance, DWORD reason, LPVOID /*reserved*/) {
    // Memory running out refuses the attach, as a failed attach does.
    return AnswerOutOfMemory<BOOL>(FALSE, [&] { return GraphicsLibraryEntry(instance, reason); });
}
