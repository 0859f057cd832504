// The standard controls' state and notifications: buttons and radio groups, the
// edit's limit, selection and paste, and list and combo boxes that notify only
// for the user's choices.

#include <cstring>

#include "platform/heap.h"
#include "platform/wingdi.h"
#include "platform/window_table.h"
#include "tests/platform/user_fixture.h"

namespace {

using UserControls = UserTest;

// Drives the standard controls inside a recording parent window and compares their state with the
// WM_COMMAND codes that reach the parent. Window messages make the program's changes and Qvex
// input calls make the user's, which is the difference many of the checks turn on. Notifications
// reads the codes from the shared Seen list, which grows until it is cleared. A check therefore
// covers everything since the last clear, and a step that is to be judged alone needs
// Seen().clear() just before it. Adding a step in the middle of a test can change the codes
// expected further down.
void PutOnClipboard(const std::u16string& text) {
    HGLOBAL block = GlobalAlloc(GMEM_FIXED, (text.size() + 1) * sizeof(WCHAR));
    std::memcpy(GlobalLock(block), text.c_str(), (text.size() + 1) * sizeof(WCHAR));
    ASSERT_TRUE(OpenClipboard(nullptr));
    EmptyClipboard();
    SetClipboardData(CF_UNICODETEXT, block);
    CloseClipboard();
}

// Reads at most 255 characters and the terminator, so a longer text would come back cut.
std::u16string TextOf(HWND window) {
    WCHAR text[256];
    GetWindowTextW(window, text, 256);
    return text;
}

TEST_F(UserControls, ButtonsClickAndAutoRadiosKeepOneCheckPerGroup) {
    HWND dialog = MakeDialog();
    HWND check = MakeControl(dialog, u"BUTTON", BS_AUTOCHECKBOX, 1, {10, 10, 100, 30});
    // WS_GROUP starts a new group: r1 and r2 share one, and r3 opens another. That is why a click
    // on r2 later unchecks r1 but leaves r3 checked.
    HWND r1 = MakeControl(dialog, u"BUTTON", BS_AUTORADIOBUTTON | WS_GROUP, 2, {10, 40, 100, 60});
    HWND r2 = MakeControl(dialog, u"BUTTON", BS_AUTORADIOBUTTON, 3, {10, 70, 100, 90});
    HWND r3 = MakeControl(dialog, u"BUTTON", BS_AUTORADIOBUTTON | WS_GROUP, 4, {10, 100, 100, 120});
    CheckDlgButton(dialog, 2, BST_CHECKED);
    CheckDlgButton(dialog, 4, BST_CHECKED);
    EXPECT_TRUE(Notifications(dialog, 2).empty());  // programmatic: silent

    QvexClick(check);
    EXPECT_EQ(IsDlgButtonChecked(dialog, 1), BST_CHECKED);
    QvexClick(r2);
    EXPECT_EQ(SendMessageW(r1, BM_GETCHECK, 0, 0), BST_UNCHECKED);
    EXPECT_EQ(SendMessageW(r2, BM_GETCHECK, 0, 0), BST_CHECKED);
    EXPECT_EQ(SendMessageW(r3, BM_GETCHECK, 0, 0), BST_CHECKED);  // another group
    EXPECT_EQ(Notifications(dialog, 1), (std::vector<WORD>{BN_CLICKED}));
    EXPECT_EQ(Notifications(dialog, 3), (std::vector<WORD>{BN_CLICKED}));

    // The space bar clicks the focus button; a release outside does not.
    SetFocus(check);
    // The box was checked by the click above, so this toggles it back and adds a second
    // BN_CLICKED.
    QvexPressKey(VK_SPACE);
    EXPECT_EQ(IsDlgButtonChecked(dialog, 1), BST_UNCHECKED);
    RECT rect;
    GetWindowRect(check, &rect);
    // The press lands on the box but the button comes up 50 pixels to the left of it. The check
    // state must not toggle, and the count stays at two: one from the click, one from the space
    // bar.
    QvexQueueMouse(QvexInputKind::LeftDown, rect.left + 2, rect.top + 2);
    QvexQueueMouse(QvexInputKind::Move, rect.left - 50, rect.top + 2);
    QvexQueueMouse(QvexInputKind::LeftUp, rect.left - 50, rect.top + 2);
    // Lets the queued input be handled before the state is read, without moving the virtual clock
    // on.
    QvexAdvanceClock(0);
    EXPECT_EQ(IsDlgButtonChecked(dialog, 1), BST_UNCHECKED);
    EXPECT_EQ(Notifications(dialog, 1).size(), 2u);
    // BM_CLICK counts as a click even though the program sends it, unlike CheckDlgButton above, so
    // the parent hears a third BN_CLICKED.
    SendMessageW(check, BM_CLICK, 0, 0);
    EXPECT_EQ(Notifications(dialog, 1).size(), 3u);
}

TEST_F(UserControls, AnEditLimitRefusesTheNinthCharacterAndAFullPaste) {
    HWND dialog = MakeDialog();
    HWND edit = MakeControl(dialog, u"EDIT", ES_AUTOHSCROLL, 5, {10, 10, 200, 30});
    SendMessageW(edit, EM_LIMITTEXT, 8, 0);
    EXPECT_EQ(SendMessageW(edit, EM_GETLIMITTEXT, 0, 0), 8);
    SetFocus(edit);
    QvexTypeText(u"12345678");
    // The eight accepted characters sent codes of their own. Clearing them leaves just what the
    // ninth causes: EN_MAXTEXT, with no EN_UPDATE or EN_CHANGE because the text stays as it was.
    Seen().clear();
    QvexTypeText(u"9");
    EXPECT_EQ(TextOf(edit), u"12345678");
    EXPECT_EQ(Notifications(dialog, 5), (std::vector<WORD>{EN_MAXTEXT}));

    PutOnClipboard(u"xy");
    Seen().clear();
    // The edit is full and nothing is selected, so there is no room for even one character and the
    // paste is dropped whole.
    SendMessageW(edit, WM_PASTE, 0, 0);
    EXPECT_EQ(TextOf(edit), u"12345678");
    EXPECT_EQ(Notifications(dialog, 5), (std::vector<WORD>{EN_MAXTEXT}));

    // With a selection the paste replaces it, cut to what the limit allows.
    SendMessageW(edit, EM_SETSEL, 2, 4);
    DWORD start = 0, end = 0;
    SendMessageW(edit, EM_GETSEL, reinterpret_cast<WPARAM>(&start), reinterpret_cast<LPARAM>(&end));
    EXPECT_EQ(start, 2u);
    EXPECT_EQ(end, 4u);
    // Replacing "34" leaves six characters, so the limit of 8 has room for two: "ab" goes in and
    // the result is "12ab5678". The cut falls before the line break, so this case does not show
    // how a break would be treated.
    PutOnClipboard(u"abc\r\nline two");
    Seen().clear();
    SendMessageW(edit, WM_PASTE, 0, 0);
    EXPECT_EQ(TextOf(edit), u"12ab5678");
    // EN_MAXTEXT comes first because the paste was cut, then the pair for the text that did
    // change.
    EXPECT_EQ(Notifications(dialog, 5), (std::vector<WORD>{EN_MAXTEXT, EN_UPDATE, EN_CHANGE}));

    // The caret stands after the pasted "ab", so two backspaces remove just those and leave
    // "125678".
    QvexTypeText(u"\b\b");
    EXPECT_EQ(TextOf(edit), u"125678");
}

TEST_F(UserControls, SetTextNotifiesOnlyForASingleLineEdit) {
    HWND dialog = MakeDialog();
    HWND single = MakeControl(dialog, u"EDIT", 0, 1, {10, 10, 200, 30});
    HWND multi = MakeControl(dialog, u"EDIT", ES_MULTILINE | ES_WANTRETURN, 2, {10, 40, 200, 90});
    Seen().clear();
    SetWindowTextW(single, u"12,5");
    SetWindowTextW(multi, u"a");
    EXPECT_EQ(Notifications(dialog, 1), (std::vector<WORD>{EN_UPDATE, EN_CHANGE}));
    EXPECT_TRUE(Notifications(dialog, 2).empty());
    // Puts the caret after the "a", so that what is typed is appended. Enter arrives as "\r" but
    // is stored as the pair "\r\n".
    SendMessageW(multi, EM_SETSEL, 1, 1);
    SetFocus(multi);
    QvexTypeText(u"\rb");
    EXPECT_EQ(TextOf(multi), u"a\r\nb");
    // The range 0 to -1 selects the whole text, so the replacement leaves nothing of "12,5".
    SendMessageW(single, EM_SETSEL, 0, -1);
    SendMessageW(single, EM_REPLACESEL, FALSE, reinterpret_cast<LPARAM>(u"7"));
    EXPECT_EQ(TextOf(single), u"7");
}

TEST_F(UserControls, PasswordCharacters) {
    HWND dialog = MakeDialog();
    HWND plain = MakeControl(dialog, u"EDIT", 0, 1, {10, 10, 200, 30});
    HWND secret = MakeControl(dialog, u"EDIT", ES_PASSWORD, 2, {10, 40, 200, 60});
    EXPECT_EQ(SendMessageW(plain, EM_GETPASSWORDCHAR, 0, 0), 0);
    // ES_PASSWORD alone gives the edit its mask character; the plain edit reports 0 until one is
    // set by message.
    EXPECT_EQ(SendMessageW(secret, EM_GETPASSWORDCHAR, 0, 0), u'*');
    SendMessageW(plain, EM_SETPASSWORDCHAR, u'#', 0);
    EXPECT_EQ(SendMessageW(plain, EM_GETPASSWORDCHAR, 0, 0), u'#');
}

TEST_F(UserControls, AListBoxNotifiesOnlyForTheUsersSelection) {
    HWND dialog = MakeDialog();
    // Without LBS_NOTIFY the list would not report selection changes to its parent, and the checks
    // for silence would prove nothing.
    HWND list = MakeControl(dialog, u"LISTBOX", LBS_NOTIFY | WS_VSCROLL, 7, {10, 10, 200, 74});
    for (const char16_t* text : {u"one", u"two", u"three", u"four", u"five", u"six"})
        SendMessageW(list, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(text));
    EXPECT_EQ(SendMessageW(list, LB_GETCOUNT, 0, 0), 6);
    EXPECT_EQ(SendMessageW(list, LB_SETITEMDATA, 2, 333), TRUE);
    EXPECT_EQ(SendMessageW(list, LB_GETITEMDATA, 2, 0), 333);
    EXPECT_EQ(SendMessageW(list, LB_SETCURSEL, 1, 0), 1);
    // Six entries were added, so 9 is out of range for both the selection and the text. The failed
    // text request can pass a null buffer because there is no entry to copy.
    EXPECT_EQ(SendMessageW(list, LB_SETCURSEL, 9, 0), LB_ERR);
    EXPECT_EQ(SendMessageW(list, LB_GETTEXTLEN, 2, 0), 5);
    EXPECT_EQ(SendMessageW(list, LB_GETTEXT, 9, 0), LB_ERR);
    EXPECT_TRUE(Notifications(dialog, 7).empty());

    QvexSelectListEntry(list, 5);  // scrolled into view first
    EXPECT_EQ(SendMessageW(list, LB_GETCURSEL, 0, 0), 5);
    EXPECT_GT(SendMessageW(list, LB_GETTOPINDEX, 0, 0), 0);
    // The click gives the list the focus before it selects, hence the order. The LB_SETCURSEL
    // calls above added nothing.
    EXPECT_EQ(Notifications(dialog, 7), (std::vector<WORD>{LBN_SETFOCUS, LBN_SELCHANGE}));
    RECT item;
    ASSERT_EQ(SendMessageW(list, LB_GETITEMRECT, 5, reinterpret_cast<LPARAM>(&item)), TRUE);
    // The answer holds the entry's index in the low word; a zero high word means the point was
    // inside the client area.
    LRESULT hit = SendMessageW(list, LB_ITEMFROMPOINT, 0, MAKELPARAM(item.left + 1, item.top + 1));
    EXPECT_EQ(LOWORD(hit), 5);
    EXPECT_EQ(HIWORD(hit), 0);
    // A list scrolled to an entry near its end stops at its last page, which it
    // fills: no blank rows below the last entry while entries above are hidden.
    RECT client{};
    GetClientRect(list, &client);
    const LRESULT rows = client.bottom / SendMessageW(list, LB_GETITEMHEIGHT, 0, 0);
    // The limits keep the next check meaningful. With one row in view the last page would start at
    // 5, just as requested, and with all six in view there would be nothing to scroll.
    ASSERT_GT(rows, 1);
    ASSERT_LT(rows, 6);
    // Entry 5 is asked for but the list stops at its last page: with four rows in view, say, the
    // top would be 6 - 4 = 2. A request for 1 is within reach and is met exactly.
    EXPECT_EQ(SendMessageW(list, LB_SETTOPINDEX, 5, 0), LB_OKAY);
    EXPECT_EQ(SendMessageW(list, LB_GETTOPINDEX, 0, 0), 6 - rows);
    EXPECT_EQ(SendMessageW(list, LB_SETTOPINDEX, 1, 0), LB_OKAY);
    EXPECT_EQ(SendMessageW(list, LB_GETTOPINDEX, 0, 0), 1);
    SendMessageW(list, LB_RESETCONTENT, 0, 0);
    EXPECT_EQ(SendMessageW(list, LB_GETCURSEL, 0, 0), LB_ERR);
}

// Plays the part of a parent that owns the drawing. An itemID of -1 stands for a combo box's
// selection field, which gets 20, and entries get 30; only list boxes are given a width. The
// message still goes on to RecordingProc, so CountSeen can count it.
LRESULT MeasuringProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_MEASUREITEM) {
        auto* measure = reinterpret_cast<MEASUREITEMSTRUCT*>(lParam);
        measure->itemHeight = measure->itemID == static_cast<UINT>(-1) ? 20 : 30;
        if (measure->CtlType == ODT_LISTBOX) measure->itemWidth = 40;
    }
    return RecordingProc(window, message, wParam, lParam);
}

