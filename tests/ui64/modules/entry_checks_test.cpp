// The entry checks of the job-type, authentication and print-time dialogs: typed and
// pasted characters, the password asked twice, the merge file, the authentication
// data handed to the job-control store and the focus after a rule alert.

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "core/model/model_image_cache.h"
#include "core/settings/bit_word_names.h"
#include "core/settings/context_cache.h"
#include "core/settings/dialog_id_names.h"
#include "core/settings/field_access.h"
#include "core/settings/field_catalogue.h"
#include "core/settings/setting_id_names.h"
#include "core/store/ini_files.h"
#include "core/store/printer_sections.h"
#include "platform/codepage.h"
#include "platform/dialogs.h"
#include "platform/files.h"
#include "platform/handles.h"
#include "platform/heap.h"
#include "platform/profile.h"
#include "tests/support/dialog_engine_fixture.h"
#include "tests/support/job_control_standin.h"
#include "ui64/modules/advanced_module.h"
#include "ui64/modules/entry_checks.h"

namespace {

// Checks which input the dialog boxes accept and what OK does with it. The first test calls the
// keystroke and paste rules directly; the others open a dialog, fill its settings or boxes, send
// OK or a message, and then look at whether the dialog is still open, which message boxes ran,
// where the focus is and what was stored. All work on the fixture's ctx_, which OfferTextSetting
// replaces, so it has to run before a page is opened. The record of modal runs builds up within a
// test, and QvexResetDialogArea clears it between steps.
class EntryChecks : public DialogEngineTest {
protected:
    // The shipped models lack the job password and the merge file and grey their
    // boxes; the checks run on a description that offers `setting` (a text of
    // `length` characters) through box `box` of the print-method dialog.
    void OfferTextSetting(const std::string& box, const std::string& setting, int length) {
        // The pointer is cleared at once, so a failed assertion further down does not leave ctx_
        // pointing at the destroyed context.
        DisposeSettingsContext(ctx_, kReleaseDestroy);
        ctx_ = nullptr;
        std::string text = ReadSourceFile("models/QVL520.QPD");
        // Two blocks are appended: one declares the setting, the other ties the box to it. For the
        // password test they read "*OpenUI *QPD_JOBPassword: String" with "*StringValue: 8
        // MultiByte", then "*OpenUI *QPD_IDC_PRINTTYPE_EDIT_PASSWORD: Identity *QPD_JOBPassword".
        text += "\n*OpenUI *" + setting + ": String\n*StringValue: " + std::to_string(length) + " MultiByte\n*CloseUI: *" +
                setting + "\n*OpenUI *" + box + ": Identity *" + setting + "\n*CloseUI: *" + box + "\n";
        ASSERT_TRUE(WriteMachineFile(u"C:\\Windows\\System32\\spool\\drivers\\x64\\3\\QVL520.QPD", text));
        // Both caches are emptied after the file is written and before the new context is created;
        // otherwise the context could be built from the description as it was read earlier.
        FlushContextCache(1);
        FreeModelImageCache();
        ctx_ = Create(0, kModeInterfaceLibrary);
        ASSERT_NE(ctx_, nullptr);
    }
    std::u16string BoxText(HWND window, int id) {
        WCHAR text[256] = {};
        GetDlgItemTextW(window, id, text, 256);
        return text;
    }
    std::u16string ResourceText(UINT id) {
        WCHAR text[1025] = {};
        LoadMessageText(ctx_, id, text, 1025, FALSE);
        return text;
    }
    static void PutClipboard(const std::string& bytes) {
        // The clipboard wants movable memory, and the extra byte carries the terminator that
        // CF_TEXT needs. After a successful SetClipboardData the system owns the block, so it is
        // not freed here.
        HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE, bytes.size() + 1);
        auto* p = static_cast<char*>(GlobalLock(block));
        std::memcpy(p, bytes.c_str(), bytes.size() + 1);
        GlobalUnlock(block);
        ASSERT_TRUE(OpenClipboard(nullptr));
        EmptyClipboard();
        SetClipboardData(CF_TEXT, block);
        CloseClipboard();
    }
    static std::vector<std::u16string> Messages() {
        std::vector<std::u16string> texts;
        // The texts keep the order of the runs. Comparing the result with a one-element vector
        // therefore also proves that no second message box appeared.
        for (const QvexModalRun& run : QvexModalRunsOf(QvexModalKind::MessageBox)) texts.push_back(run.text);
        return texts;
    }
    bool IsOpen(WORD dialog) { return Page(dialog) != nullptr && Page(dialog)->window != nullptr; }
};

