// The package's unpack programs: small programs of the driver folder that the driver
// INI names and setup runs, hidden and one after the other, before it goes on. Only
// programs of the driver folder itself are started.
#pragma once

#include "platform/wintypes.h"

struct SettingsContext;

// Runs the package's unpack programs of section "Expand File", hidden, each to its
// end, in the system folder ("SystemDir%d") and then in the driver folder
// ("DriverDir%d"). A value that is not a plain file name is skipped like a program
// that cannot start.
void RunExpandPrograms(SettingsContext* ctx);
