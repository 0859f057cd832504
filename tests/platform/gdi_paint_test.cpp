// Painting windows and controls headless: BeginPaint's erase and update clipping,
// children drawing into their top-level window's bitmap, the owner-draw and
// WM_CTLCOLOR protocols of the list box, a dialog of standard controls saved as
// a PNG and read back, and the installed font families.

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <utility>

#include "machine_root_fixture.h"
#include "platform/commctrl.h"
#include "platform/wingdi.h"
#include "user_fixture.h"

namespace {

// Makes windows whose procedure, PainterProc, records what it is asked to paint, then checks that
// record together with the pixels that result. The record is the one PaintLog behind Log(), which
// GdiPaintTest resets around every test. The usual order is to invalidate, call UpdateWindow so
// that painting happens at once, and only then read Log() or PixelOf. A brush travels the other
// way: a test puts it in the log and PainterProc answers with it. The font tests at the end keep
// no such shared state and hand their own to the callbacks through the LPARAM.
constexpr COLORREF kGreen = RGB(0, 160, 0);

// What the painter windows were sent, in order of arrival, plus the brush they are to answer.
struct PaintLog {
    INT erases = 0;
    std::vector<PAINTSTRUCT> paints;
    // Copies, because the structure behind the message's lParam need not outlast the message. The
    // handles inside, such as hDC, are only compared and not drawn with later.
    std::vector<DRAWITEMSTRUCT> drawn;
    // Null leaves the colour answer to DefWindowProcW. A brush stored here belongs to the log
    // until TearDown deletes it.
    HBRUSH listBrush = nullptr;
};
// A window procedure is a plain function with no test object to reach, so the log is a single
// static that both sides share.
PaintLog& Log() {
    static PaintLog log;
    return log;
}

// Paints its whole client area black; answers the list colour when given one.
LRESULT PainterProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
    // Only counted: the break leads to DefWindowProcW, which erases with the class's background
    // brush.
    case WM_ERASEBKGND: ++Log().erases; break;
    case WM_PAINT: {
        PAINTSTRUCT paint;
        HDC dc = BeginPaint(window, &paint);
        // Copied right after BeginPaint, so fErase shows whether an erase was still owed once
        // WM_ERASEBKGND had been answered.
        Log().paints.push_back(paint);
        RECT client;
        GetClientRect(window, &client);
        FillRect(dc, &client, static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH)));
        EndPaint(window, &paint);
        return 0;
    }
    case WM_DRAWITEM: Log().drawn.push_back(*reinterpret_cast<const DRAWITEMSTRUCT*>(lParam)); return TRUE;
    case WM_CTLCOLORLISTBOX:
        // The message's result is the brush handle itself, which the list then fills its
        // background with.
        if (Log().listBrush != nullptr) return reinterpret_cast<LRESULT>(Log().listBrush);
        break;
    default: break;
    }
    return DefWindowProcW(window, message, wParam, lParam);
}

class GdiPaintTest : public UserTest {
protected:
    void SetUp() override {
        UserTest::SetUp();
        Log() = PaintLog{};
        ASSERT_NE(RegisterPlainClass(u"Painter", PainterProc, COLOR_WINDOW), 0);
    }
    void TearDown() override {
        // The brush goes before the log is replaced, since the log holds the handle that is needed
        // to delete it.
        if (Log().listBrush) DeleteObject(Log().listBrush);
        Log() = PaintLog{};
        UserTest::TearDown();
    }
    // Registers a class of the test's instance whose background is system colour `background`.
    static ATOM RegisterPlainClass(LPCWSTR name, WNDPROC procedure, INT background) {
        WNDCLASSEXW windowClass{};
        windowClass.cbSize = sizeof(windowClass);
        windowClass.lpfnWndProc = procedure;
        windowClass.hInstance = Instance();
        // A class may name a system colour in place of a brush, as the colour's index plus one;
        // the one keeps index 0 apart from a null brush.
        windowClass.hbrBackground = reinterpret_cast<HBRUSH>(static_cast<intptr_t>(background + 1));
        windowClass.lpszClassName = name;
        return RegisterClassExW(&windowClass);
    }
    HWND MakePainter(INT width, INT height) {
        // A popup without caption or border, so its client area is the full width by height and
        // client points equal window points.
        return CreateWindowExW(0, u"Painter", u"", WS_POPUP | WS_VISIBLE, 50, 50, width, height, nullptr, nullptr,
                               Instance(), nullptr);
    }
    // The colour of client point (x, y) of `window`, read through its own context.
    static COLORREF PixelOf(HWND window, INT x, INT y) {
        HDC dc = GetDC(window);
        COLORREF color = GetPixel(dc, x, y);
        ReleaseDC(window, dc);
        return color;
    }
};

