// The launcher of the dialog engine: a dialog of the dialog table opened by id, as a
// common file dialog, as a nested property sheet or as a modal sub-dialog, on a
// settings snapshot that is kept when the dialog is accepted and restored when not.
#pragma once

#include "platform/wintypes.h"

struct SettingsContext;

// Opens dialog `id` as a file dialog, a nested property sheet or a modal sub-dialog
// on a settings snapshot, kept on acceptance and restored otherwise. The dialog's
// result; 0 for an id without a row (snapshot restored); -1 without the resource
// library (the snapshot stack untouched).
int OpenSubDialog(SettingsContext* ctx, DWORD mask, WORD id, HWND owner);
