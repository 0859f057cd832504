// Presets (row 0 of the interface library's module table): the preset list helpers
// of the dialogs, the maintenance dialog's moves and deletes, the save-preset
// dialog's choice of slot, and the grey state of the maintenance buttons.

#include <string_view>

#include "core/settings/companion_tables.h"
#include "core/settings/context_events.h"
#include "core/settings/control_fields.h"
#include "core/settings/field_access.h"
#include "core/settings/field_catalogue.h"
#include "core/settings/setting_id_names.h"
#include "core/store/ini_files.h"
#include "core/store/message_texts.h"
#include "core/store/preset_lists.h"
#include "platform/dialogs.h"
#include "ui64/dialog/change_path.h"
#include "ui64/dialog/dialog_engine.h"
#include "ui64/dialog/engine_state.h"
#include "ui64/dialog/engine_internal.h"
#include "ui64/features/preset_services.h"
#include "ui64/messages/message_boxes.h"
#include "ui64/modules/module_rows.h"
#include "ui64/modules/module_services.h"

namespace {

enum : WORD {
    kDialogPresetPage = 1001,
    kDialogMaintenance = 1007,
    kDialogSavePreset = 1032,
    kDefaultButton = 2034,
    kMaintenanceList = 2139,
    kDeleteButton = 2140,
    kRefreshButton = 2141,
    kLoadButton = 2142,
    kMoveBackButton = 2143,
    kMoveNextButton = 2144,
    kNameField = 2145,
    kCommentField = 2146,
    kStatusField = 2148,
    kSaveButton = 2705,
    kSaveNameField = 2452,
};

constexpr UINT kMsgDuplicateName = 0x8004;
constexpr DWORD kUpdateNewEntry = 0x10000000;  // the next save goes to a new entry
constexpr WORD kNamePrefixString = 564;

// The name field of each page that has one, for a refused rule question.
struct NameFieldRow {
    WORD dialog, field;
};
constexpr NameFieldRow kNameFields[] = {{1032, 2452}, {1002, 2388}, {1003, 2389}, {1004, 2390},
                                        {1005, 2391}, {1042, 2733}, {4016, 2924}, {4030, 3113}};

// The three keys of a row: path, name, comment.
constexpr int kKeyKinds[] = {0, 1, 2};

void ReadRowKey(SettingsContext* ctx, int row, int kind, WCHAR* text) {
    WCHAR key[kUserListKeyLength];
    ReadIniString(GetPrinterListSection(ctx), FormatPresetKey(key, row, kind), u"", text, qvexui::kPresetTextLength,
                  GetUserIniPath(ctx));
}

void WriteRowKey(SettingsContext* ctx, int row, int kind, const WCHAR* text) {
    WCHAR key[kUserListKeyLength];
    WriteIniString(GetPrinterListSection(ctx), FormatPresetKey(key, row, kind), text, GetUserIniPath(ctx));
}

DWORD PresetOption(SettingsContext* ctx) { return GetFieldOptionValueById(ctx, kId_qdmPresetNo); }

// Selects row `row` of the maintenance list and applies its preset.
void SelectMaintenanceRow(SettingsContext* ctx, DialogPage* page, HWND dialog, int row, int reset) {
    SendDlgItemMessageW(dialog, kMaintenanceList, LB_SETCURSEL, static_cast<WPARAM>(row), 0);
    qvexui::ApplyPresetByIndex(ctx, row);
    SetFieldOptionValueById(ctx, kId_Row1632, static_cast<DWORD>(row) + kFirstPresetOption);
    WCHAR text[qvexui::kPresetTextLength];
    ReadRowKey(ctx, row, 1, text);
    WriteFieldText(ctx, FindFieldDescriptor(ctx, kId_wdmPresetName), text);
    ReadRowKey(ctx, row, 2, text);
    WriteFieldText(ctx, FindFieldDescriptor(ctx, kId_wdmPresetComment), text);
    RefreshDialogControls(ctx, page, reset);
}

// Moves the selected row one place back or on; row 0 never moves and nothing moves
// onto it.
void MoveRow(SettingsContext* ctx, DialogPage* page, HWND dialog, bool back) {
    const int count = GetPresetCount(ctx);
    const int e = static_cast<int>(SendDlgItemMessageW(dialog, kMaintenanceList, LB_GETCURSEL, 0, 0));
    int target = e;
    if (back && e > 0) target = e - 1;
    if (!back && e < count - 1) target = e + 1;
    if (target == e || e < 1 || target < 1) return;
    qvexui::SwapPresetEntries(ctx, nullptr, e, target);
    RefreshPresetControls(ctx);
    SelectMaintenanceRow(ctx, page, dialog, target, 0);
}

// Deletes the selected row (never row 0) once its rule lets the user confirm.
int DeleteRow(SettingsContext* ctx, DialogPage* page, HWND dialog, DialogControlRow* button) {
    const int count = GetPresetCount(ctx);
    const int row = static_cast<int>(SendDlgItemMessageW(dialog, kMaintenanceList, LB_GETCURSEL, 0, 0));
    if (row == 0) return 0;
    if (row < 0 || row >= count) return 1;
    if (GetControlItemNode(button) != 0 &&
        ResolveNodeConflict(ctx, page, static_cast<ModelOffset>(GetControlItemNode(button))) != 1)
        return 1;
    for (int i = row; i + 1 < count; ++i) qvexui::SwapPresetEntries(ctx, nullptr, i, i + 1);
    qvexui::DeleteLastPresetEntry(ctx, nullptr, count - 1);
    RefreshPresetControls(ctx);
    SelectMaintenanceRow(ctx, page, dialog, row < count - 1 ? row : count - 2, 1);
    return 1;
}

// Name and comment fields: the text goes into the setting; on leaving, the row is
// stored unless its name is empty.
int HandleTextField(SettingsContext* ctx, DialogPage* page, HWND dialog, DialogControlRow* row, WPARAM wParam,
                    LPARAM lParam) {
    const WORD code = HIWORD(wParam);
    if (code != EN_CHANGE && code != EN_KILLFOCUS) return 0;
    DispatchControlCommand(ctx, page, row, wParam, lParam);
    if (code != EN_KILLFOCUS) return 1;
    const int selected = static_cast<int>(SendDlgItemMessageW(dialog, kMaintenanceList, LB_GETCURSEL, 0, 0));
    if (selected <= 0) return 1;
    WCHAR name[qvexui::kPresetTextLength] = {};
    GetFieldText(ctx, FindFieldDescriptor(ctx, kId_wdmPresetName), name);
    if (name[0] != 0) {
        qvexui::SavePresetByIndex(ctx, selected);
        return 1;
    }
    // An empty name is never stored; the user hears of it only when leaving the
    // name field itself.
    if (static_cast<WORD>(row->controlId) == kNameField && GetLastCommandId(ctx) == kNameField) {
        ShowWarningBox(ctx, dialog, 10031);
        SetFocus(GetDlgItem(dialog, kNameField));
        SendDlgItemMessageW(dialog, kMaintenanceList, LB_SETCURSEL, static_cast<WPARAM>(selected), 0);
    }
    return 1;
}

int HandleMaintenance(SettingsContext* ctx, DialogPage* page, HWND dialog, DialogControlRow* row, UINT message,
                      WPARAM wParam, LPARAM lParam) {
    if (message == kMsgDuplicateName) {
        ShowWarningBox(ctx, dialog, 10052);
        SetFocus(GetDlgItem(dialog, kNameField));
        SelectMaintenanceRow(ctx, page, dialog, static_cast<int>(wParam), 1);
        return 1;
    }
    if (row == nullptr) return 0;
    const auto id = static_cast<WORD>(row->controlId);
    if (id == kStatusField && message == WM_PAINT) {
        BuildSettingsSummary(ctx, dialog, kStatusField);
        return 0;
    }
    if (message != WM_COMMAND || LOWORD(wParam) != id) return 0;
    switch (id) {
    case kMoveBackButton:
    case kMoveNextButton: MoveRow(ctx, page, dialog, id == kMoveBackButton); return 1;
    case kDeleteButton: return DeleteRow(ctx, page, dialog, row);
    case kNameField:
    case kCommentField: return HandleTextField(ctx, page, dialog, row, wParam, lParam);
    default: return 0;
    }
}

// The save-preset dialog: the slot the save goes to, or a warning that keeps the
// dialog open.
int HandleSavePreset(SettingsContext* ctx, HWND dialog, DialogControlRow* row, UINT message, WPARAM wParam) {
    if (row != nullptr) return 0;
    if ((GetUpdateFlags(ctx) & kUpdateNewEntry) != 0) {
        SetFieldOptionValueById(ctx, kId_qdmPresetNo, kNoPresetOption);
        ClearUpdateFlags(ctx, kUpdateNewEntry);
    }
    if (message == WM_INITDIALOG) {
        WCHAR name[qvexui::kPresetTextLength] = {}, text[2 * qvexui::kPresetTextLength] = {};
        GetFieldText(ctx, FindFieldDescriptor(ctx, kId_wdmPresetName), name);
        const int current = static_cast<int>(PresetOption(ctx)) - static_cast<int>(kFirstPresetOption);
        if (name[0] != 0 && qvexui::FindPresetIndexByName(ctx, name, current) >= 0) {
            LoadMessageText(ctx, kNamePrefixString, text, qvexui::kPresetTextLength, TRUE);
            const size_t n = std::char_traits<char16_t>::length(text);
            std::char_traits<char16_t>::copy(text + n, name, std::char_traits<char16_t>::length(name) + 1);
            text[qvexui::kPresetTextLength - 1] = 0;
            WriteFieldText(ctx, FindFieldDescriptor(ctx, kId_wdmPresetName), text);
        }
        return 0;
    }
    if (message != WM_COMMAND || LOWORD(wParam) != IDOK) return 0;
    WCHAR name[qvexui::kPresetTextLength] = {};
    GetFieldText(ctx, FindFieldDescriptor(ctx, kId_wdmPresetName), name);
    const DWORD option = PresetOption(ctx);
    const int current = static_cast<int>(option) - static_cast<int>(kFirstPresetOption);
    int index = qvexui::FindPresetIndexByName(ctx, name, current);
    WORD warning = 0;
    if (option > kNoPresetOption) {
        if (index < 0) index = current;
        else if (index != current) warning = 10052;
    } else if (GetPresetCount(ctx) > 15 && index < 0) {
        warning = 10049;
    }
    if (warning == 0 && index >= 0 && !qvexui::IsPresetWritableByIndex(ctx, index)) warning = 10024;
    if (warning != 0) {
        ShowWarningBox(ctx, dialog, warning);
    } else if (index > 0 && option == kNoPresetOption && ShowWarningWithButtons(ctx, dialog, 10032, MB_YESNO) != IDYES) {
        warning = 10032;
    }
    if (warning != 0) {
        SetFocus(GetDlgItem(dialog, kSaveNameField));
        return 1;
    }
    SetFieldOptionValueById(ctx, kId_qdmPresetNo, index >= 0 ? static_cast<DWORD>(index) + kFirstPresetOption
                                                             : kNoPresetOption);
    return 0;
}

int PresetsDialogHook(SettingsContext* ctx, HWND dialog, void* control, UINT message, UINT_PTR wParam,
                      LONG_PTR lParam, void*) {
    DialogPage* page = FindDialogByWindow(ctx, dialog);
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
    switch (dialogId) {
    case kDialogMaintenance: return HandleMaintenance(ctx, page, dialog, row, message, wParam, lParam);
    case kDialogSavePreset: return HandleSavePreset(ctx, dialog, row, message, wParam);
    case kDialogPresetPage:
        if (row == nullptr || message != WM_COMMAND || LOWORD(wParam) != kDefaultButton ||
            row->controlId != kDefaultButton)
            return 0;
        qvexui::ApplyPresetByIndex(ctx, 0);
        SetFieldOptionValueById(ctx, kId_qdmPresetNo, kFirstPresetOption);
        RefreshPresetControls(ctx);
        RefreshDialogControls(ctx, page, 1);
        return 1;
    default: return 0;
    }
}

// Event 3 of the five maintenance buttons, in a dialog that has the maintenance list.
int PresetsEvent(SettingsContext* ctx, DWORD event, void* record, void*) {
    if (event != kEventControlStateQuery || record == nullptr) return 0;
    auto* query = static_cast<ControlStateQueryEvent*>(record);
    auto* control = static_cast<DialogControlRow*>(query->control);
    const WORD id = control != nullptr ? static_cast<WORD>(control->controlId) : 0;
    if (id != kMoveBackButton && id != kMoveNextButton && id != kDeleteButton && id != kLoadButton && id != kSaveButton)
        return 0;
    DialogControlRow* list = FindControlById(ctx, static_cast<DialogPage*>(query->dialog), kMaintenanceList);
    if (list == nullptr) return 0;
    const int v = static_cast<int>(GetFieldOptionValueById(ctx, kId_Row1632)) - static_cast<int>(kFirstPresetOption);
    const int count = GetPresetCount(ctx);
    bool grey = false;
    switch (id) {
    case kMoveBackButton: grey = !(1 < v && v < count); break;
    case kMoveNextButton: grey = !(0 < v && v < count - 1); break;
    case kDeleteButton: grey = !(0 < v && v < count); break;
    case kLoadButton: grey = count > 15; break;
    default: grey = v < 0; break;
    }
    SetControlState(control, static_cast<WORD>((GetControlState(control) & ~kControlDisplayMask) | (grey ? 4 : 0)));
    query->answer = 1;
    return 1;
}

}  // namespace