TEST_F(GdiPaintTest, BeginPaintErasesOnlyWhenAskedAndClipsToTheUpdate) {
    HWND window = MakePainter(100, 100);
    // TRUE asks for an erase along with the paint. BeginPaint sends it, the default procedure
    // carries it out, and fErase is then false.
    InvalidateRect(window, nullptr, TRUE);
    UpdateWindow(window);
    ASSERT_EQ(Log().paints.size(), 1u);
    EXPECT_EQ(Log().erases, 1);
    EXPECT_FALSE(Log().paints[0].fErase) << "the erase was answered";
    EXPECT_EQ(PixelOf(window, 50, 50), RGB(0, 0, 0));

    HDC dc = GetDC(window);
    RECT all{0, 0, 100, 100};
    // Whitens what the first paint left black; otherwise the second paint could not be told from
    // the first.
    FillRect(dc, &all, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
    ReleaseDC(window, dc);
    RECT part{10, 10, 20, 20};
    InvalidateRect(window, &part, FALSE);
    UpdateWindow(window);
    ASSERT_EQ(Log().paints.size(), 2u);
    EXPECT_EQ(Log().erases, 1) << "no erase was asked";
    EXPECT_EQ(Log().paints[1].rcPaint.left, 10);
    EXPECT_EQ(Log().paints[1].rcPaint.bottom, 20);
    // PainterProc fills the whole client area each time, so the black here and the white at (30,
    // 30) come from BeginPaint's clip to the update rectangle alone.
    EXPECT_EQ(PixelOf(window, 15, 15), RGB(0, 0, 0));
    EXPECT_EQ(PixelOf(window, 30, 30), RGB(255, 255, 255)) << "outside the update nothing is painted";
    // BeginPaint took the update area away. With a null rectangle the call just tells whether any
    // is left.
    EXPECT_FALSE(GetUpdateRect(window, nullptr, FALSE));
    EXPECT_EQ(QvexGdiObjectCount(), 0u);
}

TEST_F(GdiPaintTest, ChildDrawsIntoItsParentsBitmapWithinItsClientArea) {
    HWND parent = MakePainter(100, 100);
    HWND child = CreateWindowExW(0, u"Painter", u"", WS_CHILD | WS_VISIBLE, 20, 30, 10, 10, parent, nullptr, Instance(), nullptr);
    HDC dc = GetDC(parent);
    RECT all{0, 0, 100, 100};
    FillRect(dc, &all, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
    ReleaseDC(parent, dc);
    dc = GetDC(child);
    // Far larger than the child on every side, so only the clip can keep the fill inside its 10 x
    // 10 client area.
    RECT huge{-50, -50, 500, 500};
    FillRect(dc, &huge, static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH)));
    RECT box;
    EXPECT_EQ(GetClipBox(dc, &box), SIMPLEREGION);
    // The clip box is in the child's own coordinates, hence 10 and not the parent's 30.
    EXPECT_EQ(box.right, 10);
    ReleaseDC(child, dc);
    // The child's (0, 0) is the parent's (20, 30) and its last pixel (9, 9) is (29, 39). The next
    // two checks read one pixel past its right and left edges.
    EXPECT_EQ(PixelOf(parent, 20, 30), RGB(0, 0, 0));
    EXPECT_EQ(PixelOf(parent, 29, 39), RGB(0, 0, 0));
    EXPECT_EQ(PixelOf(parent, 30, 39), RGB(255, 255, 255));
    EXPECT_EQ(PixelOf(parent, 19, 30), RGB(255, 255, 255));
}

