// Entry checks of the boxes whose texts travel to the printer in the job: what may
// be typed or pasted into them, the second entry of a password before it is
// accepted, where a merge file may be placed, the authentication data handed to the
// job-control store, and which box gets the focus after a rule alert. Passwords and
// keys are only compared in memory here; the buffers that held them are wiped.

#include "ui64/modules/entry_checks.h"

#include <iterator>
#include <string>

#include "core/settings/bit_word_names.h"
#include "core/settings/build_switches.h"
#include "core/settings/companion_tables.h"
#include "core/settings/control_fields.h"
#include "core/settings/dialog_id_names.h"
#include "core/settings/field_access.h"
#include "core/settings/field_catalogue.h"
#include "core/settings/field_helpers.h"
#include "core/settings/setting_id_names.h"
#include "core/settings/settings_context.h"
#include "core/settings/text_buffers.h"
#include "core/store/ini_files.h"
#include "core/store/job_control_item_names.h"
#include "core/store/printer_sections.h"
#include "platform/codepage.h"
#include "platform/dialogs.h"
#include "platform/files.h"
#include "platform/handles.h"
#include "platform/heap.h"
#include "platform/system.h"
#include "ui64/base/ui_switches.h"
#include "ui64/dialog/change_path.h"
#include "ui64/dialog/control_dispatch.h"
#include "ui64/dialog/dialog_engine.h"
#include "ui64/dialog/dialog_launcher.h"
#include "ui64/intake/job_control_calls.h"
#include "ui64/intake/job_control_side.h"
#include "ui64/messages/message_boxes.h"
#include "ui64/modules/advanced_module.h"

