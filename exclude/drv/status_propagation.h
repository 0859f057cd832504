// What happens around a status set besides its handler: the snapshot of the
// settings and of the rule states before it, and after it the model's rules for
// what it touched, the settings record brought in line and the changed statuses
// reported to the caller.
#pragma once

#include "platform/wintypes.h"

struct SettingsContext;
struct StatusRow;

// Refreshes the settings snapshot and the judge snapshot before a status set;
// nothing without a working record or snapshot buffer.
void PrepareStatusSnapshot(SettingsContext* ctx);
// For every related setting of every enabled status, whether its item is disabled
// or restricted now; nothing when the handle has no judge snapshot.
void TakeJudgeSnapshot(SettingsContext* ctx);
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

// Fills `changed` (cleared first) with every enabled status other than `setId`
// whose related settings differ from the snapshot, and `setId`'s own bit where its
// status says so. `chapters` is the chapter table before the set (`chapterRows`
// rows); a difference to the current one sets status 67 and stores the chapters.
void FillChangedStatuses(SettingsContext* ctx, DWORD setId, const void* record, BYTE* changed,
                         const void* chapters, size_t chapterRows);
