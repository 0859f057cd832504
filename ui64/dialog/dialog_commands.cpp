// The commands of an engine dialog: the closing buttons with the per-dialog checks
// that may keep a dialog open, the save-preset command, the routing of every other
// command to the dialog's controls, and a sheet page's apply with the sheet-wide
// work (storing the settings, the administrator's locks).

#include "ui64/dialog/dialog_commands.h"

#include <cstring>

#include "core/settings/bit_word_names.h"
#include "core/settings/build_switches.h"
#include "core/settings/companion_tables.h"
#include "core/settings/context_events.h"
#include "core/settings/control_fields.h"
#include "core/settings/dialog_id_names.h"
#include "core/settings/feature_modules.h"
#include "core/settings/field_access.h"
#include "core/settings/field_catalogue.h"
#include "core/settings/field_helpers.h"
#include "core/settings/intake/admin_default_sync.h"
#include "core/settings/model_tables.h"
#include "core/settings/printer_info.h"
#include "core/settings/setting_id_names.h"
#include "core/settings/settings_context.h"
#include "core/settings/settings_record.h"
#include "core/store/admin_locks.h"
#include "core/store/message_texts.h"
#include "core/store/preset_lists.h"
#include "core/store/user_lists.h"
#include "platform/handles.h"
#include "platform/prsht.h"
#include "platform/system.h"
#include "ui64/base/accessors.h"
#include "ui64/base/interface_paths.h"
#include "ui64/base/lock_data.h"
#include "ui64/dialog/change_path.h"
#include "ui64/dialog/control_dispatch.h"
#include "ui64/dialog/control_help.h"
#include "ui64/dialog/control_refresh.h"
#include "ui64/dialog/control_states.h"
#include "ui64/dialog/control_tooltips.h"
#include "ui64/dialog/dialog_engine.h"
#include "ui64/dialog/dialog_launcher.h"
#include "ui64/dialog/engine_internal.h"
#include "ui64/dialog/engine_state.h"
#include "ui64/dialog/file_dialogs.h"
#include "ui64/dialog/page_refills.h"
#include "ui64/features/custom_size_table.h"
#include "ui64/features/preset_rows.h"
#include "ui64/features/preset_slots.h"
#include "ui64/intake/write_back.h"
#include "ui64/messages/message_boxes.h"

