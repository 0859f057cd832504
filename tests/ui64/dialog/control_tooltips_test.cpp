// The engine's tooltips: shown after the pointer rested on a control for a second,
// kept while the pointer stays on the same part, placed clear of the taskbar, and
// painted pale yellow with black text; and the pictures of combo entries.

#include <gtest/gtest.h>

#include "core/settings/control_fields.h"
#include "core/settings/dialog_id_names.h"
#include "core/store/ini_files.h"
#include "core/store/preset_lists.h"
#include "platform/user_script.h"
#include "platform/wingdi.h"
#include "tests/support/dialog_engine_fixture.h"
#include "ui64/dialog/change_path.h"
#include "ui64/dialog/control_help.h"
#include "ui64/dialog/control_tooltips.h"

namespace {

constexpr WORD kSomeText = 13775;

class ControlTooltips : public DialogEngineTest {
protected:
    void SetUp() override {
        DialogEngineTest::SetUp();
        // A fatal assertion in the base SetUp only leaves that function, so it has to be asked for
        // here before the page is used.
        if (HasFatalFailure()) return;
        page_ = OpenPage(1002);
        ASSERT_NE(page_, nullptr);
        row_ = Control(kIdd_BASIC, kIdc_BASIC_CHOICE_PRINTSIZE);
        ASSERT_NE(row_, nullptr);
        SetControlWord(row_, kControlTooltipOffset, kSomeText);
        // The focus on a control of the page, as while the user works in it.
        SetFocus(GetDlgItem(page_, kIdc_BASIC_CHOICE_PRINTSIZE));
    }
    DialogAidState* Aids() { return GetDialogAidState(ctx_); }
    // The client point of the control's centre, and the pointer put on its screen point.
    POINT PointerOnControl() {
        RECT rect{};
        GetWindowRect(GetDlgItem(page_, kIdc_BASIC_CHOICE_PRINTSIZE), &rect);
        // The centre is taken in screen coordinates, which SetCursorPos needs, and returned in the
        // page's client coordinates, which the tooltip calls take.
        POINT screen{(rect.left + rect.right) / 2, (rect.top + rect.bottom) / 2};
        SetCursorPos(screen.x, screen.y);
        POINT client = screen;
        ScreenToClient(page_, &client);
        return client;
    }
    // The window exists from the moment a tooltip is prepared, hidden until its timer runs out, so
    // its existence alone does not mean shown.
    bool Shown() { return Aids()->tooltipWindow != nullptr && IsWindowVisible(Aids()->tooltipWindow); }

