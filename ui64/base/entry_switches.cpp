// The interface library's own build switches, answered as functions so that the
// bodies read them as they read the core's.

#include "ui64/base/entry_switches.h"

int IsCommonBlockEnabled() { return 1; }

int IsUserCodeDllEnabled() { return 0; }
