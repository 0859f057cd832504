// Computed condition items: values that rule conditions name but nobody stores,
// worked out from the current settings.
#pragma once

#include "platform/wintypes.h"

struct SettingsContext;

// 1 when the printed sheet lies landscape once the N-up and duplex layouts that turn
// the page are taken into account; the staple and punch value maps use their second
// half then.
int IsFinisherOrientationSwapped(const SettingsContext* ctx);

// The value of judge hook `id` (746-937) that rule conditions name. The computed
// items are not worked out yet: every hook answers 0.
DWORD GetJudgeHookValue(SettingsContext* ctx, WORD id);
