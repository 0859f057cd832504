// Row 2 of the interface library's module table: the dialogs of the colour-matching
// profiles (list, add, modify, the profile file dialog and its header check), of the
// eight user quality settings on the print-quality page, and the re-binding of the
// colour-adjustment controls between the whole page and text, lines and images.
// Profiles are stored by the core's row, which this row calls for every code it
// does not finish itself.

#include "ui64/modules/cmm_profile_dialogs.h"

#include <algorithm>
#include <cstring>
#include <iterator>

#include "core/model/node_queries.h"
#include "core/settings/bit_word_names.h"
#include "core/settings/companion_tables.h"
#include "core/settings/context_events.h"
#include "core/settings/control_fields.h"
#include "core/settings/dialog_id_names.h"
#include "core/settings/field_access.h"
#include "core/settings/field_catalogue.h"
#include "core/settings/field_helpers.h"
#include "core/settings/modules/cmm_profiles.h"
#include "core/settings/modules/module_rows.h"
#include "core/settings/setting_id_names.h"
#include "core/settings/settings_context.h"
#include "core/settings/snapshot_stack.h"
#include "core/settings/value_names.h"
#include "core/settings/wide_text_ops.h"
#include "core/store/message_texts.h"
#include "core/store/preset_lists.h"
#include "core/store/user_lists.h"
#include "platform/files.h"
#include "platform/handles.h"
#include "ui64/base/ui_state.h"
#include "ui64/controls/kind_support.h"
#include "ui64/dialog/change_path.h"
#include "ui64/dialog/control_dispatch.h"
#include "ui64/dialog/control_refresh.h"
#include "ui64/dialog/dialog_engine.h"
#include "ui64/dialog/dialog_launcher.h"
#include "ui64/dialog/engine_state.h"
#include "ui64/dialog/file_dialog_hook.h"
#include "ui64/dialog/file_dialogs.h"
#include "ui64/features/quality_lists.h"
#include "ui64/intake/interface_variants.h"
#include "ui64/messages/message_boxes.h"
#include "ui64/modules/module_rows.h"
#include "ui64/modules/quality_slot_drawing.h"

