// Locked settings: row 8 of the interface library's module table. The lock bits are
// plain settings the dialog engine binds; this file adds what the engine's generic
// handling lacks (the confirmation, the resolution and enable-all boxes, the value
// texts) and the stamp, preset and quality-list copies that follow the locks. Codes
// it does not answer go to the core's row 8.

#include "ui64/modules/lock_module.h"

#include "core/settings/build_switches.h"
#include "core/settings/companion_tables.h"
#include "core/settings/context_events.h"
#include "core/settings/control_fields.h"
#include "core/settings/dialog_id_names.h"
#include "core/settings/field_access.h"
#include "core/settings/field_catalogue.h"
#include "core/settings/field_helpers.h"
#include "core/settings/intake/default_settings.h"
#include "core/settings/modules/lock_module.h"
#include "core/settings/modules/module_rows.h"
#include "core/settings/setting_id_names.h"
#include "core/settings/settings_context.h"
#include "core/settings/snapshot_stack.h"
#include "core/settings/wide_text_ops.h"
#include "core/store/field_persistence.h"
#include "core/store/ini_files.h"
#include "core/store/ini_key_names.h"
#include "core/store/message_texts.h"
#include "core/store/preset_lists.h"
#include "core/store/printer_sections.h"
#include "core/store/settings_files.h"
#include "core/store/user_lists.h"
#include "platform/dialogs.h"
#include "platform/profile.h"
#include "ui64/base/stamp_codes.h"
#include "ui64/controls/kind_support.h"
#include "ui64/dialog/control_dispatch.h"
#include "ui64/dialog/control_refresh.h"
#include "ui64/dialog/control_values.h"
#include "ui64/dialog/dialog_engine.h"
#include "ui64/dialog/engine_state.h"
#include "ui64/features/preset_slots.h"
#include "ui64/intake/devmode_intake.h"
#include "ui64/intake/settings_file_import.h"
#include "ui64/messages/message_boxes.h"
#include "ui64/modules/module_rows.h"
#include "ui64/modules/settings_summary.h"

