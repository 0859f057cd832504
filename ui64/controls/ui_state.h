// The interface library's own per-context record: what its helpers remember between
// calls on one context (the position-adjustment setting, the button caption of the
// last lookup, the file count of the multi-select open dialog, the help file's
// language code, the path of the install INI and the dialog engine's state).
#pragma once

#include "platform/wintypes.h"
#include "ui64/dialog/engine_state.h"

struct SettingsContext;

struct InterfaceUiState {
    WORD positionAdjustField;   // 704, 705 or 711 while one is being adjusted, else 0
    WORD buttonCaptionId;       // caption string of the last button lookup, 0 none
    DWORD selectedFileCount;    // files chosen in the multi-select open dialog
    WCHAR modelDbPath[MAX_PATH];
    DialogEngineState dialogEngine;  // the dialog engine's state of the context
};

// The context's record, made zero-filled on first use; null without a context of
// its own or memory.
InterfaceUiState* GetInterfaceUiState(SettingsContext* ctx);
