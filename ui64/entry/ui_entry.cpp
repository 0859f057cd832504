// Loader entry of the printer-interface library: the only code the loader runs for
// it. It turns thread notifications off and sets up nothing else; the library's
// locks are the core's, created on first use. The exported DllMain is not run by
// the loader (exports.cpp).

#include "platform/modules.h"

namespace {

// The loader's call: thread notifications off at attach; TRUE for every reason.
// The stack-protection cookie is the compiler runtime's own work here.
BOOL InterfaceLoaderEntry(HINSTANCE instance, DWORD reason, LPVOID /*reserved*/) {
    if (reason == DLL_PROCESS_ATTACH) DisableThreadLibraryCalls(static_cast<HMODULE>(instance));
    return TRUE;
}

// Names the loader entry to the loader while the library is being mapped, as a
// Windows image names its entry in its header rather than exporting it.
__attribute__((constructor)) void NameLoaderEntry() {
    QvexRegisterLoaderEntry(reinterpret_cast<const void*>(&InterfaceLoaderEntry), &InterfaceLoaderEntry);
}

}  // namespace
