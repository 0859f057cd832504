// The settings services of the driver interface that the capability and status
// handlers share: offer tests, option enumerations and the fix-ups after a change.
#pragma once

#include "core/model/node_queries.h"
#include "platform/wintypes.h"

struct SettingsContext;

// The item node a setting answers through: its dialog control's item when that page
// offers it, else the setting's own item node.
ModelOffset GetEffectiveItemNode(WORD setting, SettingsContext* ctx);
// True on a terminal-services session (and, second, without administrator rights).
bool IsTerminalServicesContext(SettingsContext* ctx);
bool IsTerminalServicesNonAdmin(SettingsContext* ctx);
// True when the user print macro in use is number 160.
bool IsUserMacro160(SettingsContext* ctx);
// True when a margin status change needs its margins checked again.
bool NeedsMarginRecheck(SettingsContext* ctx, DWORD statusId);
// Clears the margin functions when margin selection is off.
void ClearMarginsIfSwitchedOff(SettingsContext* ctx);
