// Calls of the capability and status dispatch into units still to come: the
// snapshot and propagation around a status set.
#pragma once

#include "platform/wintypes.h"

struct SettingsContext;
struct StatusRow;

// Refreshes the settings snapshot and the judge snapshot before a status set.
void PrepareStatusSnapshot(SettingsContext* ctx);
// Runs the model's rules after a successful set handler and fills the changed-status
// bitmap (may be null) with the statuses that changed.
void PropagateStatusChange(SettingsContext* ctx, const StatusRow* row, void* record, BYTE* changed);
