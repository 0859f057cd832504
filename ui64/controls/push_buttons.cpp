// Push buttons: captions from the button caption table or a two-line record, the
// owner-drawn buttons' sizes and painting, and what a press does: the printer's web
// page for the two address buttons, else the rule check and follow-ups of the
// button's item.

#include "ui64/controls/push_buttons.h"

#include <string_view>

#include "core/settings/settings_context.h"
#include "core/settings/text_buffers.h"
#include "core/store/message_texts.h"
#include "platform/help_shell.h"
#include "ui64/controls/control_drawing.h"
#include "ui64/controls/control_kinds.h"
#include "ui64/controls/kind_support.h"
#include "ui64/controls/owner_drawn_entries.h"
#include "ui64/dialog/change_path.h"
#include "ui64/dialog/control_values.h"
#include "ui64/dialog/restore_defaults.h"
#include "ui64/intake/device_query.h"

namespace {

constexpr WORD kWebPageButtons[] = {3304, 3305};
constexpr DWORD kNetworkAddressBytes = 64;

void SetTextIfChanged(HWND window, const WCHAR* text) {
    WCHAR current[kScratchChars] = {};
    GetWindowTextW(window, current, kScratchChars);
    if (std::u16string_view(current) != std::u16string_view(text)) SetWindowTextW(window, text);
}

}  // namespace

void MakePrinterWebAddress(const char* address, WCHAR* out) {
    if (out == nullptr) return;
    // At most the address's 64 bytes are taken: an address that fills them has no
    // terminator of its own.
    char text[kNetworkAddressBytes + 1] = {};
    for (DWORD i = 0; address != nullptr && i < kNetworkAddressBytes && address[i] != 0; ++i) text[i] = address[i];
    static constexpr WCHAR kScheme[] = u"http://";
    int length = 0;
    for (; kScheme[length] != 0; ++length) out[length] = kScheme[length];
    AnsiToWide(out + length, text, static_cast<int>(kNetworkAddressBytes) + 1);
}

LRESULT FillCaptionButton(SettingsContext* ctx, DialogPage*, DialogControlRow* control, UINT, WPARAM, LPARAM) {
    HWND window = GetControlWindow(control);
    if (window == nullptr) return 0;
    const WORD caption = LookUpButtonCaption(ctx, control);
    if (caption != 0) {
        WCHAR text[kScratchChars] = {};
        if (caption != kEmptyCaption) LoadMessageText(ctx, caption, text, kScratchChars, TRUE);
        SetTextIfChanged(window, text);
    }
    ClearButtonCaption(ctx);
    return 0;
}

LRESULT FillTwoLineButton(SettingsContext* ctx, DialogPage*, DialogControlRow* control, UINT, WPARAM, LPARAM) {
    HWND window = GetControlWindow(control);
    TwoLineExtra lines{};
    if (window == nullptr || !ReadTwoLineExtra(control, &lines)) return 0;
    WCHAR first[kScratchChars] = {}, second[kScratchChars] = {}, text[kScratchChars] = {};
    LoadMessageText(ctx, lines.firstTextId, first, kScratchChars, TRUE);
    LoadMessageText(ctx, lines.secondTextId, second, kScratchChars, TRUE);
    FormatText(text, kScratchChars, u"%s %s", {FormatArg{0, first}, FormatArg{0, second}});
    SetTextIfChanged(window, text);
    return 0;
}

LRESULT OnButtonCommand(SettingsContext* ctx, DialogPage* dialog, DialogControlRow* control, UINT, WPARAM, LPARAM) {
    if (control == nullptr) return 0;
    const auto id = static_cast<WORD>(control->controlId);
    if (id == kWebPageButtons[0] || id == kWebPageButtons[1]) {
        // The address is the device's own answer; the fixed scheme keeps it a web
        // page, and opening that page is what the button is for.
        char address[kNetworkAddressBytes] = {};
        GetPrinterNetworkAddress(ctx, address, kNetworkAddressBytes);
        WCHAR url[kNetworkAddressBytes + 16] = {};
        MakePrinterWebAddress(address, url);
        ShellExecuteW(nullptr, nullptr, url, nullptr, nullptr, SW_SHOWNORMAL);
        return 1;
    }
    const ModelOffset item = GetControlItem(control);
    if (item != 0 && ResolveNodeConflict(ctx, dialog, item) != 0) return 1;
    if (item != 0) ApplyNodeFollowUps(ctx, dialog, item, GetControlAction(control));
    // Restore Defaults restores every control its dialog shows, beyond its reset action.
    if (IsRestoreDefaultsButton(control)) RestoreDialogDefaults(ctx, dialog);
    return 1;
}

LRESULT DrawOwnerButton(SettingsContext* ctx, DialogPage* dialog, DialogControlRow* control, UINT message,
                        WPARAM wParam, LPARAM lParam) {
    if (control == nullptr || lParam == 0 || static_cast<WORD>(wParam) != static_cast<WORD>(control->controlId))
        return 0;
    if (message == WM_MEASUREITEM) {
        RECT client{};
        GetClientRect(GetControlWindow(control), &client);
        auto* item = reinterpret_cast<MEASUREITEMSTRUCT*>(lParam);
        item->itemWidth = static_cast<UINT>(client.right - client.left);
        item->itemHeight = static_cast<UINT>(client.bottom - client.top);
        return 1;
    }
    if (message == WM_DRAWITEM) {
        PaintOwnerButton(ctx, dialog, control, reinterpret_cast<const DRAWITEMSTRUCT*>(lParam));
        return 1;
    }
    return 0;
}