namespace {

constexpr EntryBox kEntryBoxes[] = {
#include "ui64/modules/entry_boxes.inc"
};
static_assert(std::size(kEntryBoxes) == kEntryBoxCount);

// Messages.
enum : WORD {
    kMessagePasswordsDiffer = 10034,
    kMessageMergeFileExists = 10050,
    kMessageMergeNameInvalid = 10051,
    kMessageAuthPasswordsDiffer = 12013,
    kMessageAuthUserNameEmpty = 12015,
};

// Which box gets the focus after an alert of which message, per dialog; focus 0 is
// the password box of the current job type, emptied first. Any other message of
// dialog 1019 falls to its row with string id 0.
struct AlertFocusRow {
    WORD dialogId;
    WORD stringId;
    WORD focus;
};
constexpr AlertFocusRow kAlertFocusRows[] = {
    {kIdd_DIALOG_PRINTTYPE, 10003, kIdc_PRINTTYPE_EDIT_USERID2},         // proof print without a user id
    {kIdd_DIALOG_PRINTTYPE, 10004, kIdc_PRINTTYPE_EDIT_USERID2},         // locked print
    {kIdd_DIALOG_PRINTTYPE, 12025, kIdc_PRINTTYPE_EDIT_USERID2},         // hold
    {kIdd_DIALOG_PRINTTYPE, 12026, kIdc_PRINTTYPE_EDIT_USERID2},         // save
    {kIdd_DIALOG_PRINTTYPE, 12031, kIdc_PRINTTYPE_EDIT_USERID2},         // print and save
    {kIdd_DIALOG_PRINTTYPE, 0, 0},
    {kIdd_DIALOG_AUTHENTICATION, 12015, kIdc_AUTHENTICATION_EDIT_USER},
    {kIdd_DIALOG_AUTHENTICATION, 12016, kIdc_AUTHENTICATION_EDIT_PASSWORD},
    {kIdd_DIALOG_POP_BILLINGCODE, 14041, kIdc_POP_EDIT_BILLINGCODE},
    {kIdd_DIALOG_POP_AUTHENTICATION, 12015, kIdc_POP_EDIT_USERNAME},
};

// The texts of the job type that carry the system's character set.
struct JobTypeTexts {
    DWORD method;
    WORD boxes[2];
};
constexpr JobTypeTexts kJobTypeTexts[] = {
    {3, {kIdc_PRINTTYPE_EDIT_OWNER, kIdc_PRINTTYPE_EDIT_DOCUMENT}},
    {5, {kIdc_PRINTTYPE_EDIT_NAME, 0}},
    {8, {kIdc_PRINTTYPE_EDIT_NAME_HOLD, 0}},
    {9, {kIdc_PRINTTYPE_EDIT_NAME_SAVE, 0}},
    {10, {kIdc_PRINTTYPE_EDIT_NAME_PRINT_AND_SAVE, 0}},
};

// Characters a merge file name may not hold.
constexpr char16_t kForbiddenNameChars[] = u"\\/:;,*?\"<>|";

void WipeText(WCHAR* text, DWORD chars) {
    volatile WCHAR* p = text;
    for (DWORD i = 0; i < chars; ++i) p[i] = 0;
}

bool IsAsciiLetterOrDigit(WORD c) { return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }

bool IsBillingChar(WORD c) { return IsAsciiLetterOrDigit(c) || c == '-'; }

// The password box of job type `method`.
WORD PasswordBoxOf(ULONGLONG method) {
    switch (method) {
    case 1: return kIdc_PRINTTYPE_EDIT_PASSWORD;
    case 3: return kIdc_PRINTTYPE_EDIT_PASSWORD_STORED;
    case 9: return kIdc_PRINTTYPE_EDIT_PASSWORD_SAVE;
    default: return kIdc_PRINTTYPE_EDIT_PASSWORD_PRINT_AND_SAVE;
    }
}

bool IsJobPasswordBox(WORD id) {
    return id == kIdc_PRINTTYPE_EDIT_PASSWORD || id == kIdc_PRINTTYPE_EDIT_PASSWORD_STORED || id == kIdc_PRINTTYPE_EDIT_PASSWORD_SAVE ||
           id == kIdc_PRINTTYPE_EDIT_PASSWORD_PRINT_AND_SAVE;
}

// Copies at most `bytes` bytes of the clipboard's ANSI text into a zeroed block of
// bytes + 1; null when there is nothing to judge. The caller frees the block.
BYTE* ReadClipboardText(HWND owner, DWORD bytes) {
    if (OpenClipboard(owner) == FALSE) return nullptr;
    BYTE* copy = nullptr;
    if (HANDLE data = GetClipboardData(CF_TEXT); data != nullptr) {
        const auto* text = static_cast<const BYTE*>(GlobalLock(data));
        if (text != nullptr) {
            copy = static_cast<BYTE*>(AllocZeroedBuffer(bytes + 1));
            const SIZE_T size = GlobalSize(data);
            const SIZE_T count = size < bytes ? size : bytes;
            for (SIZE_T i = 0; copy != nullptr && i < count; ++i) copy[i] = text[i];
            GlobalUnlock(data);
        }
    }
    CloseClipboard();
    return copy;
}

// Whether one byte of pasted text breaks `rule` (DBCS lead bytes are decided before).
bool IsPastedByteRefused(EntryPasteRule rule, BYTE b) {
    switch (rule) {
    case kPasteAlnum: return !IsAsciiLetterOrDigit(b);
    case kPasteNoQuote: return b == '"';
    case kPasteClass1: return IsAllowedInputChar(b, kInputIniText) == 0;
    case kPasteBilling: return !IsBillingChar(b);
    case kPasteBillingSwitch: return IsBuildSwitchOn(kSwitchBillingCodeCharacters) != 0 ? !IsBillingChar(b) : b == '"';
    default: return false;
    }
}

// The box's setting carries a change mark and the box is not greyed.
bool IsEditedAndEnabled(SettingsContext* ctx, DialogControlRow* control, const EntryBox* box) {
    const FieldDescriptor* field = GetControlBoundField(control);
    if (field == nullptr) field = FindFieldDescriptor(ctx, box->settingId);
    return field != nullptr && (field->flags & kWriteStateMask) != 0 && (GetControlState(control) & kControlDisplayMask) == 0;
}

// The OK button's own rule check refuses.
bool OkRuleRefuses(SettingsContext* ctx, DialogPage* page) {
    DialogControlRow* ok = FindControlById(ctx, page, IDOK);
    return ok != nullptr && ApplyControlChange(ctx, page, ok, 0, 0) != 0;
}

// Empties setting `id` and puts the focus on box `box`.
void EmptyAndFocus(SettingsContext* ctx, HWND window, WORD id, WORD box) {
    SetFieldValue(ctx, id, 0);
    SetDlgItemTextW(window, box, u"");
    FocusDialogControl(window, box);
}

// The merge folder: "DrvDefJobMergePath" with a leading "<OS>" as the Windows folder
// and a leading "<OSDRIVE>" as its drive.
std::u16string MergeFolder(SettingsContext* ctx) {
    WCHAR raw[261] = {};
    ReadIniString(GetPrinterSectionName(ctx), u"DrvDefJobMergePath", u"<OS>\\Temp\\Qmp", raw, 261,
                  GetUserIniPath(ctx));
    WCHAR windows[MAX_PATH + 1] = {};
    GetWindowsDirectoryW(windows, MAX_PATH + 1);
    const std::u16string text = raw;
    constexpr std::u16string_view kOs = u"<OS>", kOsDrive = u"<OSDRIVE>";
    if (text.starts_with(kOs)) return windows + text.substr(kOs.size());
    if (text.starts_with(kOsDrive)) return std::u16string(windows).substr(0, 2) + text.substr(kOsDrive.size());
    return text;
}

// The merge file of job type 5 must be a plain name of a file not yet in the merge
// folder; the message that refuses it, or 0.
WORD CheckMergeFile(SettingsContext* ctx) {
    WCHAR name[kEntryTextChars];
    ReadSettingText(ctx, kId_qdmMergeFileName, name);
    if (name[0] == 0) return 0;
    for (const WCHAR* c = name; *c != 0; ++c)
        if (std::u16string_view(kForbiddenNameChars).find(*c) != std::u16string_view::npos) return kMessageMergeNameInvalid;
    WCHAR ext[261] = {};
    ReadIniString(GetPrinterSectionName(ctx), u"DrvDefJobMergeFileExt", u"qmp", ext, 261, GetUserIniPath(ctx));
    const std::u16string path = MergeFolder(ctx) + u"\\" + name + u"." + ext;
    HANDLE file = CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING,
                              FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) return 0;
    CloseHandle(file);
    return kMessageMergeFileExists;
}

