// The core's locks and its part of process attach and detach: the machine-wide
// settings mutex and the two core critical sections, which every library that
// carries the core holds once per process.
#pragma once

#include "platform/wintypes.h"

struct SettingsContext;

// Name of the machine-wide mutex that serialises settings storage, installation
// and the model image cache across processes.
inline constexpr WCHAR kSettingsMutexName[] = u"Global\\QvexMutexTse";
// Spin count of the core critical sections.
constexpr DWORD kCoreLockSpinCount = 4000;

// Waits for the global settings mutex without time-out (an abandoned mutex counts
// as acquired; the owner may nest). A no-op for a context whose mutex switch is 0.
void AcquireSettingsMutex(const SettingsContext* ctx);
// Releases one acquisition, under the same condition.
void ReleaseSettingsMutex(const SettingsContext* ctx);

// Enter or leave core critical section 1 or 2; any other number does nothing.
void EnterCoreLock(int which);
void LeaveCoreLock(int which);

// Process attach of a library that carries the core: empties the context cache,
// creates both core critical sections and clears the mutex handle.
void CoreProcessAttach();
// Process detach: frees the model image list, destroys every cached context,
// deletes the core critical sections and closes the mutex handle.
void CoreProcessDetach();
