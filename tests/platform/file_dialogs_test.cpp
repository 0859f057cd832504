// File dialogs answered by the responder: the explorer style with a hook that may
// refuse a name, the path written within the request's buffer, and the old style
// built from the spool-folder template, moving between folders as the user does.

#include <gtest/gtest.h>

#include "platform/commdlg.h"
#include "platform/files.h"
#include "tests/platform/dialog_fixture.h"

namespace {

// Runs the common file dialogs with scripted answers and checks the path, offsets, error codes and
// list contents they leave behind. Hooks record the messages they get in one shared list, and the
// tests read it after the dialog has returned. An answer is queued before the call that consumes
// it. The explorer-style tests offer whole paths, while the old-style test works the dialog's
// controls from inside the modal call.
struct HookEvent {
    UINT message;
    WPARAM wParam;
    LPARAM lParam;
    std::u16string file;
};
// One list serves both hooks, since a hook is a plain function with no pointer to the test. SetUp
// empties it so that events do not carry over.
std::vector<HookEvent>& HookEvents() {
    static std::vector<HookEvent> events;
    return events;
}

// Refuses names ending in ".bad" at CDN_FILEOK.
UINT_PTR RefusingHook(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    HookEvent event{message, wParam, lParam, {}};
    if (message == WM_NOTIFY) {
        auto* notify = reinterpret_cast<OFNOTIFYW*>(lParam);
        if (notify->hdr.code == CDN_FILEOK) {
            // The path is copied because the request's buffer is written again when the next name
            // is tried.
            event.file = notify->lpOFN->lpstrFile;
            bool bad = event.file.size() > 4 && event.file.substr(event.file.size() - 4) == u".bad";
            // A nonzero message result refuses the name and keeps the dialog open. Returning TRUE
            // below tells the dialog to use that result.
            SetWindowLongPtrW(window, DWLP_MSGRESULT, bad ? 1 : 0);
            HookEvents().push_back(event);
            return TRUE;
        }
    }
    HookEvents().push_back(event);
    return message == WM_INITDIALOG;
}

// Prepares a request whose buffers are members, so the pointers in it stay valid for the whole
// test. Each test adds its own flags, hook or template.
class FileDialogs : public DialogTest {
protected:
    void SetUp() override {
        DialogTest::SetUp();
        HookEvents().clear();
        request_ = OPENFILENAMEW{};
        request_.lStructSize = sizeof(OPENFILENAMEW);
        // Pairs of label and pattern, each ended by a null. The literal's own terminator adds the
        // second null that closes the list.
        request_.lpstrFilter = u"Settings (*.qst)\0*.qst\0All files\0*.*\0";
        // Filter indexes start at 1, so this selects *.qst.
        request_.nFilterIndex = 1;
        request_.lpstrFile = file_;
        request_.nMaxFile = 64;
        request_.lpstrFileTitle = title_;
        request_.nMaxFileTitle = 16;
    }
    OPENFILENAMEW request_;
    WCHAR file_[64] = {};
    WCHAR title_[16] = {};
};

TEST_F(FileDialogs, ExplorerHookRefusesANameAndTheNextIsTaken) {
    request_.Flags = OFN_EXPLORER | OFN_ENABLEHOOK | OFN_HIDEREADONLY;
    request_.lpfnHook = RefusingHook;
    QvexAnswerFile(u"C:\\data\\one.bad");
    // Used only because the hook refuses the first answer; both names are offered within a single
    // call.
    QvexAnswerFile(u"C:\\data\\two.qst");
    ASSERT_TRUE(GetSaveFileNameW(&request_));
    EXPECT_EQ(std::u16string(file_), u"C:\\data\\two.qst");
    // Offsets count characters from the start of the path: "C:\data\" is 8 long, and "two." brings
    // the extension to 12.
    EXPECT_EQ(request_.nFileOffset, 8);
    EXPECT_EQ(request_.nFileExtension, 12);
    EXPECT_EQ(std::u16string(title_), u"two.qst");
    // Other messages may reach the hook before WM_INITDIALOG, so its place in the list is searched
    // for.
    size_t init = 0;
    while (init < HookEvents().size() && HookEvents()[init].message != WM_INITDIALOG) ++init;
    ASSERT_LT(init, HookEvents().size());
    EXPECT_EQ(HookEvents()[init].lParam, reinterpret_cast<LPARAM>(&request_));
    std::vector<std::u16string> offered;
    for (const HookEvent& e : HookEvents())
        if (!e.file.empty()) offered.push_back(e.file);
    EXPECT_EQ(offered, (std::vector<std::u16string>{u"C:\\data\\one.bad", u"C:\\data\\two.qst"}));
    EXPECT_EQ(QvexModalRunsOf(QvexModalKind::FileDialog).back().path, u"C:\\data\\two.qst");
    EXPECT_EQ(QvexWindowCount(), 0u);
}

TEST_F(FileDialogs, CancelErrorsAndABufferTooSmall) {
    request_.Flags = OFN_EXPLORER;
    EXPECT_FALSE(GetOpenFileNameW(&request_));  // unanswered: cancelled
    // An error code of 0 after FALSE is what tells a cancel from a failure.
    EXPECT_EQ(CommDlgExtendedError(), 0u);
    QvexAnswerFileError(CDERR_INITIALIZATION);
    EXPECT_FALSE(GetOpenFileNameW(&request_));
    EXPECT_EQ(CommDlgExtendedError(), CDERR_INITIALIZATION);
    // The path has 11 characters and needs 12 with the terminator, more than the 5 now declared.
    // The needed size comes back in the buffer's first element.
    request_.nMaxFile = 5;
    QvexAnswerFile(u"C:\\long.qst");
    EXPECT_FALSE(GetOpenFileNameW(&request_));
    EXPECT_EQ(CommDlgExtendedError(), FNERR_BUFFERTOOSMALL);
    EXPECT_EQ(file_[0], 12);  // the characters needed, terminator included
    request_.lStructSize = 76;
    EXPECT_FALSE(GetOpenFileNameW(&request_));
    EXPECT_EQ(CommDlgExtendedError(), CDERR_STRUCTSIZE);
}

// Records what the old-style dialog's hook sees; handles nothing.
UINT_PTR WatchingHook(HWND, UINT message, WPARAM wParam, LPARAM lParam) {
    HookEvents().push_back({message, wParam, lParam, {}});
    return message == WM_INITDIALOG;
}

std::vector<std::u16string> ListEntries(HWND list) {
    std::vector<std::u16string> entries;
    LRESULT count = SendMessageW(list, LB_GETCOUNT, 0, 0);
    for (LRESULT i = 0; i < count; ++i) {
        // LB_GETTEXT takes no buffer size, so the array must be large enough for the longest
        // entry.
        WCHAR text[MAX_PATH];
        SendMessageW(list, LB_GETTEXT, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(text));
        entries.push_back(text);
    }
    return entries;
}

TEST_F(FileDialogs, OldStyleDialogMovesIntoAFolderAndOutWithCancel) {
    ASSERT_TRUE(PutDriverFiles(LineoModel::Lineo520));
    // The folder may already be there, which is fine for this test; the temp folder inside it must
    // be new.
    ASSERT_TRUE(CreateDirectoryW(u"C:\\Windows", nullptr) || GetLastError() == ERROR_ALREADY_EXISTS);
    ASSERT_TRUE(CreateDirectoryW(u"C:\\Windows\\temp", nullptr));
    ASSERT_TRUE(WriteMachineFile(u"C:\\Windows\\temp\\job.qst", "x"));
    HMODULE resources = LoadLibraryW((std::u16string(kDriverFilesFolder) + u"\\QVEXUIUS.DLL").c_str());
    ASSERT_NE(resources, nullptr);
    // Leaving out OFN_EXPLORER selects the old style, and the template is then taken from the
    // loaded resource module.
    request_.Flags = OFN_HIDEREADONLY | OFN_ENABLEHOOK | OFN_ENABLETEMPLATE;
    request_.hInstance = resources;
    request_.lpTemplateName = MAKEINTRESOURCEW(4015);
    request_.lpfnHook = WatchingHook;
    request_.lpstrInitialDir = u"C:\\Windows";
    std::vector<std::u16string> before, inside, files;
    std::u16string nameAfter;
    LRESULT selected = -1;
    // The lambda runs while GetOpenFileNameW is still in its modal loop. It only gathers what it
    // sees into the locals, and the checks follow once the dialog has closed.
    QvexAnswerWith(QvexModalKind::FileDialog, [&](HWND dialog) {
        HWND folders = GetDlgItem(dialog, kOfnFolderList);
        before = ListEntries(folders);
        // A folder name confirmed with OK opens that folder and does not end the dialog.
        SetDlgItemTextW(dialog, kOfnNameEdit, u"temp");
        QvexClick(GetDlgItem(dialog, IDOK));
        inside = ListEntries(folders);
        selected = SendMessageW(folders, LB_GETCURSEL, 0, 0);
        files = ListEntries(GetDlgItem(dialog, kOfnFileList));
        WCHAR name[16];
        GetDlgItemTextW(dialog, kOfnNameEdit, name, 16);
        nameAfter = name;
        QvexClick(GetDlgItem(dialog, IDCANCEL));
    });
    EXPECT_FALSE(GetOpenFileNameW(&request_));
    EXPECT_EQ(CommDlgExtendedError(), 0u);
    // The folder list shows the path from the root down to the current folder. Moving into temp
    // adds a third entry, which is selected at index 2, and the name field goes back to the
    // filter's pattern.
    EXPECT_EQ(before, (std::vector<std::u16string>{u"C:\\", u"Windows"}));
    EXPECT_EQ(inside, (std::vector<std::u16string>{u"C:\\", u"Windows", u"temp"}));
    EXPECT_EQ(selected, 2);
    EXPECT_EQ(files, (std::vector<std::u16string>{u"job.qst"}));
    EXPECT_EQ(nameAfter, u"*.qst");
    ASSERT_FALSE(HookEvents().empty());
    EXPECT_EQ(HookEvents()[0].message, UINT(WM_INITDIALOG));
    bool sawOk = false;
    for (const HookEvent& e : HookEvents()) sawOk |= e.message == WM_COMMAND && LOWORD(e.wParam) == IDOK;
    EXPECT_TRUE(sawOk);  // the hook saw the command before the dialog acted on it
    EXPECT_EQ(QvexModalRunsOf(QvexModalKind::FileDialog).back().templateId, 4015u);

    // A file name ends the dialog with the path.
    QvexAnswerFile(u"temp\\job.qst");
    // The relative answer is resolved against the initial folder, C:\Windows, which is still set
    // in the request.
    ASSERT_TRUE(GetOpenFileNameW(&request_));
    EXPECT_EQ(std::u16string(file_), u"C:\\Windows\\temp\\job.qst");
    // Freed only after the second dialog, because both build their window from this module's
    // template.
    FreeLibrary(resources);
}

}  // namespace