namespace qvexui {
namespace {

constexpr ColourBindingRow kColourBindings[kColourBindingRowCount + 1] = {
#include "ui64/modules/colour_binding_rows.inc"
    {0, 0, 0, 0, 0, 0},
};
static_assert(kColourBindings[kColourBindingRowCount - 1].dialogId != 0, "20 binding rows");

// The header bytes a profile of the printer's colour-management kind carries.
struct HeaderField {
    LONG offset;
    char bytes[5];
};
constexpr HeaderField kProfileHeader[] = {
    {4, "VCMS"}, {12, "prtr"}, {20, "RGB "}, {36, "acsp"}, {48, "VORN"},
};

enum : WORD {
    kCommandClearDensitySelection = 100,
    kCommandBindText = 101,
    kCommandBindLine = 102,
    kCommandBindImage = 103,
    kCommandBindTextAndClear = 104,
    kCommandBindLineAndClear = 105,
    kCommandBindImageAndClear = 106,
    kCommandBindOverall = 107,
    kCommandBindOverallAndClear = 108,
    kCommandBindAdjustObject = 109,
    kCommandBindIntent = 110,
    kCommandShowDensityLevel = 308,
    kCommandShowUserQuality = 310,
    kCommandRefreshSlotName = 311,
    kCommandStoreUserQuality = 325,
};

constexpr WORD kMessageListFull = 10079;
constexpr WORD kMessageProfileRefused = 10077;
constexpr DWORD kFirstProfileOption = 565;
constexpr int kQualitySlots = 8;
constexpr DWORD kSaveTypeBase = 6137, kSaveTypeListBase = 6002;
constexpr DWORD kProfileFileKind = kFileKindColourProfile;
// The print-mode radio buttons whose follow-ups the user quality box gives back.
constexpr WORD kPrintModeButtons[] = {kIdc_RADIOLIST_PRINTMODE_2, kIdc_RADIOLIST_PRINTMODE_3,
                                      kIdc_RADIOLIST_PRINTMODE_4};
// The sample's record: three words, then the six setting ids it shows.
constexpr int kSampleWords = 9, kSampleFirstId = 3;
constexpr int kNameChars = 1025;

DialogControlRow* ControlOf(SettingsContext* ctx, WORD dialog, WORD control) {
    return FindControlById(ctx, FindDialogPage(ctx, dialog), control);
}

// The window that owns boxes of the module: the current dialog's, else none.
HWND CurrentWindow(SettingsContext* ctx) {
    DialogPage* page = FindDialogPage(ctx, ctx->currentDialogId);
    return page != nullptr ? page->window : nullptr;
}

void RefreshCurrentDialog(SettingsContext* ctx) {
    if (DialogPage* page = FindDialogPage(ctx, ctx->currentDialogId); page != nullptr && page->window != nullptr)
        RefreshDialogControls(ctx, page, 1);
}

void MarkChanged(FieldDescriptor* field) {
    if (field != nullptr) SetFieldWriteState(field, 1);
}

// The density dialog's list of levels for all objects at once: a level chosen there
// sets the three densities, which the user may then change one by one.
constexpr WORD kDensityLevelTexts[] = {13198, 13199, 13200};
constexpr WORD kDensitySettings[] = {kId_qdmTonerSaveDensityText, kId_qdmTonerSaveDensityLine,
                                     kId_qdmTonerSaveDensityImage};

// Command 308 and every change of a density: the level list shows the level that
// text, lines and photos share, and no level while they differ, so that it never
// names a level some object does not print at.
void ShowSharedDensityLevel(SettingsContext* ctx) {
    HWND list = GetControlWindow(ControlOf(ctx, kIdd_DIALOG_DENSITY, kIdc_DENSITY_CHOICE_3029));
    if (list == nullptr) return;
    const ULONGLONG level = GetFieldValue(ctx, kDensitySettings[0]);
    LRESULT shown = -1;
    if (level < std::size(kDensityLevelTexts) &&
        std::all_of(std::begin(kDensitySettings), std::end(kDensitySettings),
                    [&](WORD id) { return GetFieldValue(ctx, id) == level; }))
        for (LRESULT i = 0, count = SendMessageW(list, CB_GETCOUNT, 0, 0); i < count; ++i)
            if (static_cast<ULONGLONG>(SendMessageW(list, CB_GETITEMDATA, static_cast<WPARAM>(i), 0)) == level) shown = i;
    if (SendMessageW(list, CB_GETCURSEL, 0, 0) != shown) SendMessageW(list, CB_SETCURSEL, static_cast<WPARAM>(shown), 0);
}

// Empties the selection of a list: its setting -1, no entry shown.
void ClearListSelection(SettingsContext* ctx, DialogControlRow* control) {
    if (control == nullptr) return;
    if (FieldDescriptor* field = GetControlBoundField(control)) WriteFieldValue(ctx, field, static_cast<ULONGLONG>(-1));
    if (HWND window = GetControlWindow(control)) SendMessageW(window, CB_SETCURSEL, static_cast<WPARAM>(-1), 0);
}

void ClearDensitySelection(SettingsContext* ctx) {
    ClearListSelection(ctx, ControlOf(ctx, kIdd_DIALOG_USER_PQC, kIdc_USER_PQC_CHOICE_2632));
}

// Which setting column of a binding row the object takes: 0 overall, 1-3 text,
// line, image.
WORD SettingOfObject(const ColourBindingRow& row, int object) {
    switch (object) {
    case 1: return row.text;
    case 2: return row.line;
    case 3: return row.image;
    default: return row.overall;
    }
}

// The colour sample shows the balance settings of the object: its record is copied
// once per context and the copy's six ids rewritten.
void RebindSample(SettingsContext* ctx, DialogControlRow* sample, int object) {
    InterfaceUiState* state = GetInterfaceUiState(ctx);
    const WORD* record = GetControlExtraRecord(sample);
    if (state == nullptr || record == nullptr) return;
    if (record != state->qualitySampleIds) std::memcpy(state->qualitySampleIds, record, sizeof(state->qualitySampleIds));
    for (int e = 0; e < 6; ++e) {
        const WORD id = object == 0 ? static_cast<WORD>(kId_qdmBrightness + e)
                                    : static_cast<WORD>(kId_wdmBrightnessText + 3 * e + (object - 1));
        state->qualitySampleIds[kSampleFirstId + e] = id;
        MarkChanged(FindFieldDescriptor(ctx, id));
    }
    SetControlExtraRecord(sample, state->qualitySampleIds);
    // The user quality sheet's sample shows the same object as the balance sheet's.
    if (DialogControlRow* quality = ControlOf(ctx, kIdd_DIALOG_USER_PQC, kIdc_USER_QUALITY_SAMPLE);
        quality != nullptr && GetControlExtra(quality, 1) != nullptr)
        SetControlExtraRecord(quality, state->qualitySampleIds);
}

// Commands 101-103 and 107: every colour-adjustment control that exists shows the
// object's settings (0 overall, 1 text, 2 line, 3 image).
void BindColourControls(SettingsContext* ctx, int object) {
    for (const ColourBindingRow* row = kColourBindings; row->dialogId != 0; ++row) {
        DialogControlRow* control = ControlOf(ctx, row->dialogId, row->controlId);
        if (control == nullptr) continue;
        if (row->overall == 0) {
            RebindSample(ctx, control, object);
            continue;
        }
        FieldDescriptor* field = FindFieldDescriptor(ctx, SettingOfObject(*row, object));
        if (field == nullptr) continue;
        SetControlBoundField(control, field);
        MarkChanged(field);
    }
}

// Command 110: the intent list follows the colour-management type.
void BindIntentList(SettingsContext* ctx) {
    ClearDensitySelection(ctx);
    if (GetFieldValue(ctx, kId_qdmAdjustMode) == kVal_AdjustMode_Overall) return;
    const ULONGLONG type = GetFieldValue(ctx, kId_qdmICMType);
    const ULONGLONG object = GetFieldValue(ctx, kId_qdmAdjustObject);
    WORD id = 0;
    if (type == 0) id = kId_qdmICMIntent;
    else if ((type == 1 || type == 2) && object <= 2) id = static_cast<WORD>(kId_wdmICMIntentText + object);
    if (id == 0) return;
    for (WORD dialog : {kIdd_DIALOG_USER_PQC, kIdd_DIALOG_USER_ICMMODE})
        if (DialogControlRow* control = ControlOf(ctx, dialog, kIdc_USER_QUALITY_CHOICE_ICMINTENT))
            SetControlBoundField(control, FindFieldDescriptor(ctx, id));
}

// The slot of qdmUserPrintMacro (32-39), or -1.
int SelectedUserSlot(SettingsContext* ctx) {
    const ULONGLONG value = GetFieldValue(ctx, kId_qdmUserPrintMacro);
    if (value < kVal_USERMACRO0 || value >= kVal_USERMACRO0 + kQualitySlots) return -1;
    return static_cast<int>(value - kVal_USERMACRO0);
}

// Command 310: the user quality list shows the chosen slot.
void ShowUserQuality(SettingsContext* ctx) {
    const int slot = SelectedUserSlot(ctx);
    DialogPage* page = FindDialogPage(ctx, kIdd_PRINTQUALITY);
    if (slot < 0 || page == nullptr || page->window == nullptr) return;
    if (HWND list = GetControlWindow(FindControlById(ctx, page, kIdc_PRINTQUALITY_CHOICE_USER_TYPE)))
        SendMessageW(list, CB_SETCURSEL, static_cast<WPARAM>(slot), 0);
    if (GetFieldValue(ctx, kId_qdmUseUserMacro) == 1) LoadQualityList(ctx, slot);
    RefreshDialogControls(ctx, page, 1);
}

int CoreCommand(SettingsContext* ctx, WORD code, void* data) {
    return kCmmModuleRow.command != nullptr ? kCmmModuleRow.command(ctx, code, data) : 0;
}

int CmmDialogCommand(SettingsContext* ctx, WORD code, void* data) {
    if (ctx == nullptr) return 0;
    switch (code) {
    case kCommandClearDensitySelection: ClearDensitySelection(ctx); return 1;
    case kCommandBindText:
    case kCommandBindLine:
    case kCommandBindImage: BindColourControls(ctx, code - kCommandBindText + 1); return 1;
    case kCommandBindOverall: BindColourControls(ctx, 0); return 1;
    case kCommandBindTextAndClear:
    case kCommandBindLineAndClear:
    case kCommandBindImageAndClear:
        BindColourControls(ctx, code - kCommandBindTextAndClear + 1);
        ClearDensitySelection(ctx);
        BindIntentList(ctx);
        return 1;
    case kCommandBindOverallAndClear:
        BindColourControls(ctx, 0);
        ClearDensitySelection(ctx);
        BindIntentList(ctx);
        return 1;
    case kCommandBindAdjustObject: {
        const ULONGLONG object = GetFieldValue(ctx, kId_qdmAdjustObject);
        if (object <= 2) CmmDialogCommand(ctx, static_cast<WORD>(kCommandBindTextAndClear + object), data);
        BindIntentList(ctx);
        return 1;
    }
    case kCommandBindIntent: BindIntentList(ctx); return 1;
    case kCommandAddColourProfile:
        // A full list changes nothing; the user is told why.
        if (GetCmmCount(ctx) >= GetCmmMax(ctx)) {
            ShowWarningBox(ctx, CurrentWindow(ctx), kMessageListFull);
            return 1;
        }
        return CoreCommand(ctx, code, data);
    case kCommandDeleteColourProfile:
    case kCommandSendStoreSelected:
    case kCommandSendAddProfile:
        CoreCommand(ctx, code, data);
        RefreshCurrentDialog(ctx);
        return 1;
    case kCommandShowDensityLevel: ShowSharedDensityLevel(ctx); return 1;
    case kCommandShowUserQuality: ShowUserQuality(ctx); return 1;
    case kCommandRefreshSlotName:
        if (const LONG slot = GetActiveUserMacroIndex(ctx); slot >= 0) LoadQualityNameByIndex(ctx, slot);
        return 1;
    case kCommandStoreUserQuality:
        if (GetFieldValue(ctx, kId_qdmUseUserMacro) == 1)
            if (const int slot = SelectedUserSlot(ctx); slot >= 0) SaveQualityList(ctx, slot);
        return 1;
    default: return CoreCommand(ctx, code, data);
    }
}

// The user quality dialog's controls show what qdmAdjustMode and qdmAdjustObject
// choose: the whole page's values, or those of text, lines or images.
void BindByAdjustMode(SettingsContext* ctx) {
    const ULONGLONG mode = GetFieldValue(ctx, kId_qdmAdjustMode);
    const ULONGLONG object = GetFieldValue(ctx, kId_qdmAdjustObject);
    if (mode == 0) CmmDialogCommand(ctx, kCommandBindOverallAndClear, nullptr);
    else if (mode == 1 && object <= 2)
        CmmDialogCommand(ctx, static_cast<WORD>(kCommandBindTextAndClear + object), nullptr);
}

// --- Profile list ---

// Fills the profile list from its item's options: stored profiles below the count
// with their names, other offered options with their texts.
void FillProfileList(SettingsContext* ctx, DialogPage* page, DialogControlRow* control) {
    HWND list = GetControlWindow(control);
    FieldDescriptor* field = GetControlBoundField(control);
    if (field == nullptr) return;
    if (list != nullptr) SendMessageW(list, CB_RESETCONTENT, 0, 0);
    const ModelOffset item = GetControlItem(control);
    const int count = GetCmmCount(ctx), max = GetCmmMax(ctx);
    int guard = 0;
    for (ModelOffset entry = FirstOptionEntry(ctx, item); entry != 0 && guard < 65536;
         entry = NextOptionEntry(ctx, entry), ++guard) {
        const DWORD option = GetNodeOptionValue(ctx, item, entry, nullptr);
        if (option == 0) break;
        const bool profile = option >= kFirstProfileOption && option - kFirstProfileOption < static_cast<DWORD>(max);
        if (!profile && IsOptionDisabled(item, option, ctx) != 0) continue;
        WCHAR text[kNameChars] = {};
        if (profile) {
            const int n = static_cast<int>(option - kFirstProfileOption);
            if (n >= count) break;
            LoadCmmProfile(ctx, n);
            if (DialogControlRow* name = ControlOf(ctx, kIdd_CMMADDPROFILE, kIdc_CMM_EDIT_NAME))
                GetFieldText(ctx, GetControlBoundField(name), text);
        } else {
            LoadMessageText(ctx, option, text, kNameChars, TRUE);
        }
        if (list == nullptr) continue;
        const LRESULT at = SendMessageW(list, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(text));
        if (at >= 0) SendMessageW(list, CB_SETITEMDATA, static_cast<WPARAM>(at), static_cast<LPARAM>(option));
    }
    DispatchContextEvent(ctx, kEventColourProfilesChanged, nullptr);
    MarkChanged(field);
    ShowControlValue(ctx, page, control);
}

// The profile of the add or modify dialog names a file that is a profile of this
// printer; otherwise the user is told, and nothing is stored.
bool ProfileFileAccepted(SettingsContext* ctx, HWND owner) {
    WCHAR path[kNameChars] = {};
    if (DialogControlRow* file = ControlOf(ctx, kIdd_CMMADDPROFILE, kIdc_CMM_EDIT_FILE))
        GetFieldText(ctx, GetControlBoundField(file), path);
    if (CheckColorProfileHeader(path) != 0) return true;
    ShowWarningBox(ctx, owner, kMessageProfileRefused);
    return false;
}

// Opens the add or modify dialog over the profile list; true when the user accepted it.
bool RunProfileDialog(SettingsContext* ctx, DialogPage* page, WORD dialog) {
    const WORD current = ctx->currentDialogId;
    OpenSubDialog(ctx, kOpenSubDialog, dialog, page->window);
    ctx->currentDialogId = current;
    return GetDialogAccepted(ctx) == 1;
}

// The profile list's buttons: Add opens an empty new profile and adds it as the last,
// selected; Modify opens the selected profile and stores it back; Delete removes it.
// The list is filled again and the dialog shows the profile now selected.
int OnProfileButton(SettingsContext* ctx, DialogPage* page, WORD id) {
    if (id == kIdc_USER_ICMMODE_BUTTON_ADD) {
        if (GetCmmCount(ctx) >= GetCmmMax(ctx)) {
            ShowWarningBox(ctx, page->window, kMessageListFull);
            return 1;
        }
        AddUpdateFlags(ctx, kUpdateNewEntry);
        if (RunProfileDialog(ctx, page, kIdd_CMMADDPROFILE) && ProfileFileAccepted(ctx, page->window))
            CoreCommand(ctx, kCommandSendAddProfile, nullptr);
        ClearUpdateFlags(ctx, kUpdateNewEntry);
    } else if (id == kIdc_USER_ICMMODE_BUTTON_MODIFY) {
        const int selected = GetSelectedCmmProfileIndex(ctx);
        if (selected < 0 || selected >= GetCmmCount(ctx)) return 1;
        LoadCmmProfile(ctx, selected);
        if (RunProfileDialog(ctx, page, kIdd_CMMMODPROFILE) && ProfileFileAccepted(ctx, page->window))
            CoreCommand(ctx, kCommandSendStoreSelected, nullptr);
    } else {
        CoreCommand(ctx, kCommandDeleteColourProfile, nullptr);
    }
    if (DialogControlRow* list = FindControlById(ctx, page, kIdc_USER_QUALITY_CHOICE_ICMMODE)) FillProfileList(ctx, page, list);
    RefreshDialogControls(ctx, page, 1);
    return 1;
}

// --- Print-quality page ---

void ApplyPrintModeFollowUps(SettingsContext* ctx, DialogPage* page) {
    for (WORD id : kPrintModeButtons) {
        DialogControlRow* button = FindControlById(ctx, page, id);
        HWND window = GetControlWindow(button);
        if (window == nullptr || SendMessageW(window, BM_GETCHECK, 0, 0) != BST_CHECKED) continue;
        ApplyNodeFollowUps(ctx, page, GetControlItem(button), GetControlAction(button));
        return;
    }
}

int OnUserBox(SettingsContext* ctx, DialogPage* page, DialogControlRow* control, WPARAM wParam, LPARAM lParam) {
    HWND box = GetControlWindow(control);
    const bool ticked = box != nullptr && SendMessageW(box, BM_GETCHECK, 0, 0) == BST_CHECKED;
    if (ticked == (GetFieldValue(ctx, kId_qdmUseUserMacro) == 1)) return 0;
    if (ticked) {
        if (const int slot = SelectedUserSlot(ctx); slot >= 0) LoadQualityList(ctx, slot);
    } else {
        ApplyPrintModeFollowUps(ctx, page);
    }
    DispatchControlCommand(ctx, page, control, wParam, lParam);
    DispatchContextEvent(ctx, kEventColourProfilesChanged, nullptr);
    return 1;
}

int OnUserListChange(SettingsContext* ctx, DialogPage* page, DialogControlRow* control) {
    HWND list = GetControlWindow(control);
    const LRESULT row = list != nullptr ? SendMessageW(list, CB_GETCURSEL, 0, 0) : -1;
    if (row < 0) return 1;
    LoadQualityList(ctx, static_cast<int>(row));
    const auto data = static_cast<DWORD>(SendMessageW(list, CB_GETITEMDATA, static_cast<WPARAM>(row), 0));
    if (FieldDescriptor* field = GetControlBoundField(control)) SetFieldOptionValue(ctx, field, data);
    if (ApplyControlChange(ctx, page, control, data, 0) == 0)
        ApplyNodeFollowUps(ctx, page, GetControlItem(control), GetControlAction(control));
    DispatchContextEvent(ctx, kEventColourProfilesChanged, nullptr);
    return 1;
}

int OnRegisterButton(SettingsContext* ctx, DialogPage* page, DialogControlRow* control, WPARAM wParam,
                     LPARAM lParam) {
    DialogControlRow* listRow = FindControlById(ctx, page, kIdc_PRINTQUALITY_CHOICE_USER_TYPE);
    HWND list = GetControlWindow(listRow);
    const LRESULT row = list != nullptr ? SendMessageW(list, CB_GETCURSEL, 0, 0) : -1;
    if (row < 0) return 0;
    LoadQualityList(ctx, static_cast<int>(row));
    DispatchControlCommand(ctx, page, control, wParam, lParam);
    if (GetDialogAccepted(ctx) != 1) return 1;
    RunChangeAction(ctx, 1);
    const auto chosen = static_cast<DWORD>(GetFieldValue(ctx, kId_wdmUserSetType));
    if (chosen < kSaveTypeBase || chosen >= kSaveTypeBase + kQualitySlots) return 1;
    if (FieldDescriptor* field = GetControlBoundField(listRow)) SetFieldOptionValue(ctx, field, chosen - kSaveTypeListBase);
    SaveQualityList(ctx, static_cast<int>(chosen - kSaveTypeBase));
    InvalidateRect(list, nullptr, TRUE);
    return 1;
}

int PrintQualityHook(SettingsContext* ctx, DialogPage* page, DialogControlRow* control, UINT message, WPARAM wParam,
                     LPARAM lParam) {
    const WORD id = static_cast<WORD>(control->controlId);
    if (message == WM_MEASUREITEM && id == kIdc_PRINTQUALITY_CHOICE_USER_TYPE) {
        if (auto* measure = reinterpret_cast<MEASUREITEMSTRUCT*>(lParam)) measure->itemHeight *= 2;
        return 1;
    }
    if (message == WM_DRAWITEM && id == kIdc_PRINTQUALITY_CHOICE_USER_TYPE) {
        const auto* item = reinterpret_cast<const DRAWITEMSTRUCT*>(lParam);
        if (item == nullptr || (item->itemAction & (ODA_DRAWENTIRE | ODA_SELECT)) == 0) return 0;
        DrawQualitySlotItem(ctx, page, control, item);
        return 1;
    }
    // The engine offers every command of the page to each control's row: only the
    // control's own commands are its (Colour Adjustment must not register a slot).
    if (message != WM_COMMAND || LOWORD(wParam) != id) return 0;
    if (id == kIdc_PRINTQUALITY_CHOICE_USER) return OnUserBox(ctx, page, control, wParam, lParam);
    if (id == kIdc_PRINTQUALITY_CHOICE_USER_TYPE && HIWORD(wParam) == CBN_SELCHANGE) return OnUserListChange(ctx, page, control);
    if (id == kIdc_PRINTQUALITY_BUTTON_USER) return OnRegisterButton(ctx, page, control, wParam, lParam);
    return 0;
}

// --- Add and modify dialogs ---

int OnReferenceButton(SettingsContext* ctx, DialogPage* page) {
    DialogPage* refer = FindDialogPage(ctx, kIdd_FILEREFER);
    if (refer == nullptr) return 1;
    const DWORD flags = refer->flags;
    refer->flags |= kProfileFileKind;
    const WORD current = ctx->currentDialogId;
    OpenSubDialog(ctx, kOpenSubDialog, kIdd_FILEREFER, page != nullptr ? page->window : nullptr);
    ctx->currentDialogId = current;
    refer->flags = flags;
    return 1;
}

int OnDensityLevels(SettingsContext* ctx, DialogPage* page, DialogControlRow* control, UINT message, WPARAM wParam) {
    HWND list = GetControlWindow(control);
    if (list == nullptr) return 0;
    if (message == WM_INITDIALOG) {
        SendMessageW(list, CB_RESETCONTENT, 0, 0);
        for (WORD level = 0; level < std::size(kDensityLevelTexts); ++level) {
            WCHAR text[kNameChars] = {};
            LoadMessageText(ctx, kDensityLevelTexts[level], text, kNameChars, TRUE);
            const LRESULT at = SendMessageW(list, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(text));
            if (at >= 0) SendMessageW(list, CB_SETITEMDATA, static_cast<WPARAM>(at), level);
        }
        ShowSharedDensityLevel(ctx);
        return 1;
    }
    if (message == WM_PAINT) {
        ShowSharedDensityLevel(ctx);
        return 1;
    }
    if (message != WM_COMMAND || LOWORD(wParam) != kIdc_DENSITY_CHOICE_3029 || HIWORD(wParam) != CBN_SELCHANGE) return 0;
    const LRESULT at = SendMessageW(list, CB_GETCURSEL, 0, 0);
    if (at < 0) return 1;
    const auto level = static_cast<ULONGLONG>(SendMessageW(list, CB_GETITEMDATA, static_cast<WPARAM>(at), 0));
    for (WORD setting : kDensitySettings) SetFieldValue(ctx, setting, level);
    RefreshDialogControls(ctx, page, 1);
    return 1;
}

// A new profile starts empty: the dialog's first message after the add command.
void StartEmptyProfile(SettingsContext* ctx, DialogPage* page) {
    if ((GetUpdateFlags(ctx) & kUpdateNewEntry) == 0) return;
    for (WORD id : {kIdc_CMM_EDIT_NAME, kIdc_CMM_EDIT_FILE}) {
        DialogControlRow* control = FindControlById(ctx, page, id);
        if (FieldDescriptor* field = GetControlBoundField(control)) SetFieldText(ctx, field, u"");
        if (HWND window = GetControlWindow(control)) SetWindowTextW(window, u"");
    }
    ClearUpdateFlags(ctx, kUpdateNewEntry);
}

// The profile lists offer the stored profiles by name, never an empty slot; a choice
// loads the chosen profile into the profile dialog.
int OnProfileList(SettingsContext* ctx, DialogPage* page, DialogControlRow* control, UINT message, WPARAM wParam,
                  LPARAM lParam) {
    const WORD id = static_cast<WORD>(control->controlId);
    if (message == WM_INITDIALOG) {
        if (GetControlBoundField(control) == nullptr) return 0;
        FillProfileList(ctx, page, control);
        return 1;
    }
    // Only the list's own commands: the engine offers every command of the dialog to
    // each control's row.
    if (message == WM_COMMAND && LOWORD(wParam) == id) {
        DispatchControlCommand(ctx, page, control, wParam, lParam);
        LoadCmmProfile(ctx, GetSelectedCmmProfileIndex(ctx));
        return 1;
    }
    return 0;
}

int CmmDialogHook(SettingsContext* ctx, HWND window, void* controlData, UINT message, UINT_PTR wParam,
                  LONG_PTR lParam, void*) {
    if (ctx == nullptr) return 0;
    DialogPage* page = FindHookPage(ctx, window);
    if (page == nullptr) return 0;
    auto* control = static_cast<DialogControlRow*>(controlData);
    const WORD dialog = static_cast<WORD>(page->dialogId);
    if (message == kMsgRuleAnswered) {
        WORD focus = 0;
        if (dialog == kIdd_DIALOG_USER_PQC) focus = kIdc_USER_QUALITY_EDIT_NAME;
        if (dialog == kIdd_DIALOG_SAVE_USER) focus = kIdc_SAVE_USER_EDIT_NAME;
        if (focus == 0) return 0;
        if (HWND target = GetControlWindow(FindControlById(ctx, page, focus))) SetFocus(target);
        return 1;
    }
    if (control == nullptr) {
        if (dialog == kIdd_DIALOG_USER_PQC && message == WM_INITDIALOG) {
            BindByAdjustMode(ctx);
            return 0;
        }
        if (dialog == kIdd_CMMADDPROFILE || dialog == kIdd_CMMMODPROFILE) StartEmptyProfile(ctx, page);
        if (dialog == kIdd_DIALOG_DENSITY && message == WM_INITDIALOG)
            CmmDialogCommand(ctx, kCommandShowDensityLevel, nullptr);
        return 0;
    }
    const WORD id = static_cast<WORD>(control->controlId);
    if (dialog == kIdd_DIALOG_DENSITY && id == kIdc_DENSITY_CHOICE_3029) return OnDensityLevels(ctx, page, control, message, wParam);
    // A density shown anew (moved on its slider or typed) may part from the others or
    // meet them again: the level list follows.
    if (dialog == kIdd_DIALOG_DENSITY && message == WM_PAINT && GetControlBoundField(control) != nullptr) {
        ShowSharedDensityLevel(ctx);
        return 0;
    }
    if (dialog == kIdd_DIALOG_USER_ICMMODE && message == WM_COMMAND && LOWORD(wParam) == id && HIWORD(wParam) == BN_CLICKED &&
        (id == kIdc_USER_ICMMODE_BUTTON_ADD || id == kIdc_USER_ICMMODE_BUTTON_DELETE || id == kIdc_USER_ICMMODE_BUTTON_MODIFY))
        return OnProfileButton(ctx, page, id);
    // The profile list of the profiles dialog and of the user quality sheet. The list's
    // own dialog is found from its row: while a dialog is set up the hook's page may be
    // another.
    if (id == kIdc_USER_QUALITY_CHOICE_ICMMODE)
        for (WORD own : {kIdd_DIALOG_USER_ICMMODE, kIdd_DIALOG_USER_PQC})
            if (control == ControlOf(ctx, own, id))
                return OnProfileList(ctx, FindDialogPage(ctx, own), control, message, wParam, lParam);
    // Choosing whole page or per object, or another object, shows that object's
    // values at once, as the object buttons do.
    if (dialog == kIdd_DIALOG_USER_PQC && (id == kIdc_USER_PQC_CHOICE_ADJUSTMODE || id == kIdc_USER_PQC_CHOICE_ADJUSTOBJECT) &&
        message == WM_COMMAND && LOWORD(wParam) == id && HIWORD(wParam) == CBN_SELCHANGE) {
        DispatchControlCommand(ctx, page, control, wParam, lParam);
        BindByAdjustMode(ctx);
        RefreshDialogControls(ctx, page, 1);
        return 1;
    }
    if (dialog == kIdd_PRINTQUALITY) return PrintQualityHook(ctx, page, control, message, wParam, lParam);
    // The save dialog's slots read as the page's do: each slot's picture and name, so
    // that the user sees which stored setting a slot would replace.
    if (dialog == kIdd_DIALOG_SAVE_USER && id == kIdc_SAVE_USER_CHOICE_USER_TYPE && message == WM_DRAWITEM) {
        const auto* item = reinterpret_cast<const DRAWITEMSTRUCT*>(lParam);
        if (item == nullptr || (item->itemAction & (ODA_DRAWENTIRE | ODA_SELECT)) == 0) return 0;
        DrawQualitySlotItem(ctx, page, control, item);
        return 1;
    }
    if ((dialog == kIdd_CMMADDPROFILE || dialog == kIdd_CMMMODPROFILE) && id == kIdc_CMM_BUTTON_REFERENCE &&
        message == WM_COMMAND && LOWORD(wParam) == id)
        return OnReferenceButton(ctx, page);
    return 0;
}

// --- Profile file dialog ---

SettingsContext* HookContext(HWND window) {
    auto* ctx = reinterpret_cast<SettingsContext*>(GetWindowLongPtrW(window, DWLP_USER));
    return ctx != nullptr && ctx->working != nullptr ? ctx : nullptr;
}

// The path the old-style dialog's folder list and name field name, into `path`
// (MAX_PATH characters). False when it does not fit: such a path could never be
// opened for the header check, so it is refused like a bad profile.
bool BuildChosenPath(HWND window, const WCHAR* name, WCHAR* path) {
    path[0] = 0;
    if (name[0] != 0 && name[1] == u':') return wtext::Copy(path, MAX_PATH, name) != 0;
    HWND folders = GetDlgItem(window, kIdc_FILE_LIST_1121);
    const LRESULT selected = SendMessageW(folders, LB_GETCURSEL, 0, 0);
    const LRESULT last = name[0] == u'\\' ? 0 : selected;
    for (LRESULT i = 0; i <= last; ++i) {
        const LRESULT length = SendMessageW(folders, LB_GETTEXTLEN, static_cast<WPARAM>(i), 0);
        if (length < 0 || length >= MAX_PATH) return false;
        WCHAR entry[MAX_PATH] = {};
        SendMessageW(folders, LB_GETTEXT, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(entry));
        if (!wtext::Append(path, MAX_PATH, entry)) return false;
        if (i > 0 && !wtext::Append(path, MAX_PATH, u"\\")) return false;
    }
    return wtext::Append(path, MAX_PATH, name) != 0;
}

UINT_PTR OnProfileOk(SettingsContext* ctx, HWND window) {
    ClearPendingFollowUp(ctx, 0, 0, 0, 1);
    WCHAR name[kNameChars] = {};
    GetDlgItemTextW(window, kIdc_FILE_EDIT_1152, name, kNameChars);
    for (const WCHAR* c = name; *c != 0; ++c)
        if (*c == u'*' || *c == u'?') return 0;
    WCHAR path[MAX_PATH];
    if (!BuildChosenPath(window, name, path) || CheckColorProfileHeader(path) == 0) {
        ShowWarningBox(ctx, window, kMessageProfileRefused);
        return 1;
    }
    SetDialogAccepted(ctx, 1);
    return 0;
}

}  // namespace

const ColourBindingRow* GetColourBindingTable() { return kColourBindings; }

int CheckColorProfileHeader(const WCHAR* path) {
    if (path == nullptr || path[0] == 0) return 0;
    HANDLE file = CreateFileW(path, GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) return 0;
    int accepted = 1;
    for (const HeaderField& field : kProfileHeader) {
        char bytes[4] = {};
        DWORD read = 0;
        if (SetFilePointer(file, field.offset, nullptr, FILE_BEGIN) == INVALID_SET_FILE_POINTER ||
            !ReadFile(file, bytes, 4, &read, nullptr) || read != 4 || std::memcmp(bytes, field.bytes, 4) != 0) {
            accepted = 0;
            break;
        }
    }
    CloseHandle(file);
    return accepted;
}

void SelectProfileInList(SettingsContext* ctx, int index) {
    DialogControlRow* control = ControlOf(ctx, kIdd_DIALOG_USER_ICMMODE, kIdc_USER_QUALITY_CHOICE_ICMMODE);
    FieldDescriptor* field = GetControlBoundField(control);
    if (field == nullptr) return;
    if (index >= 0 && index < GetCmmCount(ctx)) {
        WriteFieldValue(ctx, field, kCmmReferenceBase + static_cast<DWORD>(index));
        return;
    }
    HWND list = GetControlWindow(control);
    if (list == nullptr || SendMessageW(list, CB_GETCOUNT, 0, 0) <= 0) return;
    const auto option = static_cast<DWORD>(SendMessageW(list, CB_GETITEMDATA, 0, 0));
    // A stored profile's option names it by its reference, as every other selection does.
    if (option >= kFirstProfileOption && option - kFirstProfileOption < static_cast<DWORD>(GetCmmCount(ctx)))
        WriteFieldValue(ctx, field, kCmmReferenceBase + option - kFirstProfileOption);
    else
        SetFieldOptionValue(ctx, field, option);
}

UINT_PTR ColorProfileFileHookProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    // Only OK differs from the engine's own file dialogs: the chosen file must be a
    // profile. Setup, notifications, help, Cancel and the type list are the engine's.
    if (message == WM_COMMAND && LOWORD(wParam) == IDOK)
        if (SettingsContext* ctx = HookContext(window)) return OnProfileOk(ctx, window);
    return FileDialogHookProc(window, message, wParam, lParam);
}

}  // namespace qvexui

constinit const FeatureModule kUiCmmModuleRow = {0, nullptr, &qvexui::CmmDialogCommand, &qvexui::CmmDialogHook,
                                                 nullptr};

void SelectInterfaceCmmProfile(SettingsContext* ctx, int index) { qvexui::SelectProfileInList(ctx, index); }

bool IsInterfaceCmmProfileFileAcceptable(const WCHAR* path) { return qvexui::CheckColorProfileHeader(path) != 0; }