TEST_F(EntryChecks, KeystrokesAndPastesFollowEachBoxsRule) {
    // The rule belongs to the box, not to the character: 0xE9 is refused by 2999 and accepted by
    // 3003, while 0x100, which no longer fits a byte, is refused by 3003 and 2996. Box 3235
    // refuses the underscore but must let 8, the backspace, through, or typing could not be
    // corrected.
    struct Key {
        WORD box;
        WORD ch;
        bool refused;
    } keys[] = {
        {2423, 'a', false},  {2423, '"', true},   {2241, '"', false},  {2243, '"', true},
        {3235, '-', false},  {3235, 0x7F, false}, {3235, 8, false},    {3235, '_', true},
        {3367, 0xE9, true},  {2999, '~', false},  {2999, 0xE9, true},  {3003, '"', true},
        {3003, 0xE9, false}, {3003, 0x100, true}, {2996, '"', false},  {2996, 0x100, true},
        {2245, '"', false},
    };
    for (const Key& k : keys)
        EXPECT_EQ(IsKeystrokeRefused(FindEntryBox(k.box), k.ch), k.refused) << k.box << " " << k.ch;

    // Pastes are judged apart from keystrokes: 2241 lets a typed quote through, yet refuses
    // "abcd!" from the clipboard. In "abcdefgh!" the exclamation mark is the 9th byte, beyond the
    // 8 that are judged, so that text passes.
    struct Paste {
        WORD box;
        std::string text;
        bool refused;
    } pastes[] = {
        {2423, "a\"b", true},
        {2423, "abc", false},
        {2423, "abcdefghijklmnop\"", false},  // the quote is the 17th byte: not looked at
        {2532, "abcdefghijklmnop\"", true},
        {2241, "abcdefgh!", false},           // judged on its first 8 bytes
        {2241, "abcd!", true},
        {3235, "AB-12", false},
        {3235, "AB_12", true},
        {3003, "ann\xE9", false},
        {3003, "ann\"", true},
        {2996, "\"\x01", false},
        {2245, "1234", true},                 // passwords are never pasted
        {3006, "1234", true},
        {3373, "", true},
    };
    for (const Paste& p : pastes) {
        // Replaces the text of the round before. The empty text of the last case still puts a
        // block on the clipboard, holding just the terminator, which is not the same as a
        // clipboard without text.
        PutClipboard(p.text);
        EXPECT_EQ(IsPasteRefused(FindEntryBox(p.box), nullptr), p.refused) << p.box << " " << p.text;
    }

    // Under the double-byte code page a user id or user name takes no DBCS character;
    // a name skips the pair whole.
    ASSERT_TRUE(QvexSetAnsiCodePage(932));
    // In code page 932 the bytes 0x82 0xA0 form a single character, 0x82 being the lead byte. Box
    // 2423 objects to the quote only in these cases, so it takes the pair.
    PutClipboard("a\x82\xA0");
    EXPECT_TRUE(IsPasteRefused(FindEntryBox(2241), nullptr));
    EXPECT_TRUE(IsPasteRefused(FindEntryBox(3003), nullptr));
    EXPECT_FALSE(IsPasteRefused(FindEntryBox(2423), nullptr));
    PutClipboard("\x82\"");  // a lead byte ends the text short of a trail byte
    // The quote stands right behind the lead byte 0x82 and is not judged as a character of its
    // own, so the text passes although "a\"b" was refused above.
    EXPECT_FALSE(IsPasteRefused(FindEntryBox(2423), nullptr));

    // Without clipboard text a paste is allowed, except into a password.
    ASSERT_TRUE(OpenClipboard(nullptr));
    // PutClipboard("") would not do here, since it leaves an empty text behind; emptying the
    // clipboard by hand leaves no text format at all.
    EmptyClipboard();
    CloseClipboard();
    EXPECT_FALSE(IsPasteRefused(FindEntryBox(2241), nullptr));
    EXPECT_TRUE(IsPasteRefused(FindEntryBox(2533), nullptr));
}

