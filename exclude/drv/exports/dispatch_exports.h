// The exports through which an outside program asks a printer's capabilities and
// reads and changes its statuses: each turns the handle back into its settings
// context, checks that the id is enabled at the version in force, and dispatches.
#pragma once

#include "exclude/drv/frame/api_frame.h"
#include "platform/wintypes.h"

// QVEXDrvGetCaps: the export through which an outside program, and the builder of
// the all-capabilities record, asks a capability.
QVEX_EXPORT int QVEXDrvGetCaps(ApiHandle handle, unsigned id, void* data);
