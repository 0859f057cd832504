// Help of the engine's dialogs, WinHelp or HTML Help as the model chooses: per
// control (F1, the question-mark button, the context menu, which with HTML Help
// first offers a one-item menu) and per dialog (the Help button, PSN_HELP), and the
// help file those calls name.

#include "core/settings/bit_word_names.h"
#include "core/settings/companion_tables.h"
#include "core/settings/control_fields.h"
#include "core/settings/settings_context.h"
#include "core/settings/wide_text_ops.h"
#include "core/store/paths.h"
#include "core/store/registry_data.h"
#include "platform/help_shell.h"
#include "platform/menus.h"
#include "ui64/base/accessors.h"
#include "ui64/base/control_kind_names.h"
#include "ui64/dialog/change_path.h"
#include "ui64/dialog/control_help.h"
#include "ui64/dialog/control_tooltips.h"
#include "ui64/dialog/engine_internal.h"
#include "ui64/dialog/engine_state.h"
#include "ui64/features/help_topics.h"
#include "ui64/messages/escape_text_rows.h"
#include "ui64/messages/resource_strings.h"

namespace {

constexpr int kHelpValueChars = 1025;

SettingsContext* ContextOf(HWND window) {
    return reinterpret_cast<SettingsContext*>(GetWindowLongPtrW(window, DWLP_USER));
}

// The control row of `control`'s window in the dialog's page, or in any page.
DialogControlRow* ControlRowOf(SettingsContext* ctx, HWND dialog, HWND control) {
    DialogPage* page = FindDialogByWindow(ctx, dialog);
    DialogControlRow* row = page != nullptr ? FindControlByWindow(ctx, page, control) : nullptr;
    return row != nullptr ? row : FindControlByWindow(ctx, nullptr, control);
}

// The last control row whose window holds the screen point and which is not hidden.
DialogControlRow* ControlAtScreenPoint(DialogPage* dialog, POINT point) {
    if (dialog == nullptr || dialog->controls == nullptr) return nullptr;
    for (SHORT c = dialog->controlCount; c-- > 0;) {
        DialogControlRow* control = &dialog->controls[c];
        HWND child = GetControlWindow(control);
        if (child == nullptr || IsControlHidden(control)) continue;
        RECT rect{};
        GetWindowRect(child, &rect);
        if (PtInRect(&rect, point)) return control;
    }
    return nullptr;
}

// The help of `control` the context menu asks for: WinHelp at once, HTML Help through
// the one-item menu, whose command comes back as 20004.
void OfferControlHelp(SettingsContext* ctx, HWND window, DialogControlRow* control, HWND child, LPARAM lParam) {
    if (!UsesHtmlHelp(ctx)) {
        ShowControlHelp(window, child, WM_CONTEXTMENU);
        return;
    }
    const DialogEngineState* engine = GetDialogEngineState(ctx);
    DialogAidState* aids = GetDialogAidState(ctx);
    if (control == nullptr || IsControlHidden(control) || GetControlHelpId(control) == 0 || engine == nullptr ||
        aids == nullptr || engine->contextHelpMenu == nullptr)
        return;
    aids->helpTarget = child;
    TrackPopupMenu(engine->contextHelpMenu, TPM_RIGHTBUTTON, GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam), 0, window,
                   nullptr);
}

}  // namespace

const WCHAR* GetHelpFilePath(SettingsContext* ctx) {
    if (ctx == nullptr || ctx->working == nullptr) return nullptr;
    WCHAR value[kHelpValueChars] = {};
    // The value can come from a print server: only its last path component is taken,
    // so the help system never opens a file outside the driver folder.
    if (ReadPrinterDataValue(ctx->printer, value, (kHelpValueChars - 1) * sizeof(WCHAR), kHelpFileNameValue)) {
        const WCHAR* name = SafeHelpFileName(value);
        WCHAR* path = GetDriverDirectory(ctx);
        if (name != nullptr && path != nullptr && path[0] != 0 && wtext::Append(path, MAX_PATH, name)) return path;
    }
    WCHAR* path = BuildResourceLibraryPath(ctx);
    if (path == nullptr) {
        WCHAR* folder = GetDriverDirectory(ctx);
        if (folder != nullptr) folder[0] = 0;
        return folder;
    }
    const int length = wtext::Length(path);
    if (length >= 3) {
        const WCHAR* extension = UsesHtmlHelp(ctx) ? u"chm" : u"hlp";
        for (int i = 0; i < 3; ++i) path[length - 3 + i] = extension[i];
    }
    return path;
}

void ShowControlHelp(HWND dialog, HWND control, UINT message) {
    if (dialog == nullptr || control == nullptr) return;
    SettingsContext* ctx = ContextOf(dialog);
    if (ctx == nullptr || ctx->working == nullptr) return;
    const DialogControlRow* row = ControlRowOf(ctx, dialog, control);
    if (row == nullptr || IsControlHidden(row)) return;
    const WORD helpId = GetControlHelpId(row);
    const DWORD pairs[4] = {static_cast<WORD>(row->controlId), helpId, 0, 0};
    UINT command = HELP_WM_HELP;
    HWND target = control;
    if (message != WM_HELP) {
        command = HELP_CONTEXTMENU;
        if (GetControlKind(row) == kKindGroupBox) target = dialog;
    }
    if (!UsesHtmlHelp(ctx)) {
        WinHelpW(target, GetHelpFilePath(ctx), command, reinterpret_cast<ULONG_PTR>(pairs));
        return;
    }
    if (helpId == 0) return;
    HtmlHelpW(target, GetHelpFilePath(ctx), HH_DISPLAY_TOPIC,
              reinterpret_cast<DWORD_PTR>(qvexui::LookupHelpTopic(helpId)));
}

INT_PTR ShowContextMenuHelp(SettingsContext* ctx, DialogPage* dialog, HWND window, WPARAM wParam, LPARAM lParam) {
    UpdateControlTooltip(ctx, nullptr, window, 0, 0);
    HWND clicked = reinterpret_cast<HWND>(wParam);
    if (clicked != nullptr && clicked != window) {
        OfferControlHelp(ctx, window, ControlRowOf(ctx, window, clicked), clicked, lParam);
        return 1;
    }
    DialogControlRow* control = ControlAtScreenPoint(dialog, POINT{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)});
    if (control != nullptr && (GetControlFlags(control) & kControlFlagHiddenFunction) == 0)
        OfferControlHelp(ctx, window, control, GetControlWindow(control), lParam);
    return 1;
}

void ShowDialogHelp(SettingsContext* ctx, DialogPage* dialog, HWND window) {
    if (ctx == nullptr || dialog == nullptr) return;
    if (!UsesHtmlHelp(ctx)) {
        WinHelpW(window, GetHelpFilePath(ctx), HELP_CONTEXT, dialog->helpId);
        return;
    }
    if (dialog->helpId == 0) return;
    HtmlHelpW(window, GetHelpFilePath(ctx), HH_DISPLAY_TOPIC,
              reinterpret_cast<DWORD_PTR>(qvexui::LookupHelpTopic(static_cast<WORD>(dialog->helpId))));
}

void ShowContextHelpTarget(SettingsContext* ctx, HWND dialog) {
    const DialogAidState* aids = GetDialogAidState(ctx);
    if (aids != nullptr) ShowControlHelp(dialog, aids->helpTarget, WM_CONTEXTMENU);
}
