// Temporary definitions of the calls the device context makes into units still to
// come, each doing the least that keeps the device context correct: a reset keeps
// the new job record as the application gave it and carries no identity settings,
// the glyph cache and the device-font data are empty in this build, the document
// start only merges the job record, and neither paper slot is ever saved. Each unit takes
// its definition out of this file when it lands.

#include "gr64/pdev/page_settings.h"
#include "gr64/pdev/settings_intake.h"
#include "gr64/text/glyph_cache.h"
#include "gr64/text/text_helpers.h"

BOOL MergeResetDevmode(BYTE* /*oldRecord*/, BYTE* /*newRecord*/) { return FALSE; }

void CarryJobIdentitySettings(SettingsContext* /*newContext*/, SettingsContext* /*oldContext*/) {}

BOOL ClearGlyphCache(Pdev* /*pdev*/) { return TRUE; }

void FreeFontData(Pdev* /*pdev*/, FontData* /*data*/) {}

int RebuildJobSettingsAtStartDoc(SettingsContext* context, BYTE* jobRecord, DWORD mergeFlags,
                                 HANDLE /*printer*/, DWORD /*jobId*/) {
    AdoptJobDevmode(context, reinterpret_cast<const DEVMODEW*>(jobRecord), mergeFlags);
    return 1;
}

void ApplyFitToStandardPaper(SettingsContext* /*context*/) {}
void ApplyStandardPaperSubstitution(SettingsContext* /*context*/) {}
void SaveFitPaperSettings(SettingsContext* /*context*/, int /*flag*/) {}
void RestoreFitPaperSettings(SettingsContext* /*context*/) {}
int IsFitPaperSettingsSaved(SettingsContext* /*context*/) { return 0; }
void SetFitPaperSettingsSaved(SettingsContext* /*context*/, int /*value*/) {}
void SaveStandardPaperSettings(SettingsContext* /*context*/, int /*flag*/) {}
void RestoreStandardPaperSettings(SettingsContext* /*context*/) {}
int IsStandardPaperSettingsSaved(SettingsContext* /*context*/) { return 0; }
void SetStandardPaperSettingsSaved(SettingsContext* /*context*/, int /*value*/) {}
