// The snapshot a status set takes before its handler runs: a copy of the settings
// and, per related setting of every status, whether the model's rules disabled or
// restricted its item, so the propagation can tell a change the caller made from
// one the rules forced.

#include "exclude/drv/dispatch/judge_snapshot.h"

#include "core/model/node_queries.h"
#include "core/settings/api_state.h"
#include "core/settings/settings_context.h"
#include "exclude/drv/dispatch/status_propagation.h"
#include "exclude/drv/frame/api_frame.h"
#include "exclude/drv/frame/status_table.h"
#include "exclude/drv/support/offer_tests.h"

void PrepareStatusSnapshot(SettingsContext* ctx) {
    if (ctx == nullptr || ctx->working == nullptr || ctx->working->snapshot == nullptr) return;
    FreeSnapshotLists(ctx);
    SnapshotSettingsBuffer(ctx);
    TakeJudgeSnapshot(ctx);
}

void TakeJudgeSnapshot(SettingsContext* ctx) {
    ApiState* state = GetApiState(ctx);
    if (state == nullptr || state->judgeSnapshot == nullptr) return;
    auto* entries = static_cast<StatusJudgeEntry*>(state->judgeSnapshot);
    const int lowLimit = GetStatusIdLimit(0);
    const int highLimit = GetStatusIdLimit(1);
    // The snapshot holds every id of the highest version, whatever is in force now.
    int cleared = (highLimit > lowLimit ? highLimit : lowLimit) * kJudgeEntriesPerStatus;
    if (cleared > kJudgeSnapshotEntries) cleared = kJudgeSnapshotEntries;
    for (int i = 0; i < cleared; ++i) entries[i] = StatusJudgeEntry{};
    for (int id = 1; id <= highLimit && id <= static_cast<int>(kApiHighestStatusId); ++id) {
        if (id > lowLimit && id < static_cast<int>(kApiHighRangeFirst)) {
            id = static_cast<int>(kApiHighRangeFirst) - 1;
            continue;
        }
        const StatusRow* row = FindStatusRow(static_cast<DWORD>(id));
        if (row == nullptr || row->enabled == 0) continue;
        for (int j = 0; j < kStatusRelatedCount && row->related[j] != 0; ++j) {
            const ModelOffset node = GetEffectiveItemNode(row->related[j], ctx);
            if (node == 0) continue;
            StatusJudgeEntry& entry = entries[(id - 1) * kJudgeEntriesPerStatus + j];
            entry.disabled = IsOptionDisabled(node, 0, ctx) == 1 ? 1 : 0;
            entry.restricted = IsOptionRestricted(node, 0, ctx) == 1 ? 1 : 0;
        }
    }
}
