// What happens after a status set's handler: the model's rules for what it touched
// run and the settings record brought in line. The snapshot taken before it is
// judge_snapshot.h's; the changed statuses reported to the caller are
// changed_statuses.h's.
#pragma once

#include "platform/wintypes.h"

struct SettingsContext;
struct StatusRow;

// Runs the model's rules after a successful set handler of `row` with the caller's
// `record`, brings the settings record in line and, with `changed`, fills it with
// the statuses whose settings changed; nothing without a snapshot buffer.
void PropagateStatusChange(SettingsContext* ctx, const StatusRow* row, void* record, BYTE* changed);
// Runs the transacts of every item node whose setting is `setting`, in list order.
void RunTransactsForSetting(SettingsContext* ctx, WORD setting);
// The same for the nodes of any of `count` settings, in one walk of the list.
void RunTransactsForSettings(SettingsContext* ctx, const WORD* settings, int count);

// The settings whose transacts a set of status `id` runs after its primary
// setting's, in order, into `out` (at least kMaxStatusTransacts); the count.
constexpr int kMaxStatusTransacts = 8;
int ListStatusTransacts(SettingsContext* ctx, DWORD id, const void* record, WORD* out);
