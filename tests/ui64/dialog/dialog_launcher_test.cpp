// Opening the engine's dialogs: modal sub-dialogs, nested sheets and file dialogs on
// a settings snapshot, and what the dialog procedure does while they run.

#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>

#include "core/settings/bit_word_names.h"
#include "core/settings/dialog_id_names.h"
#include "core/settings/field_access.h"
#include "core/settings/setting_id_names.h"
#include "core/store/message_texts.h"
#include "core/store/preset_lists.h"
#include "platform/files.h"
#include "platform/handles.h"
#include "platform/prsht.h"
#include "platform/system.h"
#include "tests/support/dialog_engine_fixture.h"
#include "tests/support/machine_fixture.h"
#include "ui64/dialog/control_refresh.h"
#include "ui64/dialog/control_states.h"
#include "ui64/dialog/dialog_launcher.h"

namespace {

std::u16string WindowText(HWND window) {
    WCHAR text[256] = {};
    GetWindowTextW(window, text, 256);
    return text;
}

std::u16string ResourceText(SettingsContext* ctx, UINT id) {
    WCHAR text[1025] = {};
    LoadMessageText(ctx, id, text, 1025, FALSE);
    return text;
}

using DialogLauncher = DialogEngineTest;

TEST_F(DialogLauncher, UnknownIdsAndMissingLibrariesOpenNothing) {
    // The snapshot depth is the same before and after each failed opening, so whatever was pushed
    // for the dialog is popped again. An unknown id gives 0 and a missing library -1, which lets a
    // caller tell them apart.
    const DWORD depth = ctx_->working->snapshots.depth;
    SetFieldValue(ctx_, kId_dmCopies, 3);
    EXPECT_EQ(OpenSubDialog(ctx_, kOpenSubDialog, 999, nullptr), 0);
    EXPECT_EQ(ctx_->working->snapshots.depth, depth);
    EXPECT_EQ(GetFieldValue(ctx_, kId_dmCopies), 3u);  // restored to what it was when pushed

    SetFieldValue(ctx_, kId_qdmLanguageID, 6);  // no library is installed for French
    // Libraries that are already loaded are dropped, so that the next opening has to look for the
    // one of the new language.
    FreeContextLibraries(ctx_);
    EXPECT_EQ(OpenSubDialog(ctx_, kOpenSubDialog, 1012, nullptr), -1);
    EXPECT_EQ(ctx_->working->snapshots.depth, depth);
    EXPECT_TRUE(QvexModalRuns().empty());
}

TEST_F(DialogLauncher, MaskFourOpensADocumentPageModally) {
    // Opening a modal dialog does not return until it is closed, so the answer has to be queued
    // before.
    QvexAnswerDialog(IDCANCEL);
    EXPECT_EQ(OpenSubDialog(ctx_, kOpenSubDialog, 1010, Host()), IDCANCEL);  // flags 0x5
    const auto runs = QvexModalRunsOf(QvexModalKind::Dialog);
    ASSERT_EQ(runs.size(), 1u);
    EXPECT_EQ(runs[0].templateId, 1010u);
    EXPECT_TRUE(QvexModalRunsOf(QvexModalKind::PropertySheet).empty());
}

TEST_F(DialogLauncher, CancelPutsBackEverySettingTheDialogChanged) {
    const ULONGLONG before = GetFieldValue(ctx_, kId_dmCopies);
    // The change is made while the dialog is open, after the snapshot was taken, and so goes away
    // with Cancel. A change made before the opening would stay.
    QvexAnswerWith(QvexModalKind::Dialog, [&](HWND dialog) {
        SetFieldValue(ctx_, kId_dmCopies, before + 5);
        QvexPressControl(dialog, IDCANCEL);
    });
    EXPECT_EQ(OpenSubDialog(ctx_, kOpenSubDialog, 1012, nullptr), IDCANCEL);
    EXPECT_EQ(GetFieldValue(ctx_, kId_dmCopies), before);
    EXPECT_EQ(gProbe.Count(kEventSubDialogCancelled), 1);
    EXPECT_EQ(gProbe.Count(kEventSubDialogClosed), 0);
    EXPECT_EQ(GetDialogAccepted(ctx_), 0u);
}

// A recording parent stands for the sheet that holds the calling page; it keeps
// the pages that told it of a change.
std::vector<WPARAM> gChangedPages;
INT_PTR RecordingParent(HWND, UINT message, WPARAM wParam, LPARAM) {
    // The wParam of PSM_CHANGED is the window of the changed page.
    if (message == PSM_CHANGED) gChangedPages.push_back(wParam);
    return message == WM_INITDIALOG;
}

TEST_F(DialogLauncher, OkKeepsTheChangesAndMarksTheCallingPageChanged) {
    HWND sheet = CreateDialogParamW(LoadResourceLibrary(ctx_), MAKEINTRESOURCEW(4006), nullptr, &RecordingParent, 0);
    ASSERT_NE(sheet, nullptr);
    modeless_.push_back(sheet);
    // The page is opened as a child of the recording window, so a PSM_CHANGED sent to the page's
    // parent ends up in the list.
    HWND caller = OpenPage(1002, sheet);
    ASSERT_NE(caller, nullptr);
    struct {
        WORD id;
        bool changed;
    } cases[] = {{1012, true}, {1020, false}, {1025, false}};
    for (const auto& c : cases) {
        // Pages and events pile up across cases and are emptied, so each count belongs to one
        // dialog.
        gChangedPages.clear();
        gProbe.events.clear();
        QvexAnswerWith(QvexModalKind::Dialog, [&](HWND dialog) {
            SetFieldValue(ctx_, kId_dmCopies, 7);
            QvexPressControl(dialog, IDOK);
        });
        EXPECT_EQ(OpenSubDialog(ctx_, kOpenSubDialog, c.id, caller), IDOK) << c.id;
        EXPECT_EQ(GetFieldValue(ctx_, kId_dmCopies), 7u) << c.id;
        EXPECT_EQ(gProbe.Count(kEventSubDialogClosed), 1) << c.id;
        // Only a dialog that edits settings marks the calling page changed; the page's
        // own lists, filled again with the new values, may tell of it as well.
        const bool changed =
            std::count(gChangedPages.begin(), gChangedPages.end(), reinterpret_cast<WPARAM>(caller)) > 0;
        EXPECT_EQ(changed, c.changed) << c.id;
        EXPECT_EQ(ctx_->currentDialogId, 1002) << c.id;
    }
}

TEST_F(DialogLauncher, UserSettingsDialogsOpenAsOneSheetAtTheRequestedPage) {
    WORD shownPage = 0;
    std::u16string caption;
    // Everything is read before Cancel is pressed, because that ends the sheet and its pages with
    // it.
    QvexAnswerWith(QvexModalKind::PropertySheet, [&](HWND sheet) {
        HWND page = reinterpret_cast<HWND>(SendMessageW(sheet, PSM_GETCURRENTPAGEHWND, 0, 0));
        if (DialogPage* row = FindDialogByWindow(ctx_, page)) shownPage = static_cast<WORD>(row->dialogId);
        caption = WindowText(sheet);
        QvexPressControl(sheet, IDCANCEL);
    });
    OpenSubDialog(ctx_, kOpenSubDialog, 4004, nullptr);
    // The sheet is built from its first page 1021 on, but the page shown is the one asked for,
    // 4004. The caption only has to contain message 5001, as more text may stand around it.
    EXPECT_EQ(shownPage, 4004);
    EXPECT_NE(caption.find(ResourceText(ctx_, 5001)), std::u16string::npos);
    ASSERT_EQ(QvexModalRunsOf(QvexModalKind::PropertySheet).size(), 1u);
    EXPECT_EQ(QvexModalRunsOf(QvexModalKind::PropertySheet)[0].templateId, 1021u);  // the sheet's first page
}

TEST_F(DialogLauncher, SheetsLeaveContextHelpOutOnModernWindowsOnly) {
    // Windows 5.0 keeps the sheet's context-help button.
    for (DWORD major : {10u, 5u}) {
        OSVERSIONINFOEXW version{};
        version.dwOSVersionInfoSize = sizeof(version);
        version.dwMajorVersion = major;
        QvexSetVersion(version);
        // The start value -1 has the context-help bit set, so if the sheet never came up, the case
        // for version 10 would fail instead of passing on an empty value.
        LONG_PTR exStyle = -1;
        QvexAnswerWith(QvexModalKind::PropertySheet, [&](HWND sheet) {
            exStyle = GetWindowLongPtrW(sheet, GWL_EXSTYLE);
            QvexPressControl(sheet, IDCANCEL);
        });
        OpenSubDialog(ctx_, kOpenSubDialog, 1021, nullptr);
        EXPECT_EQ((exStyle & WS_EX_CONTEXTHELP) == 0, major > 5) << major;
    }
}

TEST_F(DialogLauncher, DialogSetupBindsWithTheDialogDisabledAndFitsChildrenCloser) {
    // enabledAfter and setupOver start at the value that fails, so a dialog that never opened is
    // noticed. fitted is joined with each child in turn and must start at true.
    bool fitted = true, enabledAfter = false, setupOver = false;
    QvexAnswerWith(QvexModalKind::Dialog, [&](HWND dialog) {
        RECT client{};
        GetClientRect(dialog, &client);
        for (HWND child = GetWindow(dialog, GW_CHILD); child != nullptr; child = GetWindow(child, GW_HWNDNEXT)) {
            RECT rect{};
            GetWindowRect(child, &rect);
            MapWindowPoints(nullptr, dialog, reinterpret_cast<POINT*>(&rect), 2);
            // Each child has to end at least 3 short of the client area's right and bottom edge:
            // in a client width of 300, at 297 or before.
            fitted = fitted && rect.right <= client.right - 3 && rect.bottom <= client.bottom - 3;
        }
        enabledAfter = IsWindowEnabled(dialog) != FALSE;
        setupOver = State()->setupRunning == 0;
        QvexPressControl(dialog, IDCANCEL);
    });
    OpenSubDialog(ctx_, kOpenSubDialog, 1024, nullptr);
    EXPECT_TRUE(fitted);
    EXPECT_TRUE(enabledAfter);
    EXPECT_TRUE(setupOver);
    // Every control of the dialog was set up while the dialog was disabled. A list a
    // rule greys is filled again by the refresh that follows; only each control's
    // first set-up belongs to the dialog's.
    std::set<int> setUp;
    for (const HookOffer& offer : gProbe.offers) {
        // Offers with control id 0 belong to the dialog as a whole. insert reports true only the
        // first time an id is seen, so later offers for the same control pass without a check.
        if (offer.message == WM_INITDIALOG && offer.controlId != 0 && setUp.insert(offer.controlId).second) {
            EXPECT_FALSE(offer.dialogEnabled) << offer.controlId;
        }
    }
    // Equal sizes mean that no control was left out of the set-up.
    EXPECT_EQ(setUp.size(), static_cast<size_t>(Page(1024)->controlCount));
}

TEST_F(DialogLauncher, SavePresetRequestsReworkTheSheetsOkButton) {
    // The requests are raised before the opening, which acts on them and clears them; otherwise
    // they would still be set for the next sheet.
    AddUpdateFlags(ctx_, kUpdateMayOverwritePreset | kUpdateMayAddPreset);
    std::u16string okText, newText;
    RECT okRect{}, newRect{};
    QvexAnswerWith(QvexModalKind::PropertySheet, [&](HWND sheet) {
        // The sheet's OK button is found under the id for saving a named preset and no longer
        // under IDOK, and the save button stands beside it.
        HWND save = GetDlgItem(sheet, kCmdSavePreset), named = GetDlgItem(sheet, kCmdSaveNamedPreset);
        ASSERT_NE(save, nullptr);
        ASSERT_NE(named, nullptr);
        newText = WindowText(save);
        okText = WindowText(named);
        GetWindowRect(save, &newRect);
        GetWindowRect(named, &okRect);
        EXPECT_EQ(GetDlgItem(sheet, IDOK), nullptr);
        QvexPressControl(sheet, IDCANCEL);
    });
    OpenSubDialog(ctx_, kOpenSubDialog, 1021, nullptr);
    EXPECT_EQ(newText, ResourceText(ctx_, 372));
    EXPECT_EQ(okText, ResourceText(ctx_, 373));
    // Less than left + 1 lets the buttons touch but not overlap.
    EXPECT_LT(newRect.right, okRect.left + 1);
    EXPECT_EQ(GetUpdateFlags(ctx_) & (kUpdateMayOverwritePreset | kUpdateMayAddPreset), 0u);
}

TEST_F(DialogLauncher, OkWaitsForAPendingRuleQuestion) {
    bool endedWhileWaiting = true;
    QvexAnswerWith(QvexModalKind::Dialog, [&](HWND dialog) {
        // The question is posted and waits in the queue, while the sent OK reaches the dialog at
        // once, so it arrives with the question still pending and must not end the dialog. Pump
        // delivers the question, and the second OK goes through.
        PostMessageW(dialog, kMsgAskRuleLater, 2216, 0);
        SendMessageW(dialog, WM_COMMAND, IDOK, 0);
        endedWhileWaiting = QvexDialogEnded(dialog, nullptr);
        Pump();
        SendMessageW(dialog, WM_COMMAND, IDOK, 0);
    });
    EXPECT_EQ(OpenSubDialog(ctx_, kOpenSubDialog, 1012, nullptr), IDOK);
    EXPECT_FALSE(endedWhileWaiting);
}

TEST_F(DialogLauncher, MaintenanceStaysOpenOnTwoPresetsOfOneName) {
    // The entries get the options 119, 120 and 121, so 121 is the second of the two equal names.
    // The selection is read while the dialog is still open, since Cancel puts the settings back.
    for (const char16_t* name : {u"Office", u"Poster", u"Poster"})
        AppendPresetListEntry(ctx_, u"", name, u"");
    bool ended = true;
    DWORD selected = 0;
    QvexAnswerWith(QvexModalKind::Dialog, [&](HWND dialog) {
        QvexPressControl(dialog, IDCLOSE);
        ended = QvexDialogEnded(dialog, nullptr);
        selected = GetFieldOptionValue(ctx_, GetControlBoundField(Control(kIdd_MAINTENANCE, kIdc_MAINTENANCE_ICONLIST)));
        QvexPressControl(dialog, IDCANCEL);
    });
    OpenSubDialog(ctx_, kOpenSubDialog, 1007, nullptr);
    EXPECT_FALSE(ended);
    EXPECT_EQ(selected, 121u);  // the second "Poster"
}

TEST_F(DialogLauncher, StampImageDialogRefusesAFileThatIsNotABitmap) {
    const std::u16string path = u"C:\\notes.txt";
    HANDLE file = CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
    DWORD written = 0;
    WriteFile(file, "plain text, not a picture", 25, &written, nullptr);
    CloseHandle(file);
    bool ended = true;
    QvexAnswerWith(QvexModalKind::Dialog, [&](HWND dialog) {
        SetDlgItemTextW(dialog, kIdc_STAMP_IMAGE_EDIT_FILE, path.c_str());
        QvexPressControl(dialog, IDOK);
        ended = QvexDialogEnded(dialog, nullptr);
        // The refused OK leaves the dialog open, so Cancel has to follow, or the modal call would
        // not return.
        QvexPressControl(dialog, IDCANCEL);
    });
    OpenSubDialog(ctx_, kOpenSubDialog, 1023, nullptr);
    EXPECT_FALSE(ended);
    const auto boxes = QvexModalRunsOf(QvexModalKind::MessageBox);
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].style & MB_ICONWARNING, MB_ICONWARNING);
}

