// The hook of the engine's file dialogs: the spool-folder dialog that stores the
// folder for intermediate files, the accepted flag, and no context help.

#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "core/settings/dialog_id_names.h"
#include "core/settings/field_access.h"
#include "core/settings/setting_id_names.h"
#include "core/store/message_texts.h"
#include "core/store/registry_data.h"
#include "platform/commdlg.h"
#include "platform/files.h"
#include "platform/help_shell.h"
#include "platform/security.h"
#include "platform/spooler.h"
#include "tests/support/dialog_engine_fixture.h"
#include "ui64/dialog/change_path.h"
#include "ui64/dialog/file_dialog_hook.h"

namespace {

// Drives the hook through modal open dialogs whose user steps are queued beforehand.
// RunSpoolDialog builds a request for dialog 4015, hands the context over in it and runs the steps
// while the dialog is open. The tests then read the outcome from the printer's data, the
// machine-wide registry value and the accepted flag. Context and printer are shared by the runs
// within a test, so a test that repeats a run first resets what it is going to check.
class FileDialogHook : public DialogEngineTest {
protected:
    // Runs the spool-folder dialog as the launcher does, starting in `folder`, with
    // the user's steps in `steps`; the dialog's result.
    BOOL RunSpoolDialog(const std::u16string& folder, std::function<void(HWND)> steps) {
        ctx_->currentDialogId = 4015;
        WCHAR file[1025] = {};
        OPENFILENAMEW request{};
        request.lStructSize = sizeof(request);
        request.hInstance = LoadResourceLibrary(ctx_);
        // The literal's own terminator supplies the second null that ends the filter list.
        request.lpstrFilter = u"All files\0*.*\0";
        request.lpstrFile = file;
        request.nMaxFile = 1025;
        request.lpstrInitialDir = folder.c_str();
        // Without OFN_EXPLORER this is the old-style dialog, whose hook sees the dialog's own
        // messages, button commands included.
        request.Flags = OFN_HIDEREADONLY | OFN_ENABLEHOOK | OFN_ENABLETEMPLATE;
        request.lpfnHook = &FileDialogHookProc;
        request.lpTemplateName = MAKEINTRESOURCEW(4015);
        // The hook is passed as a bare function pointer, so the context travels in this field.
        request.lCustData = reinterpret_cast<LPARAM>(ctx_);
        // Queued before the call below, which blocks until the dialog closes; the captured
        // references stay valid because that call returns within this function.
        QvexAnswerWith(QvexModalKind::FileDialog, [&](HWND dialog) {
            steps(dialog);
            // Steps that pressed OK have already closed the window. Steps that only look or click
            // leave it open, and without this press the modal call would not return.
            if (IsWindow(dialog)) QvexPressControl(dialog, IDCANCEL);
        });
        return GetOpenFileNameW(&request);
    }
    // OK with `text` in the name field.
    static std::function<void(HWND)> OkWith(const std::u16string& text) {
        // The text is captured by value, since the returned function outlives the reference passed
        // in.
        return [text](HWND dialog) {
            SetDlgItemTextW(dialog, kOfnNameEdit, text.c_str());
            QvexPressControl(dialog, IDOK);
        };
    }
    // The printer's "SpoolDirectory"; "<none>" when it is not there.
    std::u16string PrinterSpoolFolder() {
        WCHAR text[MAX_PATH] = {};
        DWORD type = 0, needed = 0;
        if (GetPrinterDataW(printer_, u"SpoolDirectory", &type, reinterpret_cast<BYTE*>(text), sizeof(text), &needed) !=
            ERROR_SUCCESS)
            return u"<none>";
        EXPECT_EQ(type, static_cast<DWORD>(REG_SZ));
        // The size is in bytes and includes the terminator: "C:\Spool" has 8 characters and needs
        // 18. An empty stored value is therefore still distinct from a missing one.
        EXPECT_EQ(needed, (std::u16string(text).size() + 1) * sizeof(WCHAR));
        return text;
    }
    std::u16string MachineSpoolFolder() {
        WCHAR text[MAX_PATH] = {};
        if (!ReadMachineRegistryValue(kDriverRegistryKey, u"SpoolDirectory", text, sizeof(text))) return u"<none>";
        return text;
    }
};

TEST_F(FileDialogHook, OkStoresTheShownFolderAndTheTemporaryFolderAsDefault) {
    ASSERT_TRUE(CreateDirectoryW(u"C:\\Windows\\Temp", nullptr) || GetLastError() == ERROR_ALREADY_EXISTS);
    ASSERT_TRUE(CreateDirectoryW(u"C:\\Spool", nullptr));
    ASSERT_TRUE(CreateDirectoryW(u"C:\\Spool\\Jobs", nullptr));
    struct {
        std::u16string folder, typed, stored;
    } cases[] = {
        {u"C:\\Spool\\Jobs", u"", u"C:\\Spool\\Jobs"},
        {u"C:\\Spool\\Jobs", u"*.*", u"C:\\Spool\\Jobs"},
        {u"C:\\Windows\\Temp", u"", u""},
        {u"C:\\Windows\\temp", u"*.*", u""},
    };
    for (const auto& c : cases) {
        // Removes the previous case's value, so the text read below comes from this run. The
        // result is ignored because the first pass may find nothing to delete.
        DeletePrinterDataW(printer_, u"SpoolDirectory");
        // Starts at 1 so that the 0 expected afterwards shows the run cleared it.
        SetDialogAccepted(ctx_, 1);
        EXPECT_FALSE(RunSpoolDialog(c.folder, OkWith(c.typed))) << &c - cases;
        EXPECT_EQ(PrinterSpoolFolder(), c.stored) << &c - cases;
        // The dialog closes as cancelled: nothing is loaded or saved afterwards.
        EXPECT_EQ(GetDialogAccepted(ctx_), 0u);
    }
    EXPECT_EQ(MachineSpoolFolder(), u"<none>");
}

TEST_F(FileDialogHook, ForAllUsersStoresTheDriverWideValue) {
    ASSERT_TRUE(CreateDirectoryW(u"C:\\Spool", nullptr));
    QvexSetIdentity(true, u"admin");
    EXPECT_FALSE(RunSpoolDialog(u"C:\\Spool", [](HWND dialog) {
        // The box has to be clicked before OK, because OK closes the dialog.
        QvexPressControl(dialog, kIdc_CREATE_MIDFILES_CHECK_2897);
        OkWith(u"")(dialog);
    }));
    EXPECT_EQ(MachineSpoolFolder(), u"C:\\Spool");
    EXPECT_EQ(PrinterSpoolFolder(), u"<none>");
    EXPECT_EQ(GetFieldValue(ctx_, kId_wdmSpoolDirectoryAll), 1u);

    // A user without administrator rights is refused by the registry; the dialog
    // closes all the same.
    QvexSetIdentity(false, u"user");
    ASSERT_TRUE(CreateDirectoryW(u"C:\\Spool\\Other", nullptr));
    // Comparing the count before and after shows that the refused write raises no message box.
    size_t before = QvexModalRunsOf(QvexModalKind::MessageBox).size();
    EXPECT_FALSE(RunSpoolDialog(u"C:\\Spool\\Other", [](HWND dialog) {
        // Sets the state outright; a click would toggle whatever state the box opened in.
        CheckDlgButton(dialog, kIdc_CREATE_MIDFILES_CHECK_2897, BST_CHECKED);
        OkWith(u"")(dialog);
    }));
    // The refused write leaves the folder stored by the first run in place.
    EXPECT_EQ(MachineSpoolFolder(), u"C:\\Spool");
    EXPECT_EQ(QvexModalRunsOf(QvexModalKind::MessageBox).size(), before);
}

TEST_F(FileDialogHook, TheBoxShowsTheSettingAsTheContextWasBuiltAndStoresTheChoice) {
    SetFieldValue(ctx_, kId_wdmSpoolDirectoryAll, 1);  // not what the context was built with
    // 99 is neither checked nor unchecked, so a callback that did not run fails the comparisons.
    UINT shown = 99, afterClick = 99;
    SetDialogAccepted(ctx_, 1);
    RunSpoolDialog(u"C:\\", [&](HWND dialog) {
        shown = IsDlgButtonChecked(dialog, kIdc_CREATE_MIDFILES_CHECK_2897);
        QvexPressControl(dialog, kIdc_CREATE_MIDFILES_CHECK_2897);
        afterClick = IsDlgButtonChecked(dialog, kIdc_CREATE_MIDFILES_CHECK_2897);
    });
    EXPECT_EQ(shown, static_cast<UINT>(BST_UNCHECKED));
    EXPECT_EQ(afterClick, static_cast<UINT>(BST_CHECKED));
    EXPECT_EQ(GetFieldValue(ctx_, kId_wdmSpoolDirectoryAll), 1u);
    EXPECT_EQ(GetDialogAccepted(ctx_), 0u);  // cancelled
}

TEST_F(FileDialogHook, TheTemporaryFolderButtonLeadsIntoTempOrTheWindowsFolder) {
    // The pass without the folder has to come first, as nothing removes the folder once the second
    // pass has made it.
    for (bool tempExists : {false, true}) {
        if (tempExists) {
            ASSERT_TRUE(CreateDirectoryW(u"C:\\Windows\\temp", nullptr));
        }
        std::u16string shown;
        SetDialogAccepted(ctx_, 1);
        RunSpoolDialog(u"C:\\", [&](HWND dialog) {
            QvexPressControl(dialog, kIdc_CREATE_MIDFILES_BUTTON_2887);
            WCHAR text[MAX_PATH] = {};
            // Read while the dialog is open; its controls are gone once the call returns.
            GetDlgItemTextW(dialog, kOfnFolderText, text, MAX_PATH);
            shown = text;
        });
        EXPECT_EQ(shown, tempExists ? u"C:\\Windows\\temp" : u"C:\\Windows") << tempExists;
        EXPECT_EQ(GetDialogAccepted(ctx_), 0u);
        // Moving to the folder stores nothing by itself, since the run ends with Cancel.
        EXPECT_EQ(PrinterSpoolFolder(), u"<none>");
    }
}

TEST_F(FileDialogHook, NoContextHelpInAnyFileDialog) {
    RunSpoolDialog(u"C:\\", [](HWND dialog) {
        HELPINFO info{sizeof(HELPINFO), HELPINFO_WINDOW, 2897, GetDlgItem(dialog, kIdc_CREATE_MIDFILES_CHECK_2897), 0, {0, 0}};
        // The hook is first called directly, where 1 means it handled the message, and then
        // reached through the dialog itself. Neither route may record a help call.
        EXPECT_EQ(FileDialogHookProc(dialog, WM_HELP, 0, reinterpret_cast<LPARAM>(&info)), 1u);
        EXPECT_EQ(FileDialogHookProc(dialog, WM_CONTEXTMENU, reinterpret_cast<WPARAM>(dialog), 0), 1u);
        SendMessageW(dialog, WM_HELP, 0, reinterpret_cast<LPARAM>(&info));
        SendMessageW(dialog, WM_CONTEXTMENU, reinterpret_cast<WPARAM>(GetDlgItem(dialog, kIdc_CREATE_MIDFILES_CHECK_2897)), 0);
    });
    EXPECT_TRUE(QvexHelpCalls().empty());
}

TEST_F(FileDialogHook, AcceptingAnExplorerDialogSetsTheFlagAndEndsThePendingFollowUp) {
    // With OFN_EXPLORER set below, confirmation reaches the hook as a notification and not as an
    // IDOK command.
    ctx_->currentDialogId = 1031;
    WCHAR file[1025] = {};
    OPENFILENAMEW request{};
    request.lStructSize = sizeof(request);
    request.lpstrFile = file;
    request.nMaxFile = 1025;
    request.Flags = OFN_EXPLORER | OFN_ENABLEHOOK;
    request.lpfnHook = &FileDialogHookProc;
    request.lCustData = reinterpret_cast<LPARAM>(ctx_);
    DialogAidState* aids = GetDialogAidState(ctx_);
    for (bool accept : {true, false}) {
        // Set anew on each pass, because an accepted file clears it.
        aids->followUpPending = 1;
        aids->followUpNode = 48;
        // The flag starts opposite to the pass's outcome, so the 1 checked after accepting must
        // come from this run.
        SetDialogAccepted(ctx_, accept ? 0 : 1);
        if (accept) {
            QvexAnswerFile(u"C:\\chosen.qst");
        } else {
            QvexAnswerFileCancel();
        }
        EXPECT_EQ(GetOpenFileNameW(&request), accept ? TRUE : FALSE);
        if (accept) {
            EXPECT_EQ(GetDialogAccepted(ctx_), 1u);
            EXPECT_EQ(aids->followUpPending, 0u);
        }
    }
}

}  // namespace
