// The job's settings across a device-context reset: what the new job record keeps of
// the old one and the identity settings the new context takes over.
#pragma once

#include "platform/wintypes.h"

struct SettingsContext;

// True when the two job records are compatible and the new one was rewritten from
// the old; false leaves the new record as it was.
BOOL MergeResetDevmode(BYTE* oldRecord, BYTE* newRecord);
// Whether two full job records may be merged at a reset: the same colour mode, print
// quality and duplex selection.
BOOL AreDevmodesResetCompatible(const BYTE* first, const BYTE* second);
// Takes into `kept` the page, quality and colour choices of `newRecord` (and its
// output paper, tray and media when `kept`'s output paper is the document's own). 1.
int CopyResetDevmodeFields(BYTE* kept, const BYTE* newRecord);
// Copies the job's identity settings (user code, owner, passwords, user id, document
// name, telephone, authentication) from the old context into the new one.
void CarryJobIdentitySettings(SettingsContext* newContext, SettingsContext* oldContext);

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
