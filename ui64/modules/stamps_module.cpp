// Stamps and font lists (row 1 of the interface library's module table): the stamp
// controls of the editing page and the three stamp dialogs, the font lists of the
// text-stamp, header/footer and copy-protect dialogs, the numeric fields of the
// margin and finishing dialogs, and the grey state of the stamp buttons.

#include "ui64/modules/stamps_module.h"

#include <string_view>

#include "core/settings/bit_word_names.h"
#include "core/settings/build_switches.h"
#include "core/settings/companion_tables.h"
#include "core/settings/context_events.h"
#include "core/settings/control_fields.h"
#include "core/settings/dialog_id_names.h"
#include "core/settings/field_access.h"
#include "core/settings/field_helpers.h"
#include "core/settings/setting_id_names.h"
#include "core/settings/settings_context.h"
#include "core/settings/snapshot_stack.h"
#include "core/store/message_texts.h"
#include "core/store/user_lists.h"
#include "platform/dialogs.h"
#include "ui64/dialog/change_path.h"
#include "ui64/dialog/control_dispatch.h"
#include "ui64/dialog/control_refresh.h"
#include "ui64/dialog/control_states.h"
#include "ui64/dialog/dialog_engine.h"
#include "ui64/dialog/dialog_launcher.h"
#include "ui64/dialog/engine_state.h"
#include "ui64/features/stamp_lists.h"
#include "ui64/messages/message_boxes.h"
#include "ui64/modules/entry_checks.h"
#include "ui64/modules/font_lists.h"
#include "ui64/modules/font_subst_module.h"
#include "ui64/modules/module_rows.h"
#include "ui64/preview/preview_overlays.h"

