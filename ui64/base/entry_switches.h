// The build switches the interface library's entry bodies test, fixed when the
// library is built: two of the library's own and the core's feature bits and flags
// word that decide the rest.
#pragma once

#include "platform/wintypes.h"

// Job-control calls at document start and after a sheet closes, the quick block and
// the common header of the private part: on.
int IsCommonBlockEnabled();
// The user-code provider library: off, so its gated calls return at once.
int IsUserCodeDllEnabled();

// Bits of the core's feature bitmap the entry bodies test.
enum : int {
    kSwitchServerPresetSync = 7,  // on: preset lists synchronised with a print server
    kSwitchUiPlugin = 8,          // off: no UI plug-in with the device sheets
    kSwitchStartDocPopups = 24,   // on: pop-up dialogs at document start
};
// Bit of the core's flags word for the card-authentication refresh and the
// job-control prompt at document start: off in this build.
constexpr DWORD kFlagCardAuthentication = 2;
