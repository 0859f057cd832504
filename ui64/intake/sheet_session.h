// What a property-sheet session of a context remembers for the write-back: the
// common property-sheet library's sheet function and handle, the caller's input and
// output records with the fMode bits, and whether the sheets are the document's or
// the device's. The sheet entry points fill it; the apply step and the write-back
// read it.
#pragma once

#include "platform/compstui.h"
#include "platform/devmode.h"
#include "platform/wintypes.h"

struct SettingsContext;

enum SheetKind : DWORD { kSheetNone = 0, kSheetDocument = 1, kSheetDevice = 2 };

struct SheetSession {
    PFNCOMPROPSHEET sheetFunction;  // null outside a sheet
    HANDLE sheetHandle;
    const DEVMODEW* input;          // the caller's input record, or null
    DEVMODEW* output;               // the caller's output record, or null
    DWORD fMode;                    // DM_OUT_DEFAULT, DM_OUT_BUFFER, ...
    DWORD kind;                     // SheetKind
};

// The context's session record (zero-filled on first use); null without a context
// record of the library's own or memory.
SheetSession* GetSheetSession(SettingsContext* ctx);
