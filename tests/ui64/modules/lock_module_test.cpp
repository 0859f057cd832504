// The locked-settings row of the interface library: its commands and events beside
// the core's, the locked-settings dialog through the dialog engine, and the stamp,
// preset and quality-list copies that follow the locks.

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "core/settings/dialog_id_names.h"
#include "core/settings/field_access.h"
#include "core/settings/field_catalogue.h"
#include "core/settings/setting_id_names.h"
#include "core/store/ini_files.h"
#include "core/store/message_texts.h"
#include "core/store/preset_lists.h"
#include "core/store/printer_sections.h"
#include "core/store/user_lists.h"
#include "platform/files.h"
#include "platform/profile.h"
#include "platform/prsht.h"
#include "platform/user_script.h"
#include "tests/support/dialog_engine_fixture.h"
#include "ui64/controls/kind_support.h"
#include "ui64/dialog/dialog_launcher.h"
#include "ui64/modules/lock_module.h"

namespace {

// Text past 4095 characters would be cut, which leaves ample room for the few short lines the
// layout box holds in these tests.
std::u16string WindowText(HWND window) {
    WCHAR text[4096] = {};
    GetWindowTextW(window, text, 4096);
    return text;
}

// Expected wording is loaded by message id, so the tests compare a control with the library's own
// text and hold no literal that would break when a message is reworded.
std::u16string Text(SettingsContext* ctx, UINT id) {
    WCHAR text[1025] = {};
    LoadMessageText(ctx, id, text, 1025, FALSE);
    return text;
}

// The lock key of a setting is its field name with "Lock" appended. The copies are written and
// checked through this one helper, so both sides agree on the name.
std::u16string LockKey(SettingsContext* ctx, WORD id) { return std::u16string(GetFieldName(ctx, id)) + u"Lock"; }

// The default is an empty string, so a missing key and a key with an empty value both count as
// absent. The copies store "1" to stay clear of that case.
bool HasKey(const std::u16string& file, const std::u16string& section, const std::u16string& key) {
    WCHAR value[64] = {};
    GetPrivateProfileStringW(section.c_str(), key.c_str(), u"", value, 64, file.c_str());
    return value[0] != 0;
}

// The call returns the number of characters copied, so a section without entries counts as absent,
// just like one that was deleted.
bool HasSection(const std::u16string& file, const std::u16string& section) {
    WCHAR lines[4096] = {};
    return GetPrivateProfileSectionW(section.c_str(), lines, 4096, file.c_str()) > 0;
}

using LockModule = DialogEngineTest;

TEST_F(LockModule, CommandsBesideTheCoreRow) {
    // 312 still captures through the core's row.
    SetFieldValue(ctx_, kId_dmDefaultSource, 7);
    // A result of 1 means the row handled the command, 0 that it did not. Here the default source
    // 7 must arrive in the lock's own field.
    EXPECT_EQ(LockModuleCommand(ctx_, 312, nullptr), 1);
    EXPECT_EQ(GetFieldValue(ctx_, kId_wdmLock001Info), 7u);

    // Without the default lock a stamp-copy command travels on to the next module.
    SetFieldValue(ctx_, kId_qdmLock000InfoBitDefault, 0);
    EXPECT_EQ(LockModuleCommand(ctx_, 318, nullptr), 0);
    SetFieldValue(ctx_, kId_qdmLock000InfoBitDefault, 1);
    // With the default lock set, command 320 is taken and the stamp option becomes 2. Command 317
    // below is still declined under the same lock, so the lock alone does not make the row accept
    // a command.
    EXPECT_EQ(LockModuleCommand(ctx_, 320, nullptr), 1);
    EXPECT_EQ(GetFieldOptionValueById(ctx_, kId_qdmWmID), 2u);
    EXPECT_EQ(LockModuleCommand(ctx_, 317, nullptr), 0);
}

TEST_F(LockModule, TheJobTypeLockKeepsSamplePrintMergeAndOverlayOut) {
    // The lock is seeded with 3, a method that is not among the cases, so a kept value can't be
    // mistaken for a copied one. Methods 1 and 9 replace the 3; methods 2, 5 and 7 leave it
    // standing.
    const struct {
        ULONGLONG method;
        bool fixed;
    } cases[] = {{1, true}, {2, false}, {5, false}, {7, false}, {9, true}};
    for (auto c : cases) {
        // Seeded again on each pass, because a fixed method overwrites it: after the first case
        // the lock holds 1, and the second would then fail its check for 3.
        SetFieldValue(ctx_, kId_qdmLockPrnMethod, 3);
        SetFieldValue(ctx_, kId_qdmPrnMethod, c.method);
        // The command reports 1 in both outcomes, so only the field tells whether the method was
        // taken over.
        EXPECT_EQ(LockModuleCommand(ctx_, 326, nullptr), 1);
        EXPECT_EQ(GetFieldValue(ctx_, kId_qdmLockPrnMethod), c.fixed ? c.method : 3u) << c.method;
    }
}

TEST_F(LockModule, ConfirmingTheLocksMarksThemForTheDevicePageApply) {
    // The two fields start apart, 3 and 0, so the 3 found in the second one at the end can only
    // come from the confirmed dialog.
    SetFieldValue(ctx_, kId_qdmLockDstResolutionBoth, 3);
    SetFieldValue(ctx_, kId_wdmLock007Info, 0);
    // Cancel in the question keeps the dialog open: the second press closes it.
    QvexAnswerWith(QvexModalKind::Dialog, [](HWND dialog) {
        QvexPressControl(dialog, IDOK);
        QvexPressControl(dialog, IDCANCEL);
    });
    // The answers are queued before the dialog opens, because OpenSubDialog returns only once the
    // dialog has closed.
    QvexAnswerMessageBox(IDCANCEL);
    EXPECT_EQ(OpenSubDialog(ctx_, kOpenSubDialog, 4031, nullptr), IDCANCEL);
    // One question for two presses: OK asks, while Cancel closes the dialog without asking. The
    // change mark must still be 0 after that.
    EXPECT_EQ(QvexModalRunsOf(QvexModalKind::MessageBox).size(), 1u);
    EXPECT_EQ(State()->lockChanged, 0u);

    QvexAnswerWith(QvexModalKind::Dialog, [](HWND dialog) { QvexPressControl(dialog, IDOK); });
    QvexAnswerMessageBox(IDOK);
    EXPECT_EQ(OpenSubDialog(ctx_, kOpenSubDialog, 4031, nullptr), IDOK);
    EXPECT_EQ(State()->lockChanged, 1u);
    EXPECT_EQ(GetFieldValue(ctx_, kId_wdmLock007Info), 3u);
}

TEST_F(LockModule, EnableAllListsEveryAllowedLayoutOnePerLine) {
    HWND dialog = OpenPage(4031);
    ASSERT_NE(dialog, nullptr);
    HWND box = GetDlgItem(dialog, kIdc_LIMITATION_EDIT_NUP);
    SetFieldValue(ctx_, kId_qdmLock000InfoBitNupKindAll, 0);
    // The kept kind is set to the current layout kind, so the two checks that follow differ only
    // in whether several pages per sheet are selected.
    SetFieldValue(ctx_, kId_wdmLock003Info, GetFieldValue(ctx_, kId_qdmNUPPOSTKind));
    // One page per sheet: the kept layout kind does not print, and the box says Off.
    SetFieldValue(ctx_, kId_qdmFuncSelectNup, 0);
    ShowLockedNupText(ctx_, dialog);
    EXPECT_EQ(WindowText(box), Text(ctx_, 371));
    SetFieldValue(ctx_, kId_qdmFuncSelectNup, 1);
    ShowLockedNupText(ctx_, dialog);
    EXPECT_EQ(WindowText(box), Text(ctx_, 20248));

    // With this bit set the box no longer shows the single kept kind but the whole list of offered
    // kinds.
    SetFieldValue(ctx_, kId_qdmLock000InfoBitNupKindAll, 1);
    ShowLockedNupText(ctx_, dialog);
    std::u16string expected;
    const ModelOffset item = GetItemNode(kId_qdmNUPPOSTKind, ctx_);
    int count = 0;
    ForEachOfferedOption(ctx_, item, [&](DWORD code) {
        // The line break goes in front of every entry but the first, so two entries give "first,
        // break, second" with no break at the end. The box must match this exactly.
        expected += (count++ == 0 ? u"" : u"\r\n") + Text(ctx_, code);
        // Returning true carries the walk on to the next option; the count of 2 below depends on
        // it.
        return true;
    });
    EXPECT_EQ(count, 2);  // two and four pages on a sheet
    EXPECT_EQ(WindowText(box), expected);
}

TEST_F(LockModule, TheCheckBoxesWriteTheirLockBits) {
    HWND dialog = OpenPage(4031);
    ASSERT_NE(dialog, nullptr);
    SetFieldValue(ctx_, kId_qdmLock000InfoBitNupKindAll, 0);
    // Setting the check state this way sends no click notification, so the BN_CLICKED command is
    // sent by hand afterwards. The state must be set first, since the handler is expected to store
    // the box as checked.
    CheckDlgButton(dialog, kIdc_LIMITATION_CHOICE_NUP_ALL_EFFECTIVELY, BST_CHECKED);
    SendMessageW(dialog, WM_COMMAND, MAKEWPARAM(3151, BN_CLICKED),
                 reinterpret_cast<LPARAM>(GetDlgItem(dialog, kIdc_LIMITATION_CHOICE_NUP_ALL_EFFECTIVELY)));
    EXPECT_EQ(GetFieldValue(ctx_, kId_qdmLock000InfoBitNupKindAll), 1u);

    CheckDlgButton(dialog, kIdc_LIMITATION_CHOICE_RESOLUTION, BST_CHECKED);
    SendMessageW(dialog, WM_COMMAND, MAKEWPARAM(3147, BN_CLICKED),
                 reinterpret_cast<LPARAM>(GetDlgItem(dialog, kIdc_LIMITATION_CHOICE_RESOLUTION)));
    EXPECT_EQ(GetFieldValue(ctx_, kId_qdmLock000InfoBitResolution), 1u);
}

TEST_F(LockModule, TheDialogsButtonsAndResolutionListReachWhatTheyName) {
    HWND dialog = OpenPage(4031);
    ASSERT_NE(dialog, nullptr);
    // The resolution a lock fixes is one of the printer's.
    HWND list = GetDlgItem(dialog, kIdc_LIMITATION_CHOICE_COMBO_RESOLUTION);
    ASSERT_NE(list, nullptr);
    ASSERT_EQ(SendMessageW(list, CB_GETCOUNT, 0, 0), 2);
    // Index 1 is the second of the two entries, and choosing it must store the resolution itself,
    // 1200, not the index.
    QvexSelectComboEntry(list, 1);
    EXPECT_EQ(GetFieldValue(ctx_, kId_qdmLockDstResolutionBoth), 1200u);

    // The status button shows the locked settings.
    QvexAnswerDialog(IDOK);
    QvexPressControl(dialog, kIdc_LIMITATION_BUTTON_STATUS);
    const std::vector<QvexModalRun> dialogs = QvexModalRunsOf(QvexModalKind::Dialog);
    ASSERT_EQ(dialogs.size(), 1u);
    EXPECT_EQ(dialogs[0].templateId, 4032u);

    // The default button puts back the printer's stored settings as a device sheet's.
    SetFieldValue(ctx_, kId_qdmPropertyType, 0);
    // The property type was set to 0 just before, so the 1 read back shows that the button really
    // reloaded the settings.
    QvexPressControl(dialog, kIdc_LIMITATION_BUTTON_DEFAULT);
    EXPECT_EQ(GetFieldValue(ctx_, kId_qdmPropertyType), 1u);
}

TEST_F(LockModule, ALongPresetNameStaysTerminatedInItsSetting) {
    const std::u16string ini = GetUserIniPath(ctx_);
    const std::u16string section = GetPrinterSectionName(ctx_);
    // Both texts are longer than their settings hold: 100 characters against 36, and 900 against
    // 512.
    WriteIniString(section.c_str(), u"PresetList2Name", std::u16string(100, u'N').c_str(), ini.c_str());
    WriteIniString(section.c_str(), u"PresetList2Comment", std::u16string(900, u'c').c_str(), ini.c_str());
    // Stored preset n has option value 119 + n, so 121 selects the PresetList2 entries written
    // above. The value 118, used further down, lies just below that range.
    SetFieldOptionValueById(ctx_, kId_qdmPresetNo, 119 + 2);
    LoadCurrentPresetNameAndComment(ctx_);
    const auto* name = reinterpret_cast<const char*>(GetFieldAddress(ctx_, FindFieldDescriptor(ctx_, kId_wdmPresetName)));
    const auto* comment =
        reinterpret_cast<const char*>(GetFieldAddress(ctx_, FindFieldDescriptor(ctx_, kId_wdmPresetComment)));
    ASSERT_NE(name, nullptr);
    ASSERT_NE(comment, nullptr);
    // The limit is one more than the longest name. A result of 36 proves a zero byte at index 36;
    // a name without its terminator would give 37. The comment is checked likewise with 513 and
    // 512.
    EXPECT_EQ(strnlen(name, 37), 36u);
    EXPECT_EQ(strnlen(comment, 513), 512u);

    SetFieldOptionValueById(ctx_, kId_qdmPresetNo, 118);  // no stored preset
    LoadCurrentPresetNameAndComment(ctx_);
    // The pointers taken before the second load are read again, so this relies on the fields
    // staying at the same address in the context.
    EXPECT_EQ(name[0], 0);
    EXPECT_EQ(comment[0], 0);
}

TEST_F(LockModule, StampCopiesFollowTheDefaultLockThroughTheDevicePageApply) {
    const std::u16string ini = GetUserIniPath(ctx_);
    SetFieldValue(ctx_, kId_qdmWmKind, 1);
    SaveStamp(ctx_, 0);
    SaveStamp(ctx_, 1);
    ASSERT_EQ(GetStampCount(ctx_), 2);
    WCHAR section[kLockSectionLength];
    // The section name carries the stamp's index, so stamp 1 gives "Stamp1usLock" and the two
    // saved stamps get separate sections.
    FormatStampLockSection(section, 1, ctx_);
    EXPECT_EQ(std::u16string(section), u"Stamp1usLock");

    HWND page = OpenPage(1009);
    ASSERT_NE(page, nullptr);
    PSHNOTIFY notify{};
    notify.hdr.code = PSN_APPLY;
    SetFieldValue(ctx_, kId_qdmLock000InfoBitDefault, 1);
    // The locks are marked as changed before each apply, as confirming the locks dialog would do.
    // The first apply must create a section for both stamps, the second remove both.
    MarkLockChanged(ctx_);
    SendMessageW(page, WM_NOTIFY, 0, reinterpret_cast<LPARAM>(&notify));
    EXPECT_TRUE(HasSection(ini, u"Stamp0usLock"));
    EXPECT_TRUE(HasSection(ini, u"Stamp1usLock"));

    SetFieldValue(ctx_, kId_qdmLock000InfoBitDefault, 0);
    MarkLockChanged(ctx_);
    SendMessageW(page, WM_NOTIFY, 0, reinterpret_cast<LPARAM>(&notify));
    EXPECT_FALSE(HasSection(ini, u"Stamp0usLock"));
    EXPECT_FALSE(HasSection(ini, u"Stamp1usLock"));
}

// Builds the files that the scenario events work on. SetUpLists has to run before WriteCopies,
// because it creates the directory the copies are written to.
class ScenarioCopies : public LockModule {
protected:
    // Copies 0 .. count-1 named from `stem`, each holding the lock key of every setting.
    void WriteCopies(const std::u16string& stem, const WCHAR* extension, int count, const std::vector<WORD>& ids) {
        for (int i = 0; i < count; ++i) {
            // The index is a single character: 0 to 9, then letters, so index 10 becomes A and 11
            // becomes B. One character covers at most 36 copies.
            const std::u16string file = stem + static_cast<WCHAR>(i < 10 ? u'0' + i : u'A' + i - 10) + u"." + extension;
            for (WORD id : ids) WriteIniString(u"us", LockKey(ctx_, id).c_str(), u"1", file.c_str());
        }
    }
    // Lists of `presets` and `qualities` entries, each naming its file, as the driver
    // writes them (a count past its entries is a damaged list).
    void SetUpLists(const WCHAR* presets, const WCHAR* qualities) {
        const std::u16string ini = GetUserIniPath(ctx_);
        const struct {
            const WCHAR* count;
            const char16_t* countKey;
            const char16_t* entryKey;
        } lists[] = {{presets, u"Count", u"PresetList"}, {qualities, u"QualityCount", u"QualityList"}};
        for (const auto& list : lists) {
            int n = 0;
            // Reads the count as decimal digits: "12" gives 1, then 1 * 10 + 2 = 12. The text must
            // hold digits only.
            for (const WCHAR* digit = list.count; *digit != 0; ++digit) n = n * 10 + (*digit - u'0');
            for (int i = 0; i < n; ++i) {
                const std::string digits = std::to_string(i);
                const std::u16string number(digits.begin(), digits.end());
                WriteIniString(GetPrinterListSection(ctx_), (list.entryKey + number).c_str(),
                               (u"C:\\Scenario\\list" + number + u".qsr").c_str(), ini.c_str());
            }
            // The count is written even when it is "0", so an empty list is stated outright and
            // not merely left without a key.
            WriteIniString(GetPrinterListSection(ctx_), list.countKey, list.count, ini.c_str());
        }
        CreateDirectoryW(u"C:\\Scenario", nullptr);
    }
};

TEST_F(ScenarioCopies, PresetCopiesLoseTheKeysOfEverySetLock) {
    SetUpLists(u"12", u"1");
    const std::vector<WORD> ids = {kId_dmDefaultSource, kId_qdmMediaType, kId_qdmNUPType, kId_qdmDuplexType,
                                   kId_qdmPrnMethod, kId_dmColor, kId_qdmHFFontPoint, kId_qdmDstResolutionBoth};
    // Twelve copies take the index past 9, so the names end in 0 to 9, A and B. The loop below
    // checks the first copy and both lettered ones.
    WriteCopies(u"C:\\Scenario\\pack000000", u"qsd", 12, ids);
    SetFieldValue(ctx_, kId_qdmLock000InfoBitMedia, 1);
    SetFieldValue(ctx_, kId_qdmLock001InfoBitHeaderFooter, 1);
    SetFieldValue(ctx_, kId_qdmLock000InfoBitResolution, 1);  // quality copies only
    // The event gets the name of one file with another extension. The copies it must reach differ
    // from that name in the index character and in the extension.
    WCHAR path[] = u"C:\\Scenario\\pack0000000.qsb";
    ScenarioTextEvent record{path};
    EXPECT_EQ(LockModuleEvent(ctx_, 63, &record, nullptr), 1);
    for (const char16_t* name : {u"C:\\Scenario\\pack0000000.qsd", u"C:\\Scenario\\pack000000A.qsd",
                                 u"C:\\Scenario\\pack000000B.qsd"}) {
        SCOPED_TRACE(std::string(name, name + std::char_traits<char16_t>::length(name)));
        EXPECT_FALSE(HasKey(name, u"us", LockKey(ctx_, kId_qdmMediaType)));
        EXPECT_FALSE(HasKey(name, u"us", LockKey(ctx_, kId_qdmHFFontPoint)));
        // This key stays because its lock is not set. The resolution key stays although its lock
        // is set, because that lock does not apply to preset copies.
        EXPECT_TRUE(HasKey(name, u"us", LockKey(ctx_, kId_dmDefaultSource)));
        EXPECT_TRUE(HasKey(name, u"us", LockKey(ctx_, kId_qdmDstResolutionBoth)));
    }
}

TEST_F(ScenarioCopies, QualityCopiesLoseTheResolutionKeysUnderTheNextCounter) {
    SetUpLists(u"0", u"2");
    const std::vector<WORD> ids = {kId_qdmDstResolutionBoth, kId_qdmDstResolutionW, kId_qdmDstResolutionH,
                                   kId_qdmMediaType};
    // Copies are written under both counters, so the test can tell which set the event changes.
    // The six characters after "pack" count with digits and letters: 00000Z is followed by 000010,
    // the Z turning to 0 and carrying one.
    WriteCopies(u"C:\\Scenario\\pack00000Z", u"qsq", 2, ids);
    WriteCopies(u"C:\\Scenario\\pack000010", u"qsq", 2, ids);
    SetFieldValue(ctx_, kId_qdmLock000InfoBitMedia, 1);
    SetFieldValue(ctx_, kId_qdmLock000InfoBitResolution, 1);
    WCHAR path[] = u"C:\\Scenario\\pack00000Z0.qsb";
    ScenarioTextEvent record{path};
    EXPECT_EQ(LockModuleEvent(ctx_, 64, &record, nullptr), 1);
    EXPECT_EQ(std::u16string(path), u"C:\\Scenario\\pack00000Z0.qsb");  // the caller's name is kept
    for (const char16_t* name : {u"C:\\Scenario\\pack0000100.qsq", u"C:\\Scenario\\pack0000101.qsq"}) {
        for (WORD id : {kId_qdmDstResolutionBoth, kId_qdmDstResolutionW, kId_qdmDstResolutionH})
            EXPECT_FALSE(HasKey(name, u"us", LockKey(ctx_, id))) << id;
        // The media lock is set as well, yet its key must survive: quality copies lose only the
        // three resolution keys.
        EXPECT_TRUE(HasKey(name, u"us", LockKey(ctx_, kId_qdmMediaType)));
    }
    // The copy under the counter named in the event keeps its keys, which shows that only the next
    // counter's files were edited.
    EXPECT_TRUE(HasKey(u"C:\\Scenario\\pack00000Z0.qsq", u"us", LockKey(ctx_, kId_qdmDstResolutionBoth)));
}

}  // namespace