namespace {

enum : WORD {
};
// Codes 318 to 322 form one range: the distance from the first is the stamp number, so the five
// codes must stay contiguous. Code 320, for example, asks for copy 2.
enum : WORD {
    kCmdFirstStampCopy = 318,
    kCmdLastStampCopy = 322,
    kCmdRestoreDefaults = 323,
    kCmdFixPrintMethod = 326,
};
constexpr WORD kLocksWarning = 12034;
constexpr UINT kOffText = 371;  // "Off"
constexpr int kTextLength = 1025;  // characters of the value and preset texts
// Handed to the import and to the export of a stamp's lock copy alike, so that both work with the
// same flags.
constexpr DWORD kStampLoadFlags = 32;
// Print methods the job-type lock never fixes: sample print, merge, overlay.
constexpr ULONGLONG kUnfixedPrintMethods[] = {2, 5, 7};

// The value boxes and where their texts come from.
constexpr struct {
    // The edit control that shows the text.
    WORD box;
    // The setting whose value is shown.
    WORD capture;
    // The setting whose option mapping turns the captured value into a message id; its own current
    // value is not read for the box.
    WORD source;
} kValueBoxes[] = {
    {kIdc_LIMITATION_EDIT_SOURCETRAY, kId_wdmLock001Info, kId_dmDefaultSource},
    {kIdc_LIMITATION_EDIT_MEDIATYPE, kId_wdmLock002Info, kId_qdmMediaType},
    {kIdc_LIMITATION_EDIT_PRINT_TYPE, kId_wdmLock006Info, kId_qdmPrnMethod},
    {kIdc_LIMITATION_EDIT_COLOR, kId_wdmLock008Info, kId_dmColor},
};

// The settings of the resolution lock in the quality-list copies.
constexpr WORD kResolutionLockSettings[] = {kId_qdmDstResolutionBoth, kId_qdmDstResolutionW, kId_qdmDstResolutionH};

// The message text whose id is the option of `value` of setting `source`.
void LoadOptionText(SettingsContext* ctx, WORD source, ULONGLONG value, WCHAR* text) {
    // The option number doubles as the message id, so no table of texts is needed here. The value
    // is narrowed to 32 bits for the mapping.
    const DWORD option = MapFieldValueToOption(ctx, FindFieldDescriptor(ctx, source), static_cast<DWORD>(value));
    LoadMessageText(ctx, option, text, kTextLength, FALSE);
}

// A box in the indeterminate state counts as not checked.
bool IsChecked(HWND dialog, WORD control) { return IsDlgButtonChecked(dialog, control) == BST_CHECKED; }

// Names copy i (below 36) in place: its base-36 digit five places from the end and
// the three-letter extension.
void NameCopy(WCHAR* name, int length, int i, const WCHAR* extension) {
    // The name must have at least five characters, which both callers test first. With "job0.qsp"
    // (length 8), i = 3 and "qsd", index 3 becomes "3" and indexes 5 to 7 the extension, giving
    // "job3.qsd"; the dot at index 4 is left alone.
    name[length - 5] = Base36Digit(i);
    for (int k = 0; k < 3; ++k) name[length - 3 + k] = extension[k];
}

// The scenario export's text record of events 63 and 64.
const WCHAR* ScenarioText(void* record) {
    // A missing record gives null, which both strip functions take as nothing to do.
    const auto* event = static_cast<const ScenarioTextEvent*>(record);
    return event != nullptr ? event->text : nullptr;
}

// Passes a command to the core's row of the same module; a row without a command handler answers
// 0, the same as a command nobody took.
int CoreCommand(SettingsContext* ctx, WORD code, void* data) {
    return kLocksModuleRow.command != nullptr ? kLocksModuleRow.command(ctx, code, data) : 0;
}

// The event counterpart of CoreCommand, with the same answer of 0 where the core's row has no
// handler.
int CoreEvent(SettingsContext* ctx, DWORD event, void* record, void* data) {
    return kLocksModuleRow.event != nullptr ? kLocksModuleRow.event(ctx, event, record, data) : 0;
}

// The engine's handling of the control, then box 3150 and every control shown anew.
void RunAndRefresh(SettingsContext* ctx, HWND dialog, DialogPage* page, DialogControlRow* control, WPARAM wParam,
                   LPARAM lParam) {
    // The engine goes first because the text and the refresh both read settings that this command
    // may just have changed.
    DispatchControlCommand(ctx, page, control, wParam, lParam);
    ShowLockedNupText(ctx, dialog);
    RefreshDialogControls(ctx, page, 0);
}

}  // namespace

constinit const FeatureModule kUiLocksModuleRow = {0, nullptr, &LockModuleCommand, &LockModuleDialogHook,
                                                   &LockModuleEvent};

// Answers 1 for a command carried out here. With no context or without the lock feature every code
// goes straight to the core's row, as do codes outside the ones tested below.
int LockModuleCommand(SettingsContext* ctx, WORD code, void* data) {
    if (ctx == nullptr || !IsFeatureCompiledIn(ctx, kFeatureAdminLocks)) return CoreCommand(ctx, code, data);
    if (code >= kCmdFirstStampCopy && code <= kCmdLastStampCopy) {
        // Without the default lock the command belongs to the next module.
        if (!IsDefaultLocked(ctx)) return 0;
        // The subtraction gives 0 for code 318 and 4 for code 322.
        LoadStampLockCopy(ctx, code - kCmdFirstStampCopy);
        return 1;
    }
    if (code == kCmdRestoreDefaults) {
        RestorePrinterDefaultSettings(ctx);
        return 1;
    }
    if (code == kCmdFixPrintMethod) {
        FixLockedPrintMethod(ctx);
        return 1;
    }
    return CoreCommand(ctx, code, data);
}

