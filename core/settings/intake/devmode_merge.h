// Merging a caller's settings record into a context: the road every incoming record
// takes (an application's, the spooler's, one read back from a settings file).
#pragma once

#include "core/settings/merge_flags.h"
#include "platform/wintypes.h"

struct SettingsContext;
struct DEVMODEW;

// Merges `record` (or none) into the context's settings by the steps `mergeFlags`
// chooses; the flags stay in the working record. The caller's record is only read:
// its public part from its start, its private part from its dmSize, each only as
// far as its sizes say it holds; a record shorter than its header counts as none.
// 1 when done or nothing was to do, 0 when memory ran out.
int ApplyCallerDevmode(SettingsContext* ctx, const DEVMODEW* record, DWORD mergeFlags);

// How a library's build of the merge differs from the core's.
struct MergeVariant {
    BOOL privateAtFixedOffset;  // both private parts at byte 220, whatever the records' dmSize says
    BOOL locksOnEveryPlatform;  // the administrator's locked values without the platform test
    BOOL keepCompanionFlags;    // the companion-program flags stay as the merged private part has them
    // Library steps; null runs the core's step or none. `takenRecord` runs on the
    // working copy (a whole record) once its private part is settled; the merge goes
    // on whatever it answers, adding the 0x40000000 it may have put in the working
    // record's flags to its own. `afterPublicMerge` runs once the public fields and the companion
    // flags are merged. `userCodeStep` replaces the core's user-code defaults.
    int (*takenRecord)(SettingsContext* ctx, BYTE* copy);
    void (*afterPublicMerge)(SettingsContext* ctx, DWORD mergeFlags);
    void (*userCodeStep)(SettingsContext* ctx);
};
// ApplyCallerDevmode with the differences `variant` names.
int ApplyCallerDevmodeVariant(SettingsContext* ctx, const DEVMODEW* record, DWORD mergeFlags,
                              const MergeVariant& variant);
// Runs the transact list of every setting of the catalogue that has an item in the
// model description, in catalogue order; answers the number of catalogue rows.
int ApplyFieldActionsForAll(SettingsContext* ctx);
