// The dialog side of custom paper sizes: the limits of a size field in the user-size
// and size input dialogs, in the size unit the user sees, and whether a size is the
// size field's default.
#pragma once

#include "platform/wintypes.h"

struct SettingsContext;

namespace qvexui {

// The custom-size limits (1/1200 inch) of size field `controlId` of dialog
// `dialogId` (1017 or 1041) for the tray and orientation that dialog edits. 1 when
// a limit row applies; 0 with the outputs unchanged for other dialogs and controls.
int GetSizeFieldLimitSetting(SettingsContext* ctx, WORD dialogId, WORD controlId, LONG* largest, LONG* smallest);
// The same limits in display units; without a limit row the range of the field's
// item, rounded inward. 0 when neither is known (the value then stays unclamped).
int GetSizeFieldLimits(SettingsContext* ctx, WORD dialogId, WORD controlId, LONG* smallest, LONG* largest);
// True when `value` (1/1200 inch) is the default of the item of the first usable
// size field of `side` (0 width, 1 length) of the size input dialog.
bool IsSizeAtDefault(SettingsContext* ctx, LONG value, int side);

}  // namespace qvexui