TEST_F(GdiPaintTest, OwnerDrawListSendsOneDrawItemPerVisibleRow) {
    HWND parent = MakePainter(200, 200);
    // 16-pixel rows in a 48-pixel list: three rows show.
    HWND list = MakeControl(parent, u"LISTBOX", LBS_OWNERDRAWFIXED | LBS_HASSTRINGS | LBS_NOINTEGRALHEIGHT, 7, {10, 10, 110, 58});
    for (const char16_t* text : {u"one", u"two", u"three", u"four", u"five"})
        SendMessageW(list, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(text));
    // A value on row 2 alone, to be found again in the itemData of the third draw request.
    SendMessageW(list, LB_SETITEMDATA, 2, 0x5150);
    SendMessageW(list, LB_SETCURSEL, 1, 0);
    // Drops whatever was recorded while the list was being filled, so the count below covers this
    // one paint.
    Log().drawn.clear();
    UpdateWindow(list);
    ASSERT_EQ(Log().drawn.size(), 3u);
    for (UINT i = 0; i < 3; ++i) {
        const DRAWITEMSTRUCT& item = Log().drawn[i];
        EXPECT_EQ(item.CtlType, ODT_LISTBOX);
        EXPECT_EQ(item.CtlID, 7u);
        EXPECT_EQ(item.itemID, i);
        EXPECT_EQ(item.itemAction, ODA_DRAWENTIRE);
        // Row 1 was made the current selection, and it alone carries the flag.
        EXPECT_EQ((item.itemState & ODS_SELECTED) != 0, i == 1) << i;
        EXPECT_EQ(item.hwndItem, list);
        EXPECT_NE(item.hDC, nullptr);
        // Rows are stacked from the list's top at 0, 16 and 32. The right edge of 100 is the
        // control's 110 less its left edge of 10.
        EXPECT_EQ(item.rcItem.top, static_cast<LONG>(16 * i));
        EXPECT_EQ(item.rcItem.right, 100);
    }
    EXPECT_EQ(Log().drawn[2].itemData, 0x5150u);
}

TEST_F(GdiPaintTest, OwnerDrawnButtonAndComboTellTheirState) {
    HWND parent = MakePainter(300, 300);
    HWND button = MakeControl(parent, u"BUTTON", BS_OWNERDRAW, 30, {10, 10, 90, 34}, u"<");
    // Pressed first and then disabled: the one draw request has to report both states together.
    SendMessageW(button, BM_SETSTATE, TRUE, 0);
    EnableWindow(button, FALSE);
    Log().drawn.clear();
    InvalidateRect(button, nullptr, TRUE);
    UpdateWindow(button);
    ASSERT_EQ(Log().drawn.size(), 1u);
    EXPECT_EQ(Log().drawn[0].CtlType, ODT_BUTTON);
    EXPECT_EQ(Log().drawn[0].itemState & (ODS_SELECTED | ODS_DISABLED), ODS_SELECTED | ODS_DISABLED);
    EXPECT_EQ(Log().drawn[0].rcItem.right, 80);

    HWND combo = MakeControl(parent, u"COMBOBOX", CBS_DROPDOWNLIST | CBS_OWNERDRAWFIXED | CBS_HASSTRINGS, 31, {10, 50, 150, 250});
    for (const char16_t* text : {u"A4", u"A3", u"Letter"}) SendMessageW(combo, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(text));
    SendMessageW(combo, CB_SETCURSEL, 2, 0);
    Log().drawn.clear();
    InvalidateRect(combo, nullptr, TRUE);
    UpdateWindow(combo);
    ASSERT_EQ(Log().drawn.size(), 1u) << "the selection field only";
    EXPECT_EQ(Log().drawn[0].itemID, 2u);
    // This flag tells the owner that it is drawing the closed field and not a row of the list,
    // although both carry the same item number.
    EXPECT_TRUE(Log().drawn[0].itemState & ODS_COMBOBOXEDIT);
    SendMessageW(combo, CB_SHOWDROPDOWN, TRUE, 0);
    // Cleared after opening the list. No InvalidateRect follows, so opening it must itself leave
    // the field and the entries due for painting.
    Log().drawn.clear();
    UpdateWindow(combo);
    ASSERT_EQ(Log().drawn.size(), 4u) << "the field and the three entries of the open list";
    for (UINT i = 1; i < 4; ++i) {
        EXPECT_EQ(Log().drawn[i].itemID, i - 1);
        // Request 0 is the field, so request i is entry i - 1, and i == 3 is entry 2, the one
        // selected above.
        EXPECT_EQ((Log().drawn[i].itemState & ODS_SELECTED) != 0, i == 3) << i;
        EXPECT_FALSE(Log().drawn[i].itemState & ODS_COMBOBOXEDIT);
    }
    SendMessageW(combo, CB_SHOWDROPDOWN, FALSE, 0);
}

