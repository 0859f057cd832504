// The refresh of one dialog: after any change every control is brought in line with
// the settings and the rules of its item (shown or hidden, enabled or greyed, with
// or without an information mark beside it). Controls that nothing written since the
// last refresh can affect cost one mark test each.
#pragma once

#include "platform/winuser.h"

struct SettingsContext;
struct DialogPage;

// The "STATIC" class procedure a mark replaced, kept from the last subclassing.
WNDPROC GetInfoMarkPreviousProc();

// Brings the controls of one dialog in line with the settings.
void RefreshDialogControls(SettingsContext* ctx, DialogPage* dialog, int refreshAll);
