// Property sheets of template pages: pages made when first shown, the notifications
// of OK, Cancel, Apply and Help, a page refusing to apply, the sheet messages, and
// the common property-sheet library's reasons around one sheet.

#include <gtest/gtest.h>

#include "platform/commctrl.h"
#include "platform/compstui.h"
#include "platform/prsht.h"
#include "tests/platform/dialog_fixture.h"

namespace {

// Runs two template pages through a modal property sheet and checks which messages reached each
// page. PageProc appends what it is told to the shared Events() list, which Codes and Made then
// filter by template id, while RefusalsLeft() tells page 201 how many applies to turn down. A
// sheet's answer has to be registered before the call that shows it, since the answering function
// runs while that call is still in progress. The last test uses the same page procedure, but its
// pages are added by PageFunction, which finds the running test's record through the global call.
struct PageEvent {
    UINT page;  // the page's template id
    // Either WM_INITDIALOG or WM_NOTIFY, since PageProc records no others.
    UINT message;
    UINT code;  // WM_NOTIFY: the notification
    // For WM_INITDIALOG the lParam of the page record; for WM_NOTIFY the one in PSHNOTIFY, which
    // for PSN_APPLY is TRUE when OK closes the sheet.
    LPARAM lParam;
};
// The list is a function-local static handed out by reference, so it outlives a test and SetUp has
// to clear it.
std::vector<PageEvent>& Events() {
    static std::vector<PageEvent> events;
    return events;
}
// PageProc counts this down through the reference; a test sets it before showing the sheet.
int& RefusalsLeft() {
    static int left = 0;
    return left;
}

// Keeps the order of arrival and leaves out WM_INITDIALOG; a page that was never made gives an
// empty list.
std::vector<UINT> Codes(UINT page) {
    std::vector<UINT> codes;
    for (const PageEvent& e : Events())
        if (e.page == page && e.message == WM_NOTIFY) codes.push_back(e.code);
    return codes;
}
// Looks at everything recorded since the list was last cleared, so a page made by an earlier sheet
// still counts until then.
bool Made(UINT page) {
    for (const PageEvent& e : Events())
        if (e.page == page && e.message == WM_INITDIALOG) return true;
    return false;
}

// Records what each page is told; page 201 refuses PSN_APPLY while refusals are left.
INT_PTR PageProc(HWND page, UINT message, WPARAM, LPARAM lParam) {
    if (message == WM_INITDIALOG) {
        // At WM_INITDIALOG lParam points to the page's own record, whose pszTemplate holds an
        // integer id and no string.
        auto* record = reinterpret_cast<PROPSHEETPAGEW*>(lParam);
        // Later messages do not carry the record, so the id is kept with the window; this lets one
        // procedure serve both pages.
        SetWindowLongPtrW(page, DWLP_USER, static_cast<LONG_PTR>(reinterpret_cast<ULONG_PTR>(record->pszTemplate)));
        Events().push_back({static_cast<UINT>(reinterpret_cast<ULONG_PTR>(record->pszTemplate)), message, 0, record->lParam});
        return TRUE;
    }
    UINT id = static_cast<UINT>(GetWindowLongPtrW(page, DWLP_USER));
    if (message != WM_NOTIFY) return FALSE;
    auto* notify = reinterpret_cast<PSHNOTIFY*>(lParam);
    // Recorded before the refusal below, so a refused apply shows up in Codes as well.
    Events().push_back({id, message, notify->hdr.code, notify->lParam});
    if (notify->hdr.code == PSN_APPLY && id == 201 && RefusalsLeft() > 0) {
        --RefusalsLeft();
        // A dialog procedure hands its real answer back in DWLP_MSGRESULT, and the TRUE returned
        // next makes the sheet read it.
        SetWindowLongPtrW(page, DWLP_MSGRESULT, PSNRET_INVALID_NOCHANGEPAGE);
        return TRUE;
    }
    // FALSE leaves the default answer of zero, which accepts a PSN_APPLY and lets a
    // PSN_QUERYCANCEL go on.
    return FALSE;
}

class PropertySheets : public DialogTest {
protected:
    void SetUp() override {
        DialogTest::SetUp();
        Events().clear();
        RefusalsLeft() = 0;
        for (UINT i = 0; i < 2; ++i) {
            pages_[i] = PROPSHEETPAGEW{};
            pages_[i].dwSize = sizeof(PROPSHEETPAGEW);
            // Works together with PSH_HASHELP in the header: the header flag shows the Help
            // button, the page flag enables it.
            pages_[i].dwFlags = PSP_HASHELP;
            pages_[i].hInstance = library_;
            // Gives the ids 200 and 201; PageProc compares with 201 to find the page that may
            // refuse.
            pages_[i].pszTemplate = MAKEINTRESOURCEW(200 + i);
            pages_[i].pfnDlgProc = PageProc;
            pages_[i].lParam = 500 + i;
        }
        header_ = PROPSHEETHEADERW{};
        header_.dwSize = sizeof(PROPSHEETHEADERW);
        // PSH_PROPSHEETPAGE makes the sheet read page records from ppsp; without it the sheet
        // expects page handles in phpage.
        header_.dwFlags = PSH_PROPSHEETPAGE | PSH_HASHELP;
        header_.hInstance = library_;
        header_.pszCaption = u"Printer";
        header_.nPages = 2;
        header_.ppsp = pages_;
    }
    PROPSHEETPAGEW pages_[2];
    PROPSHEETHEADERW header_;
};

TEST_F(PropertySheets, TwoTemplatePagesRunToOkAndToCancel) {
    // Unanswered, the user presses OK on the first page: only it was made and applied.
    EXPECT_EQ(PropertySheetW(&header_), 1);
    EXPECT_TRUE(Made(200));
    EXPECT_FALSE(Made(201));
    // The page is asked to give up being active before it is told to apply. Page 201 is not
    // applied because it was never made.
    EXPECT_EQ(Codes(200), (std::vector<UINT>{PSN_SETACTIVE, PSN_KILLACTIVE, PSN_APPLY}));
    EXPECT_EQ(Events()[0].lParam, 500);  // WM_INITDIALOG carries the page record

    // The user looks at the second page, then cancels: both pages are reset.
    Events().clear();
    QvexAnswerWith(QvexModalKind::PropertySheet, [](HWND sheet) {
        // Index 1 is page 201. Picking it makes that page and takes the activity from page 200,
        // hence the PSN_KILLACTIVE recorded for 200 before its reset.
        QvexPickTab(GetDlgItem(sheet, IDC_SHEET_TAB), 1);
        QvexClick(GetDlgItem(sheet, IDCANCEL));
    });
    EXPECT_EQ(PropertySheetW(&header_), 0);
    EXPECT_TRUE(Made(201));
    EXPECT_EQ(Codes(200), (std::vector<UINT>{PSN_SETACTIVE, PSN_KILLACTIVE, PSN_RESET}));
    // Only the page showing at the time is asked PSN_QUERYCANCEL; page 200 goes straight to
    // PSN_RESET.
    EXPECT_EQ(Codes(201), (std::vector<UINT>{PSN_SETACTIVE, PSN_QUERYCANCEL, PSN_RESET}));

    // Both pages made, then OK: each is applied with the closing flag.
    Events().clear();
    // The function picks a tab and presses nothing, so the sheet is still open when it returns and
    // then gets the default OK.
    QvexAnswerWith(QvexModalKind::PropertySheet, [](HWND sheet) { QvexPickTab(GetDlgItem(sheet, IDC_SHEET_TAB), 1); });
    EXPECT_EQ(PropertySheetW(&header_), 1);
    for (UINT page : {200u, 201u}) {
        std::vector<UINT> codes = Codes(page);
        // back() on an empty vector is undefined, so the test stops here if a page was told
        // nothing.
        ASSERT_FALSE(codes.empty());
        EXPECT_EQ(codes.back(), PSN_APPLY) << page;
        EXPECT_EQ(Events().back().lParam, TRUE);
    }
    std::vector<QvexModalRun> sheets = QvexModalRunsOf(QvexModalKind::PropertySheet);
    // One entry for each PropertySheetW call of this test, in order: OK, Cancel, OK.
    ASSERT_EQ(sheets.size(), 3u);
    EXPECT_EQ(sheets[0].caption, u"Printer");
    EXPECT_EQ(sheets[0].templateId, 200u);
    EXPECT_EQ(sheets[1].answer, 0);
    EXPECT_EQ(QvexWindowCount(), 0u);
}

// Both pages have to be made first, because a page that was never shown is not applied and so
// could not refuse.
TEST_F(PropertySheets, ApplyRefusedByOnePageKeepsTheSheetOpenOnThatPage) {
    RefusalsLeft() = 1;
    HWND shownAfterRefusal = nullptr, secondPage = nullptr;
    QvexAnswerWith(QvexModalKind::PropertySheet, [&](HWND sheet) {
        HWND tab = GetDlgItem(sheet, IDC_SHEET_TAB);
        QvexPickTab(tab, 1);
        secondPage = reinterpret_cast<HWND>(SendMessageW(sheet, PSM_GETCURRENTPAGEHWND, 0, 0));
        // Back to page 200 before OK, so that a later selection of tab 1 can only come from the
        // refusal.
        QvexPickTab(tab, 0);
        QvexClick(GetDlgItem(sheet, IDOK));
        EXPECT_TRUE(IsWindow(sheet));  // refused: still open
        shownAfterRefusal = reinterpret_cast<HWND>(SendMessageW(sheet, PSM_GETCURRENTPAGEHWND, 0, 0));
        EXPECT_EQ(SendMessageW(tab, TCM_GETCURSEL, 0, 0), 1);
    });
    EXPECT_EQ(PropertySheetW(&header_), 1);  // the next OK goes through
    // Without this check two null handles would pass the comparison below.
    EXPECT_NE(secondPage, nullptr);
    EXPECT_EQ(shownAfterRefusal, secondPage);
    EXPECT_EQ(RefusalsLeft(), 0);
}

TEST_F(PropertySheets, ButtonsAndSheetMessagesAsTheDriverUsesThem) {
    // Both start false, so the checks after the sheet fail if the function never ran.
    bool applyGreyed = false, applyLit = false;
    RECT ok{};
    QvexAnswerWith(QvexModalKind::PropertySheet, [&](HWND sheet) {
        for (INT id : {IDOK, IDCANCEL, IDC_SHEET_APPLY, IDHELP}) EXPECT_NE(GetDlgItem(sheet, id), nullptr) << id;
        GetWindowRect(GetDlgItem(sheet, IDOK), &ok);
        HWND page = reinterpret_cast<HWND>(SendMessageW(sheet, PSM_GETCURRENTPAGEHWND, 0, 0));
        // No page has reported a change yet, so Apply is greyed; PSM_CHANGED with the page's
        // handle lights it.
        applyGreyed = !IsWindowEnabled(GetDlgItem(sheet, IDC_SHEET_APPLY));
        SendMessageW(sheet, PSM_CHANGED, reinterpret_cast<WPARAM>(page), 0);
        applyLit = IsWindowEnabled(GetDlgItem(sheet, IDC_SHEET_APPLY));
        QvexClick(GetDlgItem(sheet, IDHELP));
        // A page asks for OK by posting: the sheet applies when the message arrives.
        PostMessageW(sheet, PSM_PRESSBUTTON, PSBTN_OK, 0);
    });
    EXPECT_EQ(PropertySheetW(&header_), 1);
    EXPECT_TRUE(applyGreyed);
    EXPECT_TRUE(applyLit);
    EXPECT_GT(ok.right - ok.left, 0);
    EXPECT_EQ(Codes(200), (std::vector<UINT>{PSN_SETACTIVE, PSN_HELP, PSN_KILLACTIVE, PSN_APPLY}));
    // Page handles given to the sheet are gone afterwards; one never given is destroyed by hand.
    HPROPSHEETPAGE handles[2] = {CreatePropertySheetPageW(&pages_[0]), CreatePropertySheetPageW(&pages_[1])};
    // Made from the same record as handles[0] but never given to a sheet, so it stays the test's
    // to destroy.
    HPROPSHEETPAGE unused = CreatePropertySheetPageW(&pages_[0]);
    // The assignment also drops PSH_PROPSHEETPAGE and PSH_HASHELP: the sheet now reads phpage and
    // has neither Apply nor Help.
    header_.dwFlags = PSH_NOAPPLYNOW;
    header_.phpage = handles;
    // Opens on index 1, page 201, so page 200 is never made.
    header_.nStartPage = 1;
    QvexAnswerWith(QvexModalKind::PropertySheet, [](HWND sheet) {
        EXPECT_EQ(GetDlgItem(sheet, IDC_SHEET_APPLY), nullptr);
        EXPECT_EQ(GetDlgItem(sheet, IDHELP), nullptr);
        QvexPressControl(sheet, IDCANCEL);
    });
    Events().clear();
    EXPECT_EQ(PropertySheetW(&header_), 0);
    EXPECT_FALSE(Made(200));
    EXPECT_TRUE(Made(201));
    // The sheet took over both handles, even the one of the page it never showed.
    EXPECT_FALSE(DestroyPropertySheetPage(handles[0]));
    EXPECT_TRUE(DestroyPropertySheetPage(unused));
    // A sheet without pages fails with -1, which is distinct from the 0 of Cancel.
    header_.nPages = 0;
    EXPECT_EQ(PropertySheetW(&header_), -1);
}

// The page function of a driver, as the common property-sheet library calls it.
struct SheetCall {
    // In the order of the calls, including one that fails.
    std::vector<WORD> reasons;
    bool failInit = false;
    LPARAM initParam = 0;
    // Module with the page templates, passed in because PageFunction cannot reach the fixture's
    // library_.
    HMODULE library = nullptr;
};
// Has to point to a live SheetCall whenever PageFunction can be called; the test sets it to null
// before its record goes away.
SheetCall* call = nullptr;

LONG PageFunction(PROPSHEETUI_INFO* info, LPARAM lParam) {
    call->reasons.push_back(info->Reason);
    switch (info->Reason) {
    case PROPSHEETUI_REASON_INIT: {
        if (call->failInit) return -1;
        call->initParam = info->lParamInit;
        for (UINT id : {200u, 201u}) {
            PROPSHEETPAGEW page{};
            page.dwSize = sizeof(page);
            page.hInstance = call->library;
            page.pszTemplate = MAKEINTRESOURCEW(id);
            page.pfnDlgProc = PageProc;
            HPROPSHEETPAGE handle = CreatePropertySheetPageW(&page);
            // Zero means the library did not take the page, and then the whole initialisation
            // fails.
            if (!info->pfnComPropSheet(info->hComPropSheet, CPSFUNC_ADD_HPROPSHEETPAGE, reinterpret_cast<LPARAM>(handle), 0))
                return -1;
        }
        info->Result = 1;
        return 1;
    }
    case PROPSHEETUI_REASON_GET_INFO_HEADER: {
        auto* header = reinterpret_cast<PROPSHEETUI_INFO_HEADER*>(lParam);
        // PSUIHDRF_PROPTITLE has the library add the word Properties, so the title below becomes
        // the caption "Printer Properties".
        header->Flags = PSUIHDRF_NOAPPLYNOW | PSUIHDRF_PROPTITLE;
        header->pTitle = const_cast<LPWSTR>(u"Printer");
        header->IconID = 64082;
        return 1;
    }
    case PROPSHEETUI_REASON_DESTROY:
        // As the driver does: OK sets the result through the library, Cancel leaves 0.
        info->Result = 0;
        // The last code of page 200 tells the outcome: PSN_APPLY after OK, PSN_RESET after Cancel.
        // The size check keeps back() off an empty list. Setting the result makes the library call
        // this function again with PROPSHEETUI_REASON_SET_RESULT, which replaces the 0 by 1.
        if (Codes(200).size() >= 1 && Codes(200).back() == PSN_APPLY)
            info->pfnComPropSheet(info->hComPropSheet, CPSFUNC_SET_RESULT, 0, 1);
        return 1;
    case PROPSHEETUI_REASON_SET_RESULT:
        info->Result = static_cast<ULONG_PTR>(reinterpret_cast<SETRESULT_INFO*>(lParam)->Result);
        return 1;
    default: return -1;
    }
}

TEST_F(PropertySheets, CommonLibraryAsksForPagesShowsOneSheetAndHandsBackTheResult) {
    ASSERT_TRUE(PutSystemFiles());
    HMODULE compstui = LoadLibraryW(u"compstui.dll");
    ASSERT_NE(compstui, nullptr);
    auto common = reinterpret_cast<LONG (*)(HWND, PFNPROPSHEETUI, LPARAM, DWORD*)>(
        GetProcAddress(compstui, "CommonPropertySheetUIW"));
    ASSERT_NE(common, nullptr);
    SheetCall sheetCall;
    sheetCall.library = library_;
    call = &sheetCall;
    // A start value that neither outcome gives, so a 1 or 0 read later was written by the call.
    DWORD result = 77;
    EXPECT_EQ(common(nullptr, PageFunction, 1234, &result), CPSUI_OK);
    // INIT, GET_INFO_HEADER, DESTROY, and SET_RESULT, which is caused by the DESTROY branch after
    // OK.
    EXPECT_EQ(sheetCall.reasons, (std::vector<WORD>{0, 1, 2, 3}));
    EXPECT_EQ(sheetCall.initParam, 1234);
    EXPECT_EQ(result, 1u);
    std::vector<QvexModalRun> sheets = QvexModalRunsOf(QvexModalKind::PropertySheet);
    ASSERT_EQ(sheets.size(), 1u);
    EXPECT_EQ(sheets[0].caption, u"Printer Properties");

    // DESTROY judges by the last code of page 200, so no PSN_APPLY of the previous sheet may be
    // left behind.
    Events().clear();
    sheetCall.reasons.clear();
    QvexAnswerSheet(IDCANCEL);
    EXPECT_EQ(common(nullptr, PageFunction, 1234, &result), CPSUI_CANCEL);
    EXPECT_EQ(sheetCall.reasons, (std::vector<WORD>{0, 1, 2}));
    EXPECT_EQ(result, 0u);

    sheetCall.reasons.clear();
    sheetCall.failInit = true;
    // After a failed INIT the library asks for no header and sends no DESTROY.
    EXPECT_EQ(common(nullptr, PageFunction, 1234, &result), -1);
    EXPECT_EQ(sheetCall.reasons, (std::vector<WORD>{0}));
    FreeLibrary(compstui);
    call = nullptr;

    // A test double without the export, and no library at all.
    QvexRegisterModule(u"compstui.dll", {});
    HMODULE bare = LoadLibraryW(u"compstui.dll");
    ASSERT_NE(bare, nullptr);
    EXPECT_EQ(GetProcAddress(bare, "CommonPropertySheetUIW"), nullptr);
    FreeLibrary(bare);
    QvexUnregisterModule(u"compstui.dll");
    EXPECT_EQ(LoadLibraryW(u"compstui.dll"), nullptr);
}

}  // namespace
