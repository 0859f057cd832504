// Paper layout helpers: the region's standard output paper, the fit onto it, and the
// recomputation of the paper settings and the fit-to-paper scale.

#include "core/settings/paper_layout.h"

#include "core/settings/field_helpers.h"

WORD GetStandardOutputPaperSize(SettingsContext* ctx) {
    return IsInchRegion(ctx) ? 3 : 8;
}

int NeedsFitToStandardPaper(SettingsContext* /*ctx*/) {
    return 0;
}

void RecomputePaperLayout(SettingsContext* /*ctx*/, int /*kind*/) {}
