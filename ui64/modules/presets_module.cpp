// Presets (row 0 of the interface library's module table): the preset list helpers
// of the dialogs, the maintenance dialog's moves and deletes, the save-preset
// dialog's choice of slot, and the grey state of the maintenance buttons.

#include <string_view>

#include "core/model/model_image_access.h"
#include "core/model/node_queries.h"
#include "core/settings/bit_word_names.h"
#include "core/settings/build_switches.h"
#include "core/settings/companion_tables.h"
#include "core/settings/context_events.h"
#include "core/settings/control_fields.h"
#include "core/settings/dialog_id_names.h"
#include "core/settings/field_access.h"
#include "core/settings/field_catalogue.h"
#include "core/settings/setting_id_names.h"
#include "core/settings/settings_context.h"
#include "core/store/field_persistence.h"
#include "core/store/ini_files.h"
#include "core/store/ini_key_names.h"
#include "core/store/locale_probes.h"
#include "core/store/message_texts.h"
#include "core/store/preset_lists.h"
#include "core/store/settings_files.h"
#include "core/store/user_lists.h"
#include "platform/dialogs.h"
#include "platform/menus.h"
#include "platform/prsht.h"
#include "ui64/base/ui_state.h"
#include "ui64/base/ui_switches.h"
#include "ui64/dialog/change_path.h"
#include "ui64/dialog/control_dispatch.h"
#include "ui64/dialog/control_help.h"
#include "ui64/dialog/control_refresh.h"
#include "ui64/dialog/control_states.h"
#include "ui64/dialog/control_tooltips.h"
#include "ui64/dialog/control_values.h"
#include "ui64/dialog/dialog_engine.h"
#include "ui64/dialog/dialog_launcher.h"
#include "ui64/dialog/engine_internal.h"
#include "ui64/dialog/engine_state.h"
#include "ui64/dialog/file_dialog_checks.h"
#include "ui64/dialog/file_dialogs.h"
#include "ui64/dialog/page_refills.h"
#include "ui64/features/list_save_targets.h"
#include "ui64/features/preset_rows.h"
#include "ui64/features/preset_slots.h"
#include "ui64/intake/device_query.h"
#include "ui64/messages/message_boxes.h"
#include "ui64/modules/default_packages.h"
#include "ui64/modules/module_rows.h"
#include "ui64/modules/presets_module.h"
#include "ui64/modules/settings_summary.h"

