// Row 9 of the interface library's module table: what the table-driven dialog engine
// cannot say with control rows alone on the advanced device page (the encryption key
// asked twice), the hidden maintenance and disk-limit dialogs, the version dialogs,
// the initial-settings page, the tray-name dialog, the paper combos of the preset and
// basic pages, the finish page's default button and the user-code confirmation. The
// codes the core's row 9 answers in every library still reach it through its row.

#include <algorithm>
#include <cstring>
#include <iterator>
#include <string>

#include "core/model/node_queries.h"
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
#include "core/settings/modules/chapters_module.h"
#include "core/settings/modules/module_rows.h"
#include "core/settings/setting_id_names.h"
#include "core/settings/settings_context.h"
#include "core/store/ini_files.h"
#include "core/store/job_control.h"
#include "core/store/job_control_item_names.h"
#include "core/store/message_texts.h"
#include "platform/dialogs.h"
#include "platform/profile.h"
#include "platform/prsht.h"
#include "platform/regtypes.h"
#include "platform/spooler.h"
#include "ui64/base/control_kind_names.h"
#include "ui64/base/ui_state.h"
#include "ui64/controls/kind_support.h"
#include "ui64/controls/tray_labels.h"
#include "ui64/controls/value_text.h"
#include "ui64/dialog/change_path.h"
#include "ui64/dialog/control_dispatch.h"
#include "ui64/dialog/control_help.h"
#include "ui64/dialog/control_refresh.h"
#include "ui64/dialog/control_states.h"
#include "ui64/dialog/control_tooltips.h"
#include "ui64/dialog/dialog_engine.h"
#include "ui64/dialog/dialog_launcher.h"
#include "ui64/dialog/engine_state.h"
#include "ui64/dialog/page_refills.h"
#include "ui64/intake/device_query.h"
#include "ui64/intake/job_control_calls.h"
#include "ui64/intake/job_control_side.h"
#include "ui64/messages/message_boxes.h"
#include "ui64/modules/advanced_module.h"
#include "ui64/modules/entry_checks.h"
#include "ui64/modules/module_rows.h"
#include "ui64/modules/option_list_rules.h"
#include "ui64/modules/settings_summary.h"
#include "ui64/modules/stamps_module.h"