TEST_F(UserControls, OwnerDrawnListsAreMeasuredByTheParentAndMultiColumnListsLayOutByColumn) {
    HWND dialog = MakeDialog();
    // Has to come before the controls are made, because they ask the parent for their measurements
    // during creation.
    SetWindowLongPtrW(dialog, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(MeasuringProc));
    HWND list = MakeControl(dialog, u"LISTBOX", LBS_OWNERDRAWFIXED | LBS_MULTICOLUMN, 8, {0, 0, 200, 60});
    EXPECT_EQ(CountSeen(dialog, WM_MEASUREITEM), 1u);
    EXPECT_EQ(SendMessageW(list, LB_GETITEMHEIGHT, 0, 0), 30);
    // An owner-drawn list without LBS_HASSTRINGS keeps the lParam itself as the item's data, so
    // entry 3 holds 100 + 3.
    for (int i = 0; i < 5; ++i) SendMessageW(list, LB_ADDSTRING, 0, 100 + i);  // item data, no strings
    EXPECT_EQ(SendMessageW(list, LB_GETITEMDATA, 3, 0), 103);
    RECT item;
    SendMessageW(list, LB_GETITEMRECT, 3, reinterpret_cast<LPARAM>(&item));
    // A height of 60 holds two rows of 30, filled downwards, so entry 3 is the second row of the
    // second column: left 40, top 30.
    EXPECT_EQ(item.left, 40);  // columns as wide as the measured item; two rows per column
    EXPECT_EQ(item.top, 30);
    SendMessageW(list, LB_SETCOLUMNWIDTH, 50, 0);
    SendMessageW(list, LB_GETITEMRECT, 3, reinterpret_cast<LPARAM>(&item));
    EXPECT_EQ(item.left, 50);

    HWND combo = MakeControl(dialog, u"COMBOBOX", CBS_DROPDOWNLIST | CBS_OWNERDRAWFIXED, 9, {0, 100, 200, 300});
    // One request came from the list and two from the combo box, which measures its selection
    // field and its entries separately.
    EXPECT_EQ(CountSeen(dialog, WM_MEASUREITEM), 3u);
    EXPECT_EQ(SendMessageW(combo, CB_GETITEMHEIGHT, 0, 0), 30);
    RECT rect;
    GetWindowRect(combo, &rect);
    // The field was measured as 20 and the closed combo adds 6 around it. The height of 200 given
    // at creation is the height with the list dropped, as the next check shows.
    EXPECT_EQ(rect.bottom - rect.top, 26);  // the selection field
    RECT dropped;
    SendMessageW(combo, CB_GETDROPPEDCONTROLRECT, 0, reinterpret_cast<LPARAM>(&dropped));
    EXPECT_EQ(dropped.bottom - dropped.top, 200);
}

