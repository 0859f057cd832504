// Property sheets: page handles, the sheet window (a dialog with a tab control and
// its buttons as ordinary children), pages made from their templates when first
// shown, and the notifications that OK, Cancel, Apply, Help and the tabs give.

#include <algorithm>
#include <cstring>
#include <memory>
#include <set>
#include <vector>

#include "platform/allocation_scope.h"
#include "platform/commctrl.h"
#include "platform/dialog_internal.h"
#include "platform/prsht.h"
#include "platform/resources.h"
#include "platform/system.h"
#include "platform/window_table.h"

// Runs modal property sheets: page handles are heap copies of callers' records, kept in a set of
// live pages so that a handle is looked up before it is dereferenced. PropertySheetW turns its
// header into handles, finds their templates, builds the frame dialog, lays it out, shows the
// start page and enters the modal run. From then on SheetProc drives a Sheet that lives on
// PropertySheetW's stack, and the pages answer through WM_NOTIFY whether a switch, apply or cancel
// may go on. The order matters: tabs go in before the layout, the layout comes before the first
// page is made, and the handles are freed last.
struct PropSheetPage {
    std::vector<BYTE> record;  // the caller's record, dwSize bytes, at least a PROPSHEETPAGEW
    PROPSHEETPAGEW* Page() { return reinterpret_cast<PROPSHEETPAGEW*>(record.data()); }
};

