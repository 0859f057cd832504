// The tab control: one tab per page of its extra record, and the page's controls
// shown while the others' are hidden.

#include "ui64/controls/tab_control.h"

#include "core/store/message_texts.h"
#include "platform/commctrl.h"
#include "ui64/controls/control_kinds.h"
#include "ui64/controls/kind_support.h"

namespace {

// Shows or hides each control listed for one page.
void ShowPageControls(HWND dialog, const TabPageRow& page, int command) {
    if (page.controlIds == nullptr) return;
    for (SHORT i = 0; i < page.controlCount; ++i) {
        // The page's controls are children of the dialog, not of the tab control, so their ids are
        // looked up there.
        HWND window = GetDlgItem(dialog, page.controlIds[i]);
        if (window != nullptr) ShowWindow(window, command);
    }
}

}  // namespace

// Hiding runs before showing, so a control listed on both page 0 and page 1 ends up visible when
// either is selected.
void ShowTabPage(DialogPage* dialog, DialogControlRow* control, int index) {
    const TabExtraRecord* tabs = GetTabExtra(control);
    if (tabs == nullptr || tabs->pages == nullptr || dialog == nullptr || dialog->window == nullptr) return;
    for (SHORT i = 0; i < tabs->pageCount; ++i)
        if (i != index) ShowPageControls(dialog->window, tabs->pages[i], SW_HIDE);
    // An index outside the pages, such as -1 for no selection, shows nothing after the loop has
    // hidden every page.
    if (index >= 0 && index < tabs->pageCount) ShowPageControls(dialog->window, tabs->pages[index], SW_SHOW);
}

LRESULT FillTabControl(SettingsContext* ctx, DialogPage* dialog, DialogControlRow* control, UINT, WPARAM, LPARAM) {
    HWND window = GetControlWindow(control);
    const TabExtraRecord* tabs = GetTabExtra(control);
    if (window == nullptr || tabs == nullptr || tabs->pages == nullptr) return 0;
    SendMessageW(window, TCM_DELETEALLITEMS, 0, 0);
    // The tab position and the page index are the same number, which lets OnTabControlMessage pass
    // the selected tab straight to ShowTabPage.
    for (SHORT i = 0; i < tabs->pageCount; ++i) {
        WCHAR caption[kScratchChars] = {};
        LoadMessageText(ctx, tabs->pages[i].captionId, caption, kScratchChars, TRUE);
        TCITEMW item{};
        item.mask = TCIF_TEXT | TCIF_PARAM;
        item.pszText = caption;
        item.lParam = reinterpret_cast<LPARAM>(ctx);
        SendMessageW(window, TCM_INSERTITEMW, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(&item));
    }
    // Inserting tabs sends no TCN_SELCHANGE, so the first page has to be shown explicitly.
    ShowTabPage(dialog, control, 0);
    return 0;
}

LRESULT OnTabControlMessage(SettingsContext*, DialogPage* dialog, DialogControlRow* control, UINT message, WPARAM,
                            LPARAM lParam) {
    if (message != WM_NOTIFY || lParam == 0 || control == nullptr) return 0;
    const auto* header = reinterpret_cast<const NMHDR*>(lParam);
    if (header->code != static_cast<UINT>(TCN_SELCHANGE) || header->hwndFrom != GetControlWindow(control)) return 0;
    // TCN_SELCHANGE arrives after the selection has moved, so this reads the new tab.
    ShowTabPage(dialog, control, static_cast<int>(SendMessageW(header->hwndFrom, TCM_GETCURSEL, 0, 0)));
    return 0;
}