// Ten entries in columns of two rows, four columns in view: the arrows across step a
// column, and the horizontal scroll bar scrolls by whole columns within the list.
TEST_F(UserControls, AMultiColumnListStepsAndScrollsByColumns) {
    HWND dialog = MakeDialog();
    HWND list = MakeControl(dialog, u"LISTBOX", LBS_NOTIFY | LBS_MULTICOLUMN | LBS_NOINTEGRALHEIGHT, 8, {0, 0, 200, 40});
    // Rows of 20 in a height of 40 give two per column, and columns of 50 in a width of 200 give
    // four in view. Ten entries need five columns, so the top entry can only be 0 or 2.
    SendMessageW(list, LB_SETITEMHEIGHT, 0, 20);
    SendMessageW(list, LB_SETCOLUMNWIDTH, 50, 0);
    for (const char16_t* text : {u"a", u"b", u"c", u"d", u"e", u"f", u"g", u"h", u"i", u"j"})
        SendMessageW(list, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(text));
    SendMessageW(list, LB_SETCURSEL, 1, 0);
    SetFocus(list);
    // One column is two entries, so the selection goes from 1 to 3. The two steps left give 1 and
    // then 0, since a full step from 1 would pass the first entry. Each of the three presses
    // changes the selection and is reported.
    QvexPressKey(VK_RIGHT);
    EXPECT_EQ(SendMessageW(list, LB_GETCURSEL, 0, 0), 3);
    QvexPressKey(VK_LEFT);
    QvexPressKey(VK_LEFT);
    EXPECT_EQ(SendMessageW(list, LB_GETCURSEL, 0, 0), 0);
    EXPECT_EQ(Notifications(dialog, 8), (std::vector<WORD>{LBN_SETFOCUS, LBN_SELCHANGE, LBN_SELCHANGE, LBN_SELCHANGE}));
    QvexPressKey(VK_END);
    EXPECT_EQ(SendMessageW(list, LB_GETTOPINDEX, 0, 0), 2);  // the last entry's column in view

    // Each row starts from the top that the one before it left, the first from the 2 that VK_END
    // gave, so their order matters. Repeated steps show that both ends hold. The thumb position
    // counts columns, not entries: column 1 begins at entry 2.
    struct Scroll {
        WPARAM request;
        LRESULT top;
    } scrolls[] = {{SB_LINELEFT, 0},  {SB_LINELEFT, 0},  {SB_LINERIGHT, 2},   {SB_LINERIGHT, 2},
                   {SB_PAGELEFT, 0},  {SB_BOTTOM, 2},    {SB_TOP, 0},         {MAKEWPARAM(SB_THUMBPOSITION, 1), 2}};
    for (const Scroll& s : scrolls) {
        SendMessageW(list, WM_HSCROLL, s.request, 0);
        EXPECT_EQ(SendMessageW(list, LB_GETTOPINDEX, 0, 0), s.top) << LOWORD(s.request);
    }
    SendMessageW(list, WM_VSCROLL, SB_LINEDOWN, 0);  // no rows to scroll in a column list
    EXPECT_EQ(SendMessageW(list, LB_GETTOPINDEX, 0, 0), 2);
    // VK_END selected the last entry, and none of the scrolling since has moved the selection.
    EXPECT_EQ(SendMessageW(list, LB_GETCURSEL, 0, 0), 9);
}

