// The capability handlers of page layout and finishing: covers and mark sheets,
// duplex and N-up kinds (asked with settings tried and put back), shift and creep
// margins, folding, chapters and the separation sheets.
#pragma once

#include "platform/wintypes.h"

struct SettingsContext;

int CapsCover(SettingsContext* ctx, DWORD id, void* data);
int CapsMarkSheet(SettingsContext* ctx, DWORD id, void* data);
int CapsMarkPaperTypeList(SettingsContext* ctx, DWORD id, void* data);
int CapsDuplex(SettingsContext* ctx, DWORD id, void* data);
int CapsDuplexTypeList(SettingsContext* ctx, DWORD id, void* data);
int CapsDuplexTypeEnabled(SettingsContext* ctx, DWORD id, void* data);
int CapsNupTypeList(SettingsContext* ctx, DWORD id, void* data);
int CapsNupTypeEnabled(SettingsContext* ctx, DWORD id, void* data);
// Capability 34: 1 when the shift margins can be set (the vertical shift is a number
// with a range), else 0.
int CapsShiftMargin(SettingsContext* ctx, DWORD id, void* data);
int CapsFoldTypeList(SettingsContext* ctx, DWORD id, void* data);
int CapsSeparationCycleMax(SettingsContext* ctx, DWORD id, void* data);
int CapsCoverMediaType(SettingsContext* ctx, DWORD id, void* data);
int CapsChapterMax(SettingsContext* ctx, DWORD id, void* data);
int CapsMarginOverlap(SettingsContext* ctx, DWORD id, void* data);
int CapsFolding(SettingsContext* ctx, DWORD id, void* data);
