// The interface library's own per-context record: what its helpers remember between
// calls on one context (the position-adjustment setting, the button caption of the
// last lookup, the file count of the multi-select open dialog, the help file's
// language code, the path of the install INI, the state of the pictures being drawn,
// the property-sheet session, the dialog engine's state, its dialogs' follow-up
// dialog, tooltip and help target, the file last chosen in a file dialog, and the
// install steps' values, the settings a refresh of the preset list keeps).
#pragma once

#include "platform/wintypes.h"
#include "ui64/dialog/dialog_aids.h"
#include "ui64/dialog/engine_state.h"
#include "ui64/install/install_state.h"
#include "ui64/intake/sheet_session.h"
#include "ui64/preview/preview.h"

struct SettingsContext;

// A setting the maintenance dialog's refresh keeps: its row in the field table and
// its option.
struct PresetSavedValue {
    WORD row;
    WORD unused;
    DWORD option;
};
constexpr int kPresetSavedValueSlots = 512;

struct InterfaceUiState {
    WORD positionAdjustField;   // 704, 705 or 711 while one is being adjusted, else 0
    WORD buttonCaptionId;       // caption string of the last button lookup, 0 none
    DWORD selectedFileCount;    // files chosen in the multi-select open dialog
    WCHAR modelDbPath[MAX_PATH];
    PreviewState preview;       // the pictures being drawn on the sheets
    DWORD helpLanguageSource;   // 1: the help language is the driver help file's, else the printer data's
    char versionSaveArea[9];    // the real driver version while a version dialog shows a dummy one
    SheetSession sheet;         // the property-sheet session of the context
    DialogEngineState dialogEngine;  // the dialog engine's state of the context
    DialogAidState dialogAids;       // follow-up dialog, tooltip and help target of the dialogs
    WCHAR lastFilePath[1025];   // the file last chosen in a checked file dialog; a multiple
                                // choice as the folder, then each name, each terminated
    WORD lastFileNameOffset;    // where its name begins
    InstallWorkState install;   // the install steps' values while they run
    WORD qualitySampleIds[9];   // the colour sample's record re-bound to one object's settings
    LONG freeSizeCurrentRow;    // the user size being edited in the user-size dialog
    WORD presetSavedCount;      // settings kept across a preset refresh, 0 none
    PresetSavedValue presetSaved[kPresetSavedValueSlots];
};

// The context's record, made zero-filled on first use; null without a context of
// its own or memory.
InterfaceUiState* GetInterfaceUiState(SettingsContext* ctx);
