// Set handlers of the margin functions (image shift, edge and corner, overlap, crop
// marks, creep, date/page/text in the margin). They share the margin switch, which
// each turns on with its function; lengths arrive in tenths of a millimetre.
#pragma once

#include "platform/wintypes.h"

struct SettingsContext;

// Margin functions.
int SetShiftMargin(SettingsContext* ctx, DWORD id, void* record, BYTE* changed, int mode);
int SetEdgeCorner(SettingsContext* ctx, DWORD id, void* record, BYTE* changed, int mode);
int SetMarginOverlap(SettingsContext* ctx, DWORD id, void* record, BYTE* changed, int mode);
int SetCropMarks(SettingsContext* ctx, DWORD id, void* record, BYTE* changed, int mode);
int SetCreepMargin(SettingsContext* ctx, DWORD id, void* record, BYTE* changed, int mode);
int SetHeaderFooter(SettingsContext* ctx, DWORD id, void* record, BYTE* changed, int mode);
