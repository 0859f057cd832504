// The checked file dialogs: what each kind starts with, which chosen files pass their
// check, the folder remembered per kind, and the spool-folder dialog's start.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/settings/companion_tables.h"
#include "core/settings/snapshot_stack.h"
#include "core/store/registry_data.h"
#include "platform/commdlg.h"
#include "platform/files.h"
#include "platform/registry.h"
#include "tests/support/user_list_fixture.h"
#include "ui64/base/ui_switches.h"
#include "ui64/dialog/dialog_engine.h"
#include "ui64/dialog/engine_state.h"
#include "ui64/dialog/file_dialog_checks.h"
#include "ui64/dialog/file_dialogs.h"

using namespace qvexui;

namespace {

// Runs the checked file dialogs with answers queued in advance and checks which files they take
// and what they remember. A row supplies the dialog number and kind flags, and a FileRequest
// supplies the buffers that preparation fills and the dialog writes to. Run clears the accepted
// flag, prepares the request, puts in the test's hook and starts the dialog. The hook has no
// context parameter, so it reaches the context through this pointer, which SetUp must fill before
// a dialog runs.
SettingsContext* gHookContext = nullptr;

// Stands for the engine's hook: a confirmed file sets the accepted flag.
UINT_PTR ConfirmingHook(HWND, UINT message, WPARAM, LPARAM lParam) {
    // The message is tested first because lParam points to a notification header only for
    // WM_NOTIFY.
    if (message == WM_NOTIFY && reinterpret_cast<const NMHDR*>(lParam)->code == CDN_FILEOK)
        SetDialogAccepted(gHookContext, 1);
    // Zero lets the dialog go on and close with the chosen file.
    return 0;
}

// The launcher's request block: the record and its four text buffers.
struct FileRequest {
    OPENFILENAMEW request{};
    WCHAR file[kFileDialogTextChars] = {};
    WCHAR folder[kFileDialogTextChars] = {};
    WCHAR title[kFileDialogTextChars] = {};
    WCHAR filter[kFileDialogTextChars] = {};
    // The request points into this object's own buffers, so a block must be used in place: a copy
    // would still point at the buffers of the block it was copied from.
    FileRequest() {
        request.lStructSize = sizeof(OPENFILENAMEW);
        request.lpstrFilter = filter;
        request.lpstrFile = file;
        request.nMaxFile = kFileDialogTextChars;
        request.lpstrInitialDir = folder;
        request.lpstrTitle = title;
        request.nFilterIndex = 1;
        request.lpfnHook = &ConfirmingHook;
    }
};

class CheckedFileDialogs : public UserListServices {
protected:
    void SetUp() override {
        UserListServices::SetUp();
        // Taken after the base set-up, so the hook gets the context of the current test.
        gHookContext = ctx_;
        MakeFolder(u"C:\\Exports");
    }
    static DialogPage Row(SHORT id, DWORD flags) {
        DialogPage row{};
        row.dialogId = id;
        row.flags = flags;
        return row;
    }
    // Prepares and runs the row's dialog with the chosen answer already queued.
    int Run(DialogPage* row, FileRequest* block) {
        // Cleared first, so a 1 after the run comes from this dialog's confirmation.
        SetDialogAccepted(ctx_, 0);
        PrepareFileDialog(ctx_, row, &block->request);
        // Assigned again after preparation, so the test's hook is in place whatever preparation
        // put in the field.
        block->request.lpfnHook = &ConfirmingHook;
        return RunCheckedFileDialog(nullptr, ctx_, row, &block->request, block->file);
    }
};

TEST_F(CheckedFileDialogs, SavePathsUpTo258CharactersAreTaken) {
    DialogPage row = Row(4009, kFileKindSaveSettings);
    const std::u16string folder = u"C:\\Exports\\";
    for (size_t length : {258u, 259u}) {
        FileRequest block;
        // The folder takes 11 characters and the extension 4, so 243 letters give a path of 258
        // and 244 give 259.
        QvexAnswerFile(folder + std::u16string(length - folder.size() - 4, u'a') + u".qst");
        // Reset on each pass, or the save result of the 258-character path would still stand when
        // the longer one is checked.
        SetFileDialogResult(ctx_, 0);
        const int result = Run(&row, &block);
        EXPECT_EQ(result, length == 258 ? 1 : 0) << length;
        EXPECT_EQ(GetFileDialogResult(ctx_), length == 258 ? kFileDialogSave : 0u) << length;
        // The refused path has to end with the flag at 0, although the hook sets it when a file is
        // confirmed.
        EXPECT_EQ(GetDialogAccepted(ctx_), length == 258 ? 1u : 0u);
    }
    EXPECT_EQ(MessageBoxes(), 1u);  // 10024 for the long one
    EXPECT_EQ(Ini(ctx_, u"QstSavePath"), u"C:\\Exports");
}

TEST_F(CheckedFileDialogs, ReadOnlyPresetIsNoSaveTarget) {
    DialogPage row = Row(4002, kFileKindSettingsFile);
    PutSettingsFile(u"C:\\Exports\\locked.qst", "Readonly=1\r\n");
    PutSettingsFile(u"C:\\Exports\\open.qst", "Readonly=0\r\n");
    // The check is called directly, without a dialog. It reads the existing target: Readonly=1
    // refuses it with a warning, while Readonly=0 or a file that does not exist yet passes.
    EXPECT_EQ(CheckSettingsSaveName(nullptr, ctx_, &row, u"C:\\Exports\\locked.qst"), 0);
    EXPECT_EQ(MessageBoxes(), 1u);
    EXPECT_EQ(QvexModalRunsOf(QvexModalKind::MessageBox)[0].style & MB_ICONWARNING, MB_ICONWARNING);
    EXPECT_EQ(CheckSettingsSaveName(nullptr, ctx_, &row, u"C:\\Exports\\open.qst"), 1);
    EXPECT_EQ(CheckSettingsSaveName(nullptr, ctx_, &row, u"C:\\Exports\\new.qst"), 1);
    EXPECT_EQ(CheckSettingsSaveName(nullptr, ctx_, &row, u""), 0);
    // Still one box, from the locked file: an empty name is refused silently.
    EXPECT_EQ(MessageBoxes(), 1u);
}

TEST_F(CheckedFileDialogs, ExtensionsMatchInEitherCase) {
    DialogPage settings = Row(4001, kFileKindOpenSettings);
    DialogPage bitmap = Row(4003, kFileKindBitmap);
    struct {
        DialogPage* row;
        // The last four characters of the file name, dot included.
        const char16_t* lastFour;
        int match;
    } cases[] = {{&settings, u".qst", 1}, {&settings, u".QST", 1}, {&settings, u".qsd", 0},
                 {&bitmap, u".BMP", 1},   {&bitmap, u".qst", 0}};
    for (auto c : cases) EXPECT_EQ(MatchFileExtension(c.row, c.lastFour), c.match);
    // With no kind flags the filter still follows from the dialog number, but the row does not
    // count as a file dialog.
    DialogPage overlay = Row(1037, 0);
    EXPECT_EQ(std::u16string(GetFileDialogFilter(&overlay)), u"*.qpo");
    EXPECT_FALSE(IsFileDialogEntry(&overlay));
    DialogPage profile = Row(4003, kFileKindColourProfile);
    EXPECT_FALSE(IsFileDialogEntry(&profile)) << "the profile bit alone makes no file dialog";
    EXPECT_EQ(std::u16string(GetFileDialogFilter(&profile)), u"*.qcm");
}

TEST_F(CheckedFileDialogs, RememberedFolderFollowsConfirmedFilesOnly) {
    DialogPage row = Row(4009, kFileKindSaveSettings);
    PutIni(ctx_, u"QstSavePath", u"C:\\Old");
    FileRequest cancelled;
    QvexAnswerFileCancel();
    EXPECT_EQ(Run(&row, &cancelled), 0);
    EXPECT_EQ(Ini(ctx_, u"QstSavePath"), u"C:\\Old");
    // The folder is made only now, before the preparation that is expected to start in it.
    MakeFolder(u"C:\\Old");
    FileRequest prepared;
    // Prepared but not run, to see what the dialog would start with.
    PrepareFileDialog(ctx_, &row, &prepared.request);
    EXPECT_EQ(std::u16string(prepared.folder), u"C:\\Old");
    EXPECT_EQ(std::u16string(prepared.file), u"*.qst");
    EXPECT_EQ(prepared.request.Flags, 0x81024u);

    // A drive root keeps its backslash, since "C:" alone would mean the current folder of that
    // drive; a deeper folder is remembered without one.
    struct {
        const char16_t* chosen;
        const char16_t* remembered;
    } cases[] = {{u"C:\\top.qst", u"C:\\"}, {u"C:\\Exports\\sub.qst", u"C:\\Exports"}};
    for (auto c : cases) {
        FileRequest block;
        QvexAnswerFile(c.chosen);
        EXPECT_EQ(Run(&row, &block), 1);
        EXPECT_EQ(Ini(ctx_, u"QstSavePath"), c.remembered);
        WORD offset = 0;
        EXPECT_EQ(std::u16string(GetLastChosenFile(ctx_, &offset)), c.chosen);
    }
}

TEST_F(CheckedFileDialogs, SpoolFolderStartsInTheWindowsTempFolder) {
    // Must exist before preparation, which is expected to pick it as the start folder.
    MakeFolder(u"C:\\Windows\\temp");
    DialogPage row = Row(4015, kFileKindSpoolFolder);
    // Starts at 1 so that the 0 expected below shows preparation reset it.
    SetFieldValue(ctx_, kId_wdmSpoolDirectoryAll, 1);
    FileRequest block;
    PrepareFileDialog(ctx_, &row, &block.request);
    EXPECT_EQ(std::u16string(block.folder), u"C:\\Windows\\temp");
    EXPECT_EQ(block.request.Flags, 0x64u);
    // Unlike the settings dialogs, which start with a wildcard such as "*.qst", a folder choice
    // begins with an empty name and no default extension.
    EXPECT_EQ(block.file[0], 0);
    EXPECT_EQ(block.request.lpstrDefExt, nullptr);
    EXPECT_EQ(GetFieldValue(ctx_, kId_wdmSpoolDirectoryAll), 0u);
    // Filled with a letter first, so the zero found afterwards must have been written by the read.
    WCHAR value[8] = {u'x'};
    EXPECT_EQ(ReadDriverRegistryValue(u"SpoolDirectory", value, sizeof(value)), 1);
    EXPECT_EQ(value[0], 0);
    EXPECT_TRUE(HasData(u"SpoolDirectory"));
    // Two bytes are a lone terminator: preparation leaves a value that exists but is empty.
    EXPECT_EQ(Data(u"SpoolDirectory").size(), 2u);

    // A folder for all printers wins and applies to all.
    const std::u16string shared = u"C:\\Exports";
    HKEY key = nullptr;
    ASSERT_EQ(RegCreateKeyExW(HKEY_LOCAL_MACHINE, kDriverRegistryKey, 0, nullptr, 0, KEY_SET_VALUE, nullptr, &key,
                              nullptr),
              ERROR_SUCCESS);
    // The size is in bytes with the terminator: 10 characters give 22.
    RegSetValueExW(key, u"SpoolDirectory", 0, REG_SZ, reinterpret_cast<const BYTE*>(shared.c_str()),
                   static_cast<DWORD>((shared.size() + 1) * 2));
    RegCloseKey(key);
    // A fresh block, so the folder checked below cannot be left over from the first preparation.
    FileRequest second;
    PrepareFileDialog(ctx_, &row, &second.request);
    EXPECT_EQ(std::u16string(second.folder), shared);
    EXPECT_EQ(GetFieldValue(ctx_, kId_wdmSpoolDirectoryAll), 1u);
}

TEST_F(CheckedFileDialogs, SeveralChosenFilesAreLoadedOnTrialOneByOne) {
    DialogPage row = Row(4001, kFileKindOpenSettings);
    PutSettingsFile(u"C:\\Exports\\a.qst", "qdmNUPLine=1\r\n");
    PutSettingsFile(u"C:\\Exports\\b.qst", "qdmNUPLine=1\r\n");
    PutSettingsFile(u"C:\\Exports\\c.qst", "qdmNUPLine=1\r\n", 999);
    // The files hold 1 and the context 0, so a trial load that was not undone would show.
    SetFieldValue(ctx_, kId_qdmNUPLine, 0);
    // The baseline for the snapshot stack: each trial load has to leave it as deep as it was,
    // whether the selection is taken or refused.
    const DWORD depth = ctx_->working->snapshots.depth;

    // The open dialog as the preset list's load button opens it: several files at once.
    auto choose = [&](std::vector<std::u16string> names) {
        FileRequest block;
        QvexAnswerFiles(u"C:\\Exports", names);
        // These are the steps of Run, repeated here because the multiple-selection flag has to be
        // added between preparing and running; preparation sets the flags itself.
        SetDialogAccepted(ctx_, 0);
        PrepareFileDialog(ctx_, &row, &block.request);
        block.request.Flags |= OFN_ALLOWMULTISELECT;
        block.request.lpfnHook = &ConfirmingHook;
        return RunCheckedFileDialog(nullptr, ctx_, &row, &block.request, block.file);
    };
    EXPECT_EQ(choose({u"a.qst", u"b.qst"}), 1);
    EXPECT_EQ(GetSelectedFileCount(ctx_), 2u);
    EXPECT_EQ(GetFieldValue(ctx_, kId_qdmNUPLine), 0u) << "the trial loads are put back";
    EXPECT_EQ(ctx_->working->snapshots.depth, depth);
    EXPECT_EQ(Ini(ctx_, u"OpenFilePath"), u"C:\\Exports");

    // A file of another machine refuses the whole selection.
    EXPECT_EQ(choose({u"a.qst", u"c.qst"}), 0);
    EXPECT_EQ(GetDialogAccepted(ctx_), 0u);
    EXPECT_EQ(GetFieldValue(ctx_, kId_qdmNUPLine), 0u);
    EXPECT_EQ(ctx_->working->snapshots.depth, depth);
}

TEST_F(CheckedFileDialogs, SelectionNamesAreCountedAndJoinedWithinTheBuffer) {
    // A single choice is one full path, and the literal's own terminator adds the null that closes
    // the list.
    const WCHAR one[] = u"C:\\Exports\\a.qst\0";
    EXPECT_EQ(CountSelectedNames(one, 20), 1);
    // Several choices come as the folder, then the bare names, each ended by a null. The folder is
    // not counted, so three strings give 2.
    const WCHAR two[] = u"C:\\Exports\0a.qst\0b.qst\0";
    EXPECT_EQ(CountSelectedNames(two, 30), 2);
    EXPECT_EQ(CountSelectedNames(u"", 5), 0);
    WCHAR folder[16];
    // The returned 11 is the folder's 10 characters plus the added backslash, without the
    // terminator. The buffer therefore needs 12, and the size of 11 below fails.
    EXPECT_EQ(GetSelectionFolder(two, folder, 16), 11);
    EXPECT_EQ(std::u16string(folder), u"C:\\Exports\\");
    EXPECT_EQ(GetSelectionFolder(two, folder, 11), 0) << "no room for the backslash";
    WCHAR name[4];
    // Here the count includes the terminator: "ab" gives 3, while "abcd" would need 5 places and
    // returns 0.
    EXPECT_EQ(CopySelectedName(name, 4, u"ab"), 3);
    EXPECT_EQ(CopySelectedName(name, 4, u"abcd"), 0);

    // A folder and name too long for the path buffer refuse the selection.
    std::u16string selection = u"C:\\" + std::u16string(1015, u'f');
    // The nulls are pushed one by one because appending a literal stops at its first null.
    selection.push_back(0);
    selection += u"long.qst";
    selection.push_back(0);
    selection += u"b.qst";
    selection.push_back(0);
    // The second null in a row marks the end of the list.
    selection.push_back(0);
    std::u16string buffer = selection;
    buffer.resize(kFileDialogTextChars, 0);
    DialogPage row = Row(4001, kFileKindOpenSettings);
    EXPECT_EQ(CheckSettingsFileSelection(nullptr, ctx_, &row, buffer.c_str()), 0);
}

}  // namespace