namespace {

// Room for 1024 characters and the closing null.
constexpr DWORD kTextChars = 1025;
// Together 0xBF00. One of these bits in a dialog's flags is enough for ClosingButton to leave
// without calling EndDialog.
constexpr DWORD kFileDialogFlags = 0x100 | 0x200 | 0x400 | 0x800 | 0x1000 | 0x2000 | 0x8000;
constexpr WORD kCommandDocumentApply = 326;

// The setting holds an option code, not an index. Preset index n is option kFirstPresetOption + n,
// and the code below converts between the two in both directions.
DWORD PresetOption(SettingsContext* ctx) { return GetFieldOptionValueById(ctx, kId_qdmPresetNo); }
void SetPresetOption(SettingsContext* ctx, DWORD option) { SetFieldOptionValueById(ctx, kId_qdmPresetNo, option); }

void Refresh(SettingsContext* ctx, DialogPage* dialog, int all = 0) { RefreshDialogControls(ctx, dialog, all); }

// The change check of the dialog's own item (a temporary control row carrying the
// dialog's node); the check's answer. The accepted flag is left as the check left it.
int CheckOwnRule(SettingsContext* ctx, DialogPage* dialog) {
    // A missing dialog, symbol key or node counts as no objection, so such a dialog passes the
    // check.
    if (dialog == nullptr || dialog->symbolKey == 0) return 0;
    const ModelOffset node = FindSettingItemNode(ctx, static_cast<SHORT>(dialog->symbolKey));
    if (node == 0) return 0;
    // Zeroed, so the row carries nothing but the node and the change check works from that alone.
    DialogControlRow temporary{};
    SetControlItemNode(&temporary, node);
    return ApplyControlChange(ctx, dialog, &temporary, 0, 0);
}

// Whether the dialog's own rule refuses, with the accepted flag put back afterwards.
bool OwnRuleRefuses(SettingsContext* ctx, DialogPage* dialog) {
    const DWORD kept = GetDialogAccepted(ctx);
    // Raised first, so that a 0 found after the check can only come from the check. An answer of 1
    // and a lowered flag both count as a refusal.
    SetDialogAccepted(ctx, 1);
    const bool refused = CheckOwnRule(ctx, dialog) == 1 || GetDialogAccepted(ctx) == 0;
    // A save does not close the dialog, so its verdict must not stay behind in the flag.
    SetDialogAccepted(ctx, kept);
    return refused;
}

// Reads the text of the setting of control 2145 (the preset name) into the buffer.
void ReadPresetNameText(SettingsContext* ctx, WCHAR* text) {
    // Ended first, so that a missing row, an unbound row or a setting too large for the buffer
    // reads as an empty name.
    text[0] = 0;
    FieldDescriptor* field = GetControlBoundField(FindControlById(ctx, nullptr, kIdc_MAINTENANCE_EDIT_PRESETNAME));
    // GetFieldText is given no buffer size, so the setting's size is tested before the call: 1024
    // passes, 1025 does not.
    if (field != nullptr && GetPackedSize(field->packed) < kTextChars) GetFieldText(ctx, field, text);
}

// Command 22222: the named preset must be one that may be written; answers true
// when the save goes on.
bool AcceptNamedPreset(SettingsContext* ctx, HWND window) {
    // The scratch text is shared. SavePresetCommand may build a file name in the same place later,
    // so the name is good only within this function.
    WCHAR* name = ctx->working->textScratch;
    ReadPresetNameText(ctx, name);
    if (name[0] == 0) {
        ShowWarningBox(ctx, window, 10031);
        return false;
    }
    // Both sides are made signed before the subtraction, so an option below kFirstPresetOption
    // gives a negative index and does not wrap to a huge one.
    const int current = static_cast<int>(PresetOption(ctx)) - static_cast<int>(kFirstPresetOption);
    const int index = qvexui::FindPresetIndexByName(ctx, name, current);
    // Index 0 is refused whatever its state. A negative index passes this test and the next one,
    // and the save goes on with the selection unchanged.
    if (index == 0 || (index > 0 && !qvexui::IsPresetWritableByIndex(ctx, index))) {
        ShowWarningBox(ctx, window, 10024);
        return false;
    }
    // The question is asked only when the name belongs to a preset other than the selected one.
    // With preset 2 selected and the name found at 5, Yes moves the selection to 5, and that is
    // the preset SavePresetCommand then writes.
    if (index > 0 && index != current) {
        if (ShowWarningWithButtons(ctx, window, 10032, MB_YESNO) != IDYES) return false;
        SetPresetOption(ctx, static_cast<DWORD>(index) + kFirstPresetOption);
    }
    return true;
}

// The save-preset command (11111, 22222); `carried` when the command itself was
// 11111 or 22222, not a save button mapped to it.
INT_PTR SavePresetCommand(SettingsContext* ctx, DialogPage* dialog, HWND window, DWORD command, bool carried) {
    // Asked before any name or file is touched. The new-entry flag that HandleDialogCommand may
    // have raised is taken back, as no entry will be made.
    if (OwnRuleRefuses(ctx, dialog)) {
        ClearUpdateFlags(ctx, kUpdateNewEntry);
        Refresh(ctx, dialog);
        return 0;
    }
    // The two commands differ only in where the name comes from: 22222 takes it from the edit
    // field of the open dialog, 11111 asks for it in dialog 1032, where only Cancel stops the
    // save.
    if (command == kCmdSaveNamedPreset) {
        if (!AcceptNamedPreset(ctx, window)) {
            DispatchDialogHooks(ctx, dialog, FindControlById(ctx, dialog, kIdc_MAINTENANCE_EDIT_PRESETNAME), kMsgRuleAnswered, 0, 0);
            return 0;
        }
    } else if (OpenSubDialog(ctx, kOpenSubDialog, 1032, window) == IDCANCEL) {
        return 0;
    }
    // The wait cursor is put back near the end of the function, so no return may be added in
    // between.
    HCURSOR previous = SetCursor(LoadCursorW(nullptr, IDC_WAIT));
    // With a preset selected its entry is given a file name and is reused. Otherwise an entry is
    // appended and selected, and both ways meet again at the index below.
    if (PresetOption(ctx) > kNoPresetOption) {
        qvexui::AssignPresetFileName(ctx, static_cast<int>(PresetOption(ctx) - kFirstPresetOption));
    } else {
        WCHAR* file = ctx->working->textScratch;
        file[0] = 0;
        qvexui::MakeNewPresetFileName(ctx, file);
        WCHAR name[kTextChars] = {}, comment[kTextChars] = {};
        GetFieldText(ctx, FindFieldDescriptor(ctx, kId_wdmPresetName), name);
        GetFieldText(ctx, FindFieldDescriptor(ctx, kId_wdmPresetComment), comment);
        AppendPresetListEntry(ctx, file, name, comment);
        // Counted after the append, so the count includes the new entry: if it is the sixth, the
        // option becomes kNoPresetOption + 6.
        SetPresetOption(ctx, static_cast<DWORD>(GetPresetCount(ctx)) + kNoPresetOption);
    }
    const int index = static_cast<int>(PresetOption(ctx)) - static_cast<int>(kFirstPresetOption);
    // Index 0 and indexes from kPresetSlots on are never written by this call.
    if (index > 0 && index < kPresetSlots) qvexui::SavePresetByIndex(ctx, index);
    RefreshPresetControls(ctx);
    // Set once more, so that the saved preset is the selected one whatever the refill of the
    // preset controls left behind.
    SetPresetOption(ctx, static_cast<DWORD>(index) + kFirstPresetOption);
    // Finishes the OK or Apply that HandlePageApply held back. The pending flag must be gone
    // before the OK is pressed again, or HandlePageApply would post the save once more, without
    // end. A save button on a page only saves and leaves the sheet open.
    if (carried) {
        ClearUpdateFlags(ctx, kUpdateSavePresetPending);
        PostMessageW(window, WM_COMMAND, kCmdPressSheetOk, 0);
    }
    SetCursor(previous);
    Refresh(ctx, dialog);
    return 0;
}

// Dialog 1007's close: two presets of one name keep the dialog open on the duplicate.
bool KeepMaintenanceOpen(SettingsContext* ctx, DialogPage* dialog, HWND window) {
    // A negative answer means no duplicate was found and the close may go on.
    const int index = qvexui::PostDuplicatePresetName(ctx, dialog != nullptr ? dialog->window : nullptr, -1);
    if (index < 0) return false;
    // The preset index is used directly as the list position, so the list must hold the presets in
    // index order.
    SendDlgItemMessageW(window, kIdc_MAINTENANCE_ICONLIST, LB_SETCURSEL, static_cast<WPARAM>(index), 0);
    if (HWND edit = GetDlgItem(window, kIdc_MAINTENANCE_EDIT_PRESETNAME)) {
        // Selects the whole name, so that typing replaces it.
        SendMessageW(edit, EM_SETSEL, 0, static_cast<LPARAM>(-1));
        SetFocus(edit);
    }
    // The preset's settings are loaded first, then the list's setting is moved to it, and only
    // then does the change path run, so that it sees both. The full refresh shows the result.
    qvexui::ApplyPresetByIndex(ctx, index);
    DialogControlRow* list = FindControlById(ctx, dialog, kIdc_MAINTENANCE_ICONLIST);
    SetFieldOptionValue(ctx, GetControlBoundField(list), static_cast<DWORD>(index) + kFirstPresetOption);
    ApplyControlChange(ctx, dialog, list, 0, 0);
    Refresh(ctx, dialog, 1);
    // Comes last because ClosingButton had already marked the dialog as accepted and the change
    // check above may set the flag as well.
    SetDialogAccepted(ctx, 0);
    return true;
}

// The text of the dialog item as a path; 1 when it names a file of the kind wanted.
bool IsBitmapFileNamed(HWND window, int item) {
    WCHAR path[kTextChars] = {};
    GetDlgItemTextW(window, item, path, static_cast<INT>(kTextChars));
    HANDLE file = INVALID_HANDLE_VALUE;
    // Opening the file is only the test; the handle is closed at once, so the file is not held
    // open.
    if (!OpenBitmapFile(path, &file)) return false;
    CloseHandle(file);
    return true;
}

bool IsReadableFileOfKind(HWND window, int item, const DialogPage* dialog) {
    WCHAR path[kTextChars] = {};
    const int length = GetDlgItemTextW(window, item, path, static_cast<INT>(kTextChars));
    // The last four characters are taken as the extension: "C:\a.bmp" has 8 characters and path +
    // 4 is ".bmp". The length test comes first because a shorter text would put that pointer
    // before the buffer.
    return length >= 4 && IsFileReadable(path) && qvexui::MatchFileExtension(dialog, path + length - 4);
}

// The closing buttons OK, Cancel, Yes, No and Close.
INT_PTR ClosingButton(SettingsContext* ctx, DialogPage* dialog, HWND window, WORD id) {
    const WORD dialogId = dialog != nullptr ? static_cast<WORD>(dialog->dialogId) : 0;
    // In this case the option dialog treats its closing buttons alike: each one uses the row of
    // OK, and the switch below marks the dialog as accepted even for Cancel.
    const bool bidi = dialogId == kIdd_DIALOG_OPTION && GetBiDirect(ctx) == 1;
    DialogControlRow* row = FindControlById(ctx, dialog, bidi ? IDOK : id);
    if (id == IDOK) {
        // Taking the focus away from an edit field makes it send its focus-lost notification now,
        // so what was typed last is handled before OK is judged.
        SetFocus(GetDlgItem(window, IDOK));
        // A rule question posted for this dialog is answered before OK counts.
        MSG waiting;
        // The question is only looked for, not removed, so it still reaches the dialog. This press
        // of OK is dropped and the user has to press it again.
        if (PeekMessageW(&waiting, window, kMsgAskRuleLater, kMsgAskRuleLater, PM_NOREMOVE)) return 0;
    }
    // Any answer but 0 keeps the dialog open. A button without a row has nothing to check and goes
    // straight on.
    if (row != nullptr && ApplyControlChange(ctx, dialog, row, 0, 0) != 0) {
        Refresh(ctx, dialog);
        return 0;
    }
    // Set after the change check, which may alter the flag itself. OK, Yes and Close accept,
    // Cancel and No do not; the cases below can still overrule this.
    SetDialogAccepted(ctx, id == IDCANCEL || id == IDNO ? 0 : 1);
    const auto node = static_cast<ModelOffset>(GetControlItemNode(row));
    switch (dialogId) {
        case kIdd_DIALOG_FREESIZE_INPUT:
            if (id == IDOK) ApplyNodeFollowUps(ctx, dialog, node, GetControlAction(row));
            break;
        case kIdd_DIALOG_FREESIZE:
            // The paper size combos are refilled last, after the edited table has been stored.
            if (id == IDOK) {
                ApplyNodeFollowUps(ctx, dialog, node, GetControlAction(row));
                qvexui::StoreCustomSizeTable(ctx);
                RunChangeAction(ctx, 1);
                ReinitPaperSizeCombos(ctx);
            } else {
                // The dialog's edits are dropped: the stored sizes come back.
                ClearUpdateFlags(ctx, kUpdateCustomSizesLoaded);
                LoadAllFreeSizes(ctx);
            }
            break;
        case kIdd_DIALOG_OPTION:
            // Trays may differ after this dialog, so both tray combos are rebuilt. Setting the
            // flag to 1 matters for Cancel, which had just lowered it.
            if (id == IDOK || bidi) {
                SetDialogAccepted(ctx, 1);
                ReinitSourceTrayCombos(ctx);
                ReinitOutputTrayCombos(ctx);
            }
            break;
        case kIdd_MAINTENANCE:
            // Moving the focus makes the name field finish its edit, so the duplicate check sees
            // the name as typed. If the focus does not stay on the button, something else has
            // claimed it and the close is given up.
            if (id == IDCLOSE) {
                HWND close = GetDlgItem(window, IDCLOSE);
                SetFocus(close);
                if (GetFocus() != close) return 1;
                if (KeepMaintenanceOpen(ctx, dialog, window)) return 0;
            }
            break;
        case kIdd_DIALOG_STAMP_IMAGE:
            // Only OK needs a usable file; Cancel leaves without the test. The flag was already
            // raised for OK, so it is lowered again before the dialog stays open.
            if (id == IDOK && !IsBitmapFileNamed(window, kIdc_STAMP_IMAGE_EDIT_FILE)) {
                ShowWarningBox(ctx, window, 10043);
                SetDialogAccepted(ctx, 0);
                return 0;
            }
            break;
        case kIdd_DIALOG_OVERLAY:
            // Like the stamp image, but the file must also have an extension that fits this
            // dialog.
            if (id == IDOK && !IsReadableFileOfKind(window, kIdc_OVERLAY_EDIT_FILE, dialog)) {
                ShowWarningBox(ctx, window, 10043);
                SetDialogAccepted(ctx, 0);
                return 0;
            }
            break;
        case kIdd_DIALOG_PRINTTYPE:
            if (id == IDOK) {
                // The billing code is also shown on two pages outside this dialog, so their text
                // is renewed here. A page that has no window yet is skipped.
                const WORD targets[][2] = {{kIdd_PRESET, kIdc_PRESET_STATIC_BILLINGCODE},
                                           {kIdd_BASIC, kIdc_BASIC_STATIC_BILLINGCODE}};
                for (const auto& t : targets)
                    if (DialogPage* page = FindDialogPage(ctx, t[0]); page != nullptr && page->window != nullptr)
                        ShowSettingTextIn(ctx, GetDlgItem(page->window, t[1]), kId_wdmBillingCode);
            }
            break;
        default: {
            // Dialogs without a case of their own are left to the listeners of this event. The
            // record lives on the stack, so it is valid only during the call.
            DialogClosedEvent closed{dialog, row, id};
            DispatchContextEvent(ctx, kEventSubDialog25, &closed);
            break;
    }
    }
    // The rows outlive the window. Cleared handles make HandleDialogCommand skip them and keep
    // later code from using a window that is gone.
    if (dialog != nullptr) {
        dialog->window = nullptr;
        for (SHORT c = 0; c < dialog->controlCount && dialog->controls != nullptr; ++c)
            SetControlWindow(&dialog->controls[c], nullptr);
        // Such a dialog is not ended from here; 0 reports the button as unhandled, which leaves
        // the closing to the dialog itself.
        if ((dialog->flags & kFileDialogFlags) != 0) return 0;
    }
    EndDialog(window, id);
    return 1;
}

// Dialog 1001 follows the selected preset after any command: the preset is applied
// again, keeping the tray, media, output tray and colour the page shows. Not after
// the preset list's own choice or the Default Settings button, which have just
// applied that preset: applying it again would mark every setting it holds as
// changed, and the refresh would then give up the very preset the user picked.
void ReapplyPreset(SettingsContext* ctx, DialogPage* dialog, const DialogControlRow* control) {
    if (!IsBuildSwitchOn(kSwitchPresetNameAndTrays) && control->controlId == kIdc_PRESET_EDIT_PRESETNAME) return;
    DialogControlRow* icons = FindControlById(ctx, dialog, kIdc_PRESET_ICONLIST);
    // The Default Settings button's own command selects preset 0.
    if (control == icons || control->controlId == kIdc_PRESET_BUTTON_DEFAULT) {
        if (IsBuildSwitchOn(kSwitchPresetNameAndTrays)) ReinitOutputTrayCombos(ctx);
        return;
    }
    const DWORD option = PresetOption(ctx);
    // Only options from kFirstPresetOption to kFirstPresetOption + kPresetSlots - 1 name a slot.
    // With no preset selected nothing is applied again.
    if (icons == nullptr || option < kFirstPresetOption || option - kFirstPresetOption >= kPresetSlots) return;
    static constexpr WORD kKept[] = {kId_dmDefaultSource, kId_qdmMediaType, kId_qdmOutputTrayID, kId_dmColor,
                                     kId_qdmColor};
    ULONGLONG values[5];
    // Read before the preset is applied and written back after it, which is what keeps the page's
    // own choices. A setting added to kKept also needs the array and both loops enlarged.
    for (int i = 0; i < 5; ++i) values[i] = GetFieldValue(ctx, kKept[i]);
    qvexui::ApplyPresetByIndex(ctx, static_cast<int>(option - kFirstPresetOption));
    for (int i = 0; i < 5; ++i) SetFieldValue(ctx, kKept[i], values[i]);
    // Runs the follow-ups of the icon list, as if the preset had been picked there. They come
    // after the kept values are back, so they work on the final settings.
    ApplyNodeFollowUps(ctx, dialog, static_cast<ModelOffset>(GetControlItemNode(icons)), GetControlAction(icons));
    if (IsBuildSwitchOn(kSwitchPresetNameAndTrays)) ReinitOutputTrayCombos(ctx);
}

// Step 5.2 of the apply: the small-paper tray lock follows the tray lock.
void UpdateSmallPaperTrayLock(SettingsContext* ctx) {
    // Without a tray lock the small-paper lock cannot stand and is cleared. With one, the code
    // below only ever sets it: if the lock bits cannot be read, bit 0x2 is set or no row fits, the
    // value stays as it was.
    if (!IsTrayLocked(ctx)) {
        SetFieldValue(ctx, kId_qdmLockInfoLockSmallPaperTray, 0);
        return;
    }
    BYTE bits = 0;
    if (!ReadLockInfoBits(ctx->printer, &bits, kLockInfoItem000) || (bits & 0x2) != 0) return;
    FieldDescriptor* source = FindFieldDescriptor(ctx, kId_dmDefaultSource);
    const ULONGLONG lockedTray = GetFieldValue(ctx, kId_wdmLock001Info);
    for (const CustomSizeTrayOption* row = GetCustomSizeTrayOptions(); row != nullptr && row->optionId != 0; ++row) {
        // The table holds option codes and the lock holds a field value, so the code is converted
        // before the two are compared.
        if (MapOptionToFieldValue(ctx, source, row->optionId) != lockedTray) continue;
        // A row counts only while its condition setting is not 0. The search goes on, as a later
        // row may name the same tray.
        if (GetFieldValue(ctx, row->conditionId) == 0) continue;
        SetFieldValue(ctx, kId_qdmLockInfoLockSmallPaperTray, 1);
        return;
    }
}

bool IsWindowsAtLeast(DWORD major) {
    OSVERSIONINFOW version{};
    // Windows reads the size to learn which form of the structure it was given, and the call fails
    // without it. A failed call counts as an older system.
    version.dwOSVersionInfoSize = sizeof(version);
    return GetVersionExW(&version) && version.dwMajorVersion >= major;
}

// The sheet-wide work of an apply, on the top page only.
void ApplySheetWide(SettingsContext* ctx, DialogPage* dialog, HWND window, DialogEngineState* state) {
    const bool documentPage = (dialog->flags & 0x1) != 0;
    const bool devicePage = (dialog->flags & 0x2) != 0;
    const bool locks = IsFeatureCompiledIn(ctx, kFeatureAdminLocks) != 0;
    // Worked out once at the start, so the tray lock update and the lock work at the end go by the
    // same answer even if the steps between change the setting.
    const bool lockChanged = state != nullptr && state->lockChanged != 0 &&
                             GetFieldValue(ctx, kId_qdmLockInfoLockInfo) == 0;
    if (documentPage && locks) DispatchModuleCommand(ctx, kCommandDocumentApply);
    if (devicePage && locks && lockChanged) UpdateSmallPaperTrayLock(ctx);
    if (IsWindowsAtLeast(5)) {
        // Tells the sheet that this page has no unsaved changes; Apply turns grey once no other
        // page has any.
        SendMessageW(GetParent(window), PSM_UNCHANGED, reinterpret_cast<WPARAM>(window), 0);
        // The setting is 0 while the settings are stored and returns to 1 afterwards, also when
        // storing fails, so the stored copy carries the 0.
        SetFieldValue(ctx, kId_wdmUIStart, 0);
        // Settings that could not be stored are not silently dropped: the user is
        // told the system's reason.
        if (!ApplySheetChanges(ctx) && GetLastFileStatus(ctx) != 0)
            ShowSystemErrorBox(ctx, static_cast<DWORD>(GetLastFileStatus(ctx)), window);
        SetFieldValue(ctx, kId_wdmUIStart, 1);
    } else {
        SetFieldValue(ctx, kId_wdmUIStart, 0);
    }
    ClearChangeMarks(ctx);
    Refresh(ctx, dialog, 1);
    if (documentPage) DispatchContextEvent(ctx, kEventSubDialog28, nullptr);
    if (devicePage && locks) {
        // Lists and presets learn of the changed locks first; the lock defaults and the lock data
        // are saved after that.
        if (lockChanged) {
            DispatchContextEvent(ctx, kEventResolutionLockToQualityLists, nullptr);
            DispatchContextEvent(ctx, kEventLocksToPresets, nullptr);
            if (IsDefaultLocked(ctx) && ctx->working->lockDefaults != nullptr && ctx->settings != nullptr) {
                // The current settings become the lock defaults as a whole. The copy comes before
                // the two saves, so that they write the new values, and both buffers must hold
                // kCurrentSettingsBufferSize bytes.
                std::memcpy(ctx->working->lockDefaults, ctx->settings, kCurrentSettingsBufferSize);
                SaveLockDefaultData(ctx->printer, ctx);
                SaveDefaultSection(ctx);
                DispatchContextEvent(ctx, kEventSubDialog61, nullptr);
            } else {
                DispatchContextEvent(ctx, kEventSubDialog62, nullptr);
            }
            if (!IsRemotePrinter(ctx)) WriteLockData(ctx->printer, ctx);
        }
        // Lowered only after the lock work, so the next apply does not repeat it unless a lock
        // changes again.
        if (state != nullptr) state->lockChanged = 0;
    }
}

}  // namespace

