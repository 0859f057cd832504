// The interface library's process-wide state from load to unload. Outside programs
// load and free the library as they please, so an unload must leave nothing behind
// and a later load must start as the first did.

#include "exclude/exc_process.h"

#include "core/settings/core_locks.h"
#include "exclude/drv/exports/all_caps_record.h"
#include "exclude/drv/frame/api_frame.h"
#include "exclude/drv/frame/api_handles.h"
#include "exclude/drv/support/load_share_table.h"
#include "exclude/exc/exc_frame.h"
#include "exclude/exc/exc_handles.h"

void ExcProcessAttach() {
    CoreProcessAttach();
    ResetApiGlobalState();
    ResetLoadShareAvailability();
}

void ExcProcessDetach() {
    CloseAllApiHandles();
    FreeAllCapsRecordsLeft();
    CloseAllExcHandles();
    CoreProcessDetach();
}
