// The handle table of the driver interface: an outside program holds a 32-bit
// number, never an address. Numbers start at 1, are never handed out twice in a
// process, and a number the table does not know names no context.
#pragma once

#include "exclude/drv/frame/api_frame.h"
#include "platform/wintypes.h"

struct SettingsContext;

// The settings context an open handle names; null for 0, a closed or unknown handle.
SettingsContext* FindApiHandleContext(ApiHandle handle);

// The handle table: a new handle for `ctx` (0 when the table cannot grow or the
// numbers are used up) and forgetting one.
ApiHandle RegisterApiHandle(SettingsContext* ctx);
void ForgetApiHandle(ApiHandle handle);
// Forgets every handle and frees the table.
void ClearApiHandles();
// Closes every handle still open, as Disable would, and frees the table (library
// unload: a program that frees the library with handles open loses nothing more).
void CloseAllApiHandles();

// The size of the list that the handle's last size call of sub-id 248 answered; 0
// when the handle made none. Kept with the handle in the interface's handle table.
DWORD GetApiHandleListSize(const SettingsContext* ctx);
// Remembers `size` for the handle of `ctx`; nothing for a context without a handle.
void SetApiHandleListSize(const SettingsContext* ctx, DWORD size);