TEST_F(DialogLauncher, SavingANamedPresetChecksTheName) {
    for (const char16_t* name : {u"Standard", u"Office", u"Poster"}) AppendPresetListEntry(ctx_, u"", name, u"");
    HWND caller = OpenPage(1002);
    ASSERT_NE(caller, nullptr);
    FieldDescriptor* name = GetControlBoundField(FindControlById(ctx_, nullptr, kIdc_MAINTENANCE_EDIT_PRESETNAME));
    ASSERT_NE(name, nullptr);
    SetFieldOptionValueById(ctx_, kId_qdmPresetNo, 120);  // "Office" is selected
    // With "Office" selected, an empty name and the name of the first preset get a plain warning
    // and leave the selection at 120. "Poster" already exists at 121, so the user is asked, and
    // the queued Yes selects it.
    struct {
        const char16_t* name;
        int boxes;          // warnings shown
        UINT buttons;       // of the last box
        DWORD presetAfter;  // option of qdmPresetNo
    } cases[] = {{u"", 1, MB_OK, 120}, {u"Standard", 1, MB_OK, 120}, {u"Poster", 1, MB_YESNO, 121}};
    for (const auto& c : cases) {
        // The record of boxes grows through the test, so each case counts from where the last one
        // stopped.
        const size_t before = QvexModalRunsOf(QvexModalKind::MessageBox).size();
        SetFieldOptionValueById(ctx_, kId_qdmPresetNo, 120);
        // The page shows "Office" as a user would see it before saving.
        RefreshDialogControls(ctx_, Page(1002), 0);
        SetFieldText(ctx_, name, c.name);
        QvexAnswerMessageBox(IDYES);
        SendMessageW(caller, WM_COMMAND, kCmdSaveNamedPreset, 0);
        const auto boxes = QvexModalRunsOf(QvexModalKind::MessageBox);
        ASSERT_EQ(static_cast<int>(boxes.size() - before), c.boxes) << c.presetAfter;
        EXPECT_EQ(boxes.back().style & MB_TYPEMASK, c.buttons);
        EXPECT_EQ(boxes.back().style & MB_ICONWARNING, MB_ICONWARNING);
        EXPECT_EQ(GetFieldOptionValueById(ctx_, kId_qdmPresetNo), c.presetAfter);
        while (QvexPendingAnswers(QvexModalKind::MessageBox) > 0) MessageBoxW(nullptr, u"", u"", MB_OK);
    }
}

