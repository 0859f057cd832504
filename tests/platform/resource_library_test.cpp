// Resource libraries beyond strings: dialog templates with every control class,
// bitmaps, cursors and menus served by id, scripts and pictures that do not read
// refused with their reason, and the BMP reader's forms and bounds.

#include <gtest/gtest.h>

#include "platform/bmp_reader.h"
#include "platform/commctrl.h"
#include "platform/menus.h"
#include "tests/platform/dialog_fixture.h"

namespace {

using ResourceLibrary = DialogTest;

// Parses template 100 and then creates the same dialog, so the parsed numbers serve as the
// expectation for the real child windows. A change to the template's controls in the fixture's
// script has to be matched here.
TEST_F(ResourceLibrary, TemplateWithEveryControlClassLoadsWithItsRectanglesAndStyles) {
    DialogTemplate dialog;
    ASSERT_TRUE(QvexFindDialogTemplate(library_, MAKEINTRESOURCEW(100), &dialog));
    EXPECT_EQ(dialog.caption, u"Every control");
    EXPECT_EQ(dialog.pointSize, 8);
    EXPECT_EQ(dialog.style, WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME | DS_SETFONT);
    // Listed in the template's own order, because controls are compared by index and later checks
    // pick out controls 2, 3 and 9 by position.
    const char16_t* classes[] = {u"BUTTON",   u"BUTTON",    u"STATIC",            u"EDIT",            u"LISTBOX",
                                 u"COMBOBOX", u"SCROLLBAR", u"msctls_trackbar32", u"SysTabControl32", u"SysTreeView32"};
    // This has to stop the test on a mismatch: with fewer controls, the indexing below would read
    // past the end of the vector.
    ASSERT_EQ(dialog.controls.size(), std::size(classes));
    for (size_t i = 0; i < std::size(classes); ++i) EXPECT_EQ(dialog.controls[i].className, classes[i]);
    EXPECT_EQ(dialog.controls[2].id, 0xFFFF);  // -1, the id of controls nobody asks for
    EXPECT_EQ(dialog.controls[3].style, WS_CHILD | WS_VISIBLE | ES_AUTOHSCROLL | WS_BORDER | WS_TABSTOP);
    EXPECT_EQ(dialog.controls[9].style, WS_CHILD | WS_BORDER);  // NOT WS_VISIBLE takes the default away
    EXPECT_EQ(dialog.controls[9].exStyle, WS_EX_CLIENTEDGE);

    HWND window = CreateDialogParamW(library_, MAKEINTRESOURCEW(100), nullptr, nullptr, 0);
    ASSERT_NE(window, nullptr);
    for (const DialogControlTemplate& control : dialog.controls) {
        // An id of -1 does not single out one control, so GetDlgItem cannot be relied on to return
        // the matching window.
        if (control.id == 0xFFFF) continue;
        HWND item = GetDlgItem(window, control.id);
        ASSERT_NE(item, nullptr) << control.id;
        // The size sits in right and bottom until after the mapping, because mapping an edge can
        // round differently from mapping a size. With a base unit 6 pixels wide, x = 1 and cx = 1
        // each map to 1.5, rounded to 2, giving a right edge of 4; mapping the edge 2 directly
        // would give 3.
        RECT expected{control.x, control.y, control.cx, control.cy};  // position and size map alone
        MapDialogRect(window, &expected);
        expected.right += expected.left;
        expected.bottom += expected.top;
        RECT actual;
        GetWindowRect(item, &actual);
        // GetWindowRect answers in screen coordinates, while the template's are relative to the
        // dialog's client area. The rectangle is converted as two points, its top left and bottom
        // right corners.
        MapWindowPoints(nullptr, window, reinterpret_cast<POINT*>(&actual), 2);
        EXPECT_EQ(actual.left, expected.left) << control.id;
        EXPECT_EQ(actual.top, expected.top) << control.id;
        EXPECT_EQ(actual.right - actual.left, expected.right - expected.left) << control.id;
        // The visible bit is masked on both sides, so the comparison covers the remaining style
        // bits whether or not a control is shown.
        EXPECT_EQ(static_cast<DWORD>(GetWindowLongPtrW(item, GWL_STYLE)) & ~WS_VISIBLE, control.style & ~WS_VISIBLE)
            << control.id;
    }
    // The client area is the template's size in the font's units.
    RECT client;
    GetClientRect(window, &client);
    // 200 by 100 repeats the size of template 100 in dialog units. With left and top at 0, the
    // mapped right and bottom are directly the client width and height.
    RECT size{0, 0, 200, 100};
    MapDialogRect(window, &size);
    EXPECT_EQ(client.right, size.right);
    EXPECT_EQ(client.bottom, size.bottom);
    DestroyWindow(window);
}

TEST_F(ResourceLibrary, BitmapsCursorsAndMenusAreServedById) {
    HANDLE bitmap = LoadBitmapW(library_, MAKEINTRESOURCEW(7));
    ASSERT_NE(bitmap, nullptr);
    DecodedBitmap pixels;
    ASSERT_TRUE(QvexResourceImagePixels(bitmap, &pixels, nullptr, nullptr));
    // Pixels are 0xRRGGBB with the top row first, so this reads red, green, then blue, white. A
    // COLORREF has red in the low byte instead.
    EXPECT_EQ(pixels.pixels, (std::vector<DWORD>{0xFF0000, 0x00FF00, 0x0000FF, 0xFFFFFF}));

    HCURSOR cursor = LoadCursorW(library_, MAKEINTRESOURCEW(8));
    // Starting at -1 shows that both values were really written; a start of 0 would let an
    // untouched hotY pass.
    LONG hotX = -1, hotY = -1;
    ASSERT_TRUE(QvexResourceImagePixels(cursor, nullptr, &hotX, &hotY));
    EXPECT_EQ(hotX, 1);
    EXPECT_EQ(hotY, 0);
    EXPECT_NE(LoadImageW(library_, MAKEINTRESOURCEW(8), IMAGE_CURSOR, 0, 0, 0), nullptr);
    EXPECT_NE(LoadImageW(library_, MAKEINTRESOURCEW(7), IMAGE_BITMAP, 0, 0, 0), nullptr);

    HMENU bar = LoadMenuW(library_, MAKEINTRESOURCEW(300));
    ASSERT_NE(bar, nullptr);
    HMENU popup = GetSubMenu(bar, 0);
    ASSERT_NE(popup, nullptr);
    EXPECT_EQ(GetMenuItemCount(popup), 3);
    EXPECT_EQ(GetMenuItemID(popup, 0), 2150u);
    EXPECT_EQ(GetMenuItemID(popup, 2), 2151u);
    // Destroying the bar also destroys the popup attached to it, so the popup handle must not be
    // used or destroyed afterwards.
    EXPECT_TRUE(DestroyMenu(bar));

    // Absent ids, an id that exists only as another type (7 is a bitmap, not a cursor) and a
    // string name must each give null.
    struct { HANDLE loaded; } missing[] = {{LoadBitmapW(library_, MAKEINTRESOURCEW(9))},
                                           {LoadCursorW(library_, MAKEINTRESOURCEW(7))},
                                           {LoadMenuW(library_, MAKEINTRESOURCEW(301))},
                                           {LoadBitmapW(library_, u"NAMED")}};
    for (auto& each : missing) EXPECT_EQ(each.loaded, nullptr);
    // The table's loads have all run by now, so one is repeated from a cleared error to tie the
    // code to that call.
    SetLastError(0);
    EXPECT_EQ(LoadBitmapW(library_, MAKEINTRESOURCEW(9)), nullptr);
    EXPECT_EQ(GetLastError(), DWORD(ERROR_RESOURCE_NAME_NOT_FOUND));
    DialogTemplate none;
    EXPECT_FALSE(QvexFindDialogTemplate(library_, MAKEINTRESOURCEW(999), &none));
    EXPECT_EQ(GetLastError(), DWORD(ERROR_RESOURCE_NAME_NOT_FOUND));
}

TEST_F(ResourceLibrary, ScriptsAndPicturesThatDoNotReadFailTheLoadWithTheirReason) {
    struct {
        const char* script;
        const char* reason;
    } cases[] = {
        {"1 DIALOG 0, 0, 10, 10\nSTYLE WS_CHILD | WS_BOGUS\nBEGIN\nEND\n", "line 3"},
        {"1 DIALOG 0, 0, 10, 10\nBEGIN\n  CONTROL \"a\", 1, \"BUTTON\", 0, 1, 2, 3\nEND\n", "line 4"},
        {"1 DIALOG 0, 0, 10\nBEGIN\nEND\n", "line 2"},
        {"1 MENU\nBEGIN\n  POPUP \"a\"\n  BEGIN\n    MENUITEM \"b\", 2\n  END\n", "END expected"},
        {"7 BITMAP \"none.bmp\"\n", "bitmap 7"},
        {"7 BITMAP \"..\\\\small.bmp\"\n", "line 2"},
        {"7 BITMAP \"broken.bmp\"\n", "bitmap 7"},
        {"8 CURSOR \"small.bmp\", 300, 0\n", "line 2"},
        {"1 DIALOG 0, 0, 10, 10\nBEGIN\nEND\n1 DIALOG 0, 0, 10, 10\nBEGIN\nEND\n", "given twice"},
    };
    // The header takes 14 + 40 = 54 bytes, so a cut at 60 leaves 6 bytes of pixels, less than one
    // padded 8-byte row.
    ASSERT_TRUE(WriteMachineFile(u"C:\\Res\\BROKEN.BMP", SmallBitmap().substr(0, 60)));
    for (const auto& c : cases) {
        // Cleared for each case, so that a reason left by the previous script cannot satisfy the
        // search.
        QvexResetDebugOutput();
        ASSERT_TRUE(WriteMachineFile(u"C:\\Res\\BAD.DLL", std::string("// a script\n") + c.script));
        HMODULE module = LoadLibraryW(u"C:\\Res\\BAD.DLL");
        EXPECT_EQ(module, nullptr) << c.script;
        EXPECT_EQ(GetLastError(), DWORD(ERROR_MOD_NOT_FOUND)) << c.script;
        // A module that loaded unexpectedly is released, or the next load of the same path could
        // return it instead of reading the new script.
        if (module != nullptr) FreeLibrary(module);
        EXPECT_NE(QvexDebugOutput().find(c.reason), std::string::npos) << c.script << QvexDebugOutput();
    }
    // A script's fault is reported with its line.
    QvexResetDebugOutput();
    ASSERT_TRUE(WriteMachineFile(u"C:\\Res\\BAD.DLL", "STRINGTABLE\nBEGIN\n  1, \"a\"\n  2 \"b\" c\nEND\n"));
    EXPECT_EQ(LoadLibraryW(u"C:\\Res\\BAD.DLL"), nullptr);
    EXPECT_NE(QvexDebugOutput().find("line 4"), std::string::npos) << QvexDebugOutput();
}

// An empty result stands for a refusal, and the reason is copied out only then, if the caller
// asked for it.
std::vector<DWORD> Decode(const std::string& bmp, std::string* error = nullptr) {
    DecodedBitmap out;
    std::string why;
    if (!QvexDecodeBmp(reinterpret_cast<const BYTE*>(bmp.data()), bmp.size(), &out, &why)) {
        if (error) *error = why;
        return {};
    }
    return out.pixels;
}

TEST(BmpReader, DecodesEachDepthAndDirection) {
    // Rows are stored bottom first and padded to 4 bytes. In the 1 bit case 0xA0 begins 101, the
    // bottom row white, black, white; 0x40 begins 010, the top row.
    const std::vector<uint32_t> two = {0x000000, 0xFFFFFF};
    // Distinct values make a wrong index visible: the 4 bit bytes 0x12 0x30 hold indices 1, 2, 3
    // and so give 0x20, 0x30, 0x40.
    const std::vector<uint32_t> four = {0x10, 0x20, 0x30, 0x40};
    struct {
        const char* name;
        // The data strings carry explicit lengths because a zero byte would otherwise end the
        // literal early.
        std::string bmp;
        // In the bounded RLE8 case the run of 9 fills the bottom row with 0x30 and stops. After
        // the end of line, the delta (1, 0) moves one pixel right, leaving 0x10 there, and the
        // last run writes 0x40.
        std::vector<DWORD> pixels;  // top-down
    } cases[] = {
        {"1 bit", MakeBmp(3, 2, 1, 0, two, std::string("\xA0\0\0\0\x40\0\0\0", 8)),
         {0x000000, 0xFFFFFF, 0x000000, 0xFFFFFF, 0x000000, 0xFFFFFF}},
        {"4 bit", MakeBmp(3, 1, 4, 0, four, std::string("\x12\x30\0\0", 4)), {0x20, 0x30, 0x40}},
        {"8 bit top-down", MakeBmp(2, -2, 8, 0, four, std::string("\x00\x01\0\0\x02\x03\0\0", 8)),
         {0x10, 0x20, 0x30, 0x40}},
        {"24 bit", MakeBmp(1, 1, 24, 0, {}, std::string("\x01\x02\x03\0", 4)), {0x030201}},
        {"32 bit", MakeBmp(1, 1, 32, 0, {}, std::string("\x01\x02\x03\xFF", 4)), {0x030201}},
        // RLE8: a run of 3, end of line; an absolute run of 3 (padded), end of bitmap.
        {"RLE8", MakeBmp(3, 2, 8, 1, four, std::string("\x03\x01\x00\x00\x00\x03\x02\x03\x01\x00\x00\x01", 12)),
         {0x30, 0x40, 0x20, 0x20, 0x20, 0x20}},
        // A run longer than the row is cut at its edge; a delta skips to the next row.
        {"RLE8 bounded", MakeBmp(2, 2, 8, 1, four, std::string("\x09\x02\x00\x00\x00\x02\x01\x00\x01\x03\x00\x01", 12)),
         {0x10, 0x40, 0x30, 0x30}},
        // RLE4 alternates the two nibbles; the stream ends early, the rest is colour 0.
        {"RLE4 truncated", MakeBmp(3, 2, 4, 2, four, std::string("\x03\x12\x00", 3)),
         {0x10, 0x10, 0x10, 0x20, 0x30, 0x20}},
    };
    for (const auto& c : cases) {
        std::string error;
        EXPECT_EQ(Decode(c.bmp, &error), c.pixels) << c.name << ": " << error;
    }
}

TEST(BmpReader, RefusesWhatItCannotReadWithAReason) {
    const std::vector<uint32_t> four = {0x10, 0x20, 0x30, 0x40};
    // This is 14 + 40 + 16 palette bytes + 8 row bytes = 78. Dropping just the last byte, which is
    // row padding, must already be refused, and a cut at 60 falls inside the palette.
    std::string good = MakeBmp(2, 2, 8, 0, four, std::string(8, '\0'));
    struct {
        const char* name;
        // The two size limits are tried with RLE data, since a short compressed stream is not
        // refused for missing rows. 9000 exceeds the limit on a side, while 8000 by 8000 fails on
        // its 64,000,000 pixels.
        std::string bmp;
    } cases[] = {
        {"empty", ""},
        {"not BM", "XY" + good.substr(2)},
        {"header cut", good.substr(0, 30)},
        {"no width", MakeBmp(0, 2, 8, 0, four, std::string(8, '\0'))},
        {"16 bits", MakeBmp(2, 2, 16, 0, {}, std::string(8, '\0'))},
        {"top-down RLE", MakeBmp(2, -2, 8, 1, four, std::string("\x00\x01", 2))},
        {"RLE8 at 4 bits", MakeBmp(2, 2, 4, 1, four, std::string("\x00\x01", 2))},
        {"bitfields", MakeBmp(2, 2, 32, 3, {}, std::string(16, '\0'))},
        {"rows past the end", good.substr(0, good.size() - 1)},
        {"palette past the end", MakeBmp(2, 2, 8, 0, four, "").substr(0, 60)},
        {"too large", MakeBmp(9000, 1, 8, 1, four, std::string("\x00\x01", 2))},
        {"too many pixels", MakeBmp(8000, 8000, 8, 1, four, std::string("\x00\x01", 2))},
    };
    for (const auto& c : cases) {
        std::string error;
        EXPECT_TRUE(Decode(c.bmp, &error).empty()) << c.name;
        EXPECT_FALSE(error.empty()) << c.name;
    }
}

}  // namespace
