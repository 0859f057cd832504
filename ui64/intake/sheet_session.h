// What a property-sheet session of a context remembers between the sheet's calls:
// the common property-sheet library's sheet function and handle, the caller's input
// and output records with the fMode bits, whether an apply ran during the sheet, the
// settings saved before the device's default trays were applied, and the COM
// initialisation the sheet holds. The sheet kind is the working record's sheetFlags,
// which the core's context cache reads. The sheet entry points fill it; the apply
// step and the write-back read it.
#pragma once

#include "platform/compstui.h"
#include "platform/devmode.h"
#include "platform/wintypes.h"
#include "ui64/base/ui_state.h"

struct SettingsContext;

// The context's session record (zero-filled on first use); null without a context
// record of the library's own or memory.
SheetSession* GetSheetSession(SettingsContext* ctx);
// The sheet kind of the context (SheetKind), kSheetNone without a working record.
DWORD GetSheetKind(const SettingsContext* ctx);
