// The set handlers of the value-like statuses: each turns a caller's status record
// into settings of the context, answering 1 when applied and -1 when refused (with
// its own last error where it has one). The dispatch rolls back a refused set.
#pragma once

#include "platform/wintypes.h"

struct SettingsContext;

// Plain values and per-object colour adjustments.
int SetPlainValue(SettingsContext* ctx, DWORD id, void* record, BYTE* changed, int mode);
int SetCoverMediaType(SettingsContext* ctx, DWORD id, void* record, BYTE* changed, int mode);
int SetPerObjectValue(SettingsContext* ctx, DWORD id, void* record, BYTE* changed, int mode);

// Functions with a switch, covers and inserted sheets.
int SetScale(SettingsContext* ctx, DWORD id, void* record, BYTE* changed, int mode);
int SetNup(SettingsContext* ctx, DWORD id, void* record, BYTE* changed, int mode);
int SetDuplex(SettingsContext* ctx, DWORD id, void* record, BYTE* changed, int mode);
int SetSort(SettingsContext* ctx, DWORD id, void* record, BYTE* changed, int mode);
int SetSwitchedFinisher(SettingsContext* ctx, DWORD id, void* record, BYTE* changed, int mode);
int SetCover(SettingsContext* ctx, DWORD id, void* record, BYTE* changed, int mode);
int SetMarkSheet(SettingsContext* ctx, DWORD id, void* record, BYTE* changed, int mode);
int SetBackCover(SettingsContext* ctx, DWORD id, void* record, BYTE* changed, int mode);
int SetReverseCover(SettingsContext* ctx, DWORD id, void* record, BYTE* changed, int mode);

// Margin functions.
int SetShiftMargin(SettingsContext* ctx, DWORD id, void* record, BYTE* changed, int mode);
int SetEdgeCorner(SettingsContext* ctx, DWORD id, void* record, BYTE* changed, int mode);
int SetMarginOverlap(SettingsContext* ctx, DWORD id, void* record, BYTE* changed, int mode);
int SetCropMarks(SettingsContext* ctx, DWORD id, void* record, BYTE* changed, int mode);
int SetCreepMargin(SettingsContext* ctx, DWORD id, void* record, BYTE* changed, int mode);
int SetHeaderFooter(SettingsContext* ctx, DWORD id, void* record, BYTE* changed, int mode);

// Paper and resolution.
int SetPaperSize(SettingsContext* ctx, DWORD id, void* record, BYTE* changed, int mode);
int SetOutputPaperSize(SettingsContext* ctx, DWORD id, void* record, BYTE* changed, int mode);
int SetResolution(SettingsContext* ctx, DWORD id, void* record, BYTE* changed, int mode);
int SetPaperRotation(SettingsContext* ctx, DWORD id, void* record, BYTE* changed, int mode);

// Finisher functions.
int SetManualTrayOrientation(SettingsContext* ctx, DWORD id, void* record, BYTE* changed, int mode);
int SetIndexShift(SettingsContext* ctx, DWORD id, void* record, BYTE* changed, int mode);
int SetFolding(SettingsContext* ctx, DWORD id, void* record, BYTE* changed, int mode);
int SetPerfectBind(SettingsContext* ctx, DWORD id, void* record, BYTE* changed, int mode);
int SetCutForeEdge(SettingsContext* ctx, DWORD id, void* record, BYTE* changed, int mode);
int SetFoldEx(SettingsContext* ctx, DWORD id, void* record, BYTE* changed, int mode);

// Quality and processing.
int SetCmykPlanes(SettingsContext* ctx, DWORD id, void* record, BYTE* changed, int mode);
int SetLoadShare(SettingsContext* ctx, DWORD id, void* record, BYTE* changed, int mode);
int SetQualityMacro(SettingsContext* ctx, DWORD id, void* record, BYTE* changed, int mode);
int SetTonerSave(SettingsContext* ctx, DWORD id, void* record, BYTE* changed, int mode);

// Settings files and stored presets.
int SetSettingsFile(SettingsContext* ctx, DWORD id, void* record, BYTE* changed, int mode);
int SetPreset(SettingsContext* ctx, DWORD id, void* record, BYTE* changed, int mode);

// The job type with its texts, and the user ID alone.
int SetPrintMethod(SettingsContext* ctx, DWORD id, void* record, BYTE* changed, int mode);
int SetUserId(SettingsContext* ctx, DWORD id, void* record, BYTE* changed, int mode);

// Watermarks and the copy-protection pattern.
int SetWatermarkDef(SettingsContext* ctx, DWORD id, void* record, BYTE* changed, int mode);
int SetWatermarkChoice(SettingsContext* ctx, DWORD id, void* record, BYTE* changed, int mode);
int SetCopyProtect(SettingsContext* ctx, DWORD id, void* record, BYTE* changed, int mode);
// Copies stored stamp `number` (1-based, listed by capability 32, never 256) into
// the interface's stamp slot 256, the current settings left as they were; false for
// a number that is not a stored stamp (last error 100 when the list had no memory).
bool CopyStampToSlot(SettingsContext* ctx, DWORD number);

// Driver information items, user authentication and chapter pages.
int SetDriverInfo(SettingsContext* ctx, DWORD id, void* record, BYTE* changed, int mode);
int SetAuthUser(SettingsContext* ctx, DWORD id, void* record, BYTE* changed, int mode);
int SetAuthKey(SettingsContext* ctx, DWORD id, void* record, BYTE* changed, int mode);
int SetChapter(SettingsContext* ctx, DWORD id, void* record, BYTE* changed, int mode);
