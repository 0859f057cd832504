// Calls of the computed condition items into parts of the core that are not built
// yet: the paper and resolution refresh of the public fields and the chapter rows.
// Each answers the neutral value (0, or nothing written) until the part that owns it
// replaces it here. The finisher rules they route to live in finisher_rules.h.
#pragma once

#include "core/model/finisher_rules.h"
#include "platform/wintypes.h"

struct SettingsContext;

// The paper code that the output paper setting stands for: 1024 follows dmPaperSize,
// 1025-1028 name the standard output size (the larger one: Tabloid in an inch region,
// A3 elsewhere), any other code stands for itself.
WORD GetEffectiveOutputPaperSize(SettingsContext* ctx);
// The resolution a model forces on every job; 0 (none).
DWORD GetForcedResolution(SettingsContext* ctx);
// Paper refresh after a resolution change; nothing written yet.
void SyncResolutionFromPrintQuality(SettingsContext* ctx);
void SyncResolutionFromDestination(SettingsContext* ctx);
void ApplyDevmodePaperDimensions(SettingsContext* ctx);
void ApplySourcePaper(SettingsContext* ctx, WORD paper);
void ApplyOutputPaper(SettingsContext* ctx, WORD paper);

// The first chapter row of the context: 1 and its kind and page when the working
// record holds a chapter array whose first row is in use, else 0.
int GetFirstChapterRow(const SettingsContext* ctx, BYTE* kind, WORD* page);
