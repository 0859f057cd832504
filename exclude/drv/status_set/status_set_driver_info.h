// Set handler of the driver-information status: by sub-id the user code (kept by the
// job-control library or, where the library already holds one, in the printer data),
// the stamp to edit, the companion-program mode and the tracking ID. Sub-ids the
// interface does not know, or not yet at the version in force, change nothing.
#pragma once

#include "platform/wintypes.h"

struct SettingsContext;

// Driver information items, user authentication and chapter pages.
int SetDriverInfo(SettingsContext* ctx, DWORD id, void* record, BYTE* changed, int mode);