namespace {

// Guarded by QvexUserLock. Membership is what makes a handle valid, so a stale or foreign pointer
// can be refused without reading through it.
std::set<PropSheetPage*> livePages;

struct SheetPage {
    // Owned through livePages, not by this entry; PropertySheetW frees it when the sheet is done.
    HPROPSHEETPAGE page = nullptr;
    DialogTemplate pageTemplate;
    // Null until MakePage has run for this page; Notify and ApplyPages pass over pages still null
    // here.
    HWND window = nullptr;
    bool changed = false;
};

struct Sheet {
    HWND window = nullptr;
    std::vector<SheetPage> pages;
    // Index into pages, which is also the tab index. It is -1 before the first page is shown and
    // for a moment while a tab click is being carried out.
    int current = -1;
    // Client coordinates of the sheet, set by LayOut and read by MakePage to position each new
    // page.
    RECT pageArea{};
};

// Layout of the sheet in pixels.
constexpr INT kMargin = 7;
constexpr INT kTabHeader = 24;
constexpr INT kTabRowHeight = 20;  // each further row of tabs
constexpr INT kButtonWidth = 75;
constexpr INT kButtonHeight = 23;
constexpr INT kButtonGap = 6;

Sheet* SheetOf(HWND window) {
    // Null until WM_INITDIALOG has stored the pointer, so SheetProc has to cope with messages that
    // come earlier.
    return reinterpret_cast<Sheet*>(GetWindowLongPtrW(window, DWLP_USER));
}

bool IsLive(HPROPSHEETPAGE page) {
    std::lock_guard<std::recursive_mutex> guard(QvexUserLock());
    return page != nullptr && livePages.count(page) != 0;
}

void FreePage(HPROPSHEETPAGE page) {
    std::lock_guard<std::recursive_mutex> guard(QvexUserLock());
    // Deletes only when the erase removed something, so freeing the same handle twice, as when a
    // caller lists one page twice, does nothing the second time.
    if (livePages.erase(page)) delete page;
}

// Sends page notification `code` to page `index` when it has been made; its answer.
LRESULT Notify(Sheet* sheet, int index, UINT code, LPARAM lParam = 0) {
    HWND page = sheet->pages[static_cast<size_t>(index)].window;
    // A page that was not made, or whose window is gone, answers 0, which callers read as consent
    // or PSNRET_NOERROR.
    if (page == nullptr || !IsWindow(page)) return 0;
    // The record can live on the stack because SendMessageW returns only after the page has
    // handled it.
    PSHNOTIFY notify{{sheet->window, 0, code}, lParam};
    return SendMessageW(page, WM_NOTIFY, 0, reinterpret_cast<LPARAM>(&notify));
}

bool MakePage(Sheet* sheet, int index) {
    SheetPage& entry = sheet->pages[static_cast<size_t>(index)];
    PROPSHEETPAGEW* page = entry.page->Page();
    // The page's WM_INITDIALOG gets the handle's own copy of the record as lParam, so that copy
    // has to outlive the page window.
    HWND window = QvexCreateDialogFromTemplate(page->hInstance, entry.pageTemplate, sheet->window, page->pfnDlgProc,
                                               reinterpret_cast<LPARAM>(page));
    if (window == nullptr) return false;
    sheet->pages[static_cast<size_t>(index)].window = window;
    SetWindowPos(window, HWND_TOP, sheet->pageArea.left, sheet->pageArea.top, 0, 0, SWP_NOSIZE | SWP_NOACTIVATE);
    return true;
}

// Moves to page `index`: the shown page may refuse to go (PSN_KILLACTIVE); the new
// one is made on first showing and told PSN_SETACTIVE.
bool ShowPage(Sheet* sheet, int index) {
    if (index < 0 || static_cast<size_t>(index) >= sheet->pages.size()) return false;
    // Showing the current page again sends no notifications; ApplyPages relies on this when the
    // refusing page is already in front.
    if (index == sheet->current) return true;
    if (sheet->current >= 0) {
        if (Notify(sheet, sheet->current, PSN_KILLACTIVE) != 0) return false;
        ShowWindow(sheet->pages[static_cast<size_t>(sheet->current)].window, SW_HIDE);
    }
    if (sheet->pages[static_cast<size_t>(index)].window == nullptr && !MakePage(sheet, index)) return false;
    // Set before PSN_SETACTIVE so that a page which asks for another page from inside that
    // notification starts a nested ShowPage from the right place.
    sheet->current = index;
    SendDlgItemMessageW(sheet->window, IDC_SHEET_TAB, TCM_SETCURSEL, static_cast<WPARAM>(index), 0);
    Notify(sheet, index, PSN_SETACTIVE);
    // If the page moved the sheet on during PSN_SETACTIVE, current no longer equals index, and
    // showing this page would lay it over the one chosen.
    if (sheet->current == index) ShowWindow(sheet->pages[static_cast<size_t>(index)].window, SW_SHOW);
    return true;
}

void SetChanged(Sheet* sheet, HWND page, bool changed) {
    bool any = false;
    for (SheetPage& entry : sheet->pages) {
        if (entry.window == page) entry.changed = changed;
        // Apply follows the sheet as a whole: with pages 0 and 1 both changed, PSM_UNCHANGED from
        // page 0 leaves it enabled because page 1 still counts.
        any |= entry.changed;
    }
    // The button does not exist when the header had PSH_NOAPPLYNOW, hence the null test.
    if (HWND apply = GetDlgItem(sheet->window, IDC_SHEET_APPLY)) EnableWindow(apply, any);
}

// PSN_APPLY to every page made, in order; false (and the sheet stays) when one refuses.
bool ApplyPages(Sheet* sheet, bool closing) {
    // The shown page is asked first; if it refuses to lose activation, no page receives PSN_APPLY.
    if (sheet->current >= 0 && Notify(sheet, sheet->current, PSN_KILLACTIVE) != 0) return false;
    for (size_t i = 0; i < sheet->pages.size(); ++i) {
        // A page never shown has no window and so no edits to apply.
        if (sheet->pages[i].window == nullptr) continue;
        LRESULT answer = Notify(sheet, static_cast<int>(i), PSN_APPLY, closing ? TRUE : FALSE);
        // Both refusals stop the loop, and pages earlier in the order have by then handled their
        // PSN_APPLY. This one also brings the refusing page to the front, while PSNRET_INVALID
        // leaves the shown page where it is.
        if (answer == PSNRET_INVALID_NOCHANGEPAGE) {
            ShowPage(sheet, static_cast<int>(i));
            return false;
        }
        if (answer == PSNRET_INVALID) return false;
    }
    // Reached only when no page refused, so after a refusal the change marks and the Apply button
    // stay as they were.
    for (SheetPage& entry : sheet->pages) entry.changed = false;
    if (HWND apply = GetDlgItem(sheet->window, IDC_SHEET_APPLY)) EnableWindow(apply, FALSE);
    return true;
}

void Cancel(Sheet* sheet) {
    // Only the shown page can veto; a nonzero answer keeps the sheet open before any page has been
    // told to reset.
    if (sheet->current >= 0 && Notify(sheet, sheet->current, PSN_QUERYCANCEL) != 0) return;
    for (size_t i = 0; i < sheet->pages.size(); ++i) Notify(sheet, static_cast<int>(i), PSN_RESET);
    EndDialog(sheet->window, 0);
}

// Answers a sheet message through DWLP_MSGRESULT.
INT_PTR Answer(HWND window, LRESULT value) {
    // A dialog procedure's return value only says that the message was handled, so the real result
    // travels separately. That lets a result of 0, such as page index 0 for PSM_IDTOINDEX, reach
    // the sender.
    SetWindowLongPtrW(window, DWLP_MSGRESULT, value);
    return TRUE;
}

INT_PTR SheetProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    const QvexPlatformScope platformScope;
    if (message == WM_INITDIALOG) {
        // lParam is the Sheet that PropertySheetW passed at creation; every later message finds it
        // through SheetOf.
        SetWindowLongPtrW(window, DWLP_USER, lParam);
        return FALSE;
    }
    Sheet* sheet = SheetOf(window);
    if (sheet == nullptr) return FALSE;
    switch (message) {
    case WM_COMMAND:
        switch (LOWORD(wParam)) {
        case IDOK:
            // A refusal leaves the dialog running; otherwise 1 becomes the result of the modal
            // run, against 0 from Cancel.
            if (ApplyPages(sheet, true)) EndDialog(window, 1);
            return TRUE;
        case IDCANCEL: Cancel(sheet); return TRUE;
        case IDC_SHEET_APPLY: ApplyPages(sheet, false); return TRUE;
        case IDHELP:
            if (sheet->current >= 0) Notify(sheet, sheet->current, PSN_HELP);
            return TRUE;
        default: return FALSE;
        }
    case WM_NOTIFY: {
        auto* header = reinterpret_cast<const NMHDR*>(lParam);
        // Notifications from children other than the tab control are left unhandled.
        if (header == nullptr || header->hwndFrom != GetDlgItem(window, IDC_SHEET_TAB)) return FALSE;
        if (header->code == static_cast<UINT>(TCN_SELCHANGING)) {
            bool refuse = sheet->current >= 0 && Notify(sheet, sheet->current, PSN_KILLACTIVE) != 0;
            // TRUE tells the tab control to keep its present selection, so no TCN_SELCHANGE
            // follows a refusal.
            return Answer(window, refuse ? TRUE : FALSE);
        }
        if (header->code == static_cast<UINT>(TCN_SELCHANGE)) {
            INT index = static_cast<INT>(SendMessageW(header->hwndFrom, TCM_GETCURSEL, 0, 0));
            // The shown page already agreed to go when the tab asked.
            if (sheet->current >= 0) {
                ShowWindow(sheet->pages[static_cast<size_t>(sheet->current)].window, SW_HIDE);
                // With no current page, ShowPage skips its own PSN_KILLACTIVE, which would
                // otherwise reach the old page a second time for one click.
                sheet->current = -1;
            }
            // When the chosen page cannot be made, or the tab reports no selection (-1), the sheet
            // falls back to the first page, and ShowPage moves the tab selection along with it.
            if (!ShowPage(sheet, index)) ShowPage(sheet, 0);
            return Answer(window, 0);
        }
        return FALSE;
    }
    case PSM_CHANGED: SetChanged(sheet, reinterpret_cast<HWND>(wParam), true); return Answer(window, TRUE);
    case PSM_UNCHANGED: SetChanged(sheet, reinterpret_cast<HWND>(wParam), false); return Answer(window, TRUE);
    case PSM_APPLY: return Answer(window, ApplyPages(sheet, false) ? TRUE : FALSE);
    case PSM_PRESSBUTTON: {
        // An unknown button number maps to 0 and presses nothing, though the message is still
        // answered TRUE.
        INT id = wParam == PSBTN_OK ? IDOK : wParam == PSBTN_CANCEL ? IDCANCEL
                 : wParam == PSBTN_APPLYNOW ? IDC_SHEET_APPLY : wParam == PSBTN_HELP ? IDHELP : 0;
        if (id != 0) QvexPressControl(window, id);
        return Answer(window, TRUE);
    }
    case PSM_GETCURRENTPAGEHWND:
        return Answer(window, sheet->current >= 0
                                  ? reinterpret_cast<LRESULT>(sheet->pages[static_cast<size_t>(sheet->current)].window)
                                  : 0);
    case PSM_GETTABCONTROL: return Answer(window, reinterpret_cast<LRESULT>(GetDlgItem(window, IDC_SHEET_TAB)));
    case PSM_IDTOINDEX: {
        // The index of the page made from dialog template `lParam`, or -1.
        LRESULT index = -1;
        // The search stops at the first match, so of two pages sharing a template id the earlier
        // one is reported.
        for (size_t i = 0; i < sheet->pages.size() && index < 0; ++i)
            if (static_cast<LPARAM>(sheet->pages[i].pageTemplate.id) == lParam) index = static_cast<LRESULT>(i);
        return Answer(window, index);
    }
    case PSM_SETCURSEL: {
        INT index = static_cast<INT>(wParam);
        // A page handle in lParam takes precedence over the index in wParam; a handle that matches
        // no page leaves the wParam index in force, and ShowPage checks its range.
        for (size_t i = 0; lParam != 0 && i < sheet->pages.size(); ++i)
            if (reinterpret_cast<LPARAM>(sheet->pages[i].page) == lParam) index = static_cast<INT>(i);
        return Answer(window, ShowPage(sheet, index) ? TRUE : FALSE);
    }
    default: return FALSE;
    }
}