TEST_F(GdiPaintTest, ListFillsWithTheBrushItsParentAnswers) {
    HWND parent = MakePainter(200, 200);
    HWND list = MakeControl(parent, u"LISTBOX", 0, 8, {10, 10, 110, 60});
    InvalidateRect(list, nullptr, TRUE);
    UpdateWindow(list);
    EXPECT_EQ(PixelOf(list, 50, 30), GetSysColor(COLOR_WINDOW)) << "the default answer";
    Log().listBrush = CreateSolidBrush(kGreen);
    // The parent is asked for its brush when the list paints, so a new brush shows only after
    // another paint.
    InvalidateRect(list, nullptr, TRUE);
    UpdateWindow(list);
    EXPECT_EQ(PixelOf(list, 50, 30), kGreen);
    EXPECT_EQ(PixelOf(list, 0, 0), kGreen);
}

// A disabled drop-down shows the button face and greyed text, as a disabled edit does,
// whatever its parent answers for its live lists; enabled, it takes the parent's brush.
TEST_F(GdiPaintTest, ADisabledDropDownIsDrawnGreyedWhateverBrushItsParentGivesLists) {
    HWND parent = MakePainter(200, 100);
    Log().listBrush = CreateSolidBrush(kGreen);
    HWND combo = MakeControl(parent, u"COMBOBOX", CBS_DROPDOWNLIST, 9, {10, 10, 160, 32});
    SendMessageW(combo, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(u"Arial"));
    SendMessageW(combo, CB_SETCURSEL, 0, 0);
    // Repaints the drop-down and returns a text colour: from the first column that holds a pixel
    // unlike the background at (100, 5), a point well to the right of the short word. CLR_INVALID
    // means that no text was found.
    auto inkOf = [&] {
        InvalidateRect(combo, nullptr, TRUE);
        UpdateWindow(combo);
        COLORREF ink = CLR_INVALID;
        for (INT x = 4; x < 60 && ink == CLR_INVALID; ++x)
            for (INT y = 4; y < 18; ++y)
                if (const COLORREF p = PixelOf(combo, x, y); p != PixelOf(combo, 100, 5)) ink = p;
        return ink;
    };
    EXPECT_EQ(inkOf(), GetSysColor(COLOR_WINDOWTEXT));
    EXPECT_EQ(PixelOf(combo, 100, 5), kGreen);
    EnableWindow(combo, FALSE);
    EXPECT_EQ(inkOf(), GetSysColor(COLOR_GRAYTEXT));
    EXPECT_EQ(PixelOf(combo, 100, 5), GetSysColor(COLOR_BTNFACE)) << "a greyed drop-down drawn as if live";
}

// A check box too narrow for its words wraps them only when it is multi-line: then both
// lines show beside the box, centred in its height; a single-line box keeps one line.
TEST_F(GdiPaintTest, MultiLineCheckBoxWrapsItsWordsBesideTheBox) {
    HWND painter = MakePainter(240, 100);
    HWND one = MakeControl(painter, u"BUTTON", BS_AUTOCHECKBOX, 1, {0, 0, 200, 40}, u"Print the stamp in its own colour plane");
    HWND two = MakeControl(painter, u"BUTTON", BS_AUTOCHECKBOX | BS_MULTILINE, 2, {0, 50, 200, 90},
                           u"Print the stamp in its own colour plane");
    // Gives the first and last row with black pixels, counted from the box's own top because it is
    // rendered by itself. The scan starts at x = 20 to leave out the check square; {-1, -1} means
    // no text.
    auto inkRows = [](HWND box) {
        HBITMAP picture = QvexRenderWindow(box);
        HDC dc = CreateCompatibleDC(nullptr);
        HGDIOBJ old = SelectObject(dc, picture);
        int top = -1, bottom = -1;
        for (INT y = 0; y < 40; ++y)
            for (INT x = 20; x < 200; ++x)
                if (GetPixel(dc, x, y) == RGB(0, 0, 0)) {
                    if (top < 0) top = y;
                    bottom = y;
                }
        // The bitmap leaves the context before it is deleted, as a selected one would not go. The
        // caller of QvexRenderWindow has to delete it.
        SelectObject(dc, old);
        DeleteDC(dc);
        DeleteObject(picture);
        return std::pair<int, int>{top, bottom};
    };
    const auto [oneTop, oneBottom] = inkRows(one);
    const auto [twoTop, twoBottom] = inkRows(two);
    ASSERT_GE(oneTop, 0);
    ASSERT_GE(twoTop, 0);
    EXPECT_LT(oneBottom - oneTop, 13) << "a single-line box wrapped";
    EXPECT_GT(twoBottom - twoTop, 16) << "the multi-line box drew one line";
    // Top plus bottom is twice the middle row, compared with the height of 40, so a difference of
    // 4 allows 2 pixels off centre. Rows 8 to 31 would give 39.
    EXPECT_LE(std::abs((twoTop + twoBottom) - 40), 4) << "the lines are not centred: " << twoTop << "-" << twoBottom;
}