INT_PTR HandlePageApply(SettingsContext* ctx, DialogPage* dialog, HWND window) {
    DialogEngineState* state = GetDialogEngineState(ctx);
    if (state != nullptr) state->applying = 1;
    // Every way out after this point must go through here. The sheet reads its answer from
    // DWLP_MSGRESULT, the returned 1 only says the message was handled, and the applying mark is
    // taken down in the same step.
    auto answer = [&](LRESULT result) {
        SetWindowLongPtrW(window, DWLP_MSGRESULT, result);
        if (state != nullptr) state->applying = 0;
        return INT_PTR{1};
    };
    // The save has to come first, so this apply is refused and the save command posted.
    // SavePresetCommand clears the flag and presses OK again, and the second apply passes this
    // point. If the user cancels the save, the sheet just stays open.
    if ((GetUpdateFlags(ctx) & kUpdateSavePresetPending) != 0) {
        // A sheet with a control of id 22222 carries its own name field command; any other asks
        // for the name in a dialog.
        const WORD command = GetDlgItem(GetParent(window), kCmdSaveNamedPreset) != nullptr ? kCmdSaveNamedPreset
                                                                                           : kCmdSavePreset;
        PostMessageW(window, WM_COMMAND, command, 0);
        return answer(PSNRET_INVALID_NOCHANGEPAGE);
    }
    SetDialogAccepted(ctx, 1);
    if (CheckOwnRule(ctx, dialog) == 1 || GetDialogAccepted(ctx) == 0) {
        // The page that refuses need not be the one in front, so the visible page is looked up and
        // refreshed.
        HWND current = reinterpret_cast<HWND>(SendMessageW(GetParent(window), PSM_GETCURRENTPAGEHWND, 0, 0));
        Refresh(ctx, FindDialogByWindow(ctx, current), 1);
        return answer(PSNRET_INVALID_NOCHANGEPAGE);
    }
    SetWindowLongPtrW(window, DWLP_MSGRESULT, PSNRET_NOERROR);
    SetDialogAccepted(ctx, 1);
    const bool editingMember = (dialog->flags & 0x10) != 0 && GetFieldValue(ctx, kId_qdmPresentUIMode) != 1;
    // The sheet sends its apply to page after page. Comparing with the top dialog makes the shared
    // work run once per apply and not once per page.
    if (state != nullptr && dialog->dialogId == static_cast<SHORT>(state->topDialogId) &&
        ((dialog->flags & 0x3) != 0 || editingMember))
        ApplySheetWide(ctx, dialog, window, state);
    return answer(PSNRET_NOERROR);
}