// The pixel size of a page template in its own dialog units.
POINT PageSize(const DialogTemplate& pageTemplate) {
    LONG baseX, baseY;
    QvexDialogBaseUnits((pageTemplate.style & DS_SETFONT) ? pageTemplate.pointSize : 0, &baseX, &baseY);
    // Horizontal units are quarters of the base width and vertical ones eighths of the base
    // height: with base units 6 by 13, a 200 by 96 template becomes 300 by 156 pixels.
    return POINT{MulDiv(pageTemplate.cx, baseX, 4), MulDiv(pageTemplate.cy, baseY, 8)};
}

// Places the tab control, the page area and the buttons, right-aligned under the
// tab, and sizes the sheet around them.
// The tabs wrap onto more rows when they are wider than the page together, so the
// tab control takes its width first and the page area goes below its rows.
void LayOut(Sheet* sheet, POINT page) {
    HWND window = sheet->window;
    HWND tab = GetDlgItem(window, IDC_SHEET_TAB);
    // The extra 8 leaves 4 pixels on each side of the page, matching the kMargin + 4 at which
    // pageArea starts.
    const INT tabWidth = page.x + 8;
    MoveWindow(tab, kMargin, kMargin, tabWidth, page.y + kTabHeader + 4, FALSE);
    // Asked only after the tab control has its final width, since the wrapping depends on it. At
    // least one row is assumed, which keeps the header from shrinking below kTabHeader.
    const INT rows = std::max<INT>(static_cast<INT>(SendMessageW(tab, TCM_GETROWCOUNT, 0, 0)), 1);
    const INT header = kTabHeader + (rows - 1) * kTabRowHeight;
    const INT tabHeight = page.y + header + 4;
    MoveWindow(tab, kMargin, kMargin, tabWidth, tabHeight, FALSE);
    // For a 200 by 100 page and one row of tabs this is {11, 31, 211, 131}; a second row makes the
    // header 44 and moves the page down by 20.
    sheet->pageArea = {kMargin + 4, kMargin + header, kMargin + 4 + page.x, kMargin + header + page.y};
    INT right = kMargin + tabWidth, top = kMargin + tabHeight + kMargin;
    // Placed from the right edge leftwards, so they read OK, Cancel, Apply, Help. A button that
    // was not created is skipped without leaving a gap.
    for (INT id : {IDHELP, IDC_SHEET_APPLY, IDCANCEL, IDOK}) {
        HWND button = GetDlgItem(window, id);
        if (button == nullptr) continue;
        MoveWindow(button, right - kButtonWidth, top, kButtonWidth, kButtonHeight, FALSE);
        right -= kButtonWidth + kButtonGap;
    }
    QvexSetClientSize(window, tabWidth + 2 * kMargin, top + kButtonHeight + kMargin);
}

