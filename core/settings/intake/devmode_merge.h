// Merging a caller's settings record into a context: the road every incoming record
// takes (an application's, the spooler's, one read back from a settings file).
#pragma once

#include "platform/wintypes.h"

struct SettingsContext;
struct DEVMODEW;

// Bits of the merge flags word.
enum : DWORD {
    kMergeWorkPrompt = 0x4,           // wdmCtrlWorkPrompt = 1; the public part is rewritten at the end
    kMergeRunLegacy = 0x8,            // the merge runs
    kMergeKeepLockPrnMethod = 0x10000,  // qdmLockPrnMethod is not carried over
    kMergeImageFormReset = 0x20000,
    kMergeRepairValues = 0x80000,     // disabled values stay; a reloaded quality list brings its name
    kMergeKeepHeaderFooter = 0x200000,
    kMergeKeepJobBits = 0x400000,
    kMergeActionOnly = 0x1000000,
    kMergeRun = 0x2000000,            // the merge runs
    kMergeLock26 = 0x4000000,
    kMergeLock27 = 0x8000000,
    kMergeNoReload = 0x10000000,      // no wdmCtrlWorkPrompt write, no stored-settings reload
    kMergeRewritePublic = 0x40000000,
    kMergeLockGroup = 0xC220004,
    kMergeActionGroup = 0x1D220004,
};

// Merges `record` (or none) into the context's settings by the steps `mergeFlags`
// chooses; the flags stay in the working record. The caller's record is only read:
// its public part from its start, its private part from its dmSize, each only as
// far as its sizes say it holds; a record shorter than its header counts as none.
// 1 when done or nothing was to do, 0 when memory ran out.
int ApplyCallerDevmode(SettingsContext* ctx, const DEVMODEW* record, DWORD mergeFlags);
// Runs the transact list of every setting of the catalogue that has an item in the
// model description, in catalogue order; answers the number of catalogue rows.
int ApplyFieldActionsForAll(SettingsContext* ctx);