TEST_F(DialogLauncher, ApplyOfTheTopDocumentPageRaisesTheSheetEvent) {
    QvexAnswerSheet(IDOK);
    EXPECT_EQ(OpenSubDialog(ctx_, kOpenEditingSheet, 1002, nullptr), 1);
    EXPECT_EQ(gProbe.Count(kEventSubDialog28), 1);
    EXPECT_EQ(GetDialogAccepted(ctx_), 1u);
    EXPECT_EQ(GetFieldValue(ctx_, kId_wdmUIStart), 1u);
}

TEST_F(DialogLauncher, ApplyOfADevicePageWithAChangedLockStoresTheLocks) {
    HWND page = OpenPage(1009);
    ASSERT_NE(page, nullptr);
    MarkLockChanged(ctx_);
    // The apply notification is sent straight to the page with only its code filled in, as no
    // sheet runs here.
    PSHNOTIFY notify{};
    notify.hdr.code = PSN_APPLY;
    SendMessageW(page, WM_NOTIFY, 0, reinterpret_cast<LPARAM>(&notify));
    EXPECT_EQ(gProbe.Count(kEventResolutionLockToQualityLists), 1);
    EXPECT_EQ(gProbe.Count(kEventLocksToPresets), 1);
    EXPECT_EQ(gProbe.Count(kEventSubDialog62), 1);  // the default lock is off
    EXPECT_EQ(gProbe.Count(kEventSubDialog28), 0);
    // The first apply uses the mark up, which is why the same notification sent again finds
    // nothing to store.
    EXPECT_EQ(State()->lockChanged, 0u);
    // Without a lock change the locks are left alone.
    gProbe.events.clear();
    SendMessageW(page, WM_NOTIFY, 0, reinterpret_cast<LPARAM>(&notify));
    EXPECT_EQ(gProbe.Count(kEventLocksToPresets), 0);
}

