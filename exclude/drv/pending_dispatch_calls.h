// Calls of the capability and status dispatch into units still to come: capability
// 34's handler, which the interface services ask before Enable, and the answers of
// capabilities 34, 76 and 270 until the capability table has their handlers.
#pragma once

#include "platform/wintypes.h"

struct SettingsContext;

// Capability 34: 1 when the shift margins can be set, 0 when not, -1 without answer.
int CapsShiftMargin(SettingsContext* ctx, DWORD id, void* data);

// What capability `id` answers while its row has no handler: 34 (image shift
// supported) 1, 76 (separation sheet cycle) 0, 270 (print-quality macros offered) 0,
// any other id -1.
int AnswerCapabilityWithoutHandler(SettingsContext* ctx, DWORD id);
