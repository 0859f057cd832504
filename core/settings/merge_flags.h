// The bits of the merge flags word that a caller's settings record is merged under
// and that the working record keeps: one set of names for the merge and for the
// value check, which reads two of them when it refuses a value.
#pragma once

#include "platform/wintypes.h"

enum : DWORD {
    kMergeUnusedBit1 = 0x2,             // set by some callers; no step of the merge reads it
    kMergeWorkPrompt = 0x4,             // wdmCtrlWorkPrompt = 1; the public part is rewritten at the end
    kMergeRunLegacy = 0x8,              // the merge runs
    kMergeKeepLockPrnMethod = 0x10000,  // qdmLockPrnMethod is not carried over
    kMergeImageFormReset = 0x20000,
    kMergeKeepDisabled = 0x80000,       // disabled values stay; a reloaded quality list brings its name
    kMergeKeepHeaderFooter = 0x200000,
    kMergeKeepJobBits = 0x400000,
    kMergeActionOnly = 0x1000000,
    kMergeRun = 0x2000000,              // the merge runs
    kMergeLock26 = 0x4000000,
    kMergeLock27 = 0x8000000,
    kMergeNoReload = 0x10000000,        // no wdmCtrlWorkPrompt write, no stored-settings reload
    kMergeUnusedBit29 = 0x20000000,     // set by some callers; no step of the merge reads it
    kMergeRepair = 0x40000000,          // refused values are repaired, not reset; the public part is rewritten
    kMergeLockGroup = 0xC220004,
    kMergeActionGroup = 0x1D220004,
};