// OK of the job-type dialog: the password typed twice, the merge file, the character
// set of the job's texts. 1 keeps the dialog open.
int AcceptJobType(SettingsContext* ctx, DialogPage* page, HWND window) {
    const ULONGLONG method = GetFieldValue(ctx, kId_qdmPrnMethod);
    if ((GetUpdateFlags(ctx) & kUpdateJobPasswordEdited) != 0) {
        const EntryBox* box = FindEntryBox(PasswordBoxOf(method));
        if (OkRuleRefuses(ctx, page)) return 1;
        if (!ConfirmSecretText(ctx, window, box->settingId, kId_Row1639, kIdd_DIALOG_PASSWORD_INPUT,
                               kMessagePasswordsDiffer)) {
            EmptyAndFocus(ctx, window, box->settingId, box->controlId);
            return 1;
        }
        ClearUpdateFlags(ctx, kUpdateJobPasswordEdited);
    }
    if (method == 5) {
        if (const WORD error = CheckMergeFile(ctx); error != 0) {
            ShowWarningBox(ctx, window, error);
            FocusDialogControl(window, kIdc_PRINTTYPE_EDIT_NAME);
            return 1;
        }
    }
    for (const JobTypeTexts& row : kJobTypeTexts) {
        if (row.method != method) continue;
        for (WORD id : row.boxes) {
            const EntryBox* box = id != 0 ? FindEntryBox(id) : nullptr;
            WCHAR text[kEntryTextChars];
            if (box != nullptr && (ReadSettingText(ctx, box->settingId, text), text[0] != 0))
                SetFieldToSystemCharset(ctx, kId_qdmCharSet);
        }
    }
    return 0;
}

// A user name made of nothing but spaces names nobody: the printer would refuse the
// job it travels with. True when the name in setting `id` is empty or all blank.
bool IsUserNameBlank(const SettingsContext* ctx, WORD id) {
    WCHAR name[kEntryTextChars];
    ReadSettingText(ctx, id, name);
    for (const WCHAR* c = name; *c != 0; ++c)
        if (*c != u' ' && *c != u'\t') return false;
    return true;
}

// Refuses OK while the user name is blank: tells the user, puts the focus in the name
// box `box` and keeps the dialog open. True when refused.
bool RefuseBlankUserName(SettingsContext* ctx, HWND window, WORD box) {
    if (!IsUserNameBlank(ctx, kId_wdmAuthenticationUserName)) return false;
    ShowWarningBox(ctx, window, kMessageAuthUserNameEmpty);
    FocusDialogControl(window, box);
    return true;
}