INT_PTR HandleDialogCommand(SettingsContext* ctx, DialogPage* dialog, HWND window, WPARAM wParam, LPARAM lParam) {
    // Passing no control hides a tooltip that is showing; one still being prepared is kept.
    UpdateControlTooltip(ctx, nullptr, window, 0, 0);
    const WORD raw = LOWORD(wParam);
    DWORD command = raw;
    // A flagged button acts as the save command, but `raw` keeps its own id. SavePresetCommand is
    // told of the difference, so such a button does not press the sheet's OK afterwards.
    if ((GetControlFlags(FindControlById(ctx, dialog, raw)) & kControlFlagSavePreset) != 0) command = kCmdSavePreset;
    DialogEngineState* state = GetDialogEngineState(ctx);
    if (state != nullptr && IsBuildSwitchOn(kSwitchCheckedFileDialogs)) state->lastMappedCommandId = command;
    switch (command) {
    case kCmdContextHelp: ShowContextHelpTarget(ctx, window); return 0;
    case kCmdPressSheetOk: PostMessageW(GetParent(window), PSM_PRESSBUTTON, PSBTN_OK, 0); return 0;
    case kCmdSavePreset:
        // Raised before the save starts; SavePresetCommand takes it back if the dialog's rule
        // refuses.
        AddUpdateFlags(ctx, kUpdateNewEntry);
        return SavePresetCommand(ctx, dialog, window, command, raw == kCmdSavePreset);
    case kCmdSaveNamedPreset: return SavePresetCommand(ctx, dialog, window, command, true);
    case IDOK:
    case IDCANCEL:
    case IDYES:
    case IDNO:
    case IDCLOSE: return ClosingButton(ctx, dialog, window, static_cast<WORD>(command));
    case kIdc_BUTTON_HELP: ShowDialogHelp(ctx, dialog, window); return 0;
    default: break;
    }
    // The commands above can do without a dialog record, but routing to controls cannot.
    if (dialog == nullptr) return 0;
    for (SHORT c = 0; c < dialog->controlCount && dialog->controls != nullptr; ++c) {
        DialogControlRow* control = &dialog->controls[c];
        if (GetControlWindow(control) == nullptr) continue;
        // The first row that answers 1 takes the command and ends the search, so the order of the
        // rows decides when several could.
        if (RouteControlCommand(ctx, dialog, control, wParam, lParam) != 1) continue;
        // Done before the test for changes, so that what the preset alters also enables Apply, and
        // before the refresh, so that it is shown.
        if (dialog->dialogId == kIdd_PRESET) ReapplyPreset(ctx, dialog, control);
        if (HasChangedSettings(ctx)) SendMessageW(GetParent(window), PSM_CHANGED, reinterpret_cast<WPARAM>(window), 0);
        Refresh(ctx, dialog);
        return 1;
    }
    return 0;
}
