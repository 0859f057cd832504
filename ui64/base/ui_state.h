// The interface library's own per-context record: what its helpers remember between
// calls on one context (the position-adjustment setting, the button caption of the
// last lookup, the file count of the multi-select open dialog, the help file's
// language code, the path of the install INI, the state of the pictures being drawn,
// the property-sheet session, the dialog engine's state, its dialogs' follow-up
// dialog, tooltip and help target, the file last chosen in a file dialog, and the
// install steps' values, the settings a refresh of the preset list keeps).
#pragma once

#include "core/model/node_queries.h"
#include "platform/compstui.h"
#include "platform/devmode.h"
#include "platform/wintypes.h"
#include "platform/winuser.h"

struct SettingsContext;

// The record's parts, each kept by the floor that uses it: the dialog engine's
// state and its aids, the install steps' values, the property-sheet session and the
// pictures' state. Their accessors are declared beside the code that keeps them.

struct DialogAidState {
    DWORD followUpPending;      // 1 from a follow-up dialog's opening to the next apply or close
    ModelOffset followUpNode;   // the item whose follow-up dialog was opened last
    HWND tooltipWindow;         // the pop-up, created hidden, shown by the timer; null none
    UINT_PTR tooltipTimer;      // non-zero while the timer runs
    WORD tooltipControlId;      // which control and which part of it the pop-up belongs to
    DWORD tooltipPosition;      // combo entry index, else the pointer's x (y for 2067, 3203)
    HWND tooltipControlWindow;  // the control's window, tested by the timer
    HWND helpTarget;            // the child the context-help menu was opened for
};

struct DialogEngineState {
    WORD topDialogId;          // first dialog of a sheet whose setup ran; 0 none
    DWORD setupRunning;        // 1 from a dialog's setup until its deferred setup ends
    DWORD applying;            // 1 while a page handles PSN_APPLY
    WORD lastCommandId;        // control id of the last WM_COMMAND of an engine dialog
    DWORD lastMappedCommandId; // the same after the save-preset mapping
    DWORD fileDialogResult;    // 0, or 5001 save, 5002 load, 5003 delete
    DWORD lockChanged;         // the administrator changed a lock since the last apply
    DWORD forcedOptions;       // the installed-options dialog runs on its own, no Cancel
    WORD modalDialogId;        // the dialog the launcher runs modally now; 0 none
    DWORD refreshBusy;         // a refresh is running
    DWORD resourcesMade;       // the cursors, colour and brushes below exist
    DWORD controlsBound;       // the context's control rows were bound
    HCURSOR cursors[3];        // resource cursors 8000 and 8001, and a cleared slot
    COLORREF buttonFace;       // COLOR_BTNFACE when the controls were bound
    HBRUSH faceBrush;          // solid brushes of the button face and of white
    HBRUSH whiteBrush;
    HMENU contextHelpMenu;     // the one-item pop-up of context help, or null
};

// Bits of InstallWorkState::batchAuthBits: which authentication values the batch INI
// set, so that the settings package imported afterwards does not overwrite them.
enum : BYTE {
    kBatchAuthModeSet = 0x01,
    kBatchAuthSecureModeSet = 0x02,
    kBatchAuthNetworkKeySet = 0x04,
    kBatchAuthNetworkKeyCleared = 0x08,
    kBatchAuthUserNameSet = 0x10,
    kBatchAuthUserNameCleared = 0x20,
};

struct InstallWorkState {
    BYTE userCodeUse;              // "UserCode" of the install options
    BYTE userCodeFixed;            // "UserCodeFIX" of the install options
    WCHAR userCode[9];             // "UserCodeString" of the install options
    BYTE batchUserCodeSet;         // 1 when the batch INI set or cleared the user code
    DWORD userCodeApplied;         // qdmPrintLog or'ed with the batch user-code flag
    BYTE batchAuthBits;            // the kBatchAuth bits above
    WCHAR batchIniPath[MAX_PATH];  // filled by GetBatchIniPath
};

enum SheetKind : DWORD { kSheetNone = 0, kSheetDocument = 1, kSheetDevice = 2 };

struct SheetSession {
    PFNCOMPROPSHEET sheetFunction;  // null outside a sheet
    HANDLE sheetHandle;
    const DEVMODEW* input;          // the caller's input record, or null
    DEVMODEW* output;               // the caller's output record, or null
    DWORD fMode;                    // DM_OUT_DEFAULT, DM_OUT_BUFFER, ...
    DWORD applied;                  // 1 once an apply stored the settings during the sheet
    BYTE* savedSettings;            // settings-buffer copy, or null
    DWORD comHeld;                  // 1 while this sheet holds a COM initialisation
    DWORD permission;               // device sheets: 1 when the caller may change the printer
};

// What one settings context remembers of the pictures being drawn.
struct PreviewState {
    INT compositionActive;
    HDC compositionDc;            // null outside a composition
    HANDLE displacedBitmap;       // what the composition bitmap displaced in compositionDc (an HGDIOBJ)
    INT baseSizeSet;
    INT baseWidth;
    INT baseHeight;
    HDC sharedPaintDc;            // when set, controls paint here instead of their window
    HBITMAP overlaySlot;          // bitmap handed from an overlay to DrawPreviewBitmap
    INT colourAdjust[6];          // brightness, contrast, saturation, red, green, blue; 50 neutral
    COLORREF background;          // colour pictures are laid on without a theme
    INT colourAdjustedPending;    // the next layer is drawn colour-adjusted
    INT ready;                    // the defaults above were filled in
};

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
