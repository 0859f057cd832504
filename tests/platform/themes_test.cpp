// The theme library and the common-controls version as the preview finds them by
// name: missing, present with visual styles off, and on, drawing the tab pane
// behind a page; the tab control's display area.

#include "platform/commctrl.h"
#include "platform/themes.h"
#include "tests/platform/dialog_fixture.h"
#include "tests/support/gdi_canvas.h"

namespace {

using Themes = DialogTest;

using OpenThemeDataProc = HTHEME (*)(HWND, LPCWSTR);
using CloseThemeDataProc = HRESULT (*)(HTHEME);
using DrawThemeBackgroundProc = HRESULT (*)(HTHEME, HDC, INT, INT, const RECT*, const RECT*);
using IsThemeActiveProc = BOOL (*)();
using DllGetVersionProc = HRESULT (*)(DLLVERSIONINFO*);

// Loads the theme and common-controls libraries by name and calls them through pointers from
// GetProcAddress. The theme test follows one theme handle through its life: the library fails to
// load until PutSystemFiles has run, opening gives null while themes are off, and after
// QvexSetThemeActive the handle opens, draws and closes. The tab control from the dialog supplies
// the display area that the pane is drawn into. The second test asks an already loaded library for
// its version before and after a switch.
TEST_F(Themes, LibraryMissingPresentAndOffThenOn) {
    EXPECT_EQ(LoadLibraryW(u"UxTheme.DLL"), nullptr);  // no file on this machine yet
    ASSERT_TRUE(PutSystemFiles());
    HMODULE theme = LoadLibraryW(u"UxTheme.DLL");
    ASSERT_NE(theme, nullptr);
    auto open = reinterpret_cast<OpenThemeDataProc>(GetProcAddress(theme, "OpenThemeData"));
    auto close = reinterpret_cast<CloseThemeDataProc>(GetProcAddress(theme, "CloseThemeData"));
    auto draw = reinterpret_cast<DrawThemeBackgroundProc>(GetProcAddress(theme, "DrawThemeBackground"));
    auto active = reinterpret_cast<IsThemeActiveProc>(GetProcAddress(theme, "IsThemeActive"));
    // The four pointers are called without further checks below, so the test has to stop here if
    // one export is not found.
    ASSERT_TRUE(open && close && draw && active);

    HWND dialog = CreateDialogParamW(library_, MAKEINTRESOURCEW(100), nullptr, nullptr, 0);
    HWND tab = GetDlgItem(dialog, 15);
    ASSERT_NE(tab, nullptr);
    EXPECT_FALSE(active());
    EXPECT_EQ(open(tab, u"Tab"), nullptr);

    QvexSetThemeActive(TRUE);
    EXPECT_TRUE(active());
    EXPECT_EQ(open(tab, u"Button"), nullptr);
    // The class name may be a list parted by semicolons. "Button" alone gave null just above,
    // while this list opens because it names "Tab".
    HTHEME data = open(tab, u"Window;Tab");
    ASSERT_NE(data, nullptr);

    // The pane goes in the display area, cut to the clip rectangle.
    RECT pane{0, 0, 160, 100};
    // FALSE turns a window rectangle into the display area, so 160 x 100 shrinks to left 4, top
    // 26, right 156. TRUE goes the other way and must give back top 0 and bottom 100.
    SendMessageW(tab, TCM_ADJUSTRECT, FALSE, reinterpret_cast<LPARAM>(&pane));
    EXPECT_EQ(pane.left, 4);
    EXPECT_EQ(pane.top, 26);
    EXPECT_EQ(pane.right, 156);
    RECT back = pane;
    SendMessageW(tab, TCM_ADJUSTRECT, TRUE, reinterpret_cast<LPARAM>(&back));
    EXPECT_EQ(back.bottom, 100);
    EXPECT_EQ(back.top, 0);
    Canvas canvas(160, 100);
    RECT clip{0, 0, 120, 100};
    EXPECT_EQ(draw(data, canvas.dc, TABP_PANE, 0, &pane, &clip), S_OK);
    EXPECT_EQ(GetPixel(canvas.dc, 10, 40), kQvexTabPaneColour);
    // A rectangle's right edge is exclusive, so with the clip ending at 120 column 119 is the last
    // one painted.
    EXPECT_EQ(GetPixel(canvas.dc, 119, 95), kQvexTabPaneColour);
    EXPECT_EQ(GetPixel(canvas.dc, 130, 40), RGB(255, 255, 255));  // outside the clip
    EXPECT_EQ(GetPixel(canvas.dc, 10, 10), RGB(255, 255, 255));   // the row of tabs
    EXPECT_EQ(draw(data, canvas.dc, 1, 0, &pane, nullptr), E_INVALIDARG);
    EXPECT_TRUE(QvexSaveBitmapPng(canvas.bitmap, std::string(QVEX_BINARY_DIR) + "/themed-tab-pane.png"));
    EXPECT_EQ(close(data), S_OK);
    // The first close ended the handle's life, so a second one must be refused, not succeed twice.
    EXPECT_EQ(close(data), E_HANDLE);
    DestroyWindow(dialog);
    FreeLibrary(theme);
}

TEST_F(Themes, CommonControlsReportTheirVersion) {
    ASSERT_TRUE(PutSystemFiles());
    HMODULE controls = LoadLibraryW(u"comctl32.dll");
    ASSERT_NE(controls, nullptr);
    auto version = reinterpret_cast<DllGetVersionProc>(GetProcAddress(controls, "DllGetVersion"));
    ASSERT_NE(version, nullptr);
    DLLVERSIONINFO info{};
    info.cbSize = sizeof(info);
    ASSERT_EQ(version(&info), S_OK);
    EXPECT_EQ(info.dwMajorVersion * 100 + info.dwMinorVersion, 600u);
    // The same function pointer is asked again without a reload, so the new version must show in a
    // library that is already loaded.
    QvexSetCommonControlsVersion(5, 82);
    ASSERT_EQ(version(&info), S_OK);
    EXPECT_EQ(info.dwMajorVersion * 100 + info.dwMinorVersion, 582u);
    // The structure's size is checked before it is filled: 16 bytes is less than its five 4-byte
    // fields need.
    info.cbSize = 16;
    EXPECT_EQ(version(&info), E_INVALIDARG);
    FreeLibrary(controls);
}

}  // namespace