TEST_F(EntryChecks, TheOwnerBoxRefusesTheQuoteTypedOrPasted) {
    HWND window = OpenPage(1019);
    ASSERT_NE(window, nullptr);
    HWND owner = GetDlgItem(window, kIdc_PRINTTYPE_EDIT_OWNER);
    SetWindowTextW(owner, u"");
    // The characters go to the edit window one by one, so this covers the way from the window
    // message to the rule. Only the quote is dropped; the letters around it arrive.
    for (WCHAR c : std::u16string(u"a\"b")) SendMessageW(owner, WM_CHAR, c, 0);
    EXPECT_EQ(BoxText(window, 2423), u"ab");
    PutClipboard("x\"y");
    // A refused paste is refused whole. If just the quote were filtered out, x and y would show up
    // in the box.
    SendMessageW(owner, WM_PASTE, 0, 0);
    EXPECT_EQ(BoxText(window, 2423), u"ab");
}

TEST_F(EntryChecks, MergeFileMustBeANewPlainName) {
    OfferTextSetting("QPD_IDC_PRINTTYPE_EDIT_NAME", "QPD_MergeFileName", 64);
    // An ASSERT inside a helper returns from the helper alone, so the test has to stop itself when
    // the new context could not be set up.
    if (HasFatalFailure()) return;
    WCHAR windows[MAX_PATH] = {};
    GetWindowsDirectoryW(windows, MAX_PATH);
    // Written as the install writes the printer's keys.
    ASSERT_TRUE(WriteIniString(GetPrinterSectionName(ctx_), u"DrvDefJobMergePath", u"<OSDRIVE>\\Jobs",
                               GetUserIniPath(ctx_)));
    // The first two characters of the Windows directory, such as "C:", take the place of <OSDRIVE>
    // in the stored path, so the folder made here is the one the merge path names.
    ASSERT_TRUE(CreateDirectoryW((std::u16string(windows).substr(0, 2) + u"\\Jobs").c_str(), nullptr));
    HANDLE file = CreateFileW((std::u16string(windows).substr(0, 2) + u"\\Jobs\\report.qmp").c_str(), GENERIC_WRITE, 0,
                              nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    ASSERT_NE(file, INVALID_HANDLE_VALUE);
    CloseHandle(file);
    SetFieldValue(ctx_, kId_qdmPrnMethod, 5);

    // "report" collides with the report.qmp created above, which shows that the extension is added
    // before the check for an existing file. A slash or a bar gives a different message, and an
    // empty name counts as no merge file and passes.
    struct Case {
        const char16_t* name;
        UINT message;  // 0: the dialog closes
    } cases[] = {{u"", 0}, {u"report", 10050}, {u"a/b", 10051}, {u"a|b", 10051}, {u"fresh", 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.name, c.name + std::char_traits<char16_t>::length(c.name)));
        // Without the reset the messages of the refused names would still be on record when
        // "fresh" is expected to show none.
        QvexResetDialogArea();
        HWND window = OpenPage(1019);
        ASSERT_NE(window, nullptr);
        SetSettingText(kId_qdmMergeFileName, c.name);
        QvexPressControl(window, IDOK);
        if (c.message == 0) {
            EXPECT_FALSE(IsOpen(1019));
            EXPECT_TRUE(Messages().empty());
        } else {
            EXPECT_TRUE(IsOpen(1019));
            EXPECT_EQ(Messages(), std::vector<std::u16string>{ResourceText(c.message)});
            EXPECT_EQ(GetFocus(), GetDlgItem(window, kIdc_PRINTTYPE_EDIT_NAME));
        }
    }
}