namespace {

// The popup's two items arrive as WM_COMMAND with kMenuChange or kMenuMaintenance, and
// HandlePresetPage turns them into clicks on the matching buttons. kIconListMenu is no command but
// the menu resource that ShowIconListMenu loads.
enum : WORD {
    kMenuChange = 20002,
    kMenuMaintenance = 20003,
    kIconListMenu = 20001,
};

// The seven document pages with a preset choice: drop-down list, name field and
// maintenance button.
struct PresetPageRow {
    // All four are resource ids: the dialog, then its three preset controls.
    // HandlePresetChoicePage compares incoming control ids with these, so one handler can serve
    // every row.
    WORD dialog, choice, name, maintenance;
};
// A page gets the shared preset handling by having a row here; FindPresetPage answers null for a
// dialog without one, and the hook then leaves its messages alone.
constexpr PresetPageRow kPresetPages[] = {
    {kIdd_BASIC, kIdc_BASIC_CHOICE_PRESETNAME, kIdc_BASIC_EDIT_NAME, kIdc_BASIC_BUTTON_MAINTENANCE},
    {kIdd_EDIT, kIdc_EDIT_CHOICE_PRESETNAME, kIdc_EDIT_EDIT_NAME, kIdc_EDIT_BUTTON_MAINTENANCE},
    {kIdd_FINISH, kIdc_FINISH_CHOICE_PRESETNAME, kIdc_FINISH_EDIT_NAME, kIdc_FINISH_BUTTON_MAINTENANCE},
    {kIdd_OTHERS, kIdc_OTHERS_CHOICE_PRESETNAME, kIdc_OTHERS_EDIT_NAME, kIdc_OTHERS_BUTTON_MAINTENANCE},
    {kIdd_CVRMARK, kIdc_CVRMARK_CHOICE_PRESETNAME, kIdc_CVRMARK_EDIT_NAME, kIdc_CVRMARK_BUTTON_MAINTENANCE},
    {kIdd_MASTERPRINT, kIdc_MASTERPRINT_CHOICE_PRESETNAME, kIdc_MASTERPRINT_EDIT_NAME,
     kIdc_MASTERPRINT_BUTTON_MAINTENANCE},
    {kIdd_MASTERPRINT2, kIdc_MASTERPRINT2_CHOICE_PRESETNAME, kIdc_MASTERPRINT2_EDIT_NAME,
     kIdc_MASTERPRINT2_BUTTON_MAINTENANCE}};

// The limit is also written as a plain 15 in HandleSavePreset and PresetsEvent (count > 15 means
// full), so a change here must be made there too.
constexpr int kMostPresets = 16;
// Upper bound on the steps FillPresetChoice takes along an option list, so a list whose links run
// in a circle cannot hang the dialog.
constexpr int kOptionWalkLimit = 256;

// Text put in front of the preset name when the save dialog opens with a name that the list
// already holds.
constexpr WORD kNamePrefixString = 564;
constexpr WORD kChangedSettingsText = 13197;  // the preset lists' entry for no stored preset

// The name field of each page that has one, for a refused rule question.
struct NameFieldRow {
    WORD dialog, field;
};
// PresetsDialogHook looks a dialog up here on kMsgRuleAnswered and moves the focus to its field. A
// dialog without a row leaves that message unhandled.
constexpr NameFieldRow kNameFields[] = {{kIdd_DIALOG_SAVE_PRESET, kIdc_SAVE_PRESET_EDIT_PRESETNAME},
                                        {kIdd_BASIC, kIdc_BASIC_EDIT_NAME},
                                        {kIdd_EDIT, kIdc_EDIT_EDIT_NAME},
                                        {kIdd_FINISH, kIdc_FINISH_EDIT_NAME},
                                        {kIdd_OTHERS, kIdc_OTHERS_EDIT_NAME},
                                        {kIdd_CVRMARK, kIdc_CVRMARK_EDIT_NAME},
                                        {kIdd_MASTERPRINT, kIdc_MASTERPRINT_EDIT_NAME},
                                        {kIdd_MASTERPRINT2, kIdc_MASTERPRINT2_EDIT_NAME}};

// Values from kFirstPresetOption up name stored presets, row 0 being kFirstPresetOption itself.
// kNoPresetOption stands for settings that match no stored preset.
DWORD PresetOption(SettingsContext* ctx) { return GetFieldOptionValueById(ctx, kId_qdmPresetNo); }

// The maintenance list's selected row, as its setting holds it; negative for none.
int SelectedMaintenanceRow(SettingsContext* ctx) {
    // The subtraction is done on signed numbers so that an option below kFirstPresetOption comes
    // out negative. Done on DWORDs, it would wrap to a huge row.
    return static_cast<int>(GetFieldOptionValueById(ctx, kId_Row1632)) - static_cast<int>(kFirstPresetOption);
}

HWND DialogWindowOf(const DialogPage* page) { return page != nullptr ? page->window : nullptr; }

// Selects row `row` of the maintenance list and applies its preset.
void SelectMaintenanceRow(SettingsContext* ctx, DialogPage* page, HWND dialog, int row, int reset) {
    // LB_SETCURSEL moves the highlight without sending LBN_SELCHANGE, so nothing else reacts to
    // it. The steps below therefore do by hand what a click would start, ending with
    // ApplyControlChange for the list.
    SendDlgItemMessageW(dialog, kIdc_MAINTENANCE_ICONLIST, LB_SETCURSEL, static_cast<WPARAM>(row), 0);
    qvexui::ApplyPresetByIndex(ctx, row);
    SetFieldOptionValueById(ctx, kId_Row1632, static_cast<DWORD>(row) + kFirstPresetOption);
    WCHAR text[qvexui::kPresetTextLength];
    // Key 1 of a row is its name and key 2 its comment. Both are copied into the settings behind
    // the edit fields before the controls are refreshed, so that the fields show the new row's
    // texts.
    qvexui::ReadPresetRowKey(ctx, row, 1, text);
    SetFieldText(ctx, FindFieldDescriptor(ctx, kId_wdmPresetName), text);
    qvexui::ReadPresetRowKey(ctx, row, 2, text);
    SetFieldText(ctx, FindFieldDescriptor(ctx, kId_wdmPresetComment), text);
    ApplyControlChange(ctx, page, FindControlById(ctx, page, kIdc_MAINTENANCE_ICONLIST), 0, 0);
    RefreshDialogControls(ctx, page, reset);
}

// Moves the selected row one place back or on; row 0 never moves and nothing moves
// onto it.
void MoveRow(SettingsContext* ctx, DialogPage* page, HWND dialog, bool back) {
    const int count = GetPresetCount(ctx);
    const int e = SelectedMaintenanceRow(ctx);
    // The target stays equal to e when there is no neighbour on that side. With five presets, row
    // 4 moved on keeps target 4 and returns. Row 1 moved back gets target 0 and is stopped by
    // target < 1, and a missing selection (-1) is stopped by e < 1.
    int target = e;
    if (back && e > 0) target = e - 1;
    if (!back && e < count - 1) target = e + 1;
    if (target == e || e < 1 || target < 1) return;
    // The entries change places first, then the lists are redrawn, and last the selection follows
    // the moved preset to its new row, so repeated clicks keep moving the same preset.
    qvexui::SwapPresetEntries(ctx, nullptr, e, target);
    RefreshPresetControls(ctx);
    SelectMaintenanceRow(ctx, page, dialog, target, 0);
}

// Deletes the selected row (never row 0) once its rule lets the user confirm.
int DeleteRow(SettingsContext* ctx, DialogPage* page, HWND dialog, DialogControlRow* button) {
    const int count = GetPresetCount(ctx);
    const int row = SelectedMaintenanceRow(ctx);
    // Row 0 answers 0, so the click counts as not handled, while a row outside the list is
    // swallowed with 1. Neither changes the list.
    if (row == 0) return 0;
    if (row < 0 || row >= count) return 1;
    // The button's rule asks the user; 0 means no rule held, so there was nothing to
    // confirm, and only a refusal stops the deletion.
    if (GetControlItemNode(button) != 0) {
        const int answer = ResolveNodeConflict(ctx, page, static_cast<ModelOffset>(GetControlItemNode(button)));
        if (answer != 0 && answer != 1) return 1;
    }
    // Only the last entry can be removed, so the doomed one is first swapped down to the end,
    // which keeps the others in order. With five presets and row 2 chosen, the swaps are 2-3 and
    // 3-4, and then entry 4 is deleted.
    for (int i = row; i + 1 < count; ++i) qvexui::SwapPresetEntries(ctx, nullptr, i, i + 1);
    qvexui::DeleteLastPresetEntry(ctx, nullptr, count - 1);
    RefreshPresetControls(ctx);
    // count is still the number before the deletion. Deleting row 2 of five selects row 2 again,
    // now the former row 3; deleting row 4, the last, selects count - 2, which is row 3.
    SelectMaintenanceRow(ctx, page, dialog, row < count - 1 ? row : count - 2, 1);
    return 1;
}

// Name and comment fields: the text goes into the setting; on leaving, the row is
// stored unless its name is empty.
int HandleTextField(SettingsContext* ctx, DialogPage* page, HWND dialog, DialogControlRow* row, WPARAM wParam,
                    LPARAM lParam) {
    const WORD code = HIWORD(wParam);
    if (code != EN_CHANGE && code != EN_KILLFOCUS) return 0;
    // The dispatch moves the typed text into the setting, so it has to come before the name is
    // read back below. On EN_CHANGE that is all that happens; the row is stored only on
    // EN_KILLFOCUS.
    DispatchControlCommand(ctx, page, row, wParam, lParam);
    if (code != EN_KILLFOCUS) return 1;
    const int selected = SelectedMaintenanceRow(ctx);
    // Row 0 is never stored from here, and with no row selected there is nothing to store into.
    // The message still counts as handled, because the setting has taken the text.
    if (selected <= 0) return 1;
    WCHAR name[qvexui::kPresetTextLength] = {};
    GetFieldText(ctx, FindFieldDescriptor(ctx, kId_wdmPresetName), name);
    if (name[0] != 0) {
        qvexui::SavePresetByIndex(ctx, selected);
        return 1;
    }
    // An empty name is never stored; the user hears of it only when leaving the
    // name field itself.
    if (static_cast<WORD>(row->controlId) == kIdc_MAINTENANCE_EDIT_PRESETNAME && GetLastCommandId(ctx) == kIdc_MAINTENANCE_EDIT_PRESETNAME) {
        // After the warning the user is put back in the empty field, and the list highlight
        // returns to the row whose name is missing, the one kId_Row1632 gave above.
        ShowWarningBox(ctx, dialog, 10031);
        SetFocus(GetDlgItem(dialog, kIdc_MAINTENANCE_EDIT_PRESETNAME));
        SendDlgItemMessageW(dialog, kIdc_MAINTENANCE_ICONLIST, LB_SETCURSEL, static_cast<WPARAM>(selected), 0);
    }
    return 1;
}

void RefreshPresetList(SettingsContext* ctx, DialogPage* page, HWND dialog, DialogControlRow* button);
void LoadPresetFiles(SettingsContext* ctx, DialogPage* page, HWND dialog, DialogControlRow* button, WPARAM wParam,
                     LPARAM lParam);

int HandleMaintenance(SettingsContext* ctx, DialogPage* page, HWND dialog, DialogControlRow* row, UINT message,
                      WPARAM wParam, LPARAM lParam) {
    // wParam carries the row with the duplicate name. The warning comes first, then the focus goes
    // to the name field, and the row is selected so that its name can be changed there.
    if (message == qvexui::kMsgDuplicatePresetName) {
        ShowWarningBox(ctx, dialog, 10052);
        SetFocus(GetDlgItem(dialog, kIdc_MAINTENANCE_EDIT_PRESETNAME));
        SelectMaintenanceRow(ctx, page, dialog, static_cast<int>(wParam), 1);
        return 1;
    }
    // A null row means the message concerns the dialog itself and not one of its controls. On
    // opening, the values kept by an earlier refresh are dropped; otherwise OpenMaintenance would
    // write old values back although no refresh was made this time.
    if (row == nullptr) {
        if (message == WM_INITDIALOG)
            if (InterfaceUiState* state = GetInterfaceUiState(ctx)) state->presetSavedCount = 0;
        return 0;
    }
    const auto id = static_cast<WORD>(row->controlId);
    if (id == kIdc_MAINTENANCE_STATUS && message == WM_PAINT) {
        BuildSettingsSummary(ctx, dialog, kIdc_MAINTENANCE_STATUS);
        return 0;
    }
    // Only notifications from the control itself get past here, so each case below can rely on
    // wParam belonging to `row`.
    if (message != WM_COMMAND || LOWORD(wParam) != id) return 0;
    switch (id) {
    case kIdc_MAINTENANCE_BUTTON_MOVEBACK:
    case kIdc_MAINTENANCE_BUTTON_MOVENEXT: MoveRow(ctx, page, dialog, id == kIdc_MAINTENANCE_BUTTON_MOVEBACK); return 1;
    case kIdc_MAINTENANCE_BUTTON_PRESET_DELETE: return DeleteRow(ctx, page, dialog, row);
    case kIdc_MAINTENANCE_BUTTON_REFRESH: RefreshPresetList(ctx, page, dialog, row); return 1;
    case kIdc_MAINTENANCE_BUTTON_PRESET_LOAD: LoadPresetFiles(ctx, page, dialog, row, wParam, lParam); return 1;
    case kIdc_MAINTENANCE_EDIT_PRESETNAME:
    case kIdc_MAINTENANCE_EDIT_HELP: return HandleTextField(ctx, page, dialog, row, wParam, lParam);
    default: return 0;
    }
}

// The save-preset dialog: the slot the save goes to, or a warning that keeps the
// dialog open.
int HandleSavePreset(SettingsContext* ctx, HWND dialog, DialogControlRow* row, UINT message, WPARAM wParam) {
    if (row != nullptr) return 0;
    // The flag works once: the first message of the dialog itself sets the choice to "no stored
    // preset" and clears the flag. Without the clearing, every later message would throw away the
    // slot again.
    if ((GetUpdateFlags(ctx) & kUpdateNewEntry) != 0) {
        SetFieldOptionValueById(ctx, kId_qdmPresetNo, kNoPresetOption);
        ClearUpdateFlags(ctx, kUpdateNewEntry);
    }
    if (message == WM_INITDIALOG) {
        // text has twice the usual length because the prefix and the name can each fill nearly a
        // whole kPresetTextLength. The joined text is built in full and only then cut to the
        // length a preset text may have.
        WCHAR name[qvexui::kPresetTextLength] = {}, text[2 * qvexui::kPresetTextLength] = {};
        GetFieldText(ctx, FindFieldDescriptor(ctx, kId_wdmPresetName), name);
        const int current = static_cast<int>(PresetOption(ctx)) - static_cast<int>(kFirstPresetOption);
        // An empty name is not looked up. -1 means the name is free and stays as it is; any row
        // found means the user is starting from a copy, whose name gets the prefix.
        const int copied = name[0] != 0 ? qvexui::FindPresetIndexByName(ctx, name, current) : -1;
        if (copied >= 0) {
            LoadMessageText(ctx, kNamePrefixString, text, qvexui::kPresetTextLength, TRUE);
            const size_t n = std::char_traits<char16_t>::length(text);
            std::char_traits<char16_t>::copy(text + n, name, std::char_traits<char16_t>::length(name) + 1);
            text[qvexui::kPresetTextLength - 1] = 0;
            SetFieldText(ctx, FindFieldDescriptor(ctx, kId_wdmPresetName), text);
        }
        // Row 0's comment says what that row is, the printer's own defaults; a copy is
        // the user's preset, so it starts without that text (a comment the user typed
        // stays).
        if (copied == 0) {
            WCHAR comment[qvexui::kPresetTextLength] = {}, own[qvexui::kPresetTextLength] = {};
            GetFieldText(ctx, FindFieldDescriptor(ctx, kId_wdmPresetComment), comment);
            qvexui::ReadPresetRowKey(ctx, 0, 2, own);
            // The comment is cleared only when it matches row 0's own text exactly, so a single
            // changed character is enough to keep it.
            if (comment[0] != 0 && std::u16string_view(comment) == std::u16string_view(own))
                SetFieldText(ctx, FindFieldDescriptor(ctx, kId_wdmPresetComment), u"");
        }
        return 0;
    }
    // Returning 0 lets the message go on to its normal handling, while 1 stops it here. Each
    // refusal of OK below therefore ends in 1, and the accepted save ends in 0 with the slot
    // already set.
    if (message != WM_COMMAND || LOWORD(wParam) != IDOK) return 0;
    WCHAR name[qvexui::kPresetTextLength] = {};
    GetFieldText(ctx, FindFieldDescriptor(ctx, kId_wdmPresetName), name);
    const DWORD option = PresetOption(ctx);
    const int current = static_cast<int>(option) - static_cast<int>(kFirstPresetOption);
    int index = qvexui::FindPresetIndexByName(ctx, name, current);
    WORD warning = 0;
    // With a stored preset in use, a new name keeps its slot, which renames it, and a name held by
    // another row is refused. With row 2 in use, an unknown name gives index 2, while a name found
    // at row 5 gives warning 10052.
    if (option > kNoPresetOption) {
        if (index < 0) index = current;
        else if (index != current) warning = 10052;
    } else if (GetPresetCount(ctx) > 15 && index < 0) {
        warning = 10049;
    }
    // Checked after the slot is known and before the overwrite question, so the user is not asked
    // to confirm a save into a preset that cannot be written.
    if (warning == 0 && index >= 0 && !qvexui::IsPresetWritableByIndex(ctx, index)) warning = 10024;
    if (warning != 0) {
        // The question comes up only when a new save would replace an existing preset other than
        // row 0. Setting 10032 after an answer other than Yes shows no second box; it only makes
        // the test below keep the dialog open.
        ShowWarningBox(ctx, dialog, warning);
    } else if (index > 0 && option == kNoPresetOption && ShowWarningWithButtons(ctx, dialog, 10032, MB_YESNO) != IDYES) {
        warning = 10032;
    }
    if (warning != 0) {
        SetFocus(GetDlgItem(dialog, kIdc_SAVE_PRESET_EDIT_PRESETNAME));
        return 1;
    }
    // An index still negative here means a new entry: the setting stays at kNoPresetOption.
    // Otherwise it names the row to be written, so a confirmed overwrite of row 3 gives
    // kFirstPresetOption + 3.
    SetFieldOptionValueById(ctx, kId_qdmPresetNo, index >= 0 ? static_cast<DWORD>(index) + kFirstPresetOption
                                                             : kNoPresetOption);
    return 0;
}

// Runs the change of the preset page's icon list for the preset setting's option.
void RunIconListChange(SettingsContext* ctx) {
    // The page is looked up by its id because callers may be on another page. When the icon list
    // isn't found, nothing is run.
    DialogPage* page = FindDialogPage(ctx, kIdd_PRESET);
    DialogControlRow* icons = FindControlById(ctx, page, kIdc_PRESET_ICONLIST);
    if (icons != nullptr) ApplyControlChange(ctx, page, icons, PresetOption(ctx), 0);
}

// Applies preset `row` and makes it the selected one everywhere.
void SelectPreset(SettingsContext* ctx, DialogPage* page, int row) {
    // The preset's values are applied before the option is set and the controls are refreshed, so
    // what is redrawn already shows the new preset.
    qvexui::ApplyPresetByIndex(ctx, row);
    SetFieldOptionValueById(ctx, kId_qdmPresetNo, static_cast<DWORD>(row) + kFirstPresetOption);
    RunIconListChange(ctx);
    RefreshPresetControls(ctx);
    RefreshDialogControls(ctx, page, 1);
}

const PresetPageRow* FindPresetPage(WORD dialog) {
    for (const PresetPageRow& row : kPresetPages)
        if (row.dialog == dialog) return &row;
    return nullptr;
}

// A preset drop-down list: the stored names in the order of the setting's options.
void FillPresetChoice(SettingsContext* ctx, DialogControlRow* row) {
    HWND list = GetControlWindow(row);
    SendMessageW(list, CB_RESETCONTENT, 0, 0);
    const int count = GetPresetCount(ctx);
    const auto item = static_cast<ModelOffset>(GetControlItemNode(row));
    ItemNode node;
    if (item != 0 && ReadItemNode(ctx, item, &node)) {
        ModelOffset entry = PlainOffset(node.data);
        // The walk ends at whichever comes first: one entry per stored preset, the end of the
        // option list, or the guard. With three presets stored, a longer option list still adds
        // only three entries.
        for (int guard = 0; entry != 0 && guard < kOptionWalkLimit && SendMessageW(list, CB_GETCOUNT, 0, 0) < count;
             ++guard, entry = NextPickListOption(ctx, item, entry)) {
            const DWORD option = GetNodeOptionValue(ctx, item, entry, nullptr);
            if (option == 0) break;
            // The option value doubles as the id of a text, and that text is the key under which
            // the preset's name is read from the stored list.
            WCHAR key[kUserListKeyLength + 8] = {}, name[qvexui::kPresetTextLength] = {};
            LoadMessageText(ctx, option, key, kUserListKeyLength + 1, TRUE);
            key[kUserListKeyLength] = 0;
            qvexui::ReadListEntry(ctx, key, kNameSuffix, name, qvexui::kPresetTextLength);
            const LRESULT at = SendMessageW(list, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(name));
            if (at >= 0) SendMessageW(list, CB_SETITEMDATA, static_cast<WPARAM>(at), static_cast<LPARAM>(option));
        }
    }
    // The row number is used directly as the list index, which holds only while entries stay in
    // the order they were added. A sorted list box would select the wrong name.
    const int selected = static_cast<int>(PresetOption(ctx)) - static_cast<int>(kFirstPresetOption);
    if (selected >= 0) {
        SendMessageW(list, CB_SETCURSEL, static_cast<WPARAM>(selected), 0);
        return;
    }
    // Settings changed by hand are no stored preset: the list says so in its last
    // entry rather than showing an empty box.
    if (PresetOption(ctx) != kNoPresetOption) return;
    WCHAR text[qvexui::kPresetTextLength] = {};
    LoadMessageText(ctx, kChangedSettingsText, text, qvexui::kPresetTextLength, TRUE);
    // This entry is added after the stored names, so their indexes keep matching the preset rows.
    // Its item data is kNoPresetOption, by which OnPresetChoice knows to ignore it.
    const LRESULT at = SendMessageW(list, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(text));
    if (at < 0) return;
    SendMessageW(list, CB_SETITEMDATA, static_cast<WPARAM>(at), static_cast<LPARAM>(kNoPresetOption));
    SendMessageW(list, CB_SETCURSEL, static_cast<WPARAM>(at), 0);
}

// A preset picked in a drop-down list: the preset applied and every list following.
void OnPresetChoice(SettingsContext* ctx, DialogPage* page, DialogControlRow* row) {
    HWND list = GetControlWindow(row);
    const LRESULT entry = SendMessageW(list, CB_GETCURSEL, 0, 0);
    // A list without a selection gives a negative index. With 16 presets stored, the extra entry
    // for changed settings sits at index 16 and is turned away here as well.
    if (entry < 0 || entry >= kMostPresets) return;
    const auto option = static_cast<DWORD>(SendMessageW(list, CB_GETITEMDATA, static_cast<WPARAM>(entry), 0));
    // HandlePresetChoicePage calls this for every notification of the list, not just a changed
    // selection. Comparing with the bound field makes opening or closing the list on the same
    // preset do nothing.
    if (option == GetFieldOptionValue(ctx, GetControlBoundField(row)) || option < kFirstPresetOption) return;
    UpdatePresetCache(ctx, nullptr, 3);
    qvexui::ApplyPresetByIndex(ctx, static_cast<int>(entry));
    SetFieldOptionValue(ctx, GetControlBoundField(row), option);
    RunIconListChange(ctx);
    RefreshPresetControls(ctx);
    RefreshDialogControls(ctx, page, 1);
    // PSM_CHANGED tells the property sheet, the parent of the page, that this page has unsaved
    // changes, which enables its Apply button.
    SendMessageW(GetParent(DialogWindowOf(page)), PSM_CHANGED, reinterpret_cast<WPARAM>(DialogWindowOf(page)), 0);
}

// A maintenance button: the maintenance dialog on the preset in use, then the preset
// the user left selected there (preset 0 when that row is gone).
void OpenMaintenance(SettingsContext* ctx, DialogPage* page, DialogControlRow* button, WPARAM wParam, LPARAM lParam) {
    // The maintenance list keeps its selection in a setting of its own, so the preset in use is
    // copied there before the dialog opens. It is read back from there after the dispatch returns.
    SetFieldOptionValueById(ctx, kId_Row1632, PresetOption(ctx));
    qvexui::ApplyPresetByIndex(ctx, static_cast<int>(PresetOption(ctx)) - static_cast<int>(kFirstPresetOption));
    RunIconListChange(ctx);
    DispatchControlCommand(ctx, page, button, wParam, lParam);
    // The count is non-zero only if the user pressed Refresh in the dialog, since opening it
    // resets the count. The kept values are then written back and the count is cleared, so they
    // are restored once.
    if (InterfaceUiState* state = GetInterfaceUiState(ctx); state != nullptr && state->presetSavedCount != 0) {
        for (int i = 0; i < state->presetSavedCount && ctx->catalogue != nullptr; ++i)
            if (state->presetSaved[i].row < ctx->catalogue->count)
                SetFieldOptionValue(ctx, &ctx->catalogue->rows[state->presetSaved[i].row], state->presetSaved[i].option);
        state->presetSavedCount = 0;
        // The tray and paper lists are rebuilt after the values are back, so that they are built
        // from the restored settings.
        ReinitSourceTrayCombos(ctx);
        ReinitOutputTrayCombos(ctx);
        ReinitPaperSizeCombos(ctx);
    }
    int row = static_cast<int>(GetFieldOptionValueById(ctx, kId_Row1632)) - static_cast<int>(kFirstPresetOption);
    if (row < 0 || row >= GetPresetCount(ctx)) row = 0;
    SelectPreset(ctx, page, row);
}

// Remembers the settings a refresh must not lose: the stored extended settings and
// the kept custom-media ones.
void SaveRefreshValues(SettingsContext* ctx) {
    InterfaceUiState* state = GetInterfaceUiState(ctx);
    if (state == nullptr || ctx->catalogue == nullptr) return;
    int n = 0;
    // Each kept value is stored with its catalogue row number, which OpenMaintenance uses to find
    // the field again. The walk stops when the slots are full, so fields further down the
    // catalogue are then not kept.
    for (SHORT row = 0; row < ctx->catalogue->count && n < kPresetSavedValueSlots; ++row) {
        const FieldDescriptor* field = &ctx->catalogue->rows[row];
        if (!IsStorableExtendedItem(field) && !IsKeptCustomMediaItem(ctx, field)) continue;
        state->presetSaved[n++] = {static_cast<WORD>(row), 0, GetFieldOptionValue(ctx, field)};
    }
    state->presetSavedCount = static_cast<WORD>(n);
}

// Refresh: the printer asked again, the shipped presets merged in, and the list
// selected on a duplicate name (the user is told) or on row 0.
void RefreshPresetList(SettingsContext* ctx, DialogPage* page, HWND dialog, DialogControlRow* button) {
    UpdateDeviceConfigWithProgress(ctx, dialog);
    UpdateControlTooltip(ctx, button, dialog, 0, 0);
    // The order matters: the values are kept after the printer was asked, so they hold what that
    // query left in them, and before the shipped presets are merged in, which could change them.
    SaveRefreshValues(ctx);
    ReinstallDefaultPresets(ctx, 1);
    const int duplicate = qvexui::PostDuplicatePresetName(ctx, DialogWindowOf(page), -1);
    RefreshPresetControls(ctx);
    if (HWND name = GetDlgItem(dialog, kIdc_MAINTENANCE_EDIT_PRESETNAME)) {
        SetFocus(name);
        // Selecting from 0 to -1 marks the whole text, so typing replaces the name at once.
        SendMessageW(name, EM_SETSEL, 0, static_cast<LPARAM>(-1));
    }
    SelectMaintenanceRow(ctx, page, dialog, duplicate >= 0 ? duplicate : 0, 1);
}

// The file name of `path` without folder and extension.
void FileTitleOf(const WCHAR* path, WCHAR* title) {
    const WCHAR* name = path;
    for (const WCHAR* p = path; *p != 0; ++p)
        if (*p == u'\\' || *p == u'/') name = p + 1;
    size_t n = std::char_traits<char16_t>::length(name);
    // The search runs from the end, so only the last dot counts: "a.b.dat" gives "a.b", and a name
    // without a dot is kept whole. Dots in folder names do not matter, because name already starts
    // after the last separator.
    for (size_t i = n; i > 0; --i)
        if (name[i - 1] == u'.') {
            n = i - 1;
            break;
        }
    std::char_traits<char16_t>::copy(title, name, n);
    title[n] = 0;
}

}  // namespace

