// The changed-status bitmap a status set hands back: every other status whose
// related settings the set changed (as the model's rules judge a change worth
// telling: not one that only disabled an item, nor a restriction already in force),
// and the set status itself only where its own settings moved away from what the
// caller asked for.
#pragma once

#include "platform/wintypes.h"

struct SettingsContext;

// Fills `changed` (cleared first) with every enabled status other than `setId`
// whose related settings differ from the snapshot, and `setId`'s own bit where its
// status says so. `chapters` is the chapter table before the set (`chapterRows`
// rows); a difference to the current one sets status 67 and stores the chapters.
void FillChangedStatuses(SettingsContext* ctx, DWORD setId, const void* record, BYTE* changed,
                         const void* chapters, size_t chapterRows);
