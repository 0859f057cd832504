// Set handlers of the plain-value statuses and of the per-object colour adjustments:
// one value checked against the model and written, with the few statuses that also
// mark the public record, save their action, or need a capability first.
#pragma once

#include "platform/wintypes.h"

struct SettingsContext;

// Plain values and per-object colour adjustments.
int SetPlainValue(SettingsContext* ctx, DWORD id, void* record, BYTE* changed, int mode);
int SetCoverMediaType(SettingsContext* ctx, DWORD id, void* record, BYTE* changed, int mode);
int SetPerObjectValue(SettingsContext* ctx, DWORD id, void* record, BYTE* changed, int mode);