// False means only that the list is full, which makes LoadPresetFiles stop and warn. A file that
// could not be added to a damaged list still answers true, so the remaining files are tried.
bool qvexui::TakeInPresetFile(SettingsContext* ctx, const WCHAR* path) {
    if (GetPresetCount(ctx) >= kMostPresets) return false;
    WCHAR name[qvexui::kPresetTextLength] = {}, comment[qvexui::kPresetTextLength] = {};
    LPCWSTR section = GetPrinterListSection(ctx);
    ReadIniString(section, u"wdmPresetName", u"", name, qvexui::kPresetTextLength, path);
    ReadIniString(section, u"wdmPresetComment", u"", comment, qvexui::kPresetTextLength, path);
    // A file that holds no preset name is listed under its own file name, so an entry is not added
    // without a name.
    if (name[0] == 0) FileTitleOf(path, name);
    // A damaged list takes no entry: it is left as it is to be mended.
    if (!AppendPresetListEntry(ctx, path, name, comment)) return true;
    const int count = GetPresetCount(ctx);
    qvexui::ApplyPresetByIndex(ctx, count - 1);
    // count + kNoPresetOption is the option of row count - 1, because kFirstPresetOption is one
    // above kNoPresetOption. The preset just added is thus the selected one.
    SetFieldOptionValueById(ctx, kId_Row1632, static_cast<DWORD>(count) + kNoPresetOption);
    RefreshPresetControls(ctx);
    return true;
}