namespace {

constexpr int kFixedStamps = 5;   // stamps 0-4 cannot be deleted
constexpr int kMostStamps = 32;
constexpr int kTextLength = 2050;

// The numeric fields of the margin, perfect-binding and fore-edge cut dialogs.
constexpr WORD kNumericFields[] = {kIdc_MARGIN_EDIT_ODD,
                                   kIdc_MARGIN_EDIT_EVEN,
                                   kIdc_MARGIN_EDIT_SHIFTX,
                                   kIdc_MARGIN_EDIT_SHIFTY,
                                   kIdc_PERFECTBIND_EDIT_AJSTPOSVER,
                                   kIdc_PERFECTBIND_EDIT_AJSTPOSHOR,
                                   kIdc_PERFECTBIND_EDIT_CUTPOSHEAD,
                                   kIdc_PERFECTBIND_EDIT_CUTPOSTAIL,
                                   kIdc_PERFECTBIND_EDIT_CUTPOSFORE,
                                   kIdc_PERFECTBIND_EDIT_CUTPOSWIDTH,
                                   kIdc_PERFECTBIND_EDIT_CUTPOSADJST,
                                   kIdc_CUTFOREEDGE_EDIT_POSITION};

// The setting that holds a font list's position, by the list's face setting.
WORD FontIndexSettingOf(WORD faceId) {
    switch (faceId) {
    case kId_qdmHFFontName: return kId_wdmHFFont;
    case kId_qdmCopyProtectFontName: return kId_wdmCopyProtectFont;
    case kId_wdmWmFontName: return kId_wdmWmFont;
    default: return 0;
    }
}

void ReadSettingText(SettingsContext* ctx, WORD id, WCHAR* text) {
    text[0] = 0;
    FieldDescriptor* field = nullptr;
    GetFieldValue(ctx, id, &field);
    if (field == nullptr || GetFieldText(ctx, field, text) == nullptr) text[0] = 0;
}

void WriteSettingText(SettingsContext* ctx, WORD id, const WCHAR* text) {
    FieldDescriptor* field = nullptr;
    GetFieldValue(ctx, id, &field);
    if (field != nullptr) SetFieldText(ctx, field, text);
}

// The entry of combo `list` whose text is `face`, or -1.
LRESULT FindEntry(HWND list, const WCHAR* face) {
    const LRESULT count = SendMessageW(list, CB_GETCOUNT, 0, 0);
    WCHAR text[kTextLength];
    for (LRESULT i = 0; i < count; ++i) {
        if (SendMessageW(list, CB_GETLBTEXTLEN, static_cast<WPARAM>(i), 0) >= kTextLength) continue;
        text[0] = 0;
        SendMessageW(list, CB_GETLBTEXT, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(text));
        if (std::u16string_view(text) == std::u16string_view(face)) return i;
    }
    return -1;
}

// Selects `face` (or the default face, or entry 0) and stores the choice.
void SelectFace(SettingsContext* ctx, HWND list, WORD faceId, const WCHAR* face, bool fallBackToDefault) {
    LRESULT entry = FindEntry(list, face);
    WCHAR chosen[kTextLength] = {};
    if (entry < 0 && fallBackToDefault) {
        GetDefaultFontFace(ctx, chosen, kTextLength);
        entry = FindEntry(list, chosen);
    }
    if (entry < 0) entry = 0;
    if (SendMessageW(list, CB_GETLBTEXTLEN, static_cast<WPARAM>(entry), 0) < kTextLength)
        SendMessageW(list, CB_GETLBTEXT, static_cast<WPARAM>(entry), reinterpret_cast<LPARAM>(chosen));
    SendMessageW(list, CB_SETCURSEL, static_cast<WPARAM>(entry), 0);
    if (WORD index = FontIndexSettingOf(faceId)) SetFieldValue(ctx, index, static_cast<ULONGLONG>(entry));
    WriteSettingText(ctx, faceId, chosen);
}

DialogControlRow* RowOf(SettingsContext* ctx, HWND dialog, WORD id) {
    return FindControlById(ctx, FindDialogByWindow(ctx, dialog), id);
}

// The control's own command, as the engine would run it.
void RunOwnCommand(SettingsContext* ctx, HWND dialog, WORD id, WPARAM wParam, LPARAM lParam) {
    DispatchControlCommand(ctx, FindDialogByWindow(ctx, dialog), RowOf(ctx, dialog, id), wParam, lParam);
}

// A font list of `dialog`: filled on initialisation, stored on its own commands (the
// engine offers every command of the dialog to the list's row: answering another
// control's would keep that control from ever running its own).
int HandleFontList(SettingsContext* ctx, HWND dialog, WORD list, WORD faceId, UINT message, WPARAM wParam) {
    if (message == WM_INITDIALOG) {
        SendDlgItemMessageW(dialog, list, CB_RESETCONTENT, 0, 0);
        FillFontList(ctx, dialog, list, faceId);
        DialogPage* page = FindDialogByWindow(ctx, dialog);
        ShowControlValue(ctx, page, FindControlById(ctx, page, list));
        return 1;
    }
    if (message == WM_COMMAND && LOWORD(wParam) == list) {
        StoreFontChoice(ctx, dialog, list, faceId);
        return 1;
    }
    return 0;
}

// --- The stamp list ---------------------------------------------------------

// The name a stored stamp shows: by its kind, "read error" for an unknown one.
void StampNameOf(SettingsContext* ctx, WCHAR* name) {
    const ULONGLONG kind = GetFieldValue(ctx, kId_qdmWmKind);
    if (kind == 1) ReadSettingText(ctx, kId_wdmWmCharName, name);
    else if (kind == 2 || kind == 3) ReadSettingText(ctx, kId_wdmWmImageName, name);
    else std::char_traits<char16_t>::copy(name, u"read error", 11);
}

void Renumber(HWND list) {
    const LRESULT count = SendMessageW(list, CB_GETCOUNT, 0, 0);
    for (LRESULT i = 0; i < count; ++i) SendMessageW(list, CB_SETITEMDATA, static_cast<WPARAM>(i), i);
}

void FillStampList(SettingsContext* ctx, HWND list) {
    if (SendMessageW(list, CB_GETCOUNT, 0, 0) > 0) return;
    qvexui::TakePackageStampsIntoEmptyList(ctx);
    const int count = GetStampCount(ctx);
    PushSettingsSnapshot(ctx);
    WCHAR name[kTextLength];
    for (int i = 0; i < count; ++i) {
        LoadStamp(ctx, i);
        SetFieldValue(ctx, kId_qdmWmID, static_cast<ULONGLONG>(i));
        StampNameOf(ctx, name);
        const LRESULT entry = SendMessageW(list, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(name));
        if (entry >= 0) SendMessageW(list, CB_SETITEMDATA, static_cast<WPARAM>(entry), entry);
    }
    PopSettingsSnapshot(ctx, TRUE);
    SendMessageW(list, CB_SETCURSEL, static_cast<WPARAM>(GetFieldValue(ctx, kId_qdmWmID)), 0);
}

// Deletes the selected stamp unless it is a fixed one and the user agrees.
void DeleteSelectedStamp(SettingsContext* ctx, HWND dialog, HWND list) {
    const LRESULT selected = SendMessageW(list, CB_GETCURSEL, 0, 0);
    if (selected < 0) return;
    if (selected < kFixedStamps) {
        ShowWarningBox(ctx, dialog, 10041);
        return;
    }
    HWND overlay = GetDlgItem(dialog, kIdc_EDIT_BUTTON_OVERLAY);
    const WORD question = overlay != nullptr && IsWindowVisible(overlay) == FALSE ? 10063 : 10029;
    if (ShowWarningOkCancel(ctx, dialog, question) != IDOK) return;
    SendMessageW(list, CB_DELETESTRING, static_cast<WPARAM>(selected), 0);
    qvexui::DeleteStamp(ctx, static_cast<int>(selected));
    Renumber(list);
    ULONGLONG current = GetFieldValue(ctx, kId_qdmWmID);
    if (current >= static_cast<ULONGLONG>(GetStampCount(ctx))) current = 0;
    LoadStamp(ctx, static_cast<int>(current));
    SetFieldValue(ctx, kId_qdmWmID, current);
    SendMessageW(list, CB_SETCURSEL, static_cast<WPARAM>(current), 0);
    InvalidateRect(list, nullptr, TRUE);
    SetFieldValue(ctx, kId_qdmFuncSelectWaterMark, 0);
}

// Opens a stamp dialog for a new stamp (`button` 2091, 2092, 2407) or to edit the
// selected one (2090); the list follows when the dialog was accepted.
void OpenStampDialog(SettingsContext* ctx, HWND dialog, HWND list, WORD button) {
    struct Kind {
        WORD button, dialog, defaultButton, title, nameId;
        ULONGLONG kind;
    };
    static constexpr Kind kKinds[] = {
        {kIdc_EDIT_BUTTON_CHARSTAMP, kIdd_DIALOG_STAMP_CHAR, kIdc_STAMP_CHAR_BUTTON_DEFAULT, 5005, kId_wdmWmCharName,
         1},
        {kIdc_EDIT_BUTTON_IMAGESTAMP, kIdd_DIALOG_STAMP_IMAGE, kIdc_STAMP_IMAGE_BUTTON_DEFAULT, 5006,
         kId_wdmWmImageName, 2},
        {kIdc_EDIT_BUTTON_OVERLAY, kIdd_DIALOG_OVERLAY, kIdc_OVERLAY_BUTTON_DEFAULT, 5007, kId_wdmWmImageName, 3},
    };
    const bool edit = button == kIdc_EDIT_BUTTON_STAMP;
    const Kind* kind = nullptr;
    if (edit) {
        if (SendMessageW(list, CB_GETCOUNT, 0, 0) <= 0) return;
        if (IsFeatureCompiledIn(ctx, kFeatureAdminLocks)) SetFieldValue(ctx, kId_wdmWorkFuncValidDefaultStamp, 1);
        for (const Kind& k : kKinds)
            if (k.kind == GetFieldValue(ctx, kId_qdmWmKind)) kind = &k;
        if (kind != nullptr) AddUpdateFlags(ctx, kUpdateStampTitle + kind->title);
    } else {
        for (const Kind& k : kKinds)
            if (k.button == button) kind = &k;
        if (button == kIdc_EDIT_BUTTON_CHARSTAMP && IsFeatureCompiledIn(ctx, kFeatureAdminLocks))
            SetFieldValue(ctx, kId_wdmWorkFuncValidDefaultStamp, 0);
        AddUpdateFlags(ctx, kUpdateNewStamp + kind->defaultButton);
    }
    if (kind != nullptr) OpenSubDialog(ctx, kOpenSubDialog, kind->dialog, dialog);
    else SetDialogAccepted(ctx, 0);
    // The requests were for that dialog alone: one it did not take (a dialog that could
    // not open, a cancel that put the settings back) must not reach the next stamp
    // dialog, which would empty an edited stamp's fields or take another title.
    ClearUpdateFlags(ctx, kUpdateNewStamp | kUpdateStampTitle);
    if (kind != nullptr && GetDialogAccepted(ctx) == 1) {
        WCHAR name[kTextLength];
        ReadSettingText(ctx, kind->nameId, name);
        LRESULT entry = -1;
        if (edit) {
            entry = SendMessageW(list, CB_GETCURSEL, 0, 0);
            if (entry >= 0) {
                SendMessageW(list, CB_INSERTSTRING, static_cast<WPARAM>(entry), reinterpret_cast<LPARAM>(name));
                SendMessageW(list, CB_DELETESTRING, static_cast<WPARAM>(entry + 1), 0);
            }
        } else {
            SetFieldValue(ctx, kId_qdmWmKind, kind->kind);
            entry = SendMessageW(list, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(name));
        }
        if (entry >= 0) {
            SetFieldValue(ctx, kId_qdmWmID, static_cast<ULONGLONG>(entry));
            SendMessageW(list, CB_SETCURSEL, static_cast<WPARAM>(entry), 0);
            // A stamp that could not be stored is not silently lost: the user is told why.
            if (!SaveStamp(ctx, static_cast<int>(entry)) && GetLastFileStatus(ctx) != 0)
                ShowSystemErrorBox(ctx, static_cast<DWORD>(GetLastFileStatus(ctx)), dialog);
            Renumber(list);
        }
    }
    for (WORD id : {kIdc_EDIT_BUTTON_STAMP, kIdc_EDIT_BUTTON_CHARSTAMP, kIdc_EDIT_BUTTON_IMAGESTAMP, kIdc_EDIT_BUTTON_OVERLAY})
        if (HWND b = GetDlgItem(dialog, id)) InvalidateRect(b, nullptr, TRUE);
}

// A stamp dialog opening: a new stamp starts empty with the dialog's own face, an
// edited one gets its title; the dialog says which kind it makes.
void SetUpStampDialog(SettingsContext* ctx, HWND dialog, WORD dialogId) {
    const DWORD flags = GetUpdateFlags(ctx);
    if ((flags & kUpdateNewStamp) != 0) {
        ClearUpdateFlags(ctx, kUpdateNewStamp);
        DialogPage* page = FindDialogByWindow(ctx, dialog);
        if (DialogControlRow* row = FindControlById(ctx, page, static_cast<WORD>(flags & 0xFFFF)))
            ApplyNodeFollowUps(ctx, page, static_cast<ModelOffset>(GetControlItemNode(row)), GetControlAction(row));
        for (WORD id : {kIdc_STAMP_CHAR_EDIT_NAME, kIdc_STAMP_IMAGE_EDIT_NAME, kIdc_OVERLAY_EDIT_NAME,
                        kIdc_STAMP_CHAR_EDIT_CHAR, kIdc_STAMP_IMAGE_EDIT_FILE, kIdc_OVERLAY_EDIT_FILE}) {
            if (DialogControlRow* row = FindControlById(ctx, page, id))
                if (FieldDescriptor* field = GetControlBoundField(row)) SetFieldText(ctx, field, u"");
            SetDlgItemTextW(dialog, id, u"");
        }
        LOGFONTW font{};
        auto handle = reinterpret_cast<HGDIOBJ>(SendMessageW(dialog, WM_GETFONT, 0, 0));
        if (handle != nullptr && GetObjectW(handle, sizeof(font), &font) == sizeof(font))
            WriteSettingText(ctx, kId_wdmWmFontName, font.lfFaceName);
    } else if ((flags & kUpdateStampTitle) != 0) {
        ClearUpdateFlags(ctx, kUpdateStampTitle);
        WCHAR title[kTextLength] = {};
        LoadMessageText(ctx, flags & 0xFFFF, title, kTextLength, TRUE);
        if (title[0] != 0) SetWindowTextW(dialog, title);
    }
    SetFieldValue(ctx, kId_qdmWmKind, dialogId == kIdd_DIALOG_STAMP_CHAR ? 1 : dialogId == kIdd_DIALOG_STAMP_IMAGE ? 2 : 3);
}

int HandleStampMessage(SettingsContext* ctx, HWND dialog, WORD dialogId, DialogControlRow* row, UINT message,
                       WPARAM wParam, LPARAM lParam) {
    if (row == nullptr) {
        if (message == WM_INITDIALOG && dialogId != kIdd_EDIT) SetUpStampDialog(ctx, dialog, dialogId);
        return 0;
    }
    const auto id = static_cast<WORD>(row->controlId);
    HWND list = GetDlgItem(dialog, kIdc_EDIT_CHOICE_STAMP_TYPE);
    if (id == kIdc_STAMP_CHAR_CHOICE_FONT) return HandleFontList(ctx, dialog, id, kId_wdmWmFontName, message, wParam);
    if (message == WM_INITDIALOG) {
        if (id != kIdc_EDIT_CHOICE_STAMP_TYPE) return 0;
        FillStampList(ctx, list);
        return 1;
    }
    if (message != WM_COMMAND || LOWORD(wParam) != id) return 0;
    switch (id) {
    case kIdc_EDIT_CHOICE_STAMP_TYPE: {
        if (HIWORD(wParam) != CBN_SELCHANGE) return 0;
        const LRESULT selected = SendMessageW(list, CB_GETCURSEL, 0, 0);
        if (selected >= 0) {
            LoadStamp(ctx, static_cast<int>(selected));
            SetFieldValue(ctx, kId_qdmWmID, static_cast<ULONGLONG>(selected));
        }
        RunOwnCommand(ctx, dialog, id, wParam, lParam);
        return 1;
    }
    case kIdc_EDIT_CHOICE_STAMP: {
        const bool ticked = IsDlgButtonChecked(dialog, id) == BST_CHECKED;
        const ULONGLONG on = GetFieldValue(ctx, kId_qdmFuncSelectWaterMark);
        if (ticked == (on != 0)) return 1;
        if (ticked) {
            const LRESULT selected = SendMessageW(list, CB_GETCURSEL, 0, 0);
            if (selected >= 0) {
                LoadStamp(ctx, static_cast<int>(selected));
                SetFieldValue(ctx, kId_qdmWmID, static_cast<ULONGLONG>(selected));
            }
        }
        RunOwnCommand(ctx, dialog, id, wParam, lParam);
        // A control kind that keeps no switch state leaves the setting to us.
        if ((GetFieldValue(ctx, kId_qdmFuncSelectWaterMark) != 0) != ticked)
            SetFieldValue(ctx, kId_qdmFuncSelectWaterMark, ticked ? 1 : 0);
        return 1;
    }
    case kIdc_STAMP_CHAR_BUTTON_DEFAULT:
        RunOwnCommand(ctx, dialog, id, wParam, lParam);
        ResetFontChoice(ctx, dialog, id, kId_wdmWmFontName, kIdc_STAMP_CHAR_CHOICE_FONT);
        return 1;
    case kIdc_EDIT_BUTTON_DEFAULT:
        RunOwnCommand(ctx, dialog, id, wParam, lParam);
        LoadStamp(ctx, static_cast<int>(GetFieldValue(ctx, kId_qdmWmID)));
        return 1;
    case kIdc_EDIT_BUTTON_STAMP_DEL: DeleteSelectedStamp(ctx, dialog, list); return 1;
    case kIdc_STAMP_IMAGE_BUTTON_REFERENCE:
    case kIdc_OVERLAY_BUTTON_REFERENCE: {
        // The file dialog puts the chosen file into the dialog's file box.
        const WORD current = ctx->currentDialogId;
        OpenSubDialog(ctx, kOpenSubDialog, id == kIdc_STAMP_IMAGE_BUTTON_REFERENCE ? kIdd_FILEREFER : kIdd_QPOREFER,
                      dialog);
        ctx->currentDialogId = current;
        return 1;
    }
    case kIdc_EDIT_BUTTON_CHARSTAMP:
    case kIdc_EDIT_BUTTON_IMAGESTAMP:
    case kIdc_EDIT_BUTTON_OVERLAY:
    case kIdc_EDIT_BUTTON_STAMP: OpenStampDialog(ctx, dialog, list, id); return 1;
    default: return 0;
    }
}

bool IsHeaderFooterSwitch(WORD id) {
    return id == kIdc_HF_CHECK_DATE || id == kIdc_HF_CHECK_PAGE || id == kIdc_HF_CHECK_STRING;
}

// A font list whose text prints only with a switch is greyed while the switch is off,
// as the boxes beside it are by their rules: the header and footer font while no line
// is printed, the copy guard's font while the pattern is off. 1 greyed, 0 open, -1 not
// such a list.
int FontListGreyed(const SettingsContext* ctx, const DialogPage* page, WORD id) {
    if (page == nullptr) return -1;
    if (page->dialogId == kIdd_DIALOG_MARGIN && id == kIdc_HF_CHOICE_FONT)
        return GetFieldValue(ctx, kId_qdmHFFuncSelectDate) == 0 && GetFieldValue(ctx, kId_qdmHFFuncSelectPage) == 0 &&
                       GetFieldValue(ctx, kId_qdmHFFuncSelectString) == 0
                   ? 1
                   : 0;
    if (page->dialogId == kIdd_DIALOG_ILLEGALCOPY_PROTECT && id == kIdc_ILLEGALCOPY_PROTECT_CHOICE_FONT)
        return GetFieldOptionValueById(ctx, kId_qdmFuncSelectCopyProtect) == 0 ? 1 : 0;
    return -1;
}

int StampsDialogHook(SettingsContext* ctx, HWND dialog, void* control, UINT message, UINT_PTR wParam,
                     LONG_PTR lParam, void*) {
    const DialogPage* page = FindDialogByWindow(ctx, dialog);
    if (page == nullptr) return 0;
    auto* row = static_cast<DialogControlRow*>(control);
    const auto dialogId = static_cast<WORD>(page->dialogId);
    switch (dialogId) {
    case kIdd_DIALOG_MARGIN:
        if (row != nullptr && IsHeaderFooterSwitch(static_cast<WORD>(row->controlId)) && message == WM_COMMAND &&
            LOWORD(wParam) == static_cast<WORD>(row->controlId)) {
            // The font list has no rule of its own to follow the lines: this module's
            // answer greys or opens it as the dialog is looked at again.
            RunOwnCommand(ctx, dialog, static_cast<WORD>(row->controlId), wParam, lParam);
            RefreshDialogControls(ctx, FindDialogByWindow(ctx, dialog), 0);
            return 1;
        }
        return row != nullptr ? HandleNumericEditFields(ctx, dialog, row->controlId, message, wParam, lParam) : 0;
    case kIdd_EDIT:
    case kIdd_DIALOG_STAMP_CHAR:
    case kIdd_DIALOG_STAMP_IMAGE:
    case kIdd_DIALOG_OVERLAY: return HandleStampMessage(ctx, dialog, dialogId, row, message, wParam, lParam);
    case kIdd_DIALOG_ILLEGALCOPY_PROTECT: {
        if (row == nullptr || (message == WM_COMMAND && LOWORD(wParam) != static_cast<WORD>(row->controlId)))
            return 0;
        if (row->controlId == kIdc_ILLEGALCOPY_PROTECT_CHOICE_FONT)
            return HandleFontList(ctx, dialog, kIdc_ILLEGALCOPY_PROTECT_CHOICE_FONT, kId_qdmCopyProtectFontName,
                                  message, wParam);
        if (row->controlId == kIdc_ILLEGALCOPY_PROTECT_BUTTON_DEFAULT && message == WM_COMMAND) {
            RunOwnCommand(ctx, dialog, kIdc_ILLEGALCOPY_PROTECT_BUTTON_DEFAULT, wParam, lParam);
            ResetFontChoice(ctx, dialog, kIdc_ILLEGALCOPY_PROTECT_BUTTON_DEFAULT, kId_qdmCopyProtectFontName,
                            kIdc_ILLEGALCOPY_PROTECT_CHOICE_FONT);
            return 1;
        }
        return 0;
    }
    default: return 0;
    }
}

// Event 3 of the stamp buttons; every other event goes on to the overlays and the
// core's stamp row.
int StampsEvent(SettingsContext* ctx, DWORD event, void* record, void* privateData) {
    if (event == kEventControlStateQuery && record != nullptr) {
        auto* query = static_cast<ControlStateQueryEvent*>(record);
        auto* control = static_cast<DialogControlRow*>(query->control);
        const WORD id = control != nullptr ? static_cast<WORD>(control->controlId) : 0;
        if (const int greyed = FontListGreyed(ctx, static_cast<const DialogPage*>(query->dialog), id); greyed >= 0) {
            SetControlGreyState(control, greyed != 0);
            query->answer = 1;
            return 1;
        }
        if (id == kIdc_EDIT_BUTTON_STAMP_DEL || id == kIdc_EDIT_BUTTON_CHARSTAMP || id == kIdc_EDIT_BUTTON_IMAGESTAMP || id == kIdc_EDIT_BUTTON_OVERLAY) {
            HWND list = GetControlWindow(FindControlById(ctx, static_cast<DialogPage*>(query->dialog), kIdc_EDIT_CHOICE_STAMP_TYPE));
            if (list == nullptr) return 1;
            const bool grey = id == kIdc_EDIT_BUTTON_STAMP_DEL ? SendMessageW(list, CB_GETCURSEL, 0, 0) < kFixedStamps
                                                  : SendMessageW(list, CB_GETCOUNT, 0, 0) >= kMostStamps;
            // A button this handler greyed earlier is cleared again once the list allows
            // it, or it would stay grey; the answer is left to the item's own rules then.
            SetControlGreyState(control, grey);
            if (grey) query->answer = 1;
            return 1;
        }
    }
    return AnswerStampOverlayEvent(ctx, event, record, privateData);
}

}  // namespace

