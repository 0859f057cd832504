// The snapshot a status set takes before its handler runs: a copy of the settings
// and, per related setting of every status, whether the model's rules disabled or
// restricted its item, so the propagation can tell a change the caller made from
// one the rules forced.
#pragma once

#include "platform/wintypes.h"

struct SettingsContext;

// Refreshes the settings snapshot and the judge snapshot before a status set;
// nothing without a working record or snapshot buffer.
void PrepareStatusSnapshot(SettingsContext* ctx);
// For every related setting of every enabled status, whether its item is disabled
// or restricted now; nothing when the handle has no judge snapshot.
void TakeJudgeSnapshot(SettingsContext* ctx);
