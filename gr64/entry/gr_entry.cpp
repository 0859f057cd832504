// Library entry of the printer graphics library: the loader's call, handed to the
// library's own attach and detach work.

#include "gr64/entry/driver_entry.h"
#include "platform/modules.h"

QVEX_EXPORT BOOL DllMain(HINSTANCE instance, DWORD reason, LPVOID /*reserved*/) {
    return GraphicsLibraryEntry(instance, reason);
}