namespace qvexui {

int ReadPresetListEntryText(SettingsContext* ctx, HWND list, int row, int which, WCHAR* buffer) {
    if (buffer == nullptr) return 0;
    buffer[0] = 0;
    const LRESULT index = SendMessageW(list, LB_GETITEMDATA, static_cast<WPARAM>(row), 0);
    if (ctx == nullptr || index < 0 || index >= kPresetSlots || (which != 1 && which != 2)) return 0;
    ReadRowKey(ctx, static_cast<int>(index), which, buffer);
    return buffer[0] != 0 ? 1 : 0;
}

int FindPresetIndexByName(SettingsContext* ctx, const WCHAR* name, int hint) {
    if (ctx == nullptr || name == nullptr) return -1;
    auto same = [&](int index) {
        WCHAR text[kPresetTextLength];
        ReadRowKey(ctx, index, 1, text);
        return std::u16string_view(text) == std::u16string_view(name);
    };
    const int count = GetPresetCount(ctx);
    if (hint >= 0 && hint < count && same(hint)) return hint;
    for (int i = 0; i < count; ++i)
        if (same(i)) return i;
    return -1;
}

int FindDuplicatePresetName(SettingsContext* ctx, HWND, int row) {
    const int count = GetPresetCount(ctx);
    WCHAR name[kPresetTextLength];
    for (int i = row >= 0 ? row : 1; i < count; ++i) {
        ReadRowKey(ctx, i, 1, name);
        const int first = FindPresetIndexByName(ctx, name, -1);
        if (name[0] != 0 && first != i) return i;
        if (row >= 0) break;
    }
    return -1;
}

int PostDuplicatePresetName(SettingsContext* ctx, DialogPage* dialog, int row) {
    const int found = FindDuplicatePresetName(ctx, dialog != nullptr ? dialog->window : nullptr, row);
    if (found >= 0 && dialog != nullptr && dialog->window != nullptr)
        PostMessageW(dialog->window, kMsgDuplicateName, static_cast<WPARAM>(found), 0);
    return found;
}

void SwapPresetEntries(SettingsContext* ctx, HWND, int a, int b) {
    WCHAR first[kPresetTextLength], second[kPresetTextLength];
    for (int kind : kKeyKinds) {
        ReadRowKey(ctx, a, kind, first);
        ReadRowKey(ctx, b, kind, second);
        WriteRowKey(ctx, a, kind, second);
        WriteRowKey(ctx, b, kind, first);
    }
    UpdatePresetCache(ctx, nullptr, 3);
}

void ClearPresetEntryTexts(SettingsContext* ctx, HWND, int row) {
    WriteRowKey(ctx, row, 1, u"");
    WriteRowKey(ctx, row, 2, u"");
}

void DeleteLastPresetEntry(SettingsContext* ctx, HWND list, int row) {
    WriteRowKey(ctx, row, 0, u"");
    ClearPresetEntryTexts(ctx, list, row);
    const int count = GetPresetCount(ctx);
    if (count > 0) WriteIniInt(GetUserIniPath(ctx), GetPrinterListSection(ctx), count - 1, u"Count");
    UpdatePresetCache(ctx, nullptr, 3);
}

}  // namespace qvexui

constinit const FeatureModule kUiPresetsModuleRow = {0, nullptr, nullptr, &PresetsDialogHook, &PresetsEvent};