// A list box shows whole rows: its window sheds the part of a row it would cut, when
// it is made, sized or given another row height; one that asks for its exact height
// keeps it, and so does one lower than a row.
TEST_F(UserControls, AListBoxIsCutToWholeRowsUnlessItAsksForItsHeight) {
    HWND dialog = MakeDialog();
    auto height = [](HWND window) {
        RECT rect{};
        GetWindowRect(window, &rect);
        return rect.bottom - rect.top;
    };
    HWND list = MakeControl(dialog, u"LISTBOX", LBS_NOTIFY | WS_BORDER, 8, {0, 0, 100, 102});
    SendMessageW(list, LB_SETITEMHEIGHT, 0, 20);
    // The height of 102 could hold five such rows, but the list was already trimmed at creation to
    // its first row height. The new height trims what was left, which gives four.
    EXPECT_EQ(height(list), 82);  // four rows of 20 inside a border of 1
    // Inside the border 73 remain, enough for three rows of 20: 60 + 2 = 62. The row height of 25
    // then works on that result, where two rows fit: 50 + 2 = 52.
    SetWindowPos(list, nullptr, 0, 0, 100, 75, SWP_NOMOVE | SWP_NOZORDER);
    EXPECT_EQ(height(list), 62);
    SendMessageW(list, LB_SETITEMHEIGHT, 0, 25);
    EXPECT_EQ(height(list), 52);
    // Not one row of 25 fits in this height, and cutting to whole rows would leave nothing, so the
    // height is kept.
    SetWindowPos(list, nullptr, 0, 0, 100, 20, SWP_NOMOVE | SWP_NOZORDER);
    EXPECT_EQ(height(list), 20);  // lower than a row
    HWND exact = MakeControl(dialog, u"LISTBOX", LBS_NOTIFY | LBS_NOINTEGRALHEIGHT, 9, {0, 0, 100, 102});
    SendMessageW(exact, LB_SETITEMHEIGHT, 0, 20);
    EXPECT_EQ(height(exact), 102);
}

