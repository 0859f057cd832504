// The graphics library's entry: the three named entry points the graphics engine
// calls first, the thirty-row hook table they hand over, and the library's module
// handle, which the library entry keeps for the device contexts.
#pragma once

#include <type_traits>

#include "core/settings/out_of_memory.h"
#include "platform/winddi.h"

inline constexpr ULONG kGraphicsDriverVersion = 0x30101;
inline constexpr ULONG kHookCount = 30;

// The hook table in the order the engine receives it; each row calls its hook
// through GuardedHook.
extern const DRVFN kHookTable[kHookCount];

// A hook as the engine calls it: memory running out inside the hook answers the
// hook's failure value (FALSE, null or 0; nothing for a hook without an answer),
// never an exception into the engine.
template <auto Hook>
struct GuardedHook;
template <typename Result, typename... Args, Result (*Hook)(Args...)>
struct GuardedHook<Hook> {
    static Result Call(Args... args) {
        if constexpr (std::is_void_v<Result>) {
            AnswerOutOfMemory(0, [&] {
                Hook(args...);
                return 0;
            });
        } else {
            return AnswerOutOfMemory(Result{}, [&] { return Hook(args...); });
        }
    }
};

// DrvQueryDriverInfo: mode 1 stores 1 (user mode) in a buffer of 4 bytes or more.
QVEX_EXPORT BOOL DrvQueryDriverInfo(DWORD mode, PVOID buffer, DWORD size, LPDWORD needed);
// DrvEnableDriver: fills `data` with the driver version and the hook table.
QVEX_EXPORT BOOL DrvEnableDriver(ULONG engineVersion, ULONG size, DRVENABLEDATA* data);
// DrvDisableDriver: nothing was taken, so nothing is given back.
QVEX_EXPORT void DrvDisableDriver();

// The library's work at process attach and detach (what DllMain does): the module
// handle, the core's locks and process-wide lists, and the graphics library's own
// builds of the core's context steps and merge.
BOOL GraphicsLibraryEntry(HINSTANCE instance, DWORD reason);
// The module handle kept at process attach; null while the library is not attached.
HINSTANCE GetGraphicsModule();