namespace {

// Controls.
constexpr WORD kTrayLabels[] = {kIdc_INIT_STATIC_TRAY_2410, kIdc_INIT_STATIC_MULTITRAY, kIdc_INIT_STATIC_TRAY_2412,
                                kIdc_INIT_STATIC_TRAY_2413, kIdc_INIT_STATIC_TRAY_2538, kIdc_INIT_STATIC_TRAY_2566,
                                kIdc_INIT_STATIC_TRAY_2770, kIdc_INIT_STATIC_TRAY_2539, kIdc_INIT_STATIC_MANUALTRAY};
constexpr WORD kPaperCombos[] = {kIdc_PRESET_CHOICE_SOURCE, kIdc_PRESET_CHOICE_PAPERSIZE, kIdc_PRESET_CHOICE_PRINTSIZE,
                                 kIdc_BASIC_CHOICE_PRINTSIZE, kIdc_BASIC_CHOICE_SCALETYPE};
// Messages.
enum : WORD {
    kMessageKeysDiffer = 12014,
    kMessagePrintAreaChanged = 10056,
    kMessageA4FitMetric = 10100,
    kMessageA4FitInch = 10101,
    kMessageA4FitOn = 13923,
};
// Module commands and events of this row alone.
constexpr WORD kCommandQueryVersions = 250;
constexpr WORD kCommandRepeatRulePrompt = 324;
constexpr DWORD kDiskLimitRejected = 0xFFFFFFFF;      // the numeric box's mark of an invalid entry
constexpr ULONGLONG kMachineWithManualTray = 140;
constexpr DWORD kTextChars = 1025;

bool IsListed(const WORD* first, const WORD* last, WORD id) {
    for (; first != last; ++first)
        if (*first == id) return true;
    return false;
}

// The sheet's current page, when the page's parent is a sheet that names one.
DialogPage* CurrentSheetPage(SettingsContext* ctx, HWND page) {
    HWND sheet = page != nullptr ? GetParent(page) : nullptr;
    HWND current = sheet != nullptr ? reinterpret_cast<HWND>(SendMessageW(sheet, PSM_GETCURRENTPAGEHWND, 0, 0)) : nullptr;
    return current != nullptr ? FindDialogByWindow(ctx, current) : nullptr;
}

// Printer data `name` := value as a 4-byte number, or deleted when the value is 0.
void WriteSwitchPrinterData(SettingsContext* ctx, const WCHAR* name, DWORD value) {
    if (value == 0) DeletePrinterDataW(ctx->printer, name);
    else SetPrinterDataW(ctx->printer, name, REG_DWORD, reinterpret_cast<const BYTE*>(&value), sizeof value);
}

// --- Commands and events --------------------------------------------------------

// Command 324: the rule prompt of the control that sent the current page's last
// command, asked again.
void RepeatLastRulePrompt(SettingsContext* ctx) {
    DialogPage* page = FindDialogPage(ctx, ctx->currentDialogId);
    DialogControlRow* control = page != nullptr ? FindControlById(ctx, page, GetLastCommandId(ctx)) : nullptr;
    if (const ModelOffset node = static_cast<ModelOffset>(GetControlItemNode(control)); node != 0)
        ResolveNodeConflict(ctx, page, node);
}

// Event 14: the hidden maintenance dialog over the page whose flagged control was
// double-clicked, when the sheets were opened from the print path.
void OpenHiddenDialog(SettingsContext* ctx, const HiddenFunctionEvent* hidden) {
    auto* page = static_cast<DialogPage*>(hidden->dialog);
    if (page == nullptr || GetFieldValue(ctx, kId_qdmCallSrc) != 1) return;
    OpenSubDialog(ctx, kOpenSubDialog, kIdd_DIALOG_HIDDEN_FUNC, page->window);
    if (GetDialogAccepted(ctx) != 1) return;
    HWND sheet = page->window != nullptr ? GetParent(page->window) : nullptr;
    if (sheet == nullptr) return;
    const LRESULT current = SendMessageW(sheet, PSM_GETCURRENTPAGEHWND, 0, 0);
    SendMessageW(sheet, PSM_CHANGED, static_cast<WPARAM>(current), 0);
}

int AdvancedModuleCommand(SettingsContext* ctx, WORD code, void* data) {
    switch (code) {
    case kCommandQueryVersions: {
        const DialogPage* page = FindDialogPage(ctx, ctx->currentDialogId);
        QueryDeviceVersions(ctx, page != nullptr ? page->window : nullptr);
        ImportJobControlItems(ctx, kJobMask_UserCode);
        return 1;
    }
    case kCommandRepeatRulePrompt: RepeatLastRulePrompt(ctx); return 1;
    default: return kAdvancedModuleRow.command != nullptr ? kAdvancedModuleRow.command(ctx, code, data) : 0;
    }
}

// The image form's number, name and orientation are stored only with the form: they
// are greyed while "Store as an image form" is off. 1 greyed, 0 open, -1 not one of them.
int ImageFormControlGreyed(const SettingsContext* ctx, const DialogPage* page, WORD id) {
    if (page == nullptr || page->dialogId != kIdd_DIALOG_IMAGEOVERLAY) return -1;
    if (id != kIdc_IMAGEOVERLAY_EDIT_NUMBER && id != kIdc_IMAGEOVERLAY_EDIT_NAME && id != kIdc_IMAGEOVERLAY_RADIO_ORIENT_1 &&
        id != kIdc_IMAGEOVERLAY_RADIO_ORIENT_2)
        return -1;
    return GetFieldValue(ctx, kId_wdmImageFormJob) == 0 ? 1 : 0;
}

// The switch of the image form: its own command, then the dialog's controls looked at
// again, its fields greyed or opened by this module's answer.
int ImageFormDialog(SettingsContext* ctx, DialogPage* page, HWND, DialogControlRow* control, UINT message,
                    WPARAM wParam, LPARAM lParam) {
    if (control == nullptr || message != WM_COMMAND || control->controlId != kIdc_IMAGEOVERLAY_CHECK_JOB) return 0;
    DispatchControlCommand(ctx, page, control, wParam, lParam);
    RefreshDialogControls(ctx, page, 0);
    return 1;
}

int AdvancedModuleEvent(SettingsContext* ctx, DWORD event, void* record, void* data) {
    switch (event) {
    case kEventControlStateQuery:
        if (auto* query = static_cast<ControlStateQueryEvent*>(record); query != nullptr && query->control != nullptr) {
            auto* control = static_cast<DialogControlRow*>(query->control);
            const int greyed = ImageFormControlGreyed(ctx, static_cast<const DialogPage*>(query->dialog),
                                                      static_cast<WORD>(control->controlId));
            if (greyed >= 0) {
                SetControlGreyState(control, greyed != 0);
                query->answer = 1;
                return 1;
            }
        }
        return kAdvancedModuleRow.event != nullptr ? kAdvancedModuleRow.event(ctx, event, record, data) : 0;
    case kEventSubDialog14:
        if (record != nullptr) OpenHiddenDialog(ctx, static_cast<HiddenFunctionEvent*>(record));
        return 1;
    case kEventDeviceConfigWanted:
        // The dialog side queries with the progress window over the event's owner.
        if (auto* wanted = static_cast<DeviceConfigWantedEvent*>(record); wanted != nullptr)
            wanted->answer = static_cast<ULONGLONG>(
                static_cast<DWORD>(UpdateDeviceConfigWithProgress(ctx, static_cast<HWND>(wanted->progress))));
        return 1;
    default: return kAdvancedModuleRow.event != nullptr ? kAdvancedModuleRow.event(ctx, event, record, data) : 0;
    }
}

int AdvancedModuleDialogHook(SettingsContext* ctx, HWND dialog, void* control, UINT message, UINT_PTR wParam,
                             LONG_PTR lParam, void*) {
    return AdvancedDialogProc(ctx, dialog, control, message, wParam, lParam);
}

// --- Dialogs ------------------------------------------------------------------

// Version dialogs: a configured dummy version stands in for the real one while the
// dialog is open. The real text waits in the context's save area.
int VersionDialog(SettingsContext* ctx, HWND window, DialogControlRow* control, UINT message, WPARAM wParam) {
    if (control != nullptr) {
        if (control->controlId == kIdc_VERSION2_STATUS_LIST && message == WM_PAINT) BuildSettingsSummary(ctx, window, kIdc_VERSION2_STATUS_LIST);
        return 0;
    }
    InterfaceUiState* state = GetInterfaceUiState(ctx);
    FieldDescriptor* field = FindFieldDescriptor(ctx, kId_wdmDriverVersion);
    BYTE* value = GetFieldAddress(ctx, field);
    if (state == nullptr || value == nullptr) return 0;
    char* saved = state->versionSaveArea;
    const size_t size = GetPackedSize(field->packed) < sizeof state->versionSaveArea ? GetPackedSize(field->packed)
                                                                                      : sizeof state->versionSaveArea;
    if (message == WM_INITDIALOG) {
        WCHAR dummy[9] = {};
        GetPrivateProfileStringW(u"common", u"DummyVersion", u"", dummy, 9, GetDriverIniPath(ctx));
        std::memset(saved, 0, sizeof state->versionSaveArea);
        if (dummy[0] != 0) {
            std::memcpy(saved, value, size);
            SetFieldText(ctx, field, dummy);
        }
    } else if (message == WM_COMMAND && (LOWORD(wParam) == IDOK || LOWORD(wParam) == IDCANCEL) && saved[0] != 0) {
        // Cancel puts it back too: a dialog outside a snapshot would keep the dummy.
        BYTE whole[sizeof state->versionSaveArea] = {};
        std::memcpy(whole, saved, size);
        WriteFieldText(ctx, field, whole);
        std::memset(saved, 0, sizeof state->versionSaveArea);
    }
    return 0;
}

// The disk limit: the numeric box marks an entry it rejected, which keeps the dialog
// open; an accepted one goes to printer data.
int DiskLimitDialog(SettingsContext* ctx, HWND window, DialogControlRow* control, UINT message, WPARAM wParam) {
    if (control != nullptr) return control->controlId == kIdc_DISKLIMIT_EDIT_DISKLIMIT && message == WM_PASTE ? 1 : 0;
    if (message != WM_COMMAND || LOWORD(wParam) != IDOK) return 0;
    const auto limit = static_cast<DWORD>(GetFieldValue(ctx, kId_qdmDiskSpace));
    if (limit == kDiskLimitRejected) {
        FocusDialogControl(window, kIdc_DISKLIMIT_EDIT_DISKLIMIT);
        return 1;
    }
    SetPrinterDataW(ctx->printer, u"DiskLimit", REG_DWORD, reinterpret_cast<const BYTE*>(&limit), sizeof limit);
    return 0;
}

// The hidden maintenance switches go to printer data; the disk limit follows when
// its switch is on, and cancelling it keeps the hidden dialog open.
int HiddenDialog(SettingsContext* ctx, DialogPage* page, HWND window, DialogControlRow* control, UINT message,
                 WPARAM wParam) {
    if (control != nullptr || message != WM_COMMAND || LOWORD(wParam) != IDOK) return 0;
    WriteSwitchPrinterData(ctx, u"HXFSave", static_cast<DWORD>(GetFieldValue(ctx, kId_qdmHidden2Func3)));
    WriteSwitchPrinterData(ctx, u"QDFSave", static_cast<DWORD>(GetFieldValue(ctx, kId_qdmHidden2Func4)));
    if (GetFieldValue(ctx, kId_qdmHidden2Func5) != 0 &&
        OpenSubDialog(ctx, kOpenSubDialog, kIdd_DIALOG_DISKLIMIT, window) == IDCANCEL) {
        RefreshDialogControls(ctx, page, 1);
        return 1;
    }
    return 0;
}

// PSN_APPLY of the advanced page after the key box had the focus: the page's own
// rule, then with secure authentication the key typed a second time.
int ApplyAdvancedPage(SettingsContext* ctx, DialogPage* page, HWND window) {
    if (page->symbolKey != 0) {
        if (const ModelOffset node = FindSettingItemNode(ctx, static_cast<SHORT>(page->symbolKey)); node != 0) {
            DialogControlRow carrier{};
            SetControlItemNode(&carrier, node);
            if (ApplyControlChange(ctx, page, &carrier, 0, 0) != 0) {
                DialogPage* current = CurrentSheetPage(ctx, window);
                RefreshDialogControls(ctx, current != nullptr ? current : page, 1);
                SetWindowLongPtrW(window, DWLP_MSGRESULT, PSNRET_INVALID_NOCHANGEPAGE);
                return 1;
            }
        }
    }
    SetWindowLongPtrW(window, DWLP_MSGRESULT, PSNRET_NOERROR);
    WCHAR key[kTextChars];
    ReadSettingText(ctx, kId_wdmAuthenticationNetworkKey, key);
    const bool hasKey = key[0] != 0;
    key[0] = 0;
    if (GetFieldValue(ctx, kId_qdmPrnFuncAuthenticationMode) != 0 &&
        GetFieldValue(ctx, kId_qdmPrnFuncAuthenticationSecureMode) != 0 && hasKey &&
        !ConfirmSecretText(ctx, window, kId_wdmAuthenticationNetworkKey, kId_wdmChkAuthenticationNetworkKey,
                           kIdd_DIALOG_NETWORK_KEY_INPUT, kMessageKeysDiffer)) {
        DialogPage* current = CurrentSheetPage(ctx, window);
        if (current == page) FocusDialogControl(window, kIdc_ADVANCED_EDIT_NETWORK_KEY);
        RefreshDialogControls(ctx, current != nullptr ? current : page, 1);
        SetWindowLongPtrW(window, DWLP_MSGRESULT, PSNRET_INVALID_NOCHANGEPAGE);
        return 1;
    }
    ClearUpdateFlags(ctx, kUpdateNetworkKeyFocused);
    return 0;
}

// The advanced page: the key box takes printable ASCII only and no paste; a check box
// is dispatched only when its state and its setting disagree.
int AdvancedPage(SettingsContext* ctx, DialogPage* page, HWND window, DialogControlRow* control, UINT message,
                 WPARAM wParam, LPARAM lParam) {
    if (control == nullptr) {
        if (message != WM_NOTIFY) return 0;
        UpdateControlTooltip(ctx, nullptr, window, 0, 0);
        const auto* header = reinterpret_cast<const NMHDR*>(lParam);
        if (header == nullptr) return 0;
        if (header->code == PSN_RESET) ClearUpdateFlags(ctx, kUpdateNetworkKeyFocused);
        if (header->code == PSN_APPLY && (GetUpdateFlags(ctx) & kUpdateNetworkKeyFocused) != 0)
            return ApplyAdvancedPage(ctx, page, window);
        return 0;
    }
    if (control->controlId == kIdc_ADVANCED_EDIT_NETWORK_KEY) {
        switch (message) {
        case WM_SETFOCUS: AddUpdateFlags(ctx, kUpdateNetworkKeyFocused); return 0;
        case WM_CHAR: return wParam != 8 && (wParam < 0x20 || wParam > 0x7E) ? 1 : 0;
        case WM_PASTE: return 1;
        case WM_COMMAND:
            if (HIWORD(wParam) != EN_CHANGE && HIWORD(wParam) != EN_UPDATE) return 0;
            DispatchControlCommand(ctx, page, control, wParam, lParam);
            return 1;
        default: return 0;
        }
    }
    if (message != WM_COMMAND) return 0;
    const bool checked = SendMessageW(GetControlWindow(control), BM_GETCHECK, 0, 0) == BST_CHECKED;
    const FieldDescriptor* field = GetControlBoundField(control);
    if (field == nullptr) return 0;
    const ULONGLONG value = ReadFieldValue(ctx, field);
    if ((!checked && value == 1) || (checked && value == 0)) {
        DispatchControlCommand(ctx, page, control, wParam, lParam);
        return 1;
    }
    return 0;
}

// The paper combos of the preset and basic pages mark the sheet changed and refill
// the page after their change.
int PaperCombo(SettingsContext* ctx, DialogPage* page, HWND window, DialogControlRow* control, UINT message,
               WPARAM wParam, LPARAM lParam) {
    if (control == nullptr || message != WM_COMMAND || HIWORD(wParam) != CBN_SELCHANGE ||
        !IsListed(std::begin(kPaperCombos), std::end(kPaperCombos), static_cast<WORD>(control->controlId)))
        return 0;
    DispatchControlCommand(ctx, page, control, wParam, lParam);
    if (HWND sheet = GetParent(window); sheet != nullptr) SendMessageW(sheet, PSM_CHANGED, reinterpret_cast<WPARAM>(window), 0);
    RefreshDialogControls(ctx, page, 1);
    return 1;
}

// The finish page's default button; with the default locked, the staple and punch
// types follow their items' transacts.
int FinishDefaultButton(SettingsContext* ctx, DialogPage* page, DialogControlRow* control, UINT message,
                        WPARAM wParam, LPARAM lParam) {
    if (control == nullptr || control->controlId != kIdc_FINISH_BUTTON_DEFAULT || message != WM_COMMAND) return 0;
    DispatchControlCommand(ctx, page, control, wParam, lParam);
    if (IsDefaultLocked(ctx) != 0) {
        auto transact = [&](WORD id) {
            const auto node = static_cast<ModelOffset>(GetControlItemNode(FindControlById(ctx, page, id)));
            if (node != 0) RunItemTransact(node, ctx);
        };
        if (GetFieldValue(ctx, kId_qdmFuncSelectStaple) != 0) transact(kIdc_FINISH_CHOICE_STAPLE);
        if (GetFieldValue(ctx, kId_qdmFuncSelectPunch) != 0) transact(kIdc_FINISH_CHOICE_PUNCH);
    }
    return 1;
}

// Machines with a manual tray show the multi-tray label where the manual-tray label sits.
void MoveMultiTrayLabel(HWND window) {
    HWND multi = GetDlgItem(window, kIdc_INIT_STATIC_MULTITRAY), manual = GetDlgItem(window, kIdc_INIT_STATIC_MANUALTRAY);
    if (multi == nullptr || manual == nullptr) return;
    RECT rect{};
    GetWindowRect(manual, &rect);
    MapWindowPoints(nullptr, window, reinterpret_cast<POINT*>(&rect), 2);
    MoveWindow(multi, rect.left, rect.top, rect.right - rect.left, rect.bottom - rect.top, TRUE);
    InvalidateRect(multi, nullptr, TRUE);
}

// Shows or hides control `id` of `page`, and keeps it so through the page's refreshes.
void SetOffered(SettingsContext* ctx, DialogPage* page, HWND window, WORD id, bool offered) {
    DialogControlRow* control = FindControlById(ctx, page, id);
    if (control != nullptr) {
        const DWORD flags = GetControlInfoFlags(control) & ~kControlInfoNotOffered;
        SetControlInfoFlags(control, offered ? flags : flags | kControlInfoNotOffered);
    }
    ShowWindow(GetDlgItem(window, id), offered ? SW_SHOW : SW_HIDE);
}

// The paper trays the initial-settings page names when the printer reports them (the
// trays of the installed-options dialog's tray list that the rules leave offered), by
// their option, each with the label that shows it; the bypass tray has its own row
// with its paper list.
constexpr struct {
    DWORD option;
    WORD label;
} kReportedTrayLabels[] = {{2, kIdc_INIT_STATIC_TRAY_2410},
                           {3, kIdc_INIT_STATIC_TRAY_2412},
                           {5, kIdc_INIT_STATIC_TRAY_2413},
                           {6, kIdc_INIT_STATIC_TRAY_2566}};

// Shows the label of each tray the printer offers, named as the model names it with
// the paper reported in it, one under the other from the first label's place, and
// hides the others.
void ShowReportedTrays(SettingsContext* ctx, DialogPage* page, HWND window) {
    DialogPage* options = FindDialogPage(ctx, kIdd_DIALOG_OPTION);
    DialogControlRow* source = options != nullptr ? FindControlById(ctx, options, kIdc_OPTION_CHOICE_SOURCE) : nullptr;
    const ModelOffset item = source != nullptr ? GetControlOrSettingItem(ctx, source) : 0;
    bool offered[std::size(kReportedTrayLabels)] = {};
    ForEachOfferedOption(ctx, item, [&](DWORD option) {
        for (size_t i = 0; i < std::size(kReportedTrayLabels); ++i) offered[i] |= kReportedTrayLabels[i].option == option;
        return true;
    });
    // The labels' places in the template, top to bottom; the shown ones take them in turn.
    RECT places[std::size(kReportedTrayLabels)] = {};
    for (size_t i = 0; i < std::size(kReportedTrayLabels); ++i) {
        HWND label = GetDlgItem(window, kReportedTrayLabels[i].label);
        if (label == nullptr) return;
        GetWindowRect(label, &places[i]);
        MapWindowPoints(nullptr, window, reinterpret_cast<POINT*>(&places[i]), 2);
    }
    // The hidden labels take the places left after the shown ones, so that the page
    // keeps every place for the next query's answer.
    std::sort(std::begin(places), std::end(places), [](const RECT& a, const RECT& b) { return a.top < b.top; });
    size_t next = 0;
    for (const bool shown : {true, false}) {
        for (size_t i = 0; i < std::size(kReportedTrayLabels); ++i) {
            if (offered[i] != shown) continue;
            HWND label = GetDlgItem(window, kReportedTrayLabels[i].label);
            const RECT& at = places[next++];
            MoveWindow(label, at.left, at.top, at.right - at.left, at.bottom - at.top, TRUE);
            SetOffered(ctx, page, window, kReportedTrayLabels[i].label, shown);
        }
    }
    for (size_t i = 0; i < std::size(kReportedTrayLabels); ++i) {
        if (!offered[i]) continue;
        HWND label = GetDlgItem(window, kReportedTrayLabels[i].label);
        // The tray as the model names it, and the paper the printer reported in it.
        WCHAR name[128] = {}, paper[128] = {};
        LoadMessageText(ctx, kReportedTrayLabels[i].option, name, 128, TRUE);
        const TrayBitRow* bit = FindTrayBitRow(kReportedTrayLabels[i].option);
        if (bit != nullptr && bit->optionId != 0 && bit->bit >= 0 && bit->bit < 7)
            LoadMessageText(ctx, MapValueToStringId(GetFieldOptionValueById(ctx, static_cast<WORD>(kId_qdmTray1Paper + bit->bit))),
                            paper, 128, TRUE);
        std::u16string words(name);
        if (paper[0] != 0) words += u": " + std::u16string(paper);
        if (!words.empty()) SetWindowTextW(label, words.c_str());
    }
}

// The initial-settings page.
int InitPage(SettingsContext* ctx, DialogPage* page, HWND window, DialogControlRow* control, UINT message,
             WPARAM wParam) {
    if (control == nullptr) {
        if (message == WM_INITDIALOG && GetFieldValue(ctx, kId_qdmMachineID) == kMachineWithManualTray)
            MoveMultiTrayLabel(window);
        if (message == WM_INITDIALOG) ShowReportedTrays(ctx, page, window);
        return 0;
    }
    HWND box = GetControlWindow(control);
    switch (control->controlId) {
    case kIdc_INIT_BUTTON_OPTION:
        if (message != WM_COMMAND) return 0;
        if (UpdateDeviceConfigWithProgress(ctx, window) != 0) {
            ShowReportedTrays(ctx, page, window);
            return 0;
        }
        // A failed query leaves the printer to be asked again next time.
        SetFieldValue(ctx, kId_qdmBiDirect, 1);
        ShowDeviceQueryFailedMessage(ctx, window);
        return 1;
    case kIdc_OTHERS_BUTTON_VERSION:
        if (message == WM_COMMAND) {
            QueryDeviceVersions(ctx, window);
            ImportJobControlItems(ctx, kJobMask_UserCode);
        }
        return 0;
    case kIdc_INIT_CHOICE_PRINTAREA:
        if (message == WM_COMMAND && HIWORD(wParam) == CBN_SELCHANGE && box != nullptr) {
            const LRESULT index = SendMessageW(box, CB_GETCURSEL, 0, 0);
            const LRESULT data = SendMessageW(box, CB_GETITEMDATA, static_cast<WPARAM>(index), 0);
            const FieldDescriptor* field = GetControlBoundField(control);
            const ULONGLONG current = field != nullptr ? GetFieldOptionValue(ctx, field) : GetFieldValue(ctx, kId_qdmExtPrintArea);
            if (index >= 0 && static_cast<ULONGLONG>(data) != current) ShowWarningBox(ctx, window, kMessagePrintAreaChanged);
        }
        return 0;
    case kIdc_INIT_GROUP_OPTION:
        for (WORD id : kTrayLabels) PaintTrayLabelControl(ctx, page, FindControlById(ctx, page, id), message);
        return 0;
    case kIdc_PRINTTYPE_EDIT_USERID2:
        return message == WM_PASTE && IsPasteRefused(FindEntryBox(kIdc_PRINTTYPE_EDIT_USERID2), window) ? 1 : 0;
    case kIdc_INIT_BUTTON_USERCODE:
        if (message == WM_COMMAND) {
            OpenJobControl(ctx);
            OpenJobControlDialog(ctx);
            CloseJobControl(ctx);
        }
        return 0;
    case kIdc_INIT_CHOICE_A4FIT:
        if (message == WM_PAINT && box != nullptr && IsWindowVisible(box) != FALSE) {
            const WORD caption = GetFieldValue(ctx, kId_qdmPaperFitType) == 1 ? kMessageA4FitOn
                                 : IsInchRegion(ctx) != 0                      ? kMessageA4FitInch
                                                                               : kMessageA4FitMetric;
            WCHAR text[kTextChars] = {};
            LoadMessageText(ctx, caption, text, static_cast<int>(kTextChars), FALSE);
            SetWindowTextW(box, text);
        }
        return 0;
    default: return static_cast<int>(PaintTrayLabelControl(ctx, page, control, message));
    }
}

// Moves `window`'s child `id` down by `dy` pixels.
void MoveChildDown(HWND window, WORD id, LONG dy) {
    HWND child = GetDlgItem(window, id);
    if (child == nullptr || dy == 0) return;
    RECT rect{};
    GetWindowRect(child, &rect);
    MapWindowPoints(nullptr, window, reinterpret_cast<POINT*>(&rect), 2);
    MoveWindow(child, rect.left, rect.top + dy, rect.right - rect.left, rect.bottom - rect.top, TRUE);
}

// The rectangle of `window`'s child `id` in the dialog's pixels.
RECT ChildRect(HWND window, WORD id) {
    RECT rect{};
    GetWindowRect(GetDlgItem(window, id), &rect);
    MapWindowPoints(nullptr, window, reinterpret_cast<POINT*>(&rect), 2);
    return rect;
}

// Takes `dy` pixels out of the tray-name group's bottom, the rows of the trays the
// model lacks: the group ends below its last box. Opened as a dialog, its buttons
// move up with it and the window loses the same height; as a page the sheet keeps
// its size.
void CloseUpTrayNameGroup(HWND window, LONG dy) {
    HWND group = GetDlgItem(window, kIdc_PRINTPOST_GROUP);
    if (group == nullptr || dy <= 0) return;
    const RECT frame = ChildRect(window, kIdc_PRINTPOST_GROUP);
    MoveWindow(group, frame.left, frame.top, frame.right - frame.left, frame.bottom - frame.top - dy, TRUE);
    if ((GetWindowLongPtrW(window, GWL_STYLE) & WS_CHILD) != 0) return;
    for (const WORD button : {WORD{IDOK}, WORD{IDCANCEL}, WORD{kIdc_BUTTON_HELP}}) MoveChildDown(window, button, -dy);
    RECT outer{};
    GetWindowRect(window, &outer);
    SetWindowPos(window, nullptr, 0, 0, outer.right - outer.left, outer.bottom - outer.top - dy,
                 SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
}

// The tray-name dialog offers a box for each output tray of the model that the
// installed units leave offered, labelled with the tray's own name: box n names the
// trays whose text takes the n-th tray name. The other boxes are hidden, the shown
// ones close up from the top and the group closes up under them.
void ShowModelTrayBoxes(SettingsContext* ctx, DialogPage* page, HWND window) {
    constexpr int kBoxes = 9;
    DialogPage* basic = FindDialogPage(ctx, kIdd_BASIC);
    DialogControlRow* trays = basic != nullptr ? FindControlById(ctx, basic, kIdc_BASIC_CHOICE_OUTPUTTRAY) : nullptr;
    DWORD trayOf[kBoxes] = {};
    ForEachOfferedOption(ctx, trays != nullptr ? GetControlOrSettingItem(ctx, trays) : 0, [&](DWORD option) {
        const MessageValueRow* row = FindMessageValueRow(option);
        if (row != nullptr && row->kind == kMessageTrayName && row->settingId >= kId_wdmPrintPostTray1Name &&
            row->settingId < kId_wdmPrintPostTray1Name + kBoxes && trayOf[row->settingId - kId_wdmPrintPostTray1Name] == 0)
            trayOf[row->settingId - kId_wdmPrintPostTray1Name] = option;
        return true;
    });
    auto boxOf = [](int n) { return static_cast<WORD>(kIdc_PRINTPOST_EDIT_TRAYNAME1 + 2 * n); };
    // A box's label is the row directly before it.
    auto labelOf = [&](int n) -> WORD {
        const DialogControlRow* box = FindControlById(ctx, page, boxOf(n));
        if (box == nullptr || box == page->controls || GetControlKind(box - 1) != kKindStaticText) return 0;
        return static_cast<WORD>((box - 1)->controlId);
    };
    auto topOf = [&](WORD id) {
        RECT rect{};
        GetWindowRect(GetDlgItem(window, id), &rect);
        MapWindowPoints(nullptr, window, reinterpret_cast<POINT*>(&rect), 2);
        return rect.top;
    };
    for (int n = 0; n < kBoxes; ++n)
        if (labelOf(n) == 0 || GetDlgItem(window, labelOf(n)) == nullptr || GetDlgItem(window, boxOf(n)) == nullptr) return;
    LONG places[kBoxes] = {};
    for (int n = 0; n < kBoxes; ++n) places[n] = topOf(labelOf(n));
    // The group keeps the room it leaves below its last box, whatever the height of
    // the rows above it.
    const LONG below = ChildRect(window, kIdc_PRINTPOST_GROUP).bottom - ChildRect(window, boxOf(kBoxes - 1)).bottom;
    int next = 0, last = -1;
    for (int n = 0; n < kBoxes; ++n) {
        const bool shown = trayOf[n] != 0;
        SetOffered(ctx, page, window, labelOf(n), shown);
        SetOffered(ctx, page, window, boxOf(n), shown);
        if (!shown) continue;
        WCHAR name[128] = {};
        LoadMessageText(ctx, trayOf[n], name, 120, FALSE);
        if (name[0] != 0) {
            std::u16string label(name);
            label += u":";
            SetWindowTextW(GetDlgItem(window, labelOf(n)), label.c_str());
        }
        const LONG dy = places[next++] - places[n];
        MoveChildDown(window, labelOf(n), dy);
        MoveChildDown(window, boxOf(n), dy);
        last = n;
    }
    if (last >= 0 && next < kBoxes)
        CloseUpTrayNameGroup(window, ChildRect(window, kIdc_PRINTPOST_GROUP).bottom -
                                         (ChildRect(window, boxOf(last)).bottom + below));
}

// The tray-name dialog: which name box has the focus picks the tray the page shows;
// a changed name refills the output-tray combos.
int TrayNameDialog(SettingsContext* ctx, DialogPage* page, HWND dialog, DialogControlRow* control, UINT message,
                   WPARAM wParam, LPARAM lParam) {
    if (control == nullptr && message == WM_INITDIALOG && dialog != nullptr) ShowModelTrayBoxes(ctx, page, dialog);
    const WORD id = control != nullptr ? static_cast<WORD>(control->controlId) : 0;
    if (id < kIdc_PRINTPOST_EDIT_TRAYNAME1 || id > kIdc_PRINTPOST_EDIT_TRAYNAME9 || (id - kIdc_PRINTPOST_EDIT_TRAYNAME1) % 2 != 0) return 0;
    const DWORD tray = (id - kIdc_PRINTPOST_EDIT_TRAYNAME1) / 2 + 1U;
    switch (message) {
    case WM_SETFOCUS:
    case WM_KILLFOCUS:
        SetFieldOptionValueById(ctx, kId_wdmPrintPostTrayNo, message == WM_SETFOCUS ? tray : 0);
        RefreshDialogControls(ctx, page, 0);
        return 0;
    case WM_COMMAND:
        if (HIWORD(wParam) != EN_CHANGE) return 0;
        DispatchControlCommand(ctx, page, control, wParam, lParam);
        ReinitOutputTrayCombos(ctx);
        return 1;
    default: return 0;
    }
}

}  // namespace

constinit const FeatureModule kUiAdvancedModuleRow = {0, nullptr, &AdvancedModuleCommand, &AdvancedModuleDialogHook,
                                                      &AdvancedModuleEvent};

int AdvancedDialogProc(SettingsContext* ctx, HWND dialog, void* row, UINT message, WPARAM wParam, LPARAM lParam) {
    if (ctx == nullptr) return 0;
    auto* control = static_cast<DialogControlRow*>(row);
    DialogPage* page = dialog != nullptr ? FindDialogByWindow(ctx, dialog) : nullptr;
    if (message == kMsgRuleAnswered) return FocusAfterRuleAlert(ctx, page, static_cast<WORD>(wParam));
    if (page == nullptr) return 0;
    if (control != nullptr && message == WM_COMMAND && LOWORD(wParam) != static_cast<WORD>(control->controlId))
        return 0;
    const auto id = static_cast<WORD>(page->dialogId);
    if (IsEntryCheckDialog(ctx, id)) return HandleEntryChecks(ctx, page, control, message, wParam, lParam);
    switch (id) {
    case kIdd_DIALOG_VERSION:
    case kIdd_DIALOG_VERSION2: return VersionDialog(ctx, dialog, control, message, wParam);
    case kIdd_DIALOG_DISKLIMIT: return DiskLimitDialog(ctx, dialog, control, message, wParam);
    case kIdd_DIALOG_HIDDEN_FUNC: return HiddenDialog(ctx, page, dialog, control, message, wParam);
    case kIdd_DIALOG_PERFECTBIND:
    case kIdd_DIALOG_CUTFOREEDGE:
        return control != nullptr &&
                       HandleNumericEditFields(ctx, dialog, control->controlId, message, wParam, lParam) == 1
                   ? 1
                   : 0;
    case kIdd_ADVANCED:
        if (IsFeatureCompiledIn(ctx, kFeatureAuthentication) == 0) return 0;
        return AdvancedPage(ctx, page, dialog, control, message, wParam, lParam);
    case kIdd_PRESET:
    case kIdd_BASIC: return PaperCombo(ctx, page, dialog, control, message, wParam, lParam);
    case kIdd_FINISH:
        if (IsFeatureCompiledIn(ctx, kFeatureAdminLocks) == 0) return 0;
        return FinishDefaultButton(ctx, page, control, message, wParam, lParam);
    case kIdd_DIALOG_INIT: return InitPage(ctx, page, dialog, control, message, wParam);
    case kIdd_DIALOG_IMAGEOVERLAY: return ImageFormDialog(ctx, page, dialog, control, message, wParam, lParam);
    case kIdd_DIALOG_PRINTPOST: return TrayNameDialog(ctx, page, dialog, control, message, wParam, lParam);
    case kIdd_DIALOG_USERCODE_INPUT:
        if (control != nullptr || message != WM_COMMAND || LOWORD(wParam) != IDOK) return 0;
        return OpenSubDialog(ctx, kOpenSubDialog, kIdd_DIALOG_USERCODE_CONFIRMATION, dialog) == IDNO ? 1 : 0;
    default: return 0;
    }
}
