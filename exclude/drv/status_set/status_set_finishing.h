// Set handlers of the finisher functions (bypass-tray orientation, index shift,
// folding unit, perfect binding, fore-edge cut, fold) and of quality and processing
// (colour planes, load share, quality macros, toner save).
#pragma once

#include "platform/wintypes.h"

struct SettingsContext;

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