// OK of the authentication dialog: a user name while authentication is on, the
// password typed twice, then the user name and the password handed to the
// job-control store (a name is dropped from it while authentication is off, an
// empty password stored empty). 1 keeps the dialog open.
int AcceptAuthentication(SettingsContext* ctx, DialogPage* page, HWND window) {
    if (OkRuleRefuses(ctx, page)) return 1;
    if (GetFieldValue(ctx, kId_qdmPrnFuncAuthenticationMode) != 0 &&
        RefuseBlankUserName(ctx, window, kIdc_AUTHENTICATION_EDIT_USER))
        return 1;
    if (GetFieldValue(ctx, kId_qdmPrnFuncAuthenticationMode) != 0 &&
        !ConfirmSecretText(ctx, window, kId_wdmAuthenticationPassword, kId_wdmChkAuthenticationPassword,
                           kIdd_DIALOG_ATPASSWORD_INPUT, kMessageAuthPasswordsDiffer)) {
        EmptyAndFocus(ctx, window, kId_wdmAuthenticationPassword, kIdc_AUTHENTICATION_EDIT_PASSWORD);
        return 1;
    }
    const DWORD filled = GetFilledAuthFields(ctx, 3);
    OpenJobControl(ctx);
    if ((filled & 1) != 0) {
        SaveJobControlValues(ctx, kJobMask_AuthenticationUserName);
        SetAuthCharsetsFromSystem(ctx, 1);
    } else {
        DeleteJobControlValue(ctx, kJobItem_AuthenticationUserName);
        SetFieldValue(ctx, kId_wdmAuthenticationUserName, 0);
    }
    if ((filled & 2) != 0) {
        SaveJobControlValues(ctx, kJobMask_AuthenticationPassword);
        SetAuthCharsetsFromSystem(ctx, 2);
    } else {
        SetFieldValue(ctx, kId_wdmAuthenticationPassword, 0);
        SaveJobControlValues(ctx, kJobMask_AuthenticationPassword);
    }
    CloseJobControl(ctx);
    return 0;
}

}  // namespace

const EntryBox* FindEntryBox(WORD controlId) {
    for (const EntryBox& box : kEntryBoxes)
        if (box.controlId == controlId) return &box;
    return nullptr;
}

bool IsKeystrokeRefused(const EntryBox* box, WORD c) {
    if (box == nullptr) return false;
    switch (box->keys) {
    case kKeyNoQuote: return c == '"';
    case kKeyClass1: return IsAllowedInputChar(c, kInputIniText) == 0;
    case kKeyClass2: return IsAllowedInputChar(c, kInputText) == 0;
    case kKeyPrintable: return c != 8 && (c < 0x20 || c > 0x7E);
    case kKeyBilling: return !IsAsciiLetterOrDigit(c) && c != 8 && c != '-' && c != 0x7F;
    case kKeyBillingSwitch:
        if (IsBuildSwitchOn(kSwitchBillingCodeCharacters) != 0) return !IsAsciiLetterOrDigit(c) && c != 8 && c != '-' && c != 0x7F;
        return c != 8 && (c < 0x20 || c > 0xFF || c == '"');
    default: return false;
    }
}

bool IsPasteRefused(const EntryBox* box, HWND owner) {
    if (box == nullptr || box->paste == kPasteAny) return false;
    if (box->paste == kPasteNever) return true;
    BYTE* text = ReadClipboardText(owner, box->pasteBytes);
    if (text == nullptr) return false;
    // Quotes are looked for only between whole characters; the other rules refuse a
    // double-byte character outright.
    const bool skipsPairs = box->paste == kPasteNoQuote;
    bool refused = false;
    for (DWORD i = 0; text[i] != 0 && !refused; ++i) {
        if (IsDBCSLeadByte(text[i]) != FALSE) {
            if (!skipsPairs) refused = true;
            else if (text[i + 1] != 0) ++i;
            continue;
        }
        refused = IsPastedByteRefused(box->paste, text[i]);
    }
    GlobalFree(text);
    return refused;
}

bool IsEntryCheckDialog(const SettingsContext* ctx, WORD dialogId) {
    switch (dialogId) {
    case kIdd_DIALOG_PRINTTYPE:
    case kIdd_DIALOG_POP_BILLINGCODE:
    case kIdd_DIALOG_POP_AUTHENTICATION: return true;
    case kIdd_DIALOG_ATPASSWORD_INPUT:
    case kIdd_DIALOG_NETWORK_KEY_INPUT:
    case kIdd_DIALOG_AUTHENTICATION: return IsFeatureCompiledIn(ctx, kFeatureAuthentication) != 0;
    default: return false;
    }
}

