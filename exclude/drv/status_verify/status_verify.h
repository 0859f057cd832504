// The verify handlers of the value-like statuses and of the functions with an
// on/off switch: after the propagation they compare the caller's record with the
// settings, so that a set the model's rules turned into something else fails.
#pragma once

#include "platform/wintypes.h"

struct SettingsContext;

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
