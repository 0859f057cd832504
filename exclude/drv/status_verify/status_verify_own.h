// The verify handlers with comparisons of their own: paper sizes, rotation, colour
// planes, the margin texts, driver information, preset, covers, chapters, load share
// and the quality macros, each against the record as its set handler left it.
#pragma once

#include "platform/wintypes.h"

struct SettingsContext;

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