TEST_F(EntryChecks, AChangedJobPasswordIsAskedTwice) {
    OfferTextSetting("QPD_IDC_PRINTTYPE_EDIT_PASSWORD", "QPD_JOBPassword", 8);
    if (HasFatalFailure()) return;
    SetFieldValue(ctx_, kId_qdmPrnMethod, 1);
    HWND window = OpenPage(1019);
    ASSERT_NE(window, nullptr);
    // The user types a password (the edit notifies its change, and the setting holds it).
    auto type = [&](const std::u16string& text) {
        SetSettingText(kId_qdmJOBPassword, text);
        // Setting the text of an edit from code sends EN_CHANGE just as typing does, and that
        // notification is what raises the edited flag checked below.
        SetDlgItemTextW(window, kIdc_PRINTTYPE_EDIT_PASSWORD, text.c_str());
    };
    type(u"1234");
    EXPECT_NE(GetUpdateFlags(ctx_) & kUpdateJobPasswordEdited, 0u);

    // A confirmation that differs is refused with a message.
    QvexAnswerWith(QvexModalKind::Dialog, [&](HWND confirm) {
        // Setting 1639 takes the repeated password; 9999 against 1234 is the mismatch. The answer
        // has to be registered before OK is pressed, because the confirmation runs modally inside
        // that press.
        SetSettingText(1639, u"9999");
        QvexPressControl(confirm, IDOK);
    });
    QvexPressControl(window, IDOK);
    EXPECT_TRUE(IsOpen(1019));
    EXPECT_EQ(Messages(), std::vector<std::u16string>{ResourceText(10034)});
    // A mismatch also discards the first entry, so the user has to type the password afresh and
    // then confirm it again.
    EXPECT_EQ(SettingText(kId_qdmJOBPassword), u"");
    EXPECT_EQ(GetFocus(), GetDlgItem(window, kIdc_PRINTTYPE_EDIT_PASSWORD));

    // A cancelled confirmation empties the password silently and keeps the dialog.
    QvexResetDialogArea();
    type(u"5678");
    QvexAnswerDialog(IDCANCEL);
    QvexPressControl(window, IDOK);
    EXPECT_TRUE(IsOpen(1019));
    EXPECT_TRUE(Messages().empty());
    EXPECT_EQ(SettingText(kId_qdmJOBPassword), u"");
    EXPECT_EQ(BoxText(window, 2245), u"");

    // Without a password OK passes, and no confirmation is asked.
    QvexResetDialogArea();
    // The cancelled confirmation has already emptied the password, so this press starts from an
    // empty one. Closing the dialog also takes back the edited flag that typing had raised.
    QvexPressControl(window, IDOK);
    EXPECT_FALSE(IsOpen(1019));
    EXPECT_TRUE(QvexModalRunsOf(QvexModalKind::Dialog).empty());
    EXPECT_EQ(GetUpdateFlags(ctx_) & kUpdateJobPasswordEdited, 0u);
}

TEST_F(EntryChecks, AuthenticationStoresTheNameAndAnEmptyPassword) {
    InstallJobControlStandin();
    const std::u16string printer = GetPrinterSectionName(ctx_);
    // Entries 9 and 10 hold the user name and the password. They start with old values so that an
    // OK that skipped the empty password would be noticed by "old secret" still being there.
    SetJobControlText(printer, 9, u"old name");
    SetJobControlText(printer, 10, u"old secret");
    SetFieldValue(ctx_, kId_qdmPrnFuncAuthenticationMode, 1);
    HWND window = OpenPage(4022);
    ASSERT_NE(window, nullptr);
    SetSettingText(kId_wdmAuthenticationUserName, u"Ann");
    SetSettingText(kId_wdmAuthenticationPassword, u"");
    QvexPressControl(window, IDOK);
    EXPECT_FALSE(IsOpen(4022));
    EXPECT_EQ(JobControlText(printer, 9), u"Ann");
    EXPECT_EQ(JobControlText(printer, 10), u"");
    EXPECT_TRUE(QvexModalRunsOf(QvexModalKind::Dialog).empty());

    // With authentication off the name is of no use: an empty one is dropped.
    QvexResetDialogArea();
    SetFieldValue(ctx_, kId_qdmPrnFuncAuthenticationMode, 0);
    window = OpenPage(4022);
    ASSERT_NE(window, nullptr);
    SetSettingText(kId_wdmAuthenticationUserName, u"");
    QvexPressControl(window, IDOK);
    EXPECT_FALSE(IsOpen(4022));
    EXPECT_TRUE(Messages().empty());
    EXPECT_EQ(JobControlText(printer, 9), u"<none>");
}