void FillFontList(SettingsContext* ctx, HWND dialog, WORD list, WORD faceId) {
    HWND combo = GetDlgItem(dialog, list);
    if (combo == nullptr) return;
    FontEnumTarget target{ctx, combo, nullptr};
    FillFromScreenFonts(&target);
    WCHAR face[kTextLength];
    ReadSettingText(ctx, faceId, face);
    SelectFace(ctx, combo, faceId, face, true);
}

void StoreFontChoice(SettingsContext* ctx, HWND dialog, WORD list, WORD faceId) {
    HWND combo = GetDlgItem(dialog, list);
    const LRESULT entry = SendMessageW(combo, CB_GETCURSEL, 0, 0);
    if (entry < 0 || SendMessageW(combo, CB_GETLBTEXTLEN, static_cast<WPARAM>(entry), 0) >= kTextLength) return;
    WCHAR face[kTextLength] = {};
    SendMessageW(combo, CB_GETLBTEXT, static_cast<WPARAM>(entry), reinterpret_cast<LPARAM>(face));
    if (WORD index = FontIndexSettingOf(faceId)) SetFieldValue(ctx, index, static_cast<ULONGLONG>(entry));
    WriteSettingText(ctx, faceId, face);
}

void ResetFontChoice(SettingsContext* ctx, HWND dialog, WORD, WORD faceId, WORD list) {
    const DialogPage* page = FindDialogByWindow(ctx, dialog);
    const WORD dialogId = page != nullptr ? static_cast<WORD>(page->dialogId) : 0;
    WCHAR face[kTextLength] = {};
    GetDefaultFontFace(ctx, face, kTextLength);
    // Locked defaults keep the face the administrator set.
    if (IsFeatureCompiledIn(ctx, kFeatureAdminLocks) && IsDefaultLocked(ctx)) {
        if (dialogId == kIdd_DIALOG_MARGIN) ReadSettingText(ctx, kId_qdmHFFontName, face);
        else if (dialogId == kIdd_DIALOG_ILLEGALCOPY_PROTECT) ReadSettingText(ctx, kId_qdmCopyProtectFontName, face);
    } else if (IsHeaderFooterLocked(ctx) && dialogId == kIdd_DIALOG_MARGIN) {
        ReadSettingText(ctx, kId_qdmHFFontName, face);
    }
    SelectFace(ctx, GetDlgItem(dialog, list), faceId, face, false);
}

