// Calls of the computed condition items into the settings: the paper and resolution
// refresh of the public fields (paper_fields.cpp, paper_layout.cpp,
// resolution_fields.cpp) and the chapter rows (chapters_module.cpp). The finisher
// rules they route to live in finisher_rules.h.
#pragma once

#include "core/model/finisher_rules.h"
#include "platform/wintypes.h"

struct SettingsContext;

// The paper code that the output paper setting stands for: 1024 follows dmPaperSize,
// 1025-1028 name the standard output size of the region (GetStandardOutputPaperSize),
// any other code stands for itself.
WORD GetEffectiveOutputPaperSize(SettingsContext* ctx);
// The resolution a model forces on every job; 0, as no model of this family forces one.
DWORD GetForcedResolution(SettingsContext* ctx);
// The y and destination resolutions follow the print quality / the print quality
// and y resolution follow the destination resolution.
void SyncResolutionFromPrintQuality(SettingsContext* ctx);
void SyncResolutionFromDestination(SettingsContext* ctx);
// The paper of the context's own record after a change: its public dimensions, its
// source paper and its output paper (paper_fields.h has the forms on any record).
void ApplyDevmodePaperDimensions(SettingsContext* ctx);
void ApplySourcePaper(SettingsContext* ctx, WORD paper);
void ApplyOutputPaper(SettingsContext* ctx, WORD paper);

// The first chapter row of the context: 1 and its kind and page when the working
// record holds a chapter array whose first row is in use, else 0.
int GetFirstChapterRow(const SettingsContext* ctx, BYTE* kind, WORD* page);
