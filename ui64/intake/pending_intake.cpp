// TEMPORARY: the interface library's record intake and write-back, still to come.
// Until then a caller's record goes through the core's merge and applying a sheet
// stores nothing.

#include "core/settings/intake/devmode_merge.h"
#include "ui64/intake/devmode_intake.h"
#include "ui64/intake/write_back.h"

int AdoptIncomingDevmode(SettingsContext* ctx, const DEVMODEW* record, DWORD flags) {
    return ApplyCallerDevmode(ctx, record, flags);
}

int ApplySheetChanges(SettingsContext* /*ctx*/) { return 1; }