DialogControlTemplate Button(const char16_t* text, INT id, DWORD style) {
    DialogControlTemplate button;
    button.className = u"BUTTON";
    button.text = text;
    button.id = static_cast<WORD>(id);
    button.style = WS_CHILD | WS_VISIBLE | WS_TABSTOP | style;
    return button;
}

// The sheet's own template: the caption, the tab control and the buttons asked for.
DialogTemplate SheetTemplate(const PROPSHEETHEADERW& header) {
    DialogTemplate sheet;
    sheet.style = WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME | DS_SETFONT;
    if (!(header.dwFlags & PSH_NOCONTEXTHELP)) sheet.exStyle = WS_EX_CONTEXTHELP;
    sheet.pointSize = 8;
    sheet.fontFace = u"MS Shell Dlg";
    // A caption given as a resource id is a small integer in a pointer's place and must not be
    // read as text.
    if (header.pszCaption != nullptr && !IS_INTRESOURCE(header.pszCaption)) sheet.caption = header.pszCaption;
    if (header.dwFlags & PSH_PROPTITLE) sheet.caption += u" Properties";
    DialogControlTemplate tab;
    tab.className = WC_TABCONTROLW;
    tab.id = static_cast<WORD>(IDC_SHEET_TAB);
    tab.style = WS_CHILD | WS_VISIBLE | WS_TABSTOP;
    // Dialog keyboard order follows template order, so the tab control comes before the buttons.
    sheet.controls.push_back(tab);
    sheet.controls.push_back(Button(u"OK", IDOK, BS_DEFPUSHBUTTON));
    sheet.controls.push_back(Button(u"Cancel", IDCANCEL, BS_PUSHBUTTON));
    // Apply starts greyed: nothing has changed yet.
    if (!(header.dwFlags & PSH_NOAPPLYNOW)) sheet.controls.push_back(Button(u"&Apply", IDC_SHEET_APPLY, WS_DISABLED));
    if (header.dwFlags & PSH_HASHELP) sheet.controls.push_back(Button(u"Help", IDHELP, BS_PUSHBUTTON));
    return sheet;
}

}  // namespace

