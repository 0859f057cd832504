// Help of the engine's dialogs: per control by right-click, F1 and the context-help
// menu, per dialog by the Help button and PSN_HELP, with WinHelp or HTML Help as the
// model says, and the help file those calls name.

#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "core/settings/bit_word_names.h"
#include "core/settings/dialog_id_names.h"
#include "core/store/paths.h"
#include "platform/help_shell.h"
#include "platform/prsht.h"
#include "platform/regtypes.h"
#include "platform/spooler.h"
#include "platform/user_script.h"
#include "tests/support/dialog_engine_fixture.h"
#include "ui64/dialog/control_help.h"

namespace {

// Index of the model record's slot whose number carries the help kind in its lowest bit.
constexpr int kHelpKindSlot = 6;

class ControlHelp : public DialogEngineTest {
protected:
    // The model's help kind: HTML Help or WinHelp.
    void UseHelp(bool html) {
        // A reference, so the change goes straight into the model record and takes effect for
        // windows that are already open.
        ULONGLONG& kind = ctx_->modelRecord->slots[kHelpKindSlot].number;
        // Only bit 0 is switched and the rest of the number is kept: 6 becomes 7 for HTML Help and
        // stays 6 for WinHelp. The mask is 64 bits wide so that the upper bits survive.
        kind = html ? (kind | 1) : (kind & ~ULONGLONG{1});
    }
    // Right-clicks child `id` of `page`: WM_CONTEXTMENU as the system sends it.
    void RightClick(HWND page, int id) {
        // The system puts the clicked window into wParam and the pointer's screen position into
        // lParam; the point used here lies one pixel inside the child's corner.
        HWND child = GetDlgItem(page, id);
        ASSERT_NE(child, nullptr) << id;
        RECT rect{};
        GetWindowRect(child, &rect);
        SendMessageW(page, WM_CONTEXTMENU, reinterpret_cast<WPARAM>(child), MAKELPARAM(rect.left + 1, rect.top + 1));
        Pump();
    }
    static std::u16string EndOf(const std::u16string& text, size_t n) {
        // The length is compared first because size() - n would wrap around for a shorter text,
        // which is returned whole instead.
        return text.size() >= n ? text.substr(text.size() - n) : text;
    }
};

// WinHelp receives pairs of control id and help id. Control 2053 sends 2053 and 12007 on its own
// window. The group box 5201 sends help id 0 and names the dialog as window. No menu opens on this
// way.
TEST_F(ControlHelp, WinHelpRightClickSendsTheControlsPairs) {
    UseHelp(false);
    HWND page = OpenPage(1002);
    ASSERT_NE(page, nullptr);
    struct {
        int id;
        DWORD helpId;
        bool onDialog;  // a group box asks on the dialog's window
    } cases[] = {{2053, 12007, false}, {5201, 0, true}};
    for (const auto& c : cases) {
        // Forgets the recorded calls and menus, so the count of one below belongs to this case
        // alone.
        QvexResetDialogArea();
        RightClick(page, c.id);
        const auto calls = QvexHelpCalls();
        ASSERT_EQ(calls.size(), 1u) << c.id;
        EXPECT_FALSE(calls[0].html);
        EXPECT_EQ(calls[0].command, HELP_CONTEXTMENU);
        EXPECT_EQ(calls[0].window, c.onDialog ? page : GetDlgItem(page, c.id));
        ASSERT_GE(calls[0].ids.size(), 2u);
        EXPECT_EQ(calls[0].ids[0], static_cast<DWORD>(c.id));
        EXPECT_EQ(calls[0].ids[1], c.helpId);
        EXPECT_EQ(EndOf(calls[0].file, 4), u".hlp");
        EXPECT_TRUE(QvexModalRunsOf(QvexModalKind::Menu).empty());
    }
}

// Here wParam names the page and not a child, so the control has to be found from the screen
// position alone.
TEST_F(ControlHelp, RightClickOnTheDialogFindsTheControlUnderThePointer) {
    UseHelp(false);
    HWND page = OpenPage(1002);
    RECT rect{};
    GetWindowRect(GetDlgItem(page, kIdc_BASIC_CHOICE_PRINTSIZE), &rect);
    const LPARAM at = MAKELPARAM(rect.left + 2, rect.top + 2);
    SendMessageW(page, WM_CONTEXTMENU, reinterpret_cast<WPARAM>(page), at);
    auto calls = QvexHelpCalls();
    ASSERT_EQ(calls.size(), 1u);
    ASSERT_GE(calls[0].ids.size(), 2u);
    EXPECT_EQ(calls[0].ids[0], 2053u);
    // A control of a hidden function gives no help this way.
    DialogControlRow* row = Control(kIdd_BASIC, kIdc_BASIC_CHOICE_PRINTSIZE);
    // The flag is added to those already set. The window stays where it was, so the same point now
    // gives no help because of the flag.
    SetControlFlags(row, GetControlFlags(row) | kControlFlagHiddenFunction);
    QvexResetDialogArea();
    SendMessageW(page, WM_CONTEXTMENU, reinterpret_cast<WPARAM>(page), at);
    EXPECT_TRUE(QvexHelpCalls().empty());
}

TEST_F(ControlHelp, F1AsksForTheControlsHelp) {
    UseHelp(false);
    HWND page = OpenPage(1002);
    HWND child = GetDlgItem(page, kIdc_BASIC_CHOICE_PRINTSIZE);
    // The help request names the control by id and window handle; its context id stays 0.
    HELPINFO info{sizeof(HELPINFO), HELPINFO_WINDOW, 2053, child, 0, {0, 0}};
    SendMessageW(page, WM_HELP, 0, reinterpret_cast<LPARAM>(&info));
    const auto calls = QvexHelpCalls();
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0].command, HELP_WM_HELP);
    EXPECT_EQ(calls[0].window, child);
}

