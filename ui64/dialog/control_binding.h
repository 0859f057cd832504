// Binding of a context's control rows: once per context every control row of every
// dialog is tied to its setting and to the model-description item with its symbol
// key, the context's tables are fixed up, and the settings the pages open with
// (preset texts, stamp, quality list) are loaded before the snapshot that a cancel
// goes back to is taken.
#pragma once

#include "platform/wintypes.h"

struct SettingsContext;
struct DialogPage;

// Binds every control row of every dialog of the context once; the control count of
// the dialog looked at when binding had been done.
int BindDialogControls(SettingsContext* ctx, DialogPage* dialog);

// Reads preset `index`'s name or comment key ("Name" / "Comment") of the user INI's
// printer section into `text` (`capacity` characters; empty when missing).
void ReadPresetListText(SettingsContext* ctx, int index, const WCHAR* suffix, WCHAR* text, DWORD capacity);