int HandleNumericEditFields(SettingsContext* ctx, HWND dialog, int control, UINT message, WPARAM wParam,
                            LPARAM lParam) {
    const auto id = static_cast<WORD>(control);
    if (id == kIdc_HF_CHOICE_FONT) return HandleFontList(ctx, dialog, id, kId_qdmHFFontName, message, wParam);
    if (message != WM_COMMAND || LOWORD(wParam) != id) return 0;
    if (id == kIdc_MARGIN_BUTTON_DEFAULT) {
        RunOwnCommand(ctx, dialog, id, wParam, lParam);
        ResetFontChoice(ctx, dialog, id, kId_qdmHFFontName, kIdc_HF_CHOICE_FONT);
        return 1;
    }
    for (WORD field : kNumericFields) {
        if (field != id) continue;
        if (HIWORD(wParam) != EN_KILLFOCUS && HIWORD(wParam) != EN_CHANGE) return 0;
        RunOwnCommand(ctx, dialog, id, wParam, lParam);
        RefreshDialogControls(ctx, FindDialogByWindow(ctx, dialog), 1);
        return 1;
    }
    return 0;
}

// The core's row keeps command 327 (the stamp in use stored again).
constinit const FeatureModule kUiStampsModuleRow = {0, nullptr, nullptr, &StampsDialogHook, &StampsEvent};