TEST_F(DialogLauncher, FileDialogsSaveAndLoadSettingsFiles) {
    // Opening a file for writing makes no folders, so the target folder has to exist before the
    // save.
    CreateDirectoryW(u"C:\\Exports", nullptr);
    const std::u16string path = u"C:\\Exports\\office.qst";
    // The file dialog stands for the user's choice; its hook sets the result and marks
    // the file confirmed.
    auto choose = [&](DWORD result) {
        // The handler runs only when the file dialog opens, after choose has returned, so the
        // result is captured by value; a reference to it would no longer be valid.
        QvexAnswerWith(QvexModalKind::FileDialog, [this, result](HWND) {
            SetFileDialogResult(ctx_, result);
            SetDialogAccepted(ctx_, 1);
        });
        QvexAnswerFile(path);
    };
    SetFieldValue(ctx_, kId_dmCopies, 4);
    choose(kFileDialogSave);
    EXPECT_EQ(OpenSubDialog(ctx_, kOpenSubDialog, 4009, nullptr), 1);
    EXPECT_FALSE(HasChangedSettings(ctx_));
    EXPECT_NE(GetFileAttributesW(path.c_str()), INVALID_FILE_ATTRIBUTES);

    // 9 replaces the saved 4, so the 4 read after loading can only come from the file.
    SetFieldValue(ctx_, kId_dmCopies, 9);
    choose(kFileDialogLoad);
    EXPECT_EQ(OpenSubDialog(ctx_, kOpenSubDialog, 4002, nullptr), 1);
    EXPECT_EQ(GetFieldValue(ctx_, kId_dmCopies), 4u);  // the load stays

    // Dialog 4002 both loads and deletes; the result set by the hook decides which.
    choose(kFileDialogDelete);
    OpenSubDialog(ctx_, kOpenSubDialog, 4002, nullptr);
    EXPECT_EQ(GetFileAttributesW(path.c_str()), INVALID_FILE_ATTRIBUTES);

    // A cancelled file dialog keeps nothing it might have changed.
    QvexAnswerFileCancel();
    EXPECT_EQ(OpenSubDialog(ctx_, kOpenSubDialog, 4002, nullptr), 0);
    EXPECT_EQ(GetFieldValue(ctx_, kId_dmCopies), 4u);
}

}  // namespace
