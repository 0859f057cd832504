// The list view as the feature dialogs drive it: columns, items with texts and
// parameters, the selection by message and by click with its change
// notifications, and owner-drawn rows drawn one WM_DRAWITEM each and saved as PNG.

#include <vector>

#include "platform/commctrl.h"
#include "platform/wingdi.h"
#include "tests/platform/user_fixture.h"

namespace {

// One LVN_ITEMCHANGED as the parent got it. The fields are copied out because the notification's
// structure belongs to the sender and need not last beyond the message.
struct Change {
    INT item;
    UINT oldState;
    UINT newState;
    LPARAM param;
};

// The window procedure is a plain function with no way to the fixture, so it shares its records
// with the tests through statics like this one. They outlive a test, which is why SetUp resets
// them.
std::vector<Change>& Changes() {
    static std::vector<Change> changes;
    return changes;
}
// Row numbers in the order they were drawn. A row drawn twice would appear twice, so comparing the
// whole list also checks for repeats.
std::vector<UINT>& DrawnRows() {
    static std::vector<UINT> rows;
    return rows;
}
// Returned by reference, so a test switches the refusal on by assigning to the call.
bool& RefuseChanges() {
    static bool refuse = false;
    return refuse;
}

// A parent that records the list's changes and draws its rows: selected ones
// dark blue, the others a colour of their parameter, each with its text.
LRESULT ListParentProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_NOTIFY) {
        auto* change = reinterpret_cast<const NMLISTVIEW*>(lParam);
        // LVN_ITEMCHANGING comes before the change, and a TRUE answer forbids it. The state then
        // stays as it was and no LVN_ITEMCHANGED follows to be recorded.
        if (change->hdr.code == static_cast<UINT>(LVN_ITEMCHANGING)) return RefuseChanges() ? TRUE : FALSE;
        if (change->hdr.code == static_cast<UINT>(LVN_ITEMCHANGED))
            Changes().push_back({change->iItem, change->uOldState, change->uNewState, change->lParam});
        return 0;
    }
    if (message == WM_MEASUREITEM) {
        // This height comes back in the item rectangles of the owner-drawn list and decides how
        // many rows fit in it.
        reinterpret_cast<MEASUREITEMSTRUCT*>(lParam)->itemHeight = 20;
        return TRUE;
    }
    if (message == WM_DRAWITEM) {
        auto* draw = reinterpret_cast<const DRAWITEMSTRUCT*>(lParam);
        DrawnRows().push_back(draw->itemID);
        // itemData carries the parameter the item was inserted with, so row 1 is filled with
        // RGB(0, 140, 0) unless it is selected.
        COLORREF colour = (draw->itemState & ODS_SELECTED) ? RGB(0, 0, 128) : static_cast<COLORREF>(draw->itemData);
        HBRUSH brush = CreateSolidBrush(colour);
        FillRect(draw->hDC, &draw->rcItem, brush);
        // A brush is made for every row drawn, so it is freed here, once the fill is done.
        DeleteObject(brush);
        // The draw message carries no text, so the parent asks the list for it. The zeroed item
        // leaves iSubItem at 0, the first column, and the buffer takes up to 31 characters and the
        // terminator.
        WCHAR text[32] = {};
        LVITEMW item{};
        item.pszText = text;
        item.cchTextMax = 32;
        SendMessageW(draw->hwndItem, LVM_GETITEMTEXTW, draw->itemID, reinterpret_cast<LPARAM>(&item));
        // Without this, the text would paint its own background box over the row's fill.
        SetBkMode(draw->hDC, TRANSPARENT);
        SetTextColor(draw->hDC, RGB(255, 255, 255));
        RECT at = draw->rcItem;
        DrawTextW(draw->hDC, text, -1, &at, DT_LEFT | DT_VCENTER | DT_SINGLELINE);
        return TRUE;
    }
    return DefWindowProcW(window, message, wParam, lParam);
}

class ListViewTest : public UserTest {
protected:
    void SetUp() override {
        UserTest::SetUp();
        // The records are reset before any window exists, so whatever a test finds in them comes
        // from its own windows.
        Changes().clear();
        DrawnRows().clear();
        RefuseChanges() = false;
        WNDCLASSEXW windowClass{};
        windowClass.cbSize = sizeof(windowClass);
        windowClass.lpfnWndProc = ListParentProc;
        windowClass.hInstance = Instance();
        windowClass.hbrBackground = GetSysColorBrush(COLOR_BTNFACE);
        windowClass.lpszClassName = u"ListParent";
        ASSERT_NE(RegisterClassExW(&windowClass), 0);
        parent_ = CreateWindowExW(0, u"ListParent", u"Presets", WS_POPUP | WS_CAPTION | WS_VISIBLE, 50, 50, 260, 200,
                                  nullptr, nullptr, Instance(), nullptr);
        ASSERT_NE(parent_, nullptr);
    }