// Sorts by the dialog the window belongs to, not by the control. Only the lock dialog's handler
// can answer other than 0; the status dialog's list is filled during its paint message and the
// message is still reported as not handled. Unlike commands and events, nothing is passed to the
// core's row from here.
int LockModuleDialogHook(SettingsContext* ctx, HWND dialog, void* control, UINT message, UINT_PTR wParam,
                         LONG_PTR lParam, void*) {
    if (ctx == nullptr || dialog == nullptr || !IsFeatureCompiledIn(ctx, kFeatureAdminLocks)) return 0;
    const DialogPage* page = FindDialogByWindow(ctx, dialog);
    if (page == nullptr) return 0;
    auto* row = static_cast<DialogControlRow*>(control);
    if (page->dialogId == kIdd_DIALOG_LIMITATION) return LockDialogProc(ctx, dialog, row, message, wParam, lParam);
    if (page->dialogId == kIdd_DIALOG_LIMITATION_STATUS && message == WM_PAINT && row != nullptr &&
        row->controlId == kIdc_LIMITATION_STATUS_EDIT_LIST)
        BuildSettingsSummary(ctx, dialog, kIdc_LIMITATION_STATUS_EDIT_LIST);
    return 0;
}

// Events 61 and 62 write and delete the stamp lock copies and need no record; 63 and 64 take the
// path of the exported file from theirs.
int LockModuleEvent(SettingsContext* ctx, DWORD event, void* record, void* data) {
    if (ctx == nullptr || !IsFeatureCompiledIn(ctx, kFeatureAdminLocks)) return CoreEvent(ctx, event, record, data);
    switch (event) {
    case kEventSubDialog61: SaveStampLockCopies(ctx); return 1;
    case kEventSubDialog62: DeleteStampLockSections(ctx); return 1;
    case kEventScenarioExport63: StripPresetLockKeys(ctx, ScenarioText(record)); return 1;
    case kEventScenarioExport64: StripQualityLockKeys(ctx, ScenarioText(record)); return 1;
    default: return CoreEvent(ctx, event, record, data);
    }
}

// Called with a null control for the dialog's own messages and with a row for those of a control.
// Answer 1 means the message is dealt with; 0 leaves it to the caller, which is also the answer to
// an accepted OK.
int LockDialogProc(SettingsContext* ctx, HWND dialog, DialogControlRow* control, UINT message, WPARAM wParam,
                   LPARAM lParam) {
    if (control == nullptr) {
        if (message == WM_INITDIALOG) {
            InitLockDialogTexts(ctx, dialog);
            LoadCurrentPresetNameAndComment(ctx);
            return 0;
        }
        if (message == WM_COMMAND && LOWORD(wParam) == IDOK) {
            // Asked before any setting is written, so that declining changes nothing here; the 1
            // reports the OK as already handled.
            if (ShowWarningOkCancel(ctx, dialog, kLocksWarning) != IDOK) return 1;
            // The resolution lock's value is captured only now, on a confirmed OK, and the change
            // is marked after it.
            SetFieldValue(ctx, kId_wdmLock007Info, GetFieldValue(ctx, kId_qdmLockDstResolutionBoth));
            MarkLockChanged(ctx);
        }
        return 0;
    }
    // The low word of wParam is the id of the control that sent the command; a command of another
    // control is not this row's business.
    if (message != WM_COMMAND || LOWORD(wParam) != static_cast<WORD>(control->controlId)) return 0;
    DialogPage* page = FindDialogByWindow(ctx, dialog);
    switch (control->controlId) {
    case kIdc_LIMITATION_CHOICE_RESOLUTION: {
        // Read before the engine handles the click, so that the value stored below is the state
        // the user left the box in, whatever the dispatch does to it.
        const bool checked = IsChecked(dialog, kIdc_LIMITATION_CHOICE_RESOLUTION);
        DispatchControlCommand(ctx, page, control, wParam, lParam);
        // Written after the dispatch so that this value is the one that stands.
        SetFieldValue(ctx, kId_qdmLock000InfoBitResolution, checked ? 1 : 0);
        return 1;
    }
    case kIdc_LIMITATION_CHOICE_NUP_ALL_EFFECTIVELY: {
        const bool checked = IsChecked(dialog, kIdc_LIMITATION_CHOICE_NUP_ALL_EFFECTIVELY);
        // Taken before the dispatch, since both the test and the flip below depend on the old
        // value.
        const DWORD value = GetControlValue(ctx, control);
        // Goes on only when box and setting disagree: checked with 0, or unchecked with 1. A
        // notification that finds them already in step, such as checked with 1, is left
        // unanswered.
        if ((checked && value != 0) || (!checked && value != 1)) return 0;
        DispatchControlCommand(ctx, page, control, wParam, lParam);
        // Flips the old value: 0 becomes 1 and 1 becomes 0, which after the test above matches the
        // box.
        SetFieldValue(ctx, kId_qdmLock000InfoBitNupKindAll, value == 0 ? 1 : 0);
        ShowLockedNupText(ctx, dialog);
        RefreshDialogControls(ctx, page, 0);
        return 1;
    }
    case kIdc_LIMITATION_BUTTON_DEFAULT: RunAndRefresh(ctx, dialog, page, control, wParam, lParam); return 1;
    default: return 0;
    }
}

