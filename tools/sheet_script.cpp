// A user's steps on a property sheet, over the platform's scripted input: the tabs
// are clicked, the drop-down entries chosen, and the sheet's window rendered.

#include "tools/sheet_script.h"

#include <vector>

#include "platform/commctrl.h"
#include "platform/prsht.h"
#include "platform/user_script.h"
#include "platform/wingdi.h"

namespace {

// Drives a property sheet through window messages and scripted input. The sheet window yields its
// tab control, whose item count bounds the page loops, and the page now on show. Callers show a
// page first, then hand its window to the combo and check box functions, which find the control by
// id and treat a null page like a missing control.
HWND TabsOf(HWND sheet) { return reinterpret_cast<HWND>(SendMessageW(sheet, PSM_GETTABCONTROL, 0, 0)); }

HWND CurrentPage(HWND sheet) { return reinterpret_cast<HWND>(SendMessageW(sheet, PSM_GETCURRENTPAGEHWND, 0, 0)); }

// The text of entry `index` of a drop-down.
std::u16string EntryText(HWND combo, INT index) {
    const LRESULT length = SendMessageW(combo, CB_GETLBTEXTLEN, static_cast<WPARAM>(index), 0);
    // A bad index gives CB_ERR (-1), which must be caught before the cast to size_t. The length
    // leaves out the terminator, so a 5-character entry needs 6 elements.
    if (length < 0) return {};
    std::vector<WCHAR> text(static_cast<size_t>(length) + 1, 0);
    SendMessageW(combo, CB_GETLBTEXT, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(text.data()));
    return std::u16string(text.data());
}

// Clicks tab `index` and lets the new page finish the set-up it posts to itself.
void ShowTab(HWND tabs, INT index) {
    QvexPickTab(tabs, index);
    while (QvexPumpMessages() > 0) {
    }
}

}  // namespace

HWND ShowPageWithControl(HWND sheet, INT controlId) {
    HWND tabs = TabsOf(sheet);
    const auto count = static_cast<INT>(SendMessageW(tabs, TCM_GETITEMCOUNT, 0, 0));
    for (INT index = 0; index < count; ++index) {
        // A sheet normally creates a page's window when it is first shown, so the control can't be
        // looked up before the click. When no page matches, the last tab stays selected.
        ShowTab(tabs, index);
        HWND page = CurrentPage(sheet);
        if (page != nullptr && GetDlgItem(page, controlId) != nullptr) return page;
    }
    return nullptr;
}

HWND ShowPageOfDialog(HWND sheet, WORD dialogId) {
    const auto index = static_cast<INT>(SendMessageW(sheet, PSM_IDTOINDEX, 0, static_cast<LPARAM>(dialogId)));
    if (index < 0) return nullptr;
    ShowTab(TabsOf(sheet), index);
    return CurrentPage(sheet);
}

bool ChooseComboText(HWND page, INT controlId, const std::u16string& text) {
    HWND combo = page != nullptr ? GetDlgItem(page, controlId) : nullptr;
    if (combo == nullptr) return false;
    const auto count = static_cast<INT>(SendMessageW(combo, CB_GETCOUNT, 0, 0));
    for (INT index = 0; index < count; ++index) {
        // The match is exact, including case, and the first of several equal entries wins.
        if (EntryText(combo, index) != text) continue;
        QvexSelectComboEntry(combo, index);
        return true;
    }
    return false;
}

bool TickCheckBox(HWND page, INT controlId) {
    HWND box = page != nullptr ? GetDlgItem(page, controlId) : nullptr;
    // A hidden or disabled box gives false even if it is already ticked.
    if (box == nullptr || !IsWindowVisible(box) || !IsWindowEnabled(box)) return false;
    // A click can also clear a tick, so a ticked box is left alone. The state is read again
    // afterwards because the click may not have taken effect.
    if (SendMessageW(box, BM_GETCHECK, 0, 0) != BST_CHECKED) QvexClick(box);
    return SendMessageW(box, BM_GETCHECK, 0, 0) == BST_CHECKED;
}

std::u16string SelectedComboText(HWND page, INT controlId) {
    HWND combo = page != nullptr ? GetDlgItem(page, controlId) : nullptr;
    if (combo == nullptr) return {};
    const auto selected = static_cast<INT>(SendMessageW(combo, CB_GETCURSEL, 0, 0));
    return selected < 0 ? std::u16string() : EntryText(combo, selected);
}

int SaveSheetPages(HWND sheet, const std::string& folder, const std::string& prefix) {
    HWND tabs = TabsOf(sheet);
    const auto count = static_cast<INT>(SendMessageW(tabs, TCM_GETITEMCOUNT, 0, 0));
    int saved = 0;
    for (INT index = 0; index < count; ++index) {
        ShowTab(tabs, index);
        const std::string path = folder + "/" + prefix + "-" + std::to_string(index + 1) + ".png";
        // A failed save doesn't stop the loop or shift the numbering: if the second of three
        // fails, files 1 and 3 remain and the result is 2.
        if (QvexSaveWindowPng(sheet, path)) ++saved;
    }
    return saved;
}