int HandleEntryChecks(SettingsContext* ctx, DialogPage* page, DialogControlRow* control, UINT message,
                      WPARAM wParam, LPARAM) {
    const WORD dialogId = page != nullptr ? static_cast<WORD>(page->dialogId) : 0;
    HWND window = page != nullptr ? page->window : nullptr;
    if (control == nullptr) {
        if (message != WM_COMMAND) return 0;
        if (LOWORD(wParam) == IDOK && dialogId == kIdd_DIALOG_PRINTTYPE) return AcceptJobType(ctx, page, window);
        if (LOWORD(wParam) == IDOK && dialogId == kIdd_DIALOG_AUTHENTICATION) return AcceptAuthentication(ctx, page, window);
        // The print-time pop-up asks for nothing else: without a name it stays open.
        if (LOWORD(wParam) == IDOK && dialogId == kIdd_DIALOG_POP_AUTHENTICATION)
            return RefuseBlankUserName(ctx, window, kIdc_POP_EDIT_USERNAME) ? 1 : 0;
        if (LOWORD(wParam) == IDCANCEL && dialogId == kIdd_DIALOG_PRINTTYPE) ClearUpdateFlags(ctx, kUpdateJobPasswordEdited);
        return 0;
    }
    const WORD id = static_cast<WORD>(control->controlId);
    const EntryBox* box = FindEntryBox(id);
    if (box == nullptr) return 0;
    switch (message) {
    case WM_CHAR: return IsKeystrokeRefused(box, static_cast<WORD>(wParam)) ? 1 : 0;
    case WM_PASTE: return IsPasteRefused(box, window) ? 1 : 0;
    case WM_COMMAND:
        if (dialogId != kIdd_DIALOG_PRINTTYPE || !IsJobPasswordBox(id) || LOWORD(wParam) != id) return 0;
        if (HIWORD(wParam) != EN_CHANGE && HIWORD(wParam) != EN_UPDATE) return 0;
        DispatchControlCommand(ctx, page, control, wParam, 0);
        if (IsEditedAndEnabled(ctx, control, box)) AddUpdateFlags(ctx, kUpdateJobPasswordEdited);
        return 1;
    default: return 0;
    }
}

int FocusAfterRuleAlert(SettingsContext* ctx, DialogPage* page, WORD key) {
    const MessageDefRow* definition = FindMessageDef(ctx, key);
    if (definition == nullptr || page == nullptr) return 1;
    const WORD dialogId = static_cast<WORD>(page->dialogId);
    if (!IsEntryCheckDialog(ctx, dialogId)) return 1;
    const AlertFocusRow* found = nullptr;
    for (const AlertFocusRow& row : kAlertFocusRows) {
        if (row.dialogId != dialogId) continue;
        if (row.stringId == definition->textStringId) {
            found = &row;
            break;
        }
        if (row.stringId == 0) found = &row;
    }
    if (found == nullptr) return 1;
    if (found->focus != 0) {
        FocusDialogControl(page->window, found->focus);
    } else {
        const EntryBox* box = FindEntryBox(PasswordBoxOf(GetFieldValue(ctx, kId_qdmPrnMethod)));
        EmptyAndFocus(ctx, page->window, box->settingId, box->controlId);
    }
    return 1;
}

bool ConfirmSecretText(SettingsContext* ctx, HWND owner, WORD secretId, WORD confirmId, WORD dialogId,
                       WORD mismatchId) {
    WCHAR secret[kEntryTextChars];
    ReadSettingText(ctx, secretId, secret);
    bool passed = true;
    if (secret[0] != 0) {
        SetFieldValue(ctx, confirmId, 0);
        if (OpenSubDialog(ctx, kOpenSubDialog, dialogId, owner) == IDCANCEL) {
            passed = false;
        } else {
            WCHAR typed[kEntryTextChars];
            ReadSettingText(ctx, confirmId, typed);
            passed = std::u16string_view(secret) == std::u16string_view(typed);
            WipeText(typed, kEntryTextChars);
            if (!passed) ShowWarningBox(ctx, owner, mismatchId);
        }
        if (!passed) SetFieldValue(ctx, secretId, 0);
    }
    WipeText(secret, kEntryTextChars);
    return passed;
}

void ReadSettingText(const SettingsContext* ctx, WORD id, WCHAR* text) {
    text[0] = 0;
    const FieldDescriptor* field = FindFieldDescriptor(ctx, id);
    if (field != nullptr && GetPackedSize(field->packed) < kEntryTextChars) GetFieldText(ctx, field, text);
}

void FocusDialogControl(HWND window, WORD id) {
    if (HWND box = window != nullptr ? GetDlgItem(window, id) : nullptr; box != nullptr) SetFocus(box);
}
