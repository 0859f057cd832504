// The small services of the dialog area: help and shell calls recorded instead of
// run, the theme library loaded by name, the system's error texts, and the resource
// libraries the installation puts beside the driver.

#include <gtest/gtest.h>

#include "platform/error_text.h"
#include "platform/help_shell.h"
#include "platform/local_memory.h"
#include "platform/machine.h"
#include "tests/platform/dialog_fixture.h"

namespace {

using Recorders = DialogTest;

// Checks the services around the driver's dialogs: help, shell and theme calls that are only
// recorded, system error texts, and the resources in the installed libraries. A test makes an
// ordinary platform call and then reads the matching record, such as QvexHelpCalls(), or loads a
// resource by its id. Files have to be put in place with PutSystemFiles, PutDriverFiles or
// PutHelpFile before anything in them is loaded or looked up. Records pile up in order of the
// calls until QvexResetPlatform empties them.
TEST_F(Recorders, HelpAndShellCallsAreRecordedNotRun) {
    HWND window = CreateDialogParamW(library_, MAKEINTRESOURCEW(101), nullptr, nullptr, 0);
    // HELP_WM_HELP takes pairs of control id and help id, ended by a zero pair. The record keeps
    // the two real pairs, four numbers, without the end mark.
    const DWORD pairs[] = {2001, 7001, 2002, 7002, 0, 0};
    EXPECT_TRUE(WinHelpW(window, u"C:\\d\\QVEX_US.HLP", HELP_WM_HELP, reinterpret_cast<ULONG_PTR>(pairs)));
    EXPECT_NE(HtmlHelpW(window, u"C:\\d\\QVEX_US.CHM", HH_DISPLAY_TOPIC, reinterpret_cast<DWORD_PTR>(u"paper.htm")),
              nullptr);
    std::vector<QvexHelpCall> help = QvexHelpCalls();
    ASSERT_EQ(help.size(), 2u);
    EXPECT_EQ(help[0].command, HELP_WM_HELP);
    EXPECT_EQ(help[0].ids, (std::vector<DWORD>{2001, 7001, 2002, 7002}));
    EXPECT_TRUE(help[1].html);
    EXPECT_EQ(help[1].topic, u"paper.htm");
    EXPECT_EQ(help[1].file, u"C:\\d\\QVEX_US.CHM");

    // ShellExecuteW returns an HINSTANCE that is really a number, with values above 32 meaning
    // success; 42 is what the recorder answers.
    EXPECT_EQ(reinterpret_cast<uintptr_t>(ShellExecuteW(window, u"open", u"http://printer.example/", nullptr, nullptr,
                                                        SW_SHOWNORMAL)),
              42u);
    ASSERT_EQ(QvexShellCalls().size(), 1u);
    EXPECT_EQ(QvexShellCalls()[0].file, u"http://printer.example/");
    EXPECT_EQ(QvexShellCalls()[0].verb, u"open");

    ASSERT_TRUE(PutSystemFiles());
    HMODULE theme = LoadLibraryW(u"UxTheme.DLL");
    ASSERT_NE(theme, nullptr);
    auto setTheme = reinterpret_cast<HRESULT (*)(HWND, LPCWSTR, LPCWSTR)>(GetProcAddress(theme, "SetWindowTheme"));
    ASSERT_NE(setTheme, nullptr);
    EXPECT_EQ(setTheme(window, u"", u""), S_OK);
    ASSERT_EQ(QvexThemeCalls().size(), 1u);
    EXPECT_EQ(QvexThemeCalls()[0].window, window);
    FreeLibrary(theme);
    QvexResetPlatform();
    EXPECT_TRUE(QvexHelpCalls().empty());
    EXPECT_TRUE(QvexShellCalls().empty());
}

TEST_F(Recorders, FormatMessageKnowsThePlatformsOwnCodesOnly) {
    LPWSTR text = nullptr;
    // With FORMAT_MESSAGE_ALLOCATE_BUFFER the buffer argument is the address of a pointer, hence
    // the cast of &text. The caller owns the new memory and frees it with LocalFree, which returns
    // null on success.
    DWORD length = FormatMessageW(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_IGNORE_INSERTS,
                                  nullptr, ERROR_ACCESS_DENIED, 0, reinterpret_cast<LPWSTR>(&text), 0, nullptr);
    ASSERT_NE(text, nullptr);
    EXPECT_EQ(std::u16string(text), u"Access is denied.\r\n");
    // 17 characters of text plus the line end of two; the terminator is not counted.
    EXPECT_EQ(length, 19u);
    EXPECT_EQ(LocalFree(text), nullptr);

    WCHAR small[8];
    // The text needs 20 characters with its terminator and only 8 are offered, so nothing is cut
    // to fit: the call fails.
    EXPECT_EQ(FormatMessageW(FORMAT_MESSAGE_FROM_SYSTEM, nullptr, ERROR_ACCESS_DENIED, 0, small, 8, nullptr), 0u);
    EXPECT_EQ(GetLastError(), DWORD(ERROR_INSUFFICIENT_BUFFER));
    // The old pointer was freed above. Null here lets the last check show that a failed call hands
    // out no buffer.
    text = nullptr;
    EXPECT_EQ(FormatMessageW(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_ALLOCATE_BUFFER, nullptr, 12345, 0,
                             reinterpret_cast<LPWSTR>(&text), 0, nullptr),
              0u);
    EXPECT_EQ(GetLastError(), DWORD(ERROR_MR_MID_NOT_FOUND));
    EXPECT_EQ(text, nullptr);
}

TEST_F(Recorders, InstallationPutsTheCommonAndHelpNamedLibrariesBesideTheDriver) {
    ASSERT_TRUE(PutDriverFiles(LineoModel::Lineo520));
    std::u16string folder = std::u16string(kDriverFilesFolder) + u"\\";
    // As a data file the library is mapped for its resources only and none of its code runs, which
    // is enough for strings, bitmaps, cursors and dialog templates.
    HMODULE help = LoadLibraryExW((folder + u"QVEX_US.dll").c_str(), nullptr, LOAD_LIBRARY_AS_DATAFILE);
    ASSERT_NE(help, nullptr);
    WCHAR text[64];
    // LoadStringW returns the length copied and 0 for an id that is missing, so a value above 0
    // proves a text is there.
    for (UINT id : {15000u, 15001u, 15002u}) EXPECT_GT(LoadStringW(help, id, text, 64), 0) << id;
    HMODULE common = LoadLibraryExW((folder + u"QVEXCIXX.DLL").c_str(), nullptr, LOAD_LIBRARY_AS_DATAFILE);
    ASSERT_NE(common, nullptr);
    EXPECT_NE(LoadBitmapW(common, MAKEINTRESOURCEW(7447)), nullptr);
    for (const char16_t* language : {u"QVEXUIUS.DLL", u"QVEXUIGM.DLL"}) {
        HMODULE ui = LoadLibraryExW((folder + language).c_str(), nullptr, LOAD_LIBRARY_AS_DATAFILE);
        ASSERT_NE(ui, nullptr) << QvexDebugOutput();
        for (UINT id : {8000u, 8001u}) EXPECT_NE(LoadCursorW(ui, MAKEINTRESOURCEW(id)), nullptr) << id;
        // The progress window: no procedure, the text control 5005.
        HWND progress = CreateDialogParamW(ui, MAKEINTRESOURCEW(4006), nullptr, nullptr, 0);
        ASSERT_NE(progress, nullptr);
        // No ShowWindow call comes before this, so the template itself has to make the window
        // visible.
        EXPECT_TRUE(IsWindowVisible(progress));
        EXPECT_NE(GetDlgItem(progress, 5005), nullptr);
        // The window goes before the library its template was loaded from.
        DestroyWindow(progress);
        FreeLibrary(ui);
    }
    FreeLibrary(help);
    FreeLibrary(common);
}

// The installed help file holds its topics for the help viewer: a topic opens at its
// title, a topic with an anchor at its section's heading, and a topic or section the
// file lacks is not found.
TEST_F(Recorders, TheHelpViewerFindsTheInstalledTopicsAndTheirSections) {
    ASSERT_TRUE(PutDriverFiles(LineoModel::Lineo520));
    // The second language's file gets a call of its own, while the cases expect QVEX_US.CHM
    // without one.
    ASSERT_TRUE(PutHelpFile(u"QVEX_GM.CHM"));
    HWND window = CreateDialogParamW(library_, MAKEINTRESOURCEW(101), nullptr, nullptr, 0);
    const std::u16string folder = std::u16string(kDriverFilesFolder) + u"\\";
    // The same anchor has the heading "Preset name" in one language and "Name" in the other, which
    // shows that the named file is the one read. The last three cases each lack one thing: the
    // section, the topic, the file.
    struct {
        const char16_t* file;
        const char16_t* topic;
        bool found;
        const char16_t* heading;
    } cases[] = {
        {u"QVEX_US.CHM", u"qvex_rtf/IDH_TAB_SETUP.htm", true, u"Basic"},
        {u"QVEX_US.CHM", u"qvex_rtf/IDH_TAB_SETUP.htm#customsettingname", true, u"Preset name"},
        {u"QVEX_GM.CHM", u"qvex_rtf/IDH_TAB_SETUP.htm#customsettingname", true, u"Name"},
        {u"QVEX_US.CHM", u"qvexContext_rtf/IDH_KEY_COM_CANCEL.htm", true, u"Cancel"},
        {u"QVEX_US.CHM", u"qvex_rtf/IDH_TAB_SETUP.htm#nosuchsection", false, u""},
        {u"QVEX_US.CHM", u"qvex_rtf/IDH_NO_SUCH_TOPIC.htm", false, u""},
        {u"QVEX_XX.CHM", u"qvex_rtf/IDH_TAB_SETUP.htm", false, u""},
    };
    for (const auto& c : cases) {
        HtmlHelpW(window, (folder + c.file).c_str(), HH_DISPLAY_TOPIC, reinterpret_cast<DWORD_PTR>(c.topic));
        // Each round adds a record, so the newest one belongs to this case.
        const QvexHelpCall call = QvexHelpCalls().back();
        // Narrows the topic character by character for the failure message, which is enough for
        // these plain ASCII names.
        const std::string what(c.topic, c.topic + std::char_traits<char16_t>::length(c.topic));
        EXPECT_EQ(call.topicFound, c.found) << what;
        EXPECT_EQ(call.heading, c.heading) << what;
    }
}

}  // namespace