TEST_F(GdiPaintTest, DialogOfStandardControlsSavesAsPngThatReadsBack) {
    // A plain class with the button face behind it, as a dialog has.
    ASSERT_NE(RegisterPlainClass(u"PlainDialog", DefWindowProcW, COLOR_BTNFACE), 0);
    HWND dialog = CreateWindowExW(0, u"PlainDialog", u"Lineo 520 - Paper", WS_POPUP | WS_CAPTION | WS_VISIBLE, 80, 60, 420,
                                  330, nullptr, nullptr, Instance(), nullptr);
    HWND ok = MakeControl(dialog, u"BUTTON", BS_DEFPUSHBUTTON, 1, {250, 260, 330, 284}, u"OK");
    MakeControl(dialog, u"BUTTON", BS_PUSHBUTTON, 2, {336, 260, 410, 284}, u"Cancel");
    MakeControl(dialog, u"BUTTON", BS_GROUPBOX, 10, {8, 8, 200, 110}, u"Paper");
    HWND duplex = MakeControl(dialog, u"BUTTON", BS_AUTOCHECKBOX, 11, {16, 28, 190, 46}, u"&Duplex");
    MakeControl(dialog, u"BUTTON", BS_AUTORADIOBUTTON | WS_GROUP, 12, {16, 50, 190, 68}, u"Portrait");
    HWND landscape = MakeControl(dialog, u"BUTTON", BS_AUTORADIOBUTTON, 13, {16, 72, 190, 90}, u"Landscape");
    SendMessageW(duplex, BM_SETCHECK, BST_CHECKED, 0);
    SendMessageW(landscape, BM_SETCHECK, BST_CHECKED, 0);
    MakeControl(dialog, u"STATIC", SS_LEFT, 20, {210, 10, 410, 26}, u"Copies:");
    CreateWindowExW(WS_EX_CLIENTEDGE, u"EDIT", u"12", WS_CHILD | WS_VISIBLE, 210, 28, 100, 22, dialog,
                    reinterpret_cast<HMENU>(static_cast<intptr_t>(21)), Instance(), nullptr);
    HWND password = CreateWindowExW(0, u"EDIT", u"secret", WS_CHILD | WS_VISIBLE | WS_BORDER | ES_PASSWORD, 210, 56, 100, 20,
                                    dialog, reinterpret_cast<HMENU>(static_cast<intptr_t>(22)), Instance(), nullptr);
    HWND list = MakeControl(dialog, u"LISTBOX", WS_BORDER, 23, {8, 120, 200, 200});
    for (const char16_t* text : {u"Tray 1", u"Tray 2", u"Manual feed"}) SendMessageW(list, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(text));
    SendMessageW(list, LB_SETCURSEL, 1, 0);
    HWND combo = MakeControl(dialog, u"COMBOBOX", CBS_DROPDOWNLIST, 24, {210, 84, 410, 200});
    for (const char16_t* text : {u"A4", u"Letter"}) SendMessageW(combo, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(text));
    SendMessageW(combo, CB_SETCURSEL, 0, 0);
    HWND slider = MakeControl(dialog, u"msctls_trackbar32", 0, 25, {210, 120, 410, 150});
    // The trackbar takes the redraw flag first and the position second; the scroll bar's
    // SBM_SETPOS below takes them the other way round.
    SendMessageW(slider, TBM_SETPOS, TRUE, 30);
    HWND bar = MakeControl(dialog, u"SCROLLBAR", SBS_HORZ, 26, {210, 160, 410, 177});
    SendMessageW(bar, SBM_SETPOS, 70, TRUE);
    HWND tabs = MakeControl(dialog, WC_TABCONTROLW, 0, 27, {8, 206, 240, 256});
    for (const char16_t* text : {u"Layout", u"Finishing"}) {
        TCITEMW item{};
        item.mask = TCIF_TEXT;
        item.pszText = const_cast<LPWSTR>(reinterpret_cast<LPCWSTR>(text));
        // The current count serves as the index, so each tab goes after those already there.
        SendMessageW(tabs, TCM_INSERTITEMW, SendMessageW(tabs, TCM_GETITEMCOUNT, 0, 0), reinterpret_cast<LPARAM>(&item));
    }
    HWND tree = MakeControl(dialog, WC_TREEVIEWW, WS_BORDER, 28, {250, 184, 410, 254});
    TVINSERTSTRUCTW insert{};
    insert.hParent = TVI_ROOT;
    insert.hInsertAfter = TVI_LAST;
    insert.item.mask = TVIF_TEXT;
    insert.item.pszText = const_cast<LPWSTR>(u"Finisher");
    // The result is the new item's handle, needed as the parent of the second item.
    auto top = reinterpret_cast<HTREEITEM>(SendMessageW(tree, TVM_INSERTITEMW, 0, reinterpret_cast<LPARAM>(&insert)));
    insert.hParent = top;
    insert.item.pszText = const_cast<LPWSTR>(u"Stapler");
    SendMessageW(tree, TVM_INSERTITEMW, 0, reinterpret_cast<LPARAM>(&insert));
    SetFocus(ok);

    std::string path = std::string(QVEX_BINARY_DIR) + "/gdi-dialog.png";
    ASSERT_TRUE(QvexSaveWindowPng(dialog, path));
    INT width = 0, height = 0;
    std::vector<DWORD> pixels;
    ASSERT_TRUE(QvexReadPng(path, &width, &height, &pixels));
    ASSERT_EQ(width, 420);
    ASSERT_EQ(height, 330);
    // Turns a pixel of the file, stored row by row as 0xAARRGGBB, into a COLORREF, which keeps red
    // in the lowest byte. 0xFF00A000 becomes RGB(0, 160, 0). Each read also checks that the pixel
    // is opaque.
    auto png = [&](INT x, INT y) {
        DWORD p = pixels[static_cast<size_t>(y) * width + x];
        EXPECT_EQ(p >> 24, 0xFFu) << "opaque";
        return RGB(static_cast<BYTE>(p >> 16), static_cast<BYTE>(p >> 8), static_cast<BYTE>(p));
    };
    // The file holds the same pixels as a fresh rendering.
    HBITMAP rendered = QvexRenderWindow(dialog);
    HDC memory = CreateCompatibleDC(nullptr);
    HGDIOBJ old = SelectObject(memory, rendered);
    // Mismatches are counted rather than reported one by one. Every third column and row gives 140
    // x 110 points.
    INT differing = 0;
    for (INT y = 0; y < height; y += 3)
        for (INT x = 0; x < width; x += 3) differing += GetPixel(memory, x, y) != png(x, y);
    EXPECT_EQ(differing, 0);
    SelectObject(memory, old);
    DeleteDC(memory);
    DeleteObject(rendered);

    // What a user sees: the caption bar, the selected list row, the password dots.
    RECT row{};
    EXPECT_EQ(png(200, 5), GetSysColor(2)) << "caption bar";
    SendMessageW(list, LB_GETITEMRECT, 1, reinterpret_cast<LPARAM>(&row));
    // Near the row's right end, away from the letters, so the highlight colour itself is read.
    POINT at{row.right - 4, row.top + 2};
    MapWindowPoints(list, nullptr, &at, 1);
    RECT frame;
    GetWindowRect(dialog, &frame);
    // The image starts at the window's outer corner, caption included, so the point goes from the
    // list to the screen and then loses the window's screen origin.
    EXPECT_EQ(png(at.x - frame.left, at.y - frame.top), GetSysColor(COLOR_HIGHLIGHT)) << "selected row";
    WCHAR bullet = static_cast<WCHAR>(SendMessageW(password, EM_GETPASSWORDCHAR, 0, 0));
    // An edit without a password character answers 0, so this shows that ES_PASSWORD set one.
    EXPECT_NE(bullet, 0);
    EXPECT_EQ(QvexGdiObjectCount(), 0u);
}

