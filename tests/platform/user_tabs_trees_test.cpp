// Tab controls and tree views: tab selection notifications and refusals, and a
// tree's insertion order, relations, item fields and deletion.

#include "platform/commctrl.h"
#include "tests/platform/user_fixture.h"

namespace {

using UserTabsAndTrees = UserTest;

// The parent's answer to TCN_SELCHANGING; TRUE keeps the old tab. It is a global because a window
// procedure gets no context, so a test that sets it must set it back.
LRESULT refuseChanging = FALSE;
// Codes of the WM_NOTIFY messages the parent got, in order of arrival. Clear it before each step
// to be checked.
std::vector<INT> tabNotices;

// Notes every notification, then answers TCN_SELCHANGING itself, so that one never reaches the
// fixture's recording procedure; everything else does. The code field is unsigned and the TCN
// values negative, hence the casts to INT.
LRESULT TabParentProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_NOTIFY) {
        auto* header = reinterpret_cast<const NMHDR*>(lParam);
        tabNotices.push_back(static_cast<INT>(header->code));
        if (static_cast<INT>(header->code) == TCN_SELCHANGING) return refuseChanging;
    }
    return RecordingProc(window, message, wParam, lParam);
}

// Returns the new item's handle, or null when the tree refuses the parent. The cast drops const
// because the same item structure also serves to read text back.
HTREEITEM InsertItem(HWND tree, HTREEITEM parent, HTREEITEM after, const char16_t* text, LPARAM param) {
    TVINSERTSTRUCTW insert{};
    insert.hParent = parent;
    insert.hInsertAfter = after;
    insert.item.mask = TVIF_TEXT | TVIF_PARAM;
    insert.item.pszText = const_cast<LPWSTR>(text);
    insert.item.lParam = param;
    return reinterpret_cast<HTREEITEM>(SendMessageW(tree, TVM_INSERTITEMW, 0, reinterpret_cast<LPARAM>(&insert)));
}

TEST_F(UserTabsAndTrees, PickingATabAsksTheParentThenTellsIt) {
    HWND dialog = MakeDialog();
    // Replaces the procedure before the tab control exists, so no notification from it can be
    // missed.
    SetWindowLongPtrW(dialog, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(TabParentProc));
    HWND tabs = MakeControl(dialog, WC_TABCONTROLW, 0, 30, {0, 0, 380, 200});
    for (const char16_t* text : {u"Basic", u"Paper", u"Finishing"}) {
        TCITEMW item{};
        item.mask = TCIF_TEXT;
        item.pszText = const_cast<LPWSTR>(text);
        // The current count serves as the index, so each tab is appended: 0, 1, 2.
        SendMessageW(tabs, TCM_INSERTITEMW, SendMessageW(tabs, TCM_GETITEMCOUNT, 0, 0), reinterpret_cast<LPARAM>(&item));
    }
    EXPECT_EQ(SendMessageW(tabs, TCM_GETITEMCOUNT, 0, 0), 3);
    EXPECT_EQ(SendMessageW(tabs, TCM_GETCURSEL, 0, 0), 0);
    tabNotices.clear();
    // The result is the tab selected before, 0. A change made by message sends the parent no
    // notification; only the user's pick below does.
    EXPECT_EQ(SendMessageW(tabs, TCM_SETCURSEL, 1, 0), 0);
    EXPECT_TRUE(tabNotices.empty());

    QvexPickTab(tabs, 2);
    EXPECT_EQ(SendMessageW(tabs, TCM_GETCURSEL, 0, 0), 2);
    EXPECT_EQ(tabNotices, (std::vector<INT>{TCN_SELCHANGING, TCN_SELCHANGE}));

    refuseChanging = TRUE;
    tabNotices.clear();
    QvexPickTab(tabs, 0);
    EXPECT_EQ(SendMessageW(tabs, TCM_GETCURSEL, 0, 0), 2);
    // The refusal stops the sequence after the question: tab 2 stays selected and TCN_SELCHANGE is
    // not sent.
    EXPECT_EQ(tabNotices, (std::vector<INT>{TCN_SELCHANGING}));
    refuseChanging = FALSE;

    WCHAR text[8];
    TCITEMW read{};
    read.mask = TCIF_TEXT;
    read.pszText = text;
    read.cchTextMax = 8;
    ASSERT_TRUE(SendMessageW(tabs, TCM_GETITEMW, 2, reinterpret_cast<LPARAM>(&read)));
    // The buffer of 8 holds 7 characters and the terminator, so the 9 letters of "Finishing" are
    // cut to "Finishi".
    EXPECT_EQ(std::u16string(text), u"Finishi");
    SendMessageW(tabs, TCM_DELETEALLITEMS, 0, 0);
    EXPECT_EQ(SendMessageW(tabs, TCM_GETCURSEL, 0, 0), -1);
}

