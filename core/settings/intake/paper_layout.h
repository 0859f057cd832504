// Paper layout helpers: the standard output paper of the region, whether a document
// of its own size is fitted onto it, and the recomputation of the source and output
// paper settings and the fit-to-paper scale after a paper or scale change.
#pragma once

#include "platform/wintypes.h"

struct SettingsContext;

// The standard output paper: Letter (1) or Tabloid (3) in an inch region, else A4 (9)
// or A3 (8); the smaller one when the feature modules answer event 54 with 1.
WORD GetStandardOutputPaperSize(SettingsContext* ctx);
// 1 when a job whose output paper is 1024-1028 is fitted onto the standard output
// paper; 0 otherwise.
int NeedsFitToStandardPaper(SettingsContext* ctx);
// Kind 1: source and output paper settings and the fit-to-paper scale from
// dmPaperSize and qdmOutPaperSize. Kind 3 / 4: reloads the stored user size that
// dmPaperSize / qdmOutPaperSize names (codes 384-393). Other kinds: nothing.
void RecomputePaperLayout(SettingsContext* ctx, int kind);

// The paper code that the output paper setting stands for: 1024 follows dmPaperSize,
// 1025-1028 name the standard output size of the region (GetStandardOutputPaperSize),
// any other code stands for itself.
WORD GetEffectiveOutputPaperSize(SettingsContext* ctx);