void InitLockDialogTexts(SettingsContext* ctx, HWND dialog) {
    WCHAR text[kTextLength];
    for (const auto& row : kValueBoxes) {
        // Cleared for each row so that a text that cannot be loaded leaves the box empty instead
        // of repeating the previous row's.
        text[0] = 0;
        LoadOptionText(ctx, row.source, GetFieldValue(ctx, row.capture), text);
        SetWindowTextW(GetDlgItem(dialog, row.box), text);
    }
    ShowLockedNupText(ctx, dialog);
}

// Shows either one line, the captured layout or Off, or, when the enable-all setting is not 0, the
// names of all offered layouts, one to a line. Called when the dialog opens and again after each
// command that may change that choice.
void ShowLockedNupText(SettingsContext* ctx, HWND dialog) {
    HWND box = GetDlgItem(dialog, kIdc_LIMITATION_EDIT_NUP);
    if (box == nullptr) return;
    WCHAR text[kTextLength] = {};
    if (GetFieldValue(ctx, kId_qdmLock000InfoBitNupKindAll) == 0) {
        // The layout kind is kept while pages per sheet is off too, but then a sheet
        // carries one page: the box says Off rather than a layout that does not print.
        if (GetFieldValue(ctx, kId_qdmFuncSelectNup) == 0) LoadMessageText(ctx, kOffText, text, kTextLength, FALSE);
        else LoadOptionText(ctx, kId_qdmNUPPOSTKind, GetFieldValue(ctx, kId_wdmLock003Info), text);
        SetWindowTextW(box, text);
        return;
    }
    // The layouts on offer are those of the layout control on another dialog page, so its row is
    // looked up there and not in the lock dialog.
    DialogPage* page = FindDialogPage(ctx, kIdd_EDIT);
    DialogControlRow* control = page != nullptr ? FindControlById(ctx, page, kIdc_EDIT_CHOICE_NUP_KIND) : nullptr;
    if (control == nullptr) return;
    const ModelOffset item = GetControlOrSettingItem(ctx, control);
    // With no item or no options to list, the box keeps the text it had.
    if (item == 0 || FirstOptionEntry(ctx, item) == 0) return;
    ForEachOfferedOption(ctx, item, [&](DWORD code) {
        WCHAR line[kTextLength] = {};
        LoadMessageText(ctx, code, line, kTextLength, FALSE);
        // The break goes in front of a line and only once there is text, so three names give two
        // breaks and none at the end.
        if (text[0] != 0) wtext::Append(text, kTextLength, u"\r\n");
        wtext::Append(text, kTextLength, line);
        return true;
    });
    SetWindowTextW(box, text);
}