    HWND page_ = nullptr;
    DialogControlRow* row_ = nullptr;
};

TEST_F(ControlTooltips, ShowsAfterASecondOfRestOverTheControl) {
    const POINT at = PointerOnControl();
    UpdateControlTooltip(ctx_, row_, page_, at.x, at.y);
    ASSERT_NE(Aids()->tooltipWindow, nullptr);
    // 999 and 1 add up to the full second: one millisecond short, the tooltip is still hidden.
    // After the timer has fired, its id is back at 0.
    QvexAdvanceClock(999);
    EXPECT_FALSE(Shown());
    QvexAdvanceClock(1);
    EXPECT_TRUE(Shown());
    EXPECT_EQ(Aids()->tooltipTimer, 0u);
    // A hide request takes a shown tooltip away.
    UpdateControlTooltip(ctx_, nullptr, page_, 0, 0);
    EXPECT_EQ(Aids()->tooltipWindow, nullptr);
}

TEST_F(ControlTooltips, StaysHiddenWhenThePointerLeftMeanwhile) {
    const POINT at = PointerOnControl();
    UpdateControlTooltip(ctx_, row_, page_, at.x, at.y);
    // A hide request while the timer runs leaves the prepared tooltip to the timer.
    UpdateControlTooltip(ctx_, nullptr, page_, 0, 0);
    ASSERT_NE(Aids()->tooltipWindow, nullptr);
    // The pointer leaves while the timer still runs; the tooltip's fate is settled when the timer
    // fires, by where the pointer is then.
    SetCursorPos(1, 1);
    QvexAdvanceClock(1000);
    EXPECT_FALSE(Shown());
    EXPECT_EQ(Aids()->tooltipTimer, 0u);
}

TEST_F(ControlTooltips, TheSamePartKeepsTheTooltipAndItsTimer) {
    const POINT at = PointerOnControl();
    // An entry of -1 stands for no combo entry. Without an entry the x decides and y does not
    // count; with one, the entry decides and even a move of 7 in x keeps the tooltip.
    struct {
        int x2, y2, entry1, entry2;
        bool kept;
    } cases[] = {
        {0, 5, -1, -1, true},   // the same x, another y
        {1, 0, -1, -1, false},  // another x
        {7, 3, 2, 2, true},     // the same combo entry
        {0, 0, 2, 3, false},    // another combo entry
    };
    for (const auto& c : cases) {
        UpdateControlTooltip(ctx_, nullptr, page_, 0, 0);
        ShowControlTooltip(ctx_, row_, page_, at.x, at.y, c.entry1);
        HWND first = Aids()->tooltipWindow;
        ASSERT_NE(first, nullptr);
        // 600 and 400 make 1000: a kept tooltip has its full second and appears, while a replaced
        // one started over and has waited for only 400.
        QvexAdvanceClock(600);
        ShowControlTooltip(ctx_, row_, page_, at.x + c.x2, at.y + c.y2, c.entry2);
        EXPECT_EQ(Aids()->tooltipWindow == first, c.kept) << c.x2 << " " << c.entry2;
        QvexAdvanceClock(400);
        EXPECT_EQ(Shown(), c.kept) << c.x2 << " " << c.entry2;
    }
}

TEST_F(ControlTooltips, KeepsClearOfTheTaskbarAndTheScreenEdge) {
    QvexSetScreenSize(1024, 768);
    WNDCLASSEXW tray{};
    tray.cbSize = sizeof(tray);
    tray.lpfnWndProc = DefWindowProcW;
    tray.lpszClassName = u"Shell_TrayWnd";
    RegisterClassExW(&tray);
    HWND bar = CreateWindowExW(0, u"Shell_TrayWnd", u"", WS_POPUP | WS_VISIBLE, 0, 728, 1024, 40, nullptr, nullptr,
                               nullptr, nullptr);
    ASSERT_NE(bar, nullptr);
    modeless_.push_back(bar);
    POINT corner{1020, 760};
    ScreenToClient(page_, &corner);
    UpdateControlTooltip(ctx_, row_, page_, corner.x, corner.y);
    RECT rect{};
    ASSERT_TRUE(GetWindowRect(Aids()->tooltipWindow, &rect));
    // The window is 8 wider and 6 higher than its text. The text ends at 1008 and 716, so the
    // window ends at 1016 and 722, inside the screen's 1024 and above the bar's 728.
    const LONG textWidth = rect.right - rect.left - 8, textHeight = rect.bottom - rect.top - 6;
    EXPECT_EQ(rect.left + textWidth, 1024 - 16);
    EXPECT_EQ(rect.top + textHeight, 728 - 12);
}

TEST_F(ControlTooltips, PaintsBlackTextOnPaleYellow) {
    const POINT at = PointerOnControl();
    UpdateControlTooltip(ctx_, row_, page_, at.x, at.y);
    QvexAdvanceClock(1000);
    ASSERT_TRUE(Shown());
    HWND tip = Aids()->tooltipWindow;
    PaintTooltipWindow(ctx_);
    RECT client{};
    GetClientRect(tip, &client);
    HDC dc = GetDC(tip);
    EXPECT_EQ(GetPixel(dc, 0, 0), RGB(255, 255, 216));
    EXPECT_EQ(GetPixel(dc, client.right - 1, client.bottom - 1), RGB(255, 255, 216));
    // Two opposite corners show the background colour; for the text it is enough that some pixel
    // is black, so the test does not depend on the font's shapes.
    int black = 0;
    for (int y = 0; y < client.bottom; ++y)
        for (int x = 0; x < client.right; ++x) black += GetPixel(dc, x, y) == RGB(0, 0, 0);
    ReleaseDC(tip, dc);
    EXPECT_GT(black, 0);
}

TEST_F(ControlTooltips, APresetCommentWithBackslashNHasTwoLines) {
    HWND presets = OpenPage(1001);
    ASSERT_NE(presets, nullptr);
    DialogControlRow* icons = Control(kIdd_PRESET, kIdc_PRESET_ICONLIST);
    HWND list = GetDlgItem(presets, kIdc_PRESET_ICONLIST);
    ASSERT_NE(list, nullptr);
    SendMessageW(list, LB_RESETCONTENT, 0, 0);
    SendMessageW(list, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(u"one"));
    SendMessageW(list, LB_SETITEMDATA, 0, 0);
    RECT rect{};
    GetWindowRect(list, &rect);
    POINT at{rect.left + 10, rect.top + 10};
    ScreenToClient(presets, &at);
    LONG heights[2] = {};
    // The second literal holds a backslash and the letter n, two characters and no line break; the
    // tooltip has to turn them into one.
    const WCHAR* comments[2] = {u"First line", u"First line\\nSecond line"};
    for (int i = 0; i < 2; ++i) {
        WriteIniString(GetPrinterListSection(ctx_), u"PresetList0Comment", comments[i], GetUserIniPath(ctx_));
        UpdateControlTooltip(ctx_, nullptr, presets, 0, 0);
        // The x moves by one in the second pass so that it counts as another part; at the same x
        // the first tooltip and its text could be kept.
        ShowControlTooltip(ctx_, icons, presets, at.x + i, at.y, -1);
        HWND tip = Aids()->tooltipWindow;
        ASSERT_NE(tip, nullptr) << i;
        RECT tipRect{};
        GetWindowRect(tip, &tipRect);
        // The 6 of margin is taken off so that the heights compare as pure text: with lines of 16
        // the windows are 22 and 38 high, and only 16 and 32 are one to two.
        heights[i] = tipRect.bottom - tipRect.top - 6;
        WCHAR text[64] = {};
        GetWindowTextW(tip, text, 64);
        if (i == 1) {
            EXPECT_EQ(std::u16string(text), u"First line\r\nSecond line");
        }
    }
    EXPECT_EQ(heights[1], 2 * heights[0]);
}

TEST(ComboEntryPictures, TheColourModeListHasFourEntriesWithGreyedForms) {
    // Each greyed picture is its normal one plus 4, as 7447 and 7451, but the normal ones do not
    // run in the options' order. An option past the list or another control id gives 0.
    struct {
        DWORD option;
        WORD picture, greyed;
    } cases[] = {{13137, 7447, 7451}, {13138, 7446, 7450}, {13139, 7445, 7449}, {13140, 7448, 7452}};
    for (const auto& c : cases) {
        EXPECT_EQ(GetComboEntryPictureId(2937, c.option, 0), c.picture) << c.option;
        EXPECT_EQ(GetComboEntryPictureId(2937, c.option, 1), c.greyed) << c.option;
        EXPECT_EQ(GetComboEntryTooltipId(2937, c.option), 0) << c.option;
    }
    EXPECT_EQ(GetComboEntryPictureId(2937, 13141, 0), 0);
    EXPECT_EQ(GetComboEntryPictureId(2936, 13137, 0), 0);
}

}  // namespace