    // A report list with two columns and `names` as items (parameter: a colour).
    HWND MakeList(DWORD style, std::initializer_list<const char16_t*> names) {
        HWND list = MakeControl(parent_, WC_LISTVIEWW, LVS_REPORT | style, 40, {10, 10, 230, 130});
        const char16_t* headings[] = {u"Name", u"Kind"};
        for (INT i = 0; i < 2; ++i) {
            LVCOLUMNW column{};
            column.mask = LVCF_TEXT | LVCF_WIDTH;
            column.pszText = const_cast<LPWSTR>(headings[i]);
            // The widths come out as 120 for column 0 and 80 for column 1, the values the column
            // test reads back.
            column.cx = 120 - 40 * i;
            EXPECT_EQ(SendMessageW(list, LVM_INSERTCOLUMNW, i, reinterpret_cast<LPARAM>(&column)), i);
        }
        INT index = 0;
        for (const char16_t* name : names) {
            LVITEMW item{};
            item.mask = LVIF_TEXT | LVIF_PARAM;
            item.iItem = index;
            item.pszText = const_cast<LPWSTR>(name);
            // The green part tells the rows apart: 100, 140, 180 and 220 for indices 0 to 3, the
            // last that fits in one byte.
            item.lParam = static_cast<LPARAM>(RGB(0, 100 + 40 * index, 0));
            // The message returns the index the item was given, which must equal the one asked
            // for, so items stand in the order of `names`.
            EXPECT_EQ(SendMessageW(list, LVM_INSERTITEMW, 0, reinterpret_cast<LPARAM>(&item)), index);
            ++index;
        }
        return list;
    }

    // The mask limits the change to the selection bit, so focus is left alone, and a state of 0
    // deselects. SendMessageW returns only when the list has handled the message.
    static void Select(HWND list, INT index, UINT state) {
        LVITEMW item{};
        item.stateMask = LVIS_SELECTED;
        item.state = state;
        SendMessageW(list, LVM_SETITEMSTATE, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(&item));
    }

    HWND parent_ = nullptr;
};

TEST_F(ListViewTest, ColumnsAndItemsKeepTheirTextsAndParameters) {
    HWND list = MakeList(LVS_SINGLESEL, {u"Office", u"Photo", u"Draft"});
    EXPECT_EQ(SendMessageW(list, LVM_GETCOLUMNWIDTH, 0, 0), 120);
    EXPECT_EQ(SendMessageW(list, LVM_GETCOLUMNWIDTH, 1, 0), 80);
    // There is no column 5, and its width is given as 0.
    EXPECT_EQ(SendMessageW(list, LVM_GETCOLUMNWIDTH, 5, 0), 0);
    EXPECT_EQ(SendMessageW(list, LVM_GETITEMCOUNT, 0, 0), 3);
    WCHAR text[4];
    LVITEMW item{};
    item.mask = LVIF_TEXT | LVIF_PARAM;
    item.iItem = 1;
    item.pszText = text;
    item.cchTextMax = 4;
    ASSERT_TRUE(SendMessageW(list, LVM_GETITEMW, 0, reinterpret_cast<LPARAM>(&item)));
    EXPECT_EQ(std::u16string(text), u"Pho");  // cut to the buffer, terminated
    EXPECT_EQ(item.lParam, static_cast<LPARAM>(RGB(0, 140, 0)));
    // A search from -1 starts before the first item, so item 0 is looked at too; a result of -1
    // means that none is selected.
    EXPECT_EQ(SendMessageW(list, LVM_GETNEXTITEM, static_cast<WPARAM>(-1), LVNI_SELECTED), -1);
    EXPECT_TRUE(SendMessageW(list, LVM_DELETEALLITEMS, 0, 0));
    EXPECT_EQ(SendMessageW(list, LVM_GETITEMCOUNT, 0, 0), 0);
    // Filling, reading and emptying the list never touched a selection, so the parent heard of no
    // change.
    EXPECT_TRUE(Changes().empty());
}

