// The command-base interface's table of open handles.
#pragma once

#include "exclude/exc/exc_frame.h"

// A new number for `handle`; null when the table cannot grow.
ExcHandleValue RegisterExcHandle(ExcHandle* handle);
// Takes the number out of the table; the handle it named, or null.
ExcHandle* ForgetExcHandle(ExcHandleValue value);
