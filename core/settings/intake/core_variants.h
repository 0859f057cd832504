// The core operations a library may replace by its own build: the three steps of
// building a context that differ between libraries (its dialog page table, its
// first settings buffer, its stored-settings step) and the merge of a caller's
// settings record. The core reaches them only through this table, which holds the
// core's own functions until a library selects its builds once for the process.
#pragma once

#include "platform/wintypes.h"

struct SettingsContext;
struct DEVMODEW;

struct CoreVariants {
    // Gives a new context its dialog page table; FALSE when memory runs out.
    BOOL (*attachDialogPages)(SettingsContext* ctx);
    // A new settings buffer for build level `level`, or null (as CreateDefaultSettingsBuffer).
    BYTE* (*buildFirstSettings)(SettingsContext* ctx, int level);
    // The stored-settings step of building a context; answers 1.
    int (*applyStoredSettings)(SettingsContext* ctx);
    // The merge of a caller's record (as ApplyCallerDevmode).
    int (*mergeCallerDevmode)(SettingsContext* ctx, const DEVMODEW* record, DWORD mergeFlags);
};

// The core's own functions.
extern const CoreVariants kCoreOwnVariants;

// The table in force: the selected one, or the core's own.
const CoreVariants& CoreVariantsInUse();
// Selects `variants` for the whole process; null goes back to the core's own.
void SelectCoreVariants(const CoreVariants* variants);

// The merge in force, for the core's own callers of the merge.
int MergeCallerDevmode(SettingsContext* ctx, const DEVMODEW* record, DWORD mergeFlags);