namespace {

// Load: the chosen settings files taken in until the list holds 16; the files left
// over are not taken and the user is told once.
void LoadPresetFiles(SettingsContext* ctx, DialogPage* page, HWND dialog, DialogControlRow* button, WPARAM wParam,
                     LPARAM lParam) {
    if (GetPresetCount(ctx) >= kMostPresets) return;
    DispatchControlCommand(ctx, page, button, wParam, lParam);
    // The dispatch above runs the file dialog. Anything but an accepted choice ends here, before
    // the text of the last chosen file is looked at.
    if (GetDialogAccepted(ctx) != 1) return;
    WORD offset = 0;
    const WCHAR* chosen = qvexui::GetLastChosenFile(ctx, &offset);
    bool full = false;
    // With several files chosen, the buffer holds the folder, a null, then each name ended by a
    // null. For the folder C:\sets the first name is at offset 8 and position 7 is null; for the
    // single file C:\sets\a.ini, position 7 is a backslash and the whole text is one path.
    if (offset > 0 && chosen[offset - 1] == 0) {
        WCHAR folder[qvexui::kFileDialogTextChars], path[qvexui::kFileDialogTextChars];
        const int folderLength = qvexui::GetSelectionFolder(chosen, folder, qvexui::kFileDialogTextChars);
        const WCHAR* name = chosen + offset;
        const WCHAR* end = chosen + qvexui::kFileDialogTextChars;
        // An empty name marks the end of the selection, and the check against end keeps the walk
        // inside the buffer. It also stops as soon as the list is full, leaving the other names
        // unread.
        while (folderLength > 0 && name < end && *name != 0 && !full) {
            const size_t length = std::char_traits<char16_t>::length(name);
            // The folder is copied afresh for each name, since the previous round left its own
            // file name behind it in path.
            std::char_traits<char16_t>::copy(path, folder, static_cast<size_t>(folderLength) + 1);
            // A name that does not fit the path is not taken.
            if (qvexui::CopySelectedName(path + folderLength, qvexui::kFileDialogTextChars - folderLength, name) != 0)
                full = !qvexui::TakeInPresetFile(ctx, path);
            name += length + 1;
        }
    } else if (chosen[0] != 0) {
        full = !qvexui::TakeInPresetFile(ctx, chosen);
    }
    if (full) ShowWarningBox(ctx, dialog, 10049);
    const int count = GetPresetCount(ctx);
    // New entries go to the end of the list, so the last row is the one to highlight after
    // loading.
    SendDlgItemMessageW(dialog, kIdc_MAINTENANCE_ICONLIST, LB_SETCURSEL, static_cast<WPARAM>(count - 1), 0);
    RefreshDialogControls(ctx, page, 1);
}

// Change: the editing sheet on the selected preset; a preset the sheet added becomes
// the selected one, and a stamp choice the sheet dropped is put right.
void ChangePreset(SettingsContext* ctx, DialogPage* page, HWND dialog) {
    const int count = GetPresetCount(ctx);
    const int selected = static_cast<int>(PresetOption(ctx)) - static_cast<int>(kFirstPresetOption);
    const bool writable = qvexui::IsPresetWritableByIndex(ctx, selected) != 0;
    if (writable) AddUpdateFlags(ctx, kUpdateMayOverwritePreset);
    // With 16 presets and a writable one selected, only overwriting is allowed. A selection that
    // cannot be overwritten still gets the add flag at 16, and HandleSavePreset then refuses a new
    // name while the list is full.
    if (!writable || count != kMostPresets) AddUpdateFlags(ctx, kUpdateMayAddPreset);
    if (PresetOption(ctx) == kNoPresetOption) {
        DialogControlRow* icons = FindControlById(ctx, page, kIdc_PRESET_ICONLIST);
        ApplyNodeFollowUps(ctx, page, static_cast<ModelOffset>(GetControlItemNode(icons)), GetControlAction(icons));
    }
    OpenSubDialog(ctx, kOpenEditingSheet, 1003, dialog);
    if (GetDialogAccepted(ctx) == 0) {
        // The stamp number is checked against the present count because stamps may have been
        // deleted while the sheet was open. With four stamps left, number 3 is loaded again if its
        // kind is 1 to 3, while number 4 switches the stamp off and resets the number to 0.
        const ULONGLONG stamp = GetFieldValue(ctx, kId_qdmWmID);
        const ULONGLONG kind = GetFieldValue(ctx, kId_qdmWmKind);
        if (GetFieldValue(ctx, kId_qdmFuncSelectWaterMark) != 0 && stamp < static_cast<ULONGLONG>(GetStampCount(ctx))) {
            if (kind >= 1 && kind <= 3) LoadStamp(ctx, static_cast<int>(stamp));
        } else {
            SetFieldValue(ctx, kId_qdmFuncSelectWaterMark, 0);
            SetFieldValue(ctx, kId_qdmWmID, 0);
        }
    }
    const int after = GetPresetCount(ctx);
    // Exactly one more preset than before means that the sheet saved a new one. It is the last
    // row, and after + kNoPresetOption is its option.
    if (after == count + 1) {
        qvexui::ApplyPresetByIndex(ctx, after - 1);
        SetFieldOptionValueById(ctx, kId_qdmPresetNo, static_cast<DWORD>(after) + kNoPresetOption);
        RunIconListChange(ctx);
    }
    if (HWND button = GetDlgItem(dialog, kIdc_PRESET_BUTTON_CHANGE)) InvalidateRect(button, nullptr, TRUE);
}

bool IsButtonGreyed(SettingsContext* ctx, DialogPage* page, WORD id) {
    const WORD state = GetControlState(FindControlById(ctx, page, id));
    // The display state is a small number that starts at bit 2 of the control's state word; only
    // the value 1 counts as greyed.
    return ((state & kControlDisplayMask) >> 2) == 1;
}

// A right click on the icon list: the item under the pointer selected as a left click
// would, then the list's menu with what cannot be done greyed.
void ShowIconListMenu(SettingsContext* ctx, DialogPage* page, HWND dialog, DialogControlRow* icons, LPARAM lParam) {
    HWND list = GetControlWindow(icons);
    if (list == nullptr || IsButtonGreyed(ctx, page, kIdc_PRESET_ICONLIST)) return;
    // The clicks are sent and not posted, so the list has finished selecting the item before the
    // grey states below are read. The menu then matches the preset under the pointer.
    SendMessageW(list, WM_LBUTTONDOWN, MK_LBUTTON, lParam);
    SendMessageW(list, WM_LBUTTONUP, 0, lParam);
    HMENU menu = LoadMenuW(ctx->resourceLibrary, MAKEINTRESOURCEW(kIconListMenu));
    HMENU popup = menu != nullptr ? GetSubMenu(menu, 0) : nullptr;
    if (popup != nullptr) {
        // Items are greyed by position, so the order in the menu resource matters: the first must
        // be maintenance and the second change.
        if (IsButtonGreyed(ctx, page, kIdc_PRESET_BUTTON_MAINTENANCE)) EnableMenuItem(popup, 0, MF_BYPOSITION | MF_GRAYED);
        if (IsButtonGreyed(ctx, page, kIdc_PRESET_BUTTON_CHANGE)) EnableMenuItem(popup, 1, MF_BYPOSITION | MF_GRAYED);
        // The pointer position arrives in the list's own coordinates as two signed 16-bit halves;
        // without the SHORT casts, -1 would be read as 65535. The menu needs screen coordinates,
        // hence the conversion.
        POINT at{static_cast<SHORT>(LOWORD(lParam)), static_cast<SHORT>(HIWORD(lParam))};
        ClientToScreen(list, &at);
        TrackPopupMenu(popup, TPM_LEFTALIGN, at.x, at.y, 0, dialog, nullptr);
    }
    // The menu belongs to no window, so Windows would not free it with the dialog. Destroying it
    // also frees its submenu, so popup needs no call of its own.
    if (menu != nullptr) DestroyMenu(menu);
}

// The preset page's own messages.
int HandlePresetPage(SettingsContext* ctx, DialogPage* page, HWND dialog, DialogControlRow* row, UINT message,
                     WPARAM wParam, LPARAM lParam) {
    if (row == nullptr) {
        if (message == WM_COMMAND && (LOWORD(wParam) == kMenuChange || LOWORD(wParam) == kMenuMaintenance)) {
            const WORD target = LOWORD(wParam) == kMenuChange ? kIdc_PRESET_BUTTON_CHANGE : kIdc_PRESET_BUTTON_MAINTENANCE;
            // The menu command is posted on as a button click, so menu and button share one path
            // through the switch below. The menu ids belong to no control, which is why they come
            // in with a null row.
            PostMessageW(dialog, WM_COMMAND, MAKEWPARAM(target, BN_CLICKED), reinterpret_cast<LPARAM>(GetDlgItem(dialog, target)));
            return 1;
        }
        return 0;
    }
    const auto id = static_cast<WORD>(row->controlId);
    if (id == kIdc_PRESET_ICONLIST && message == WM_RBUTTONDOWN) {
        ShowIconListMenu(ctx, page, dialog, row, lParam);
        return 0;
    }
    if (message != WM_COMMAND || LOWORD(wParam) != id) return 0;
    switch (id) {
    case kIdc_PRESET_ICONLIST:
        // Posting a click would reach the button's code even when the button is greyed, so its
        // state has to be checked first.
        if (HIWORD(wParam) == LBN_DBLCLK && !IsButtonGreyed(ctx, page, kIdc_PRESET_BUTTON_CHANGE))
            PostMessageW(dialog, WM_COMMAND, MAKEWPARAM(kIdc_PRESET_BUTTON_CHANGE, BN_CLICKED),
                         reinterpret_cast<LPARAM>(GetDlgItem(dialog, kIdc_PRESET_BUTTON_CHANGE)));
        return 0;
    case kIdc_PRESET_BUTTON_CHANGE: ChangePreset(ctx, page, dialog); return 1;
    case kIdc_PRESET_BUTTON_MAINTENANCE: OpenMaintenance(ctx, page, row, wParam, lParam); return 1;
    // Row 0 holds the printer's own defaults, so going back to them is simply selecting that
    // preset.
    case kIdc_PRESET_BUTTON_DEFAULT: SelectPreset(ctx, page, 0); return 1;
    case kIdc_PRESET_BUTTON_UTILITY:
        if (!IsFeatureCompiledIn(ctx, kFeaturePrintNotification)) return 0;
        ReadPrintNotificationSupport(ctx, 0);
        DispatchControlCommand(ctx, page, row, wParam, lParam);
        return 1;
    default: return 0;
    }
}

// The preset controls of the seven document pages.
int HandlePresetChoicePage(SettingsContext* ctx, DialogPage* page, const PresetPageRow& ids, DialogControlRow* row,
                           UINT message, WPARAM wParam, LPARAM lParam) {
    if (row == nullptr) return 0;
    const auto id = static_cast<WORD>(row->controlId);
    if (id == ids.choice) {
        // The list is filled from the stored presets here, and the answer 1 marks the message as
        // handled for this control.
        if (message == WM_INITDIALOG) {
            FillPresetChoice(ctx, row);
            return 1;
        }
        if (message != WM_COMMAND || LOWORD(wParam) != id) return 0;
        OnPresetChoice(ctx, page, row);
        return 1;
    }
    if (message != WM_COMMAND || LOWORD(wParam) != id) return 0;
    if (id == ids.name) {
        // The name is taken over only when the user leaves the field, so the preset controls are
        // not refreshed at every key press.
        if (HIWORD(wParam) != EN_KILLFOCUS) return 0;
        DispatchControlCommand(ctx, page, row, wParam, lParam);
        RefreshPresetControls(ctx);
        return 1;
    }
    if (id == ids.maintenance) {
        OpenMaintenance(ctx, page, row, wParam, lParam);
        return 1;
    }
    return 0;
}

int PresetsDialogHook(SettingsContext* ctx, HWND dialog, void* control, UINT message, UINT_PTR wParam,
                      LONG_PTR lParam, void*) {
    DialogPage* page = FindDialogByWindow(ctx, dialog);
    // A window that is no page of this context gets no handling at all. Past this point page is
    // valid for the handlers.
    if (page == nullptr) return 0;
    auto* row = static_cast<DialogControlRow*>(control);
    const auto dialogId = static_cast<WORD>(page->dialogId);
    if (message == kMsgRuleAnswered) {
        for (const NameFieldRow& r : kNameFields)
            if (r.dialog == dialogId) {
                SetFocus(GetDlgItem(dialog, r.field));
                return 1;
            }
        return 0;
    }
    // The maintenance, save and preset dialogs have handlers of their own. Any other dialog is
    // looked up in kPresetPages, and one not found there gets 0.
    switch (dialogId) {
    case kIdd_MAINTENANCE: return HandleMaintenance(ctx, page, dialog, row, message, wParam, lParam);
    case kIdd_DIALOG_SAVE_PRESET: return HandleSavePreset(ctx, dialog, row, message, wParam);
    case kIdd_PRESET: return HandlePresetPage(ctx, page, dialog, row, message, wParam, lParam);
    default:
        if (const PresetPageRow* ids = FindPresetPage(dialogId))
            return HandlePresetChoicePage(ctx, page, *ids, row, message, wParam, lParam);
        return 0;
    }
}

// Event 3 of the five maintenance buttons, in a dialog that has the maintenance list.
int PresetsEvent(SettingsContext* ctx, DWORD event, void* record, void*) {
    if (event != kEventControlStateQuery || record == nullptr) return 0;
    auto* query = static_cast<ControlStateQueryEvent*>(record);
    auto* control = static_cast<DialogControlRow*>(query->control);
    const WORD id = control != nullptr ? static_cast<WORD>(control->controlId) : 0;
    if (id != kIdc_MAINTENANCE_BUTTON_MOVEBACK && id != kIdc_MAINTENANCE_BUTTON_MOVENEXT && id != kIdc_MAINTENANCE_BUTTON_PRESET_DELETE && id != kIdc_MAINTENANCE_BUTTON_PRESET_LOAD && id != kIdc_MAINTENANCE_BUTTON_PRESET_SAVE)
        return 0;
    DialogControlRow* list = FindControlById(ctx, static_cast<DialogPage*>(query->dialog), kIdc_MAINTENANCE_ICONLIST);
    // A button whose dialog lacks the maintenance list is left to other handlers, because the
    // selected row would mean nothing there.
    if (list == nullptr) return 0;
    const int v = SelectedMaintenanceRow(ctx);
    const int count = GetPresetCount(ctx);
    bool grey = false;
    // The limits match what MoveRow and DeleteRow accept. With five presets, moving back works for
    // rows 2 to 4, moving on for rows 1 to 3 and deleting for rows 1 to 4. Loading needs fewer
    // than 16 presets, and saving needs a selected row.
    switch (id) {
    case kIdc_MAINTENANCE_BUTTON_MOVEBACK: grey = !(1 < v && v < count); break;
    case kIdc_MAINTENANCE_BUTTON_MOVENEXT: grey = !(0 < v && v < count - 1); break;
    case kIdc_MAINTENANCE_BUTTON_PRESET_DELETE: grey = !(0 < v && v < count); break;
    case kIdc_MAINTENANCE_BUTTON_PRESET_LOAD: grey = count > 15; break;
    default: grey = v < 0; break;
    }
    SetControlGreyState(control, grey);
    // The answer is marked as given in the record as well as by the return value, once the grey
    // state has been set either way.
    query->answer = 1;
    return 1;
}

}  // namespace

// constinit makes the compiler build the row as constant data, so it is complete before any
// start-up code runs. Only the dialog hook and the event handler are filled in; the other entries
// stay empty.
constinit const FeatureModule kUiPresetsModuleRow = {0, nullptr, nullptr, &PresetsDialogHook, &PresetsEvent};