TEST_F(EntryChecks, ABlankUserNameIsRefusedAtOk) {
    InstallJobControlStandin();
    const std::u16string printer = GetPrinterSectionName(ctx_);
    SetFieldValue(ctx_, kId_qdmPrnFuncAuthenticationMode, 1);
    // Spaces and tabs alone count as no name, but a leading space before real letters, as in "
    // Ann", is accepted. Both dialogs follow the same rule through their own name box.
    struct Case {
        WORD dialog, nameBox;
        const char16_t* name;
        bool refused;
    } cases[] = {
        {4022, 3003, u"", true}, {4022, 3003, u"   ", true}, {4022, 3003, u"Ann", false},
        {4043, 3370, u"", true}, {4043, 3370, u" \t ", true}, {4043, 3370, u" Ann", false},
    };
    for (const Case& c : cases) {
        const std::u16string name = c.name;
        SCOPED_TRACE(testing::Message() << c.dialog << " '" << std::string(name.begin(), name.end()) << "'");
        QvexResetDialogArea();
        // Seeded again in each round, because an accepted name replaces the entry and a refused
        // one must be seen to leave it alone.
        SetJobControlText(printer, 9, u"old name");
        HWND window = OpenPage(c.dialog);
        ASSERT_NE(window, nullptr);
        // Typed into the box, which hands it to the setting.
        SetFocus(GetDlgItem(window, c.nameBox));
        SetDlgItemTextW(window, c.nameBox, c.name);
        ASSERT_EQ(SettingText(kId_wdmAuthenticationUserName), name);
        // The focus moves away from the name box first, so finding it there after a refusal proves
        // that the refusal put it back.
        SetFocus(GetDlgItem(window, IDOK));
        QvexPressControl(window, IDOK);
        EXPECT_EQ(IsOpen(c.dialog), c.refused);
        if (c.refused) {
            EXPECT_EQ(Messages(), std::vector<std::u16string>{ResourceText(12015)});
            EXPECT_EQ(GetFocus(), GetDlgItem(window, c.nameBox));
            EXPECT_EQ(JobControlText(printer, 9), u"old name");  // nothing stored
            // Cancel still closes the dialog.
            SendMessageW(window, WM_COMMAND, IDCANCEL, 0);
            EXPECT_FALSE(IsOpen(c.dialog));
        } else {
            EXPECT_TRUE(Messages().empty());
        }
    }
}

// The answer message is sent straight to the dialog with the key of the alert's definition, so no
// rule has to fire. The target depends on the dialog as well as the alert: the same password alert
// leads to 2533 in dialog 1019 and to 3006 in 4022.
TEST_F(EntryChecks, RuleAlertsPutTheFocusOnTheirBox) {
    struct Case {
        WORD dialog;
        const char* message;
        int focus;
    } cases[] = {
        {1019, "QPD_ProofUserIDNullMessage", 2241},
        {1019, "QPD_PrnSaveUserIDNullMessage", 2241},
        {1019, "QPD_AuthenticationPasswordNullMessage", 2533},  // any other: the job's password box
        {4022, "QPD_AuthenticationUserNullMessage", 3003},
        {4022, "QPD_AuthenticationPasswordNullMessage", 3006},
        {4042, "QPD_PopupBillingCodeNullMessage", 3367},
        {4043, "QPD_AuthenticationUserNullMessage", 3370},
        {4043, "QPD_PopupBillingCodeNullMessage", 0},  // not one of its alerts
    };
    SetFieldValue(ctx_, kId_qdmPrnMethod, 3);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.message);
        // Filled anew for each case, since the case that ends on box 2533 empties the stored
        // password and the others must leave "4321" in place.
        SetSettingText(kId_qdmStoredPassword, u"4321");
        HWND window = OpenPage(c.dialog);
        ASSERT_NE(window, nullptr);
        // Start from a box no case names.
        SetFocus(GetDlgItem(window, c.dialog == 4043 ? 3373 : IDCANCEL));
        // Remembered for the alert that the dialog does not handle, where the focus has to stay
        // where it was.
        HWND before = GetFocus();
        const MessageDefRow* definition = FindMessageDefByName(ctx_, c.message);
        ASSERT_NE(definition, nullptr);
        SendMessageW(window, kMsgRuleAnswered, definition->symbolKey, 0);
        EXPECT_EQ(GetFocus(), c.focus != 0 ? GetDlgItem(window, c.focus) : before);
        EXPECT_EQ(SettingText(kId_qdmStoredPassword), c.focus == 2533 ? u"" : u"4321");
        // Several cases in a row use the same dialog, so the window is destroyed to let the next
        // one open afresh.
        DestroyWindow(window);
    }
}

}  // namespace
