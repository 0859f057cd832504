// The job's settings at the start of a document: rebuilt from the printer's stores
// and the job record while the identity texts a program set survive, sorting taken
// from the collate request, and the output paper fitted or substituted to the
// standard paper with the user's own values kept in one of two save slots, so that
// the settings record in the job stream can still carry them.
#pragma once

#include "platform/wintypes.h"

struct SettingsContext;

// Rebuilds the job's settings at the start of a document from the printer's stores
// and the PDEV's copy of the job record (`mergeFlags` as the intake takes them); 1.
int RebuildJobSettingsAtStartDoc(SettingsContext* context, BYTE* jobRecord, DWORD mergeFlags,
                                 HANDLE printer, DWORD jobId);
// Sorting from the collate request, the fit or substitution of the output paper
// that qdmFrontFunc asks for, then context event 37.
void ApplyJobAdjustments(SettingsContext* context);
// Renders an output paper of 1024-1028 on the standard paper with the scale it needs,
// keeping the user's own values in the fit slot.
void ApplyFitToStandardPaper(SettingsContext* context);
// Substitutes the standard paper for an output paper of 1024-1028, keeping the user's
// own values in the standard-paper slot.
void ApplyStandardPaperSubstitution(SettingsContext* context);

// The fit slot: keeps the output paper and the two scale settings while the context
// renders on the standard paper. Each does nothing (or answers 0) without a working record.
void SaveFitPaperSettings(SettingsContext* context, int flag);
void RestoreFitPaperSettings(SettingsContext* context);
int IsFitPaperSettingsSaved(SettingsContext* context);
void SetFitPaperSettingsSaved(SettingsContext* context, int value);
// The standard-paper slot: the same three settings around the paper substitution.
void SaveStandardPaperSettings(SettingsContext* context, int flag);
void RestoreStandardPaperSettings(SettingsContext* context);
int IsStandardPaperSettingsSaved(SettingsContext* context);
void SetStandardPaperSettingsSaved(SettingsContext* context, int value);