// Tabs wider together than the control wrap onto a second row, each row filling the
// width; the selected tab's row lies next to the display area, which starts below both.
TEST_F(UserTabsAndTrees, TabsThatDoNotFitWrapAndTheSelectedRowLiesNextToThePage) {
    HWND dialog = MakeDialog();
    HWND tabs = MakeControl(dialog, WC_TABCONTROLW, 0, 30, {0, 0, 200, 200});
    auto rectOf = [&](INT index) {
        RECT rect{};
        EXPECT_TRUE(SendMessageW(tabs, TCM_GETITEMRECT, index, reinterpret_cast<LPARAM>(&rect)));
        return rect;
    };
    // Turns the control's full rectangle into its display area; the top of that area moves down as
    // rows of tabs are added.
    auto pageTop = [&] {
        RECT rect{0, 0, 200, 200};
        SendMessageW(tabs, TCM_ADJUSTRECT, FALSE, reinterpret_cast<LPARAM>(&rect));
        return rect.top;
    };
    auto add = [&](const char16_t* text) {
        TCITEMW item{};
        item.mask = TCIF_TEXT;
        item.pszText = const_cast<LPWSTR>(text);
        SendMessageW(tabs, TCM_INSERTITEMW, SendMessageW(tabs, TCM_GETITEMCOUNT, 0, 0), reinterpret_cast<LPARAM>(&item));
    };
    add(u"Basic");
    add(u"Layout");
    EXPECT_EQ(SendMessageW(tabs, TCM_GETROWCOUNT, 0, 0), 1);
    // Kept as the measure for one row, to be compared once the next two tabs force a second.
    const LONG oneRow = pageTop();
    add(u"Finishing");
    add(u"Initial Settings");
    ASSERT_EQ(SendMessageW(tabs, TCM_GETROWCOUNT, 0, 0), 2);
    EXPECT_GT(pageTop(), oneRow);
    // Tab 0 is selected: its row (the first three) is the lower one and fills the width.
    EXPECT_GT(rectOf(0).top, rectOf(3).top);
    EXPECT_EQ(rectOf(0).top, rectOf(2).top);
    // Tabs in a row touch, with no gap between one's right edge and the next one's left.
    EXPECT_EQ(rectOf(0).right, rectOf(1).left);
    // The last tab of the row must be stretched to within 4 pixels of the control's width of 200.
    EXPECT_GE(rectOf(2).right, 196);
    EXPECT_LE(rectOf(2).right, 200);
    // Picking the tab of the other row brings that row down next to the page.
    QvexPickTab(tabs, 3);
    // The opposite of the first comparison: the rows have changed places, though the tabs keep
    // their indexes.
    EXPECT_GT(rectOf(3).top, rectOf(0).top);
    RECT inside{};
    for (INT i = 0; i < 4; ++i) {
        const RECT r = rectOf(i);
        EXPECT_LE(r.bottom, pageTop()) << i;
        // A rectangle intersected with itself gives FALSE only when it is empty, so this checks
        // that each tab has an area.
        EXPECT_TRUE(IntersectRect(&inside, &r, &r)) << i;
    }
}

TEST_F(UserTabsAndTrees, ATreeKeepsItsItemsInOrderUnderTheirParents) {
    HWND dialog = MakeDialog();
    HWND tree = MakeControl(dialog, WC_TREEVIEWW, 0, 31, {0, 0, 300, 200});
    HTREEITEM paper = InsertItem(tree, TVI_ROOT, TVI_LAST, u"Paper", 1);
    HTREEITEM output = InsertItem(tree, TVI_ROOT, TVI_LAST, u"Output", 2);
    // Inserted after Output, yet it must become Paper's child and not disturb the order of the
    // root items.
    HTREEITEM size = InsertItem(tree, paper, TVI_LAST, u"Size", 3);
    HTREEITEM tray = InsertItem(tree, paper, TVI_LAST, u"Tray", 4);
    ASSERT_NE(tray, nullptr);
    // The address of a local variable is not null but names no item. The tree must refuse it, and
    // the count below must stay at 4.
    EXPECT_EQ(InsertItem(tree, reinterpret_cast<HTREEITEM>(&dialog), TVI_LAST, u"Bad", 0), nullptr);
    EXPECT_EQ(SendMessageW(tree, TVM_GETCOUNT, 0, 0), 4);
    auto next = [&](UINT relation, HTREEITEM item) {
        return reinterpret_cast<HTREEITEM>(SendMessageW(tree, TVM_GETNEXTITEM, relation, reinterpret_cast<LPARAM>(item)));
    };
    // Asking for the root needs no starting item and gives the first top-level one.
    EXPECT_EQ(next(TVGN_ROOT, nullptr), paper);
    EXPECT_EQ(next(TVGN_NEXT, paper), output);
    EXPECT_EQ(next(TVGN_CHILD, paper), size);
    EXPECT_EQ(next(TVGN_NEXT, size), tray);
    EXPECT_EQ(next(TVGN_PARENT, tray), paper);
    EXPECT_EQ(next(TVGN_NEXT, output), nullptr);

    WCHAR text[16];
    TVITEMW item{};
    item.mask = TVIF_TEXT | TVIF_PARAM | TVIF_CHILDREN;
    item.hItem = paper;
    item.pszText = text;
    item.cchTextMax = 16;
    ASSERT_TRUE(SendMessageW(tree, TVM_GETITEMW, 0, reinterpret_cast<LPARAM>(&item)));
    EXPECT_EQ(std::u16string(text), u"Paper");
    EXPECT_EQ(item.lParam, 1);
    // A flag, not a count: Paper has two children and the field still reads 1.
    EXPECT_EQ(item.cChildren, 1);

    EXPECT_TRUE(SendMessageW(tree, TVM_DELETEITEM, 0, reinterpret_cast<LPARAM>(paper)));
    // Of four items, Paper and its two children go, which leaves Output.
    EXPECT_EQ(SendMessageW(tree, TVM_GETCOUNT, 0, 0), 1);
    // The handle of a deleted child is used on purpose: the tree must report failure for it.
    item.hItem = size;
    EXPECT_FALSE(SendMessageW(tree, TVM_GETITEMW, 0, reinterpret_cast<LPARAM>(&item)));  // went with its parent
    // TVI_ROOT is no item of its own; deleting it empties the whole tree.
    EXPECT_TRUE(SendMessageW(tree, TVM_DELETEITEM, 0, reinterpret_cast<LPARAM>(TVI_ROOT)));
    EXPECT_EQ(SendMessageW(tree, TVM_GETCOUNT, 0, 0), 0);
}

}  // namespace
