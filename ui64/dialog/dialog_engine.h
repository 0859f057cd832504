// The dialog engine of the printer interface: every dialog, property page and file
// dialog of the dialog table is opened by the launcher and served by one dialog
// procedure, which routes messages to the kinds of the bound controls and keeps the
// controls shown, greyed and marked as the settings and their rules say. This header
// holds what the engine's files share (its messages, command ids, update bits and
// refill rows); each file's functions are declared in its own header
// (dialog_launcher.h, dialog_procs.h, control_dispatch.h, control_binding.h,
// control_refresh.h, control_states.h, page_refills.h).
#pragma once

#include "core/model/node_queries.h"
#include "platform/winuser.h"

struct SettingsContext;
struct DialogPage;
struct DialogControlRow;

// The engine's own window messages.
constexpr UINT kMsgAskRuleLater = 0x8001;     // wParam control id, lParam the alert rule
constexpr UINT kMsgFinishSetup = 0x8006;      // posted to itself by the dialog procedure
constexpr UINT kMsgRuleAnswered = 0x8007;     // through the dialog hooks, wParam the message key
// Command ids with a fixed meaning.
constexpr WORD kCmdSavePreset = 11111;        // save as a preset (current slot or a new one)
constexpr WORD kCmdSaveNamedPreset = 22222;   // save as the preset named in control 2145
constexpr WORD kCmdContextHelp = 20004;       // help for the control under the context menu
constexpr WORD kCmdPressSheetOk = 32771;      // press the sheet's OK button
// Page masks of the launcher.
constexpr DWORD kOpenSubDialog = 0x4;
constexpr DWORD kOpenEditingSheet = 0x10;
// File-dialog results.
constexpr DWORD kFileDialogSave = 5001;
constexpr DWORD kFileDialogLoad = 5002;
constexpr DWORD kFileDialogDelete = 5003;

// --- Page hook and refills ---
// One {dialog id, control id} pair of a refill list; a zero row ends the list.
struct RefillPair {
    WORD dialogId;
    WORD controlId;
};