// A list whose entries do not all fit shows its scroll bar in its frame, with a
// thumb; presses on the bar's arrow and track scroll it, as Windows' own list does.
TEST_F(UserControls, AListsScrollBarShowsItsThumbAndScrollsOnAPress) {
    HWND dialog = MakeDialog();
    HWND list = MakeControl(dialog, u"LISTBOX", LBS_NOTIFY | WS_VSCROLL | WS_BORDER | LBS_NOINTEGRALHEIGHT, 8,
                            {10, 10, 110, 90});
    SendMessageW(list, LB_SETITEMHEIGHT, 0, 20);
    for (const char16_t* text : {u"a", u"b", u"c", u"d", u"e", u"f", u"g", u"h", u"i", u"j"})
        SendMessageW(list, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(text));
    RECT rect;
    GetWindowRect(list, &rect);  // three rows of 20 in view; the bar is 17 wide inside the border
    // The bar lies just inside the right border, so 9 pixels in from the edge is near its middle.
    // The same x serves the hit test and the presses below, which use screen coordinates.
    const INT x = rect.right - 9;
    EXPECT_EQ(SendMessageW(list, WM_NCHITTEST, 0, MAKELPARAM(x, rect.top + 20)), HTVSCROLL);
    EXPECT_EQ(SendMessageW(list, WM_NCHITTEST, 0, MAKELPARAM(rect.left + 20, rect.top + 20)), HTCLIENT);

    HBITMAP picture = QvexRenderWindow(list);
    HDC dc = CreateCompatibleDC(nullptr);
    HGDIOBJ old = SelectObject(dc, picture);
    const COLORREF face = GetSysColor(COLOR_BTNFACE), track = GetSysColor(COLOR_SCROLLBAR);
    // The picture starts at the window's own corner, so the screen x is turned into a distance
    // from the left edge.
    EXPECT_EQ(GetPixel(dc, rect.right - rect.left - 9, 24), face);   // the thumb at the top of the track
    EXPECT_EQ(GetPixel(dc, rect.right - rect.left - 9, 45), track);  // the track below it
    // A bitmap cannot be deleted while it is selected into a device context, so the old one goes
    // back first.
    SelectObject(dc, old);
    DeleteDC(dc);
    DeleteObject(picture);

    // Each press starts from the top the last one left. Two on the lower arrow give 1 and 2, one
    // on the track below the thumb moves a page of three rows to 5, and one on the upper arrow
    // goes back to 4.
    struct Press {
        INT y;
        LRESULT top;
    } presses[] = {{rect.bottom - 5, 1}, {rect.bottom - 5, 2}, {rect.top + 46, 5}, {rect.top + 4, 4}};
    for (const Press& p : presses) {
        QvexQueueMouse(QvexInputKind::LeftDown, x, p.y);
        QvexQueueMouse(QvexInputKind::LeftUp, x, p.y);
        QvexAdvanceClock(0);
        EXPECT_EQ(SendMessageW(list, LB_GETTOPINDEX, 0, 0), p.top) << p.y;
    }
    EXPECT_EQ(SendMessageW(list, LB_GETCURSEL, 0, 0), LB_ERR);  // scrolling selects nothing
}

