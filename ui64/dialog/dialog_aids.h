// What the change path and the tooltips and help of the engine's dialogs remember
// between messages of one context: the follow-up dialog that is open, the tooltip
// being prepared or shown, and the window the context-help menu was opened for.
#pragma once

#include "core/model/node_queries.h"
#include "platform/winuser.h"
#include "ui64/base/ui_state.h"

struct SettingsContext;

// The context's record; null for a context without a working record of its own.
DialogAidState* GetDialogAidState(SettingsContext* ctx);
