// Switches and small values the interface library's dialogs ask: the server
// synchronisation gate, the metric custom paper test, the class window procedures
// other programs' windows replace, the refresh switches, the file count of the
// multi-select open dialog, the filled authentication fields and the lock info.
#pragma once

#include "platform/wintypes.h"

struct SettingsContext;

// The display unit is 0.1 mm and the snapshot's paper is the custom size (256).
int IsMetricCustomPaper(const SettingsContext* ctx);
// Only while a top-level window of class "CorelDRAW 8.0" or "CorelDRAW 9.0" exists:
// every descendant of `window` whose class the system knows gets that class's
// window procedure back.
void RestoreClassWindowProcs(SettingsContext* ctx, HWND window);
// The chapter dialog's generic tray note: off.
int UseGenericChapterTrayNote();
// Refresh switch 1-8 (only 1 is on); 0 outside.
int IsRefreshSwitchOn(int index);
// The file count of the multi-select open dialog.
void ResetSelectedFileCount(SettingsContext* ctx);
DWORD GetSelectedFileCount(SettingsContext* ctx);
void SetSelectedFileCount(SettingsContext* ctx, DWORD count);
// With authentication on: bit 0 user name, bit 1 password, bit 2 (secure mode) the
// network key, each when filled and asked by `mask`; 0 with authentication off.
DWORD GetFilledAuthFields(const SettingsContext* ctx, DWORD mask);
// The snapshot's qdmLockInfoLockInfo.
DWORD GetLockInfoValue(const SettingsContext* ctx);