// An open list shows its selection and as many entries as fit below the field.
TEST_F(UserControls, AComboOpensOnItsSelectionWithItsListFilled) {
    HWND dialog = MakeDialog();
    HWND combo = MakeControl(dialog, u"COMBOBOX", CBS_DROPDOWNLIST | WS_VSCROLL, 9, {10, 10, 200, 90});
    const char16_t* names[] = {u"1", u"2", u"3", u"4", u"5", u"6", u"7", u"8", u"9", u"10", u"11", u"12"};
    for (const char16_t* text : names) SendMessageW(combo, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(text));
    SendMessageW(combo, CB_SETCURSEL, 11, 0);
    SendMessageW(combo, WM_KEYDOWN, VK_F4, 0);  // the user opens the list
    ASSERT_TRUE(SendMessageW(combo, CB_GETDROPPEDSTATE, 0, 0));
    const LRESULT top = SendMessageW(combo, CB_GETTOPINDEX, 0, 0);
    // The top must be past 0 for the last entry to show, and short of 11 because the list should
    // be filled with the entries before it.
    ASSERT_TRUE(top > 0 && top < 11) << top;
    POINT first{}, last{};
    ASSERT_TRUE(QvexComboItemPoint(combo, top, &first));
    ASSERT_TRUE(QvexComboItemPoint(combo, 11, &last));
    // Asking for the points of the top and the selected entry must not have scrolled the list. Had
    // the selection been out of view, the top would have moved.
    EXPECT_EQ(SendMessageW(combo, CB_GETTOPINDEX, 0, 0), top) << "the selection was not in view";
    RECT open{};
    SendMessageW(combo, CB_GETDROPPEDCONTROLRECT, 0, reinterpret_cast<LPARAM>(&open));
    // The two points are 11 - top rows apart, which gives the height of a row. Half a row below
    // the last point is taken as that entry's lower edge, and one more row from there must pass
    // the bottom of the list.
    const LONG height = (last.y - first.y) / (11 - static_cast<LONG>(top));
    EXPECT_GT(last.y + height / 2 + height, open.bottom) << "a blank row below the last entry";
    SendMessageW(combo, WM_KEYDOWN, VK_F4, 0);
}

