// The verify handlers of the status set: after a set handler and the propagation of
// its side effects, each tells whether the settings still say what the caller's
// record asked for (1) or the model's rules turned them into something else (-1).
// They read settings only and store no last error; the dispatch fails the set with
// last error 7 and rolls every setting back when one answers -1.
#pragma once

#include "platform/wintypes.h"

struct SettingsContext;

// Every verify handler: (context, status id, the record as the set handler left it,
// the changed-status bitmap, the caller's mode) -> 1 or -1.

// Statuses whose set cannot be turned into something else by the rules (settings
// file, watermarks, user ID, resolution, user authentication, cover paper types).
int VerifyAlwaysSucceeds(SettingsContext* ctx, DWORD id, void* record, BYTE* changed, int mode);
// The value at offset 4 equals the status's primary setting (colour: also qdmColor
// where that build switch is on).
int VerifyPlainValue(SettingsContext* ctx, DWORD id, void* record, BYTE* changed, int mode);
// The signed 16-bit value(s) at offset 8 equal the setting(s) the adjustment target
// names now (the base setting, or its variant of the object being edited).
int VerifyPerObjectValue(SettingsContext* ctx, DWORD id, void* record, BYTE* changed, int mode);
// The status's function is on unless the record turned it off; the values the
// rules may have adapted are not compared.
int VerifyFunctionSwitchOn(SettingsContext* ctx, DWORD id, void* record, BYTE* changed, int mode);
// The folding unit is on unless the record's type (255) turned it off.
int VerifyFoldingUnit(SettingsContext* ctx, DWORD id, void* record, BYTE* changed, int mode);

// Functions with a switch whose values are compared too.
int VerifyScale(SettingsContext* ctx, DWORD id, void* record, BYTE* changed, int mode);
int VerifyCoverSheet(SettingsContext* ctx, DWORD id, void* record, BYTE* changed, int mode);
int VerifyNup(SettingsContext* ctx, DWORD id, void* record, BYTE* changed, int mode);
int VerifySort(SettingsContext* ctx, DWORD id, void* record, BYTE* changed, int mode);
int VerifyCopyProtect(SettingsContext* ctx, DWORD id, void* record, BYTE* changed, int mode);
int VerifyEdgeCorner(SettingsContext* ctx, DWORD id, void* record, BYTE* changed, int mode);
int VerifyPerfectBind(SettingsContext* ctx, DWORD id, void* record, BYTE* changed, int mode);
int VerifyCutForeEdge(SettingsContext* ctx, DWORD id, void* record, BYTE* changed, int mode);
int VerifyFoldEx(SettingsContext* ctx, DWORD id, void* record, BYTE* changed, int mode);
int VerifyTonerSave(SettingsContext* ctx, DWORD id, void* record, BYTE* changed, int mode);

// Statuses with comparisons of their own.
int VerifyPaperSize(SettingsContext* ctx, DWORD id, void* record, BYTE* changed, int mode);
int VerifyOutputPaperSize(SettingsContext* ctx, DWORD id, void* record, BYTE* changed, int mode);
int VerifyPaperRotation(SettingsContext* ctx, DWORD id, void* record, BYTE* changed, int mode);
int VerifyColorPlanes(SettingsContext* ctx, DWORD id, void* record, BYTE* changed, int mode);
int VerifyHeaderFooter(SettingsContext* ctx, DWORD id, void* record, BYTE* changed, int mode);
int VerifyDriverInfo(SettingsContext* ctx, DWORD id, void* record, BYTE* changed, int mode);
int VerifyPreset(SettingsContext* ctx, DWORD id, void* record, BYTE* changed, int mode);
int VerifyManualTrayOrientation(SettingsContext* ctx, DWORD id, void* record, BYTE* changed, int mode);
// A mode and two on/off settings (authentication key: 10354, 10355; index shift:
// 197, 195).
int VerifyModeFlags(SettingsContext* ctx, DWORD id, void* record, BYTE* changed, int mode);
int VerifyLoadShare(SettingsContext* ctx, DWORD id, void* record, BYTE* changed, int mode);
int VerifyBackCover(SettingsContext* ctx, DWORD id, void* record, BYTE* changed, int mode);
int VerifyReverseCover(SettingsContext* ctx, DWORD id, void* record, BYTE* changed, int mode);
int VerifyChapter(SettingsContext* ctx, DWORD id, void* record, BYTE* changed, int mode);
int VerifyCropMarks(SettingsContext* ctx, DWORD id, void* record, BYTE* changed, int mode);
int VerifyCreepMargin(SettingsContext* ctx, DWORD id, void* record, BYTE* changed, int mode);
int VerifyQualityMacro(SettingsContext* ctx, DWORD id, void* record, BYTE* changed, int mode);