// --- Installed font families ----------------------------------------------------

struct SeenFamily {
    std::u16string face;
    DWORD type;
    DWORD pitchAndFamily;
};

// Appends to the vector behind the LPARAM and returns 1 to keep the walk going, which is why
// EnumFontFamiliesW gives 1 at the end.
INT CollectFamily(const LOGFONTW* font, const TEXTMETRICW* metrics, DWORD type, LPARAM param) {
    auto* seen = reinterpret_cast<std::vector<SeenFamily>*>(param);
    seen->push_back({font->lfFaceName, type, metrics->tmPitchAndFamily});
    return seen->size() == 2 && seen->front().face == u"stop" ? 0 : 1;
}

// Returns 7 on the first call and 0 on the second. Any value but 0 continues, and the walk passes
// back the last one it got.
INT StopAtSecond(const LOGFONTW*, const TEXTMETRICW*, DWORD, LPARAM param) {
    return ++*reinterpret_cast<INT*>(param) == 2 ? 0 : 7;
}

class FontFamilyTest : public MachineRootTest {};

TEST_F(FontFamilyTest, ListsTheDefaultSetAndAddedFamiliesUntilTheCallbackStops) {
    HDC screen = GetDC(GetDesktopWindow());
    std::vector<SeenFamily> seen;
    // A null name asks for one entry per family.
    EXPECT_EQ(EnumFontFamiliesW(screen, nullptr, CollectFamily, reinterpret_cast<LPARAM>(&seen)), 1);
    const std::u16string gothic = u"\uFF2D\uFF33 \uFF30\u30B4\u30B7\u30C3\u30AF";
    ASSERT_EQ(seen.size(), 6u);
    struct {
        std::u16string face;
        DWORD type;
    } expected[] = {{u"Arial", TRUETYPE_FONTTYPE},         {gothic, TRUETYPE_FONTTYPE},
                    {u"@" + gothic, TRUETYPE_FONTTYPE},    {u"System", RASTER_FONTTYPE},
                    {u"Times New Roman", TRUETYPE_FONTTYPE}, {u"Courier New", TRUETYPE_FONTTYPE}};
    for (size_t i = 0; i < 6; ++i) {
        EXPECT_EQ(seen[i].face, expected[i].face) << i;
        EXPECT_EQ(seen[i].type, expected[i].type) << i;
    }

    // An added family is seen by every later walk, and through the list under the root.
    ASSERT_TRUE(QvexAddFontFamily(u"Qvex Sans", TRUE, ANSI_CHARSET));
    // The callback only appends, so the vector has to be emptied before each walk.
    seen.clear();
    EnumFontFamiliesW(screen, nullptr, CollectFamily, reinterpret_cast<LPARAM>(&seen));
    ASSERT_EQ(seen.size(), 7u);
    EXPECT_EQ(seen.back().face, u"Qvex Sans");
    EXPECT_TRUE(std::filesystem::exists(Host("C/Windows/Fonts/families.tsv")));
    seen.clear();
    // Lower case on purpose: the family was added as "Qvex Sans", and the lookup must ignore case.
    EnumFontFamiliesW(screen, u"qvex sans", CollectFamily, reinterpret_cast<LPARAM>(&seen));
    ASSERT_EQ(seen.size(), 1u) << "one family by name";

    INT calls = 0;
    EXPECT_EQ(EnumFontFamiliesW(screen, nullptr, StopAtSecond, reinterpret_cast<LPARAM>(&calls)), 0);
    EXPECT_EQ(calls, 2) << "the walk ends at the first 0";

    ASSERT_TRUE(QvexRemoveFontFamily(u"Qvex Sans"));
    seen.clear();
    EnumFontFamiliesW(screen, nullptr, CollectFamily, reinterpret_cast<LPARAM>(&seen));
    EXPECT_EQ(seen.size(), 6u);
    ReleaseDC(GetDesktopWindow(), screen);
}

}  // namespace