TEST_F(UserControls, AComboNotifiesOnlyForTheUsersChoice) {
    HWND dialog = MakeDialog();
    HWND combo = MakeControl(dialog, u"COMBOBOX", CBS_DROPDOWNLIST, 9, {10, 10, 200, 150});
    for (const char16_t* text : {u"A4", u"A3", u"Letter"})
        SendMessageW(combo, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(text));
    SendMessageW(combo, CB_SETITEMDATA, 2, 77);
    EXPECT_EQ(SendMessageW(combo, CB_SETCURSEL, 1, 0), 1);
    // Index 5 is beyond the three entries. The refusal leaves entry 1 selected, as the text "A3"
    // shows below.
    EXPECT_EQ(SendMessageW(combo, CB_SETCURSEL, 5, 0), CB_ERR);
    SendMessageW(combo, CB_SHOWDROPDOWN, TRUE, 0);
    EXPECT_TRUE(SendMessageW(combo, CB_GETDROPPEDSTATE, 0, 0));
    SendMessageW(combo, CB_SHOWDROPDOWN, FALSE, 0);
    EXPECT_TRUE(Notifications(dialog, 9).empty());
    EXPECT_EQ(TextOf(combo), u"A3");

    QvexSelectComboEntry(combo, 2);
    EXPECT_EQ(SendMessageW(combo, CB_GETCURSEL, 0, 0), 2);
    EXPECT_EQ(SendMessageW(combo, CB_GETITEMDATA, 2, 0), 77);
    EXPECT_FALSE(SendMessageW(combo, CB_GETDROPPEDSTATE, 0, 0));
    EXPECT_EQ(GetCapture(), nullptr);
    // CBN_SELCHANGE follows the closing of the list here, and CBN_SETFOCUS comes first because the
    // click brings the focus.
    EXPECT_EQ(Notifications(dialog, 9),
              (std::vector<WORD>{CBN_SETFOCUS, CBN_DROPDOWN, CBN_SELENDOK, CBN_CLOSEUP, CBN_SELCHANGE}));

    // Choosing the entry already selected changes nothing.
    Seen().clear();
    QvexSelectComboEntry(combo, 2);
    // The combo still has the focus, so CBN_SETFOCUS is missing this time, and entry 2 was already
    // selected, so there is no CBN_SELCHANGE. The list still opens, accepts and closes.
    EXPECT_EQ(Notifications(dialog, 9), (std::vector<WORD>{CBN_DROPDOWN, CBN_SELENDOK, CBN_CLOSEUP}));
    WCHAR text[16];
    EXPECT_EQ(SendMessageW(combo, CB_GETLBTEXT, 2, reinterpret_cast<LPARAM>(text)), 6);
    EXPECT_EQ(std::u16string(text), u"Letter");
}

}  // namespace