// Passes on the name and comment of the selected preset, read from the user's ini file; when the
// selection is no preset slot, both are stored empty so that those of an earlier one do not
// linger.
void LoadCurrentPresetNameAndComment(SettingsContext* ctx) {
    const DWORD option = GetFieldOptionValueById(ctx, kId_qdmPresetNo);
    // The lower bound is tested first because the subtraction is unsigned and would wrap. Slot n
    // is option kFirstPresetOption + n, with n below kPresetSlots.
    if (option < kFirstPresetOption || option - kFirstPresetOption >= kPresetSlots) {
        qvexui::StorePresetNameAndComment(ctx, u"", u"");
        return;
    }
    const int n = static_cast<int>(option - kFirstPresetOption);
    WCHAR key[kUserListKeyLength];
    WCHAR name[kTextLength] = {};
    WCHAR comment[kTextLength] = {};
    LPCWSTR userIni = GetUserIniPath(ctx);
    LPCWSTR section = GetPrinterListSection(ctx);
    // A key that is absent reads as an empty text.
    ReadIniString(section, FormatPresetKey(key, n, kPresetKeyName), u"", name, kTextLength, userIni);
    ReadIniString(section, FormatPresetKey(key, n, kPresetKeyComment), u"", comment, kTextLength, userIni);
    qvexui::StorePresetNameAndComment(ctx, name, comment);
}

void RestorePrinterDefaultSettings(SettingsContext* ctx) {
    if (ctx == nullptr) return;
    // These two values are kept across the change of the settings record, which may bring its own.
    const ULONGLONG biDirect = GetFieldValue(ctx, kId_qdmBiDirect);
    const ULONGLONG bidiFunc = GetFieldValue(ctx, kId_qdmBidiFunc);
    // A stored record of another driver leaves the current one; the reload and the
    // merge below run all the same.
    AdoptPrinterDefaultDevmode(ctx);
    // Put back before the stored settings are loaded, so that the load already runs with the
    // values in force before the restore.
    SetFieldValue(ctx, kId_qdmBiDirect, biDirect);
    SetFieldValue(ctx, kId_qdmBidiFunc, bidiFunc);
    LoadStoredSettings(ctx->printer, 1, ctx);
    // Set after the reload, which could otherwise replace it, and before the merge, which then
    // finds it in place.
    SetFieldValue(ctx, kId_qdmPropertyType, 1);
    AdoptIncomingDevmode(ctx, nullptr, kAdoptLockedSettingsDialog);
}

// Copies the current print method into the lock setting. Methods 2, 5 and 7 return early and leave
// the lock setting as it was; method 1, for instance, is copied.
void FixLockedPrintMethod(SettingsContext* ctx) {
    const ULONGLONG method = GetFieldValue(ctx, kId_qdmPrnMethod);
    for (ULONGLONG unfixed : kUnfixedPrintMethods)
        if (method == unfixed) return;
    SetFieldValue(ctx, kId_qdmLockPrnMethod, method);
}

// Appends the lock suffix to the stamp's ordinary section name, which keeps the copy apart from
// the stamp itself. The buffer must hold kLockSectionLength characters; it is returned so that the
// call can stand as an argument.
WCHAR* FormatStampLockSection(WCHAR* buffer, int n, SettingsContext* ctx) {
    WCHAR section[kEntrySectionLength] = {};
    FormatStampSection(section, n, ctx);
    wtext::Copy(buffer, kLockSectionLength, section);
    wtext::Append(buffer, kLockSectionLength, kLockSuffix);
    return buffer;
}

void LoadStampLockCopy(SettingsContext* ctx, int n) {
    if (ctx == nullptr || ctx->working == nullptr) return;
    WCHAR section[kLockSectionLength];
    FormatStampLockSection(section, n, ctx);
    {
        // The swap lives only in this block: the import reads the lock copy's section, and the
        // swap has ended before the setting below is written.
        ListSectionSwap swap(ctx, section);
        ImportSettingsFile(ctx->printer, GetUserIniPath(ctx), kStampLoadFlags, ctx);
    }
    // Selects the stamp after the import, which may have brought a number of its own.
    SetFieldOptionValueById(ctx, kId_qdmWmID, static_cast<DWORD>(n));
}

// Loads each stamp in turn into the working settings and exports them under the stamp's lock
// section. The user's own settings are set aside in a snapshot meanwhile.
void SaveStampLockCopies(SettingsContext* ctx) {
    if (ctx == nullptr || ctx->working == nullptr) return;
    const int count = GetStampCount(ctx);
    // Must be matched by the pop after the loop; the loop therefore has no early return.
    PushSettingsSnapshot(ctx);
    for (int n = 0; n < count; ++n) {
        LoadStamp(ctx, n);
        SetFieldOptionValueById(ctx, kId_qdmWmID, static_cast<DWORD>(n));
        WCHAR section[kLockSectionLength];
        FormatStampLockSection(section, n, ctx);
        // Declared inside the loop body so that it ends with each turn, before the next stamp is
        // loaded.
        ListSectionSwap swap(ctx, section);
        ExportSettingsFile(ctx->printer, GetUserIniPath(ctx), kStampLoadFlags, ctx);
    }
    PopSettingsSnapshot(ctx, TRUE);
}