// With HTML Help a right-click first opens a menu, and the topic is shown once its help command is
// chosen. The page owns the menu, while the help call names the control's window.
TEST_F(ControlHelp, HtmlHelpOffersTheMenuFirstAndOnlyForControlsWithHelp) {
    UseHelp(true);
    HWND page = OpenPage(1002);
    ASSERT_NE(page, nullptr);
    // The menu is modal inside the right-click, so the choice has to be prepared beforehand.
    QvexAnswerMenu(kCmdContextHelp);
    RightClick(page, 2053);
    const auto menus = QvexModalRunsOf(QvexModalKind::Menu);
    ASSERT_EQ(menus.size(), 1u);
    EXPECT_EQ(menus[0].owner, page);
    auto calls = QvexHelpCalls();
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_TRUE(calls[0].html);
    EXPECT_EQ(calls[0].command, HH_DISPLAY_TOPIC);
    EXPECT_EQ(calls[0].window, GetDlgItem(page, kIdc_BASIC_CHOICE_PRINTSIZE));
    EXPECT_EQ(EndOf(calls[0].file, 4), u".chm");

    // A control without a help id: no menu, no help.
    QvexResetDialogArea();
    // Under WinHelp a help id of 0 still led to a call, as for 5201 above; here it already keeps
    // the menu from opening.
    RightClick(page, 5200);
    EXPECT_TRUE(QvexModalRunsOf(QvexModalKind::Menu).empty());
    EXPECT_TRUE(QvexHelpCalls().empty());
}

// Runs both ways of asking under both help kinds, four combinations in all. Each must make one
// call on the page's window, and WinHelp gets the number of the dialog's topic as its data.
TEST_F(ControlHelp, HelpButtonAndPsnHelpShowTheDialogsTopic) {
    HWND page = OpenPage(1002);
    NMHDR help{nullptr, 0, PSN_HELP};
    auto viaButton = [&] { SendMessageW(page, WM_COMMAND, kIdc_BUTTON_HELP, 0); };
    auto viaNotify = [&] { SendMessageW(page, WM_NOTIFY, 0, reinterpret_cast<LPARAM>(&help)); };
    for (bool html : {false, true}) {
        UseHelp(html);
        // The two lambdas have different types, so they are wrapped in std::function to share one
        // list.
        for (const auto& ask : {std::function<void()>(viaButton), std::function<void()>(viaNotify)}) {
            QvexResetDialogArea();
            ask();
            const auto calls = QvexHelpCalls();
            ASSERT_EQ(calls.size(), 1u) << html;
            EXPECT_EQ(calls[0].html, html);
            EXPECT_EQ(calls[0].window, page);
            if (!html) {
                EXPECT_EQ(calls[0].command, HELP_CONTEXT);
                EXPECT_EQ(calls[0].data, 22001u);
            } else {
                EXPECT_EQ(calls[0].command, HH_DISPLAY_TOPIC);
            }
        }
    }
}

// A folder in the stored value is dropped and the last component is looked for in the driver
// directory. Values that leave no usable name, such as "..", a drive prefix, a trailing backslash
// or 300 characters, lead to the fallback name.
TEST_F(ControlHelp, HelpFileTakesOnlyTheLastComponentOfHelpFileName) {
    UseHelp(false);
    const std::u16string folder = GetDriverDirectory(ctx_);
    auto setValue = [&](const std::u16string& value) {
        // The size counts bytes and includes the terminating null: QVL520.HLP has 10 characters,
        // so 22 bytes are stored.
        SetPrinterDataW(printer_, u"HelpFileName", REG_SZ, reinterpret_cast<const BYTE*>(value.c_str()),
                        static_cast<DWORD>((value.size() + 1) * sizeof(WCHAR)));
    };
    struct {
        std::u16string value;
        std::u16string expected;  // empty: the resource library's name with "hlp"
    } cases[] = {
        {u"QVL520.HLP", u"QVL520.HLP"},
        {u"..\\..\\..\\Users\\Public\\evil.hlp", u"evil.hlp"},
        {u"\\\\server\\share\\other.hlp", u"other.hlp"},
        {u"..", u""},
        {u"C:evil.hlp", u""},
        {u"folder\\", u""},
        {std::u16string(300, u'x'), u""},
    };
    for (const auto& c : cases) {
        setValue(c.value);
        const std::u16string path = GetHelpFilePath(ctx_);
        if (!c.expected.empty()) {
            // The name is appended directly, so the directory text has to end with its separator.
            EXPECT_EQ(path, folder + c.expected);
        } else {
            EXPECT_EQ(path.substr(0, folder.size()), folder);
            EXPECT_EQ(EndOf(path, 4), u".hlp");
            // The fallback must not carry over any part of the rejected value.
            EXPECT_EQ(path.find(u"evil"), std::u16string::npos);
        }
    }
    // With no value stored the same fallback applies, and there the help kind decides the
    // extension: hlp for WinHelp, chm for HTML Help.
    DeletePrinterDataW(printer_, u"HelpFileName");
    const std::u16string fallback = GetHelpFilePath(ctx_);
    EXPECT_EQ(fallback.substr(0, folder.size()), folder);
    EXPECT_EQ(EndOf(fallback, 4), u".hlp");
    UseHelp(true);
    EXPECT_EQ(EndOf(GetHelpFilePath(ctx_), 4), u".chm");
}

}  // namespace