void QvexResetPropertySheets() {
    const QvexPlatformScope platformScope;
    std::lock_guard<std::recursive_mutex> guard(QvexUserLock());
    // Handles still held by callers stop being live here, and IsLive refuses them afterwards.
    for (PropSheetPage* page : livePages) delete page;
    livePages.clear();
}

HPROPSHEETPAGE CreatePropertySheetPageW(const PROPSHEETPAGEW* page) {
    const QvexPlatformScope platformScope;
    // The record must reach through lParam, the last field before pfnCallback. The upper bound
    // keeps a garbage dwSize from driving a huge copy.
    if (page == nullptr || page->dwSize < offsetof(PROPSHEETPAGEW, pfnCallback) || page->dwSize > 4096) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    auto* made = new PropSheetPage;
    // Short records are padded with zeros: a dwSize of 56 gives 96 bytes with the last 40 zero, so
    // Page() can be read as a full structure. A longer record keeps the caller's extra bytes.
    made->record.assign(std::max<size_t>(page->dwSize, sizeof(PROPSHEETPAGEW)), 0);
    std::memcpy(made->record.data(), page, page->dwSize);
    std::lock_guard<std::recursive_mutex> guard(QvexUserLock());
    livePages.insert(made);
    return made;
}

BOOL DestroyPropertySheetPage(HPROPSHEETPAGE page) {
    const QvexPlatformScope platformScope;
    if (!IsLive(page)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    FreePage(page);
    return TRUE;
}

const PROPSHEETPAGEW* QvexPropertySheetPageRecord(HPROPSHEETPAGE page) {
    const QvexPlatformScope platformScope;
    return IsLive(page) ? page->Page() : nullptr;
}

INT_PTR PropertySheetW(const PROPSHEETHEADERW* header) {
    const QvexPlatformScope platformScope;
    if (header == nullptr || header->dwSize < offsetof(PROPSHEETHEADERW, pfnCallback) || header->nPages == 0 ||
        header->ppsp == nullptr || (header->dwFlags & PSH_MODELESS)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return -1;
    }
    // The pages: handles made here from the records, or the caller's handles.
    std::vector<HPROPSHEETPAGE> handles;
    const BYTE* record = reinterpret_cast<const BYTE*>(header->ppsp);
    for (UINT i = 0; i < header->nPages; ++i) {
        HPROPSHEETPAGE page;
        if (header->dwFlags & PSH_PROPSHEETPAGE) {
            auto* each = reinterpret_cast<const PROPSHEETPAGEW*>(record);
            page = CreatePropertySheetPageW(each);
            // Records are stepped over by their own dwSize, not by sizeof, so callers may append
            // private data to each. The size is used only after CreatePropertySheetPageW has
            // accepted it.
            if (page != nullptr) record += each->dwSize;
        } else {
            page = IsLive(header->phpage[i]) ? header->phpage[i] : nullptr;
        }
        if (page == nullptr) {
            // The sheet takes over the pages it was given, so those gathered so far are freed on
            // failure too, including handles the caller created.
            for (HPROPSHEETPAGE made : handles) FreePage(made);
            SetLastError(ERROR_INVALID_PARAMETER);
            return -1;
        }
        handles.push_back(page);
    }
    // Exits from here on go through this, so the pages are released whether the sheet ran or
    // failed.
    auto finish = [&](INT_PTR result) {
        for (HPROPSHEETPAGE page : handles) FreePage(page);
        return result;
    };

    Sheet sheet;
    POINT largest{0, 0};
    for (HPROPSHEETPAGE page : handles) {
        SheetPage entry;
        entry.page = page;
        // Templates are found for all pages before any window exists, so a missing one fails the
        // call with nothing on screen, even if that page would never be shown.
        if (!QvexFindDialogTemplate(page->Page()->hInstance, page->Page()->pszTemplate, &entry.pageTemplate))
            return finish(-1);
        // A page is a child of the sheet, whatever its template says.
        entry.pageTemplate.style = (entry.pageTemplate.style & ~(WS_POPUP | WS_CAPTION | WS_SYSMENU | WS_VISIBLE |
                                                                  WS_THICKFRAME | WS_BORDER | DS_MODALFRAME)) |
                                   WS_CHILD | DS_CONTROL;
        entry.pageTemplate.x = entry.pageTemplate.y = 0;
        POINT size = PageSize(entry.pageTemplate);
        // Width and height are maximised separately: pages of 300 by 150 and 250 by 200 give an
        // area of 300 by 200.
        largest.x = std::max(largest.x, size.x);
        largest.y = std::max(largest.y, size.y);
        sheet.pages.push_back(std::move(entry));
    }
    HWND owner = QvexTopLevelOf(header->hwndParent);
    QvexModalRun run;
    run.kind = QvexModalKind::PropertySheet;
    run.templateId = sheet.pages.front().pageTemplate.id;
    DialogTemplate frame = SheetTemplate(*header);
    run.caption = frame.caption;
    run.owner = owner;
    size_t runIndex = QvexBeginModalRun(run);
    sheet.window = QvexCreateDialogFromTemplate(header->hInstance, frame, owner, SheetProc, reinterpret_cast<LPARAM>(&sheet));
    if (sheet.window == nullptr) {
        // The run was begun before the window was created, so a failed creation has to close it
        // here.
        QvexEndModalRun(runIndex, -1);
        return finish(-1);
    }
    HWND tab = GetDlgItem(sheet.window, IDC_SHEET_TAB);
    MoveWindow(tab, kMargin, kMargin, largest.x + 8, kTabHeader, FALSE);
    for (size_t i = 0; i < sheet.pages.size(); ++i) {
        PROPSHEETPAGEW* page = sheet.pages[i].page->Page();
        std::u16string title = sheet.pages[i].pageTemplate.caption;
        // The template's caption is the tab's title unless the page both sets PSP_USETITLE and
        // supplies real text.
        if ((page->dwFlags & PSP_USETITLE) && page->pszTitle != nullptr && !IS_INTRESOURCE(page->pszTitle))
            title = page->pszTitle;
        TCITEMW item{};
        item.mask = TCIF_TEXT;
        item.pszText = title.data();
        // Inserted at position i so that tab index and page index agree; ShowPage and the
        // TCN_SELCHANGE handling use one as the other.
        SendMessageW(tab, TCM_INSERTITEMW, i, reinterpret_cast<LPARAM>(&item));
    }
    // Needs the tabs in place to count their rows, and must come before ShowPage because MakePage
    // reads pageArea.
    LayOut(&sheet, largest);
    // A start page out of range falls back to the first: with 3 pages, a start of 3 becomes 0.
    UINT start = header->nStartPage < sheet.pages.size() ? header->nStartPage : 0;
    if (!ShowPage(&sheet, static_cast<int>(start))) {
        DestroyWindow(sheet.window);
        QvexEndModalRun(runIndex, -1);
        return finish(-1);
    }
    INT_PTR result = QvexRunModalDialog(sheet.window, owner, QvexModalKind::PropertySheet, runIndex);
    // The records are freed only after the modal run, because the page procedures were handed
    // pointers into them.
    return finish(result);
}