void DeleteStampLockSections(SettingsContext* ctx) {
    if (ctx == nullptr) return;
    const int count = GetStampCount(ctx);
    for (int n = 0; n < count; ++n) {
        WCHAR section[kLockSectionLength];
        // A null text in place of the keys removes the whole section.
        WritePrivateProfileSectionW(FormatStampLockSection(section, n, ctx), nullptr, GetUserIniPath(ctx));
    }
}

// Removes the key made of the setting's name and the lock suffix; a setting without a name has no
// such key and is passed over.
void DeleteLockKey(SettingsContext* ctx, const WCHAR* file, const WCHAR* section, WORD id) {
    LPCWSTR name = GetFieldName(ctx, id);
    if (file == nullptr || name == nullptr || name[0] == 0) return;
    WCHAR key[MAX_PATH];
    // A name that does not fit ends the call, so a shortened key can never be the one deleted.
    if (!wtext::Copy(key, MAX_PATH, name) || !wtext::Append(key, MAX_PATH, kLockSuffix)) return;
    // The null value deletes the key instead of writing an empty one.
    WriteIniString(section, key, nullptr, file);
}

// Works on a copy of the path, which is turned into the name of each preset file in turn; in each
// file the keys of the groups now locked are deleted from the language section.
void StripPresetLockKeys(SettingsContext* ctx, const WCHAR* path) {
    WCHAR name[MAX_PATH];
    if (ctx == nullptr || path == nullptr || !wtext::Copy(name, MAX_PATH, path)) return;
    const int length = wtext::Length(name);
    // NameCopy writes as far back as five characters from the end.
    if (length < 5) return;
    WCHAR language[8] = {};
    wtext::CopyCut(language, 8, GetLanguageSection(ctx));
    const int count = GetPresetCount(ctx);
    const LockGroup* groups = GetPresetLockGroups();
    // One base-36 digit tells the copies apart, so no more than 36 can be named.
    for (int i = 0; i < count && i < 36; ++i) {
        NameCopy(name, length, i, u"qsd");
        for (int g = 0; g < kPresetLockGroupCount; ++g) {
            // A lock value of 0 means the group is not locked, and its keys stay.
            if (GetFieldValue(ctx, groups[g].lockId) == 0) continue;
            // Id 0 fills unused places in a group's list.
            for (WORD id : groups[g].settings)
                if (id != 0) DeleteLockKey(ctx, name, language, id);
        }
    }
}

// The counterpart of StripPresetLockKeys for the quality-list files, with only the three
// resolution settings to remove and only while the resolution is locked.
void StripQualityLockKeys(SettingsContext* ctx, const WCHAR* path) {
    WCHAR name[MAX_PATH];
    if (ctx == nullptr || path == nullptr || !wtext::Copy(name, MAX_PATH, path)) return;
    const int length = wtext::Length(name);
    // The counter below begins eleven characters from the end, further back than the digit
    // NameCopy sets.
    if (length < 11) return;
    // Advanced once, before the loop, so that all copies share the new counter and differ only in
    // their digit. In a path of 20 characters the counter starts at index 9 and the digit is at
    // 15.
    IncrementBase36Counter(name + length - 11);
    WCHAR language[8] = {};
    wtext::CopyCut(language, 8, GetLanguageSection(ctx));
    const int count = GetQualityListCount(ctx);
    for (int i = 0; i < count && i < 36; ++i) {
        NameCopy(name, length, i, u"qsq");
        if (!IsResolutionLocked(ctx)) continue;
        for (WORD id : kResolutionLockSettings) DeleteLockKey(ctx, name, language, id);
    }
}