TEST_F(ListViewTest, SelectionChangesNotifyOncePerChangedItem) {
    HWND list = MakeList(LVS_SINGLESEL, {u"Office", u"Photo", u"Draft"});
    Select(list, 1, LVIS_SELECTED);
    ASSERT_EQ(Changes().size(), 1u);
    EXPECT_EQ(Changes()[0].item, 1);
    EXPECT_EQ(Changes()[0].newState & LVIS_SELECTED, LVIS_SELECTED);
    EXPECT_EQ(Changes()[0].oldState, 0u);
    EXPECT_EQ(Changes()[0].param, static_cast<LPARAM>(RGB(0, 140, 0)));
    Select(list, 1, LVIS_SELECTED);  // no change, no word
    EXPECT_EQ(Changes().size(), 1u);
    EXPECT_EQ(SendMessageW(list, LVM_GETNEXTITEM, static_cast<WPARAM>(-1), LVNI_SELECTED), 1);

    // A click on the third row: the second is let go, the third taken (and focused).
    Changes().clear();
    RECT row;
    // On the way in, left names which part of the item is wanted; the call then overwrites the
    // whole rectangle.
    row.left = LVIR_BOUNDS;
    ASSERT_TRUE(SendMessageW(list, LVM_GETITEMRECT, 2, reinterpret_cast<LPARAM>(&row)));
    QvexClick(list, row.left + 5, row.top + 3);
    // The changes are counted only after the queued messages have run, so a click that is posted
    // has taken effect by then.
    QvexPumpMessages();
    ASSERT_EQ(Changes().size(), 2u);
    // The order matters here: the old row is let go before the new one is taken.
    EXPECT_EQ(Changes()[0].item, 1);
    EXPECT_EQ(Changes()[0].newState & LVIS_SELECTED, 0u);
    EXPECT_EQ(Changes()[1].item, 2);
    // Compared whole, not masked as above, because a click also moves the focus, which Select
    // never does.
    EXPECT_EQ(Changes()[1].newState, LVIS_SELECTED | LVIS_FOCUSED);
    EXPECT_EQ(SendMessageW(list, LVM_GETNEXTITEM, static_cast<WPARAM>(-1), LVNI_SELECTED), 2);
    EXPECT_EQ(SendMessageW(list, LVM_GETITEMSTATE, 1, LVIS_SELECTED), 0);

    // A parent that refuses keeps the selection where it is.
    Changes().clear();
    RefuseChanges() = true;
    Select(list, 0, LVIS_SELECTED);
    EXPECT_TRUE(Changes().empty());
    EXPECT_EQ(SendMessageW(list, LVM_GETITEMSTATE, 0, LVIS_SELECTED), 0);
}

TEST_F(ListViewTest, OwnerDrawnRowsAreDrawnOnceEachAndSaved) {
    HWND list = MakeList(LVS_OWNERDRAWFIXED | LVS_SHOWSELALWAYS, {u"Office", u"Photo", u"Draft", u"Poster", u"Booklet",
                                                                  u"Label", u"Envelope"});
    Select(list, 1, LVIS_SELECTED);
    RECT row;
    row.left = LVIR_BOUNDS;
    ASSERT_TRUE(SendMessageW(list, LVM_GETITEMRECT, 1, reinterpret_cast<LPARAM>(&row)));
    EXPECT_EQ(row.bottom - row.top, 20);  // the height the parent measured
    // Drawing caused by the setup is dropped, so the rows counted are those of the save alone.
    DrawnRows().clear();
    std::string path = std::string(QVEX_BINARY_DIR) + "/list-view.png";
    // Saving the parent makes its list draw too. Below the header 102 pixels remain: rows 0 to 4
    // take 100 of them, and row 5 still shows its top 2.
    ASSERT_TRUE(QvexSaveWindowPng(parent_, path));
    // 120 pixels of client below an 18-pixel header: rows 0-5 show, row 6 does not.
    EXPECT_EQ(DrawnRows(), (std::vector<UINT>{0, 1, 2, 3, 4, 5}));
    INT width = 0, height = 0;
    std::vector<DWORD> pixels;
    // Reading the file back shows that it is a PNG that can be decoded, not merely that the save
    // reported success.
    ASSERT_TRUE(QvexReadPng(path, &width, &height, &pixels));
    EXPECT_GT(width, 0);
}

}  // namespace
