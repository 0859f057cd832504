// The dialog engine of the printer interface: every dialog, property page and file
// dialog of the dialog table is opened by the launcher and served by one dialog
// procedure, which routes messages to the kinds of the bound controls and keeps the
// controls shown, greyed and marked as the settings and their rules say.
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
constexpr WORD kCmdDialogHelp = 9;
// Bits of the pending-update word the engine reads.
constexpr DWORD kUpdateRefillMask = 0x11F0000;     // control classes to fill again
constexpr DWORD kUpdateSavePresetPending = 0x800000;
constexpr DWORD kUpdateCustomSizesLoaded = 0x4000000;
constexpr DWORD kUpdateSaveCommand = 0x10000000;
constexpr DWORD kUpdateNewSaveButton = 0x40000000;
constexpr DWORD kUpdateSaveOkButton = 0x80000000u;
// Page masks of the launcher.
constexpr DWORD kOpenSubDialog = 0x4;
constexpr DWORD kOpenEditingSheet = 0x10;
// File-dialog results.
constexpr DWORD kFileDialogSave = 5001;
constexpr DWORD kFileDialogLoad = 5002;
constexpr DWORD kFileDialogDelete = 5003;

// --- Launcher and dialog procedures ---
// Opens dialog `id` as a file dialog, a nested property sheet or a modal sub-dialog
// on a settings snapshot, kept on acceptance and restored otherwise. The dialog's
// result; 0 for an id without a row (snapshot restored); -1 without the resource
// library (the snapshot stack untouched).
int OpenSubDialog(SettingsContext* ctx, DWORD mask, WORD id, HWND owner);
// The dialog procedure of every engine dialog; the context is WM_INITDIALOG's lParam.
INT_PTR GenericDialogProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
// The page procedure of every engine property page; the page's parameter is the context.
INT_PTR PageDialogProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
// The deferred part of a dialog's setup: fit the children into the client area, show
// the unbound ones, enable the dialog and refresh everything.
void FinishDialogSetup(SettingsContext* ctx, HWND window);

// --- Control dispatchers ---
// The dialog hooks (the page hook, then each module's hook) until one answers.
LRESULT DispatchDialogHooks(SettingsContext* ctx, DialogPage* dialog, DialogControlRow* control, UINT message,
                            WPARAM wParam, LPARAM lParam);
// Sets a control up: hooks first, then subclassing and the kind's fill handler.
LRESULT InitControl(SettingsContext* ctx, DialogPage* dialog, DialogControlRow* control);
// Shows the control's value: hooks first, then the kind's show-value handler.
LRESULT ShowControlValue(SettingsContext* ctx, DialogPage* dialog, DialogControlRow* control);
LRESULT DispatchControlCommand(SettingsContext* ctx, DialogPage* dialog, DialogControlRow* control, WPARAM wParam,
                               LPARAM lParam);
LRESULT RouteControlCommand(SettingsContext* ctx, DialogPage* dialog, DialogControlRow* control, WPARAM wParam,
                            LPARAM lParam);
LRESULT DispatchControlMessage(SettingsContext* ctx, DialogPage* dialog, DialogControlRow* control, UINT message,
                               WPARAM wParam, LPARAM lParam);
LRESULT RouteControlMessage(SettingsContext* ctx, DialogPage* dialog, DialogControlRow* control, UINT message,
                            WPARAM wParam, LPARAM lParam);
// Selects the first combo entry whose item data is `data` and runs the control's
// command handler with CBN_SELCHANGE; the handler's answer, the entry count when no
// entry matches, 0 when the control has no row.
LRESULT SelectComboItemByData(SettingsContext* ctx, DialogPage* dialog, WORD controlId, LRESULT data);
// Steps the control's setting to its next option that is not 0 and not disabled,
// wrapping once; 1 when a value was written.
int AdvanceToNextOption(SettingsContext* ctx, DialogControlRow* control);

// --- Binding and refresh ---
// Binds every control row of every dialog of the context once; the control count of
// the dialog looked at when binding had been done.
int BindDialogControls(SettingsContext* ctx, DialogPage* dialog);
// Brings the controls of one dialog in line with the settings.
void RefreshDialogControls(SettingsContext* ctx, DialogPage* dialog, int refreshAll);
// Hidden state of a control by its item's disable rules.
DWORD IsNodeValueDisabled(SettingsContext* ctx, ModelOffset node, WORD controlId);
// Greyed state of a control by event 3 or its item's restrict rules.
DWORD EvaluateGreyState(SettingsContext* ctx, DialogPage* dialog, DialogControlRow* control);
// 1 when the condition program reads a setting whose change mark is 1.
int ReadsChangedSetting(const SettingsContext* ctx, ModelRef program);
int NeedsGreyUpdate(SettingsContext* ctx, DialogPage* dialog, DialogControlRow* control);
int NeedsHiddenUpdate(SettingsContext* ctx, DialogControlRow* control);
// 1 when an administrator lock greys the control.
int IsControlLocked(SettingsContext* ctx, DialogControlRow* control);
// Any descriptor with a change mark; all change marks cleared.
int HasChangedSettings(const SettingsContext* ctx);
void ClearChangeMarks(SettingsContext* ctx);

// --- Page hook and refills ---
// The interface module's first dialog hook: texts of some pages at WM_INITDIALOG;
// always 0, so the engine's own work follows.
LRESULT UiPageInitHook(SettingsContext* ctx, DialogPage* dialog, DialogControlRow* control, UINT message);
// One {dialog id, control id} pair of a refill list; a zero row ends the list.
struct RefillPair {
    WORD dialogId;
    WORD controlId;
};
// Sets every listed control of an open page up again.
void RefillControls(SettingsContext* ctx, const RefillPair* pairs);
void ReinitSourceTrayCombos(SettingsContext* ctx);
void ReinitPaperSizeCombos(SettingsContext* ctx);
void ReinitOutputTrayCombos(SettingsContext* ctx);
void ReinitEditTypeCombos(SettingsContext* ctx);
// Refills the 16 preset controls; a preset icon list past the last preset shows the first.
void RefreshPresetControls(SettingsContext* ctx);
// With a watermark active, empties and refills the stamp-type combo.
void RefillStampTypeList(SettingsContext* ctx);
