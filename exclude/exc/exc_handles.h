// The command-base interface's table of open handles.
#pragma once

#include <cstddef>

#include "exclude/exc/exc_frame.h"
#include "platform/wintypes.h"

// A new number for `handle`; null when the table cannot grow.
ExcHandleValue RegisterExcHandle(ExcHandle* handle);
// Takes the number out of the table; the handle it named, or null.
ExcHandle* ForgetExcHandle(ExcHandleValue value);

// The handle that `value` names, or null.
ExcHandle* FindExcHandle(ExcHandleValue value);
// Frees every handle still open (the library's unload).
void CloseAllExcHandles();
