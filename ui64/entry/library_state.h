// The printer-interface library's process state: its module handle and the core's
// process attach and detach, which run only when a caller invokes the exported
// DllMain by name; the loader never does.
#pragma once

#include "platform/wintypes.h"

// The body of the exported DllMain: reason 1 keeps `instance` and runs the core's
// process attach, reason 0 the core's process detach, other reasons nothing.
// Always TRUE.
BOOL InterfaceLibraryState(HINSTANCE instance, DWORD reason);
// The module handle kept by reason 1; null unless a caller ran it.
HINSTANCE GetInterfaceModule();
