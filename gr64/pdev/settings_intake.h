// The settings intake of the graphics library: its builds of the core's context
// steps and merge (installed for the whole library at attach), the flag words the
// library merges with, the bidirectional-configuration flag and the item lookup by
// a key pair that the command templates use.
#pragma once

#include "core/settings/core_variants.h"
#include "platform/wintypes.h"

struct SettingsContext;
struct DEVMODEW;

// Merge flag words of the graphics library's callers.
enum : DWORD {
    kMergeAtPdevEnable = 0x10008,         // the job's record when a PDEV is enabled
    kMergeAtStartDoc = 0x20008,           // at the start of the document
    kMergeAfterSettingsFile = 0x10000008, // the core's own call after a whole settings file was loaded
};

// The graphics library's row of the core's variant table.
extern const CoreVariants kGraphicsCoreVariants;

// Merges `record` (or none) into the context: the core's merge with the private
// parts at byte 220, the locked values on every platform and the companion-program
// flags as the merged record carries them. 1, or 0 when a working copy cannot be
// allocated (the current record is then unchanged).
int AdoptJobDevmode(SettingsContext* ctx, const DEVMODEW* record, DWORD flags);
// A new settings buffer: the core's builder, except that after an adopted printer
// default record the work settings and the expected model file version stay zero.
// Null without a context or memory.
BYTE* BuildInitialSettingsRecord(SettingsContext* ctx, int level);
// Loads every stored setting and, unless in server-client mode 1, a pending
// device-configuration result; the result stays where it is. Answers 1.
int LoadStoredAndBidiSettings(SettingsContext* ctx);
// Keeps the template's dialog page table by reference: the graphics library never
// changes it. Answers TRUE.
BOOL KeepDialogPagesByReference(SettingsContext* ctx);
// Sets or clears qdmBiDirect from the stored flags: printer data in server-client
// mode 1 or when the INI has no "BidiFlag" key, else the INI key.
void UpdateBidiConfigFlag(SettingsContext* ctx);
