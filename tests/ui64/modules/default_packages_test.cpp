// Default packages: the quality list a package ships, the default presets installed
// again while the user's own presets stay (asking before any is dropped), the one
// refresh after the installed options became known, and the split of a package's
// combined files.

#include <gtest/gtest.h>

#include <string>

#include "core/settings/companion_tables.h"
#include "core/settings/field_access.h"
#include "core/settings/setting_id_names.h"
#include "core/store/message_texts.h"
#include "core/store/paths.h"
#include "core/store/preset_lists.h"
#include "core/store/settings_files.h"
#include "platform/dialogs.h"
#include "platform/profile.h"
#include "platform/responder.h"
#include "tests/support/dialog_engine_fixture.h"
#include "tests/support/persistence_fixture.h"
#include "ui64/dialog/engine_state.h"
#include "ui64/modules/default_packages.h"

namespace {

// The package file of the installer tests, each of which writes its own contents. The split tests
// put a package into the driver directory instead.
const std::u16string kPackage = u"C:\\_qvex\\package.qst";

std::u16string Read(const std::u16string& file, const std::u16string& section, const std::u16string& key) {
    WCHAR text[600] = {};
    GetPrivateProfileStringW(section.c_str(), key.c_str(), u"<none>", text, 600, file.c_str());
    return text;
}

class DefaultPackages : public PersistenceTest {
protected:
    void SetUp() override {
        PersistenceTest::SetUp();
        ctx_ = Make();
        ASSERT_NE(ctx_, nullptr);
    }
    // The stored preset list: each file with its name.
    void StorePresets(std::initializer_list<const char16_t*> files) {
        // Keys count from zero and each name carries its original position, so after a reinstall
        // the name "Mine 1" still tells which entry moved.
        int i = 0;
        for (const char16_t* file : files) {
            PutIni(ctx_, u"PresetList" + Digits(i), file);
            PutIni(ctx_, u"PresetList" + Digits(i) + u"Name", (u"Mine " + Digits(i)).c_str());
            ++i;
        }
        PutIni(ctx_, u"Count", Digits(i).c_str());
    }
    std::u16string Preset(int i) { return Ini(ctx_, u"PresetList" + Digits(i)); }

    SettingsContext* ctx_ = nullptr;
};

TEST_F(DefaultPackages, QualityEntriesJoinTheListUnderTheirNames) {
    // The first file has a quality name and the second has none, which is why the list later shows
    // "Fine" and "NoName".
    PutFile(u"C:\\_qvex\\fine.qsd", "[us]\r\nqualityname=Fine\r\n");
    PutFile(u"C:\\_qvex\\draft.qsd", "[us]\r\nqdmResolution=1\r\n");
    // Three entries are announced but the second is empty. It is passed over without leaving a
    // gap, so the third lands at index 1 and the count becomes 2.
    PutFile(kPackage, "[us]\r\nNumDefqualityfiles=3\r\nDefqualityfiles1=C:\\_qvex\\fine.qsd\r\n"
                      "Defqualityfiles2=\r\nDefqualityfiles3=C:\\_qvex\\draft.qsd\r\n");
    // Five older entries are stored first, so the count of 2 shows that the package's list
    // replaces the old one and is not appended to it.
    for (int i = 0; i < 5; ++i) PutIni(ctx_, u"QualityList" + Digits(i), (u"C:\\_qvex\\old" + Digits(i) + u".qsr").c_str());
    PutIni(ctx_, u"QualityCount", u"5");
    EXPECT_EQ(InstallDefaultQualityFiles(kPackage.c_str(), u"us", 0x1, ctx_), 1);
    EXPECT_EQ(Ini(ctx_, u"QualityCount"), u"2");
    WCHAR copy[MAX_PATH];
    // The list stores the path of the quality copy that MakeQsrFilePath builds, not the path named
    // in the package. The check is fatal because the buffer holds nothing defined until the call
    // succeeds.
    ASSERT_TRUE(MakeQsrFilePath(copy, u"fine.qsd", MAX_PATH, ctx_));
    EXPECT_EQ(Ini(ctx_, u"QualityList0"), copy);
    EXPECT_EQ(Ini(ctx_, u"QualityList0Name"), u"Fine");
    EXPECT_EQ(Ini(ctx_, u"QualityList1Name"), u"NoName");

    // A package without the list installs nothing and succeeds; the list starts afresh.
    PutFile(kPackage, "[us]\r\nNumDeficonfiles=1\r\n");
    // The package now lists presets only. That counts as success, yet the two entries from before
    // are gone from the count.
    EXPECT_EQ(InstallDefaultQualityFiles(kPackage.c_str(), u"us", 0x1, ctx_), 1);
    EXPECT_EQ(Ini(ctx_, u"QualityCount"), u"0");
}

// Presets: a user preset the held-job rule refuses, one whose file has no
// extension, a copy of a default the package no longer lists, and a copy of a
// listed default.
TEST_F(DefaultPackages, ReinstallAsksBeforeDroppingAndCancelKeepsEverything) {
    // The file is exported before the print method is changed below, so it keeps the settings as
    // they were until then.
    ASSERT_EQ(ExportSettingsFile(printer_, u"C:\\_qvex\\mine.qst", 0, ctx_), 1);
    PutFile(u"C:\\_qvex\\default1.qsd", "[us]\r\nsetname=Default 1\r\n");
    PutFile(kPackage, "[us]\r\nNumDeficonfiles=1\r\nDeficonfiles1=C:\\_qvex\\default1.qsd\r\n");
    PutIni(ctx_, u"DefaultQst", kPackage.c_str());
    // The order matters for the checks: mine.qst is entry 0 and the one to be dropped, so those
    // behind it have to move up by one.
    StorePresets({u"C:\\_qvex\\mine.qst", u"C:\\_qvex\\noext", u"C:\\_qvex\\old.qsr", u"C:\\_qvex\\default1.qsr"});
    SetFieldOptionValueById(ctx_, kId_qdmPrnMethod, FindValueSymbolByName("PrnMethod_8")->optionId);

    QvexAnswerMessageBox(IDCANCEL);
    // Cancel gives 0 and leaves all four entries as they were, so the question has to come before
    // the list is changed.
    EXPECT_EQ(ReinstallDefaultPresets(ctx_, 1), 0);
    ASSERT_EQ(QvexModalRunsOf(QvexModalKind::MessageBox).size(), 1u);
    EXPECT_EQ(Ini(ctx_, u"Count"), u"4");
    EXPECT_EQ(Preset(0), u"C:\\_qvex\\mine.qst");

    QvexAnswerMessageBox(IDOK);
    EXPECT_EQ(ReinstallDefaultPresets(ctx_, 1), 1);
    EXPECT_EQ(QvexModalRunsOf(QvexModalKind::MessageBox).size(), 2u);
    // Four entries become three: mine.qst is gone, noext moves from 1 to 0 and takes its name
    // along, old.qsr follows at 1, and default1.qsr stands in the list once, at the end.
    ASSERT_EQ(Ini(ctx_, u"Count"), u"3");
    EXPECT_EQ(Preset(0), u"C:\\_qvex\\noext");
    EXPECT_EQ(Ini(ctx_, u"PresetList0Name"), u"Mine 1");
    EXPECT_EQ(Preset(1), u"C:\\_qvex\\old.qsr");
    EXPECT_EQ(Preset(2), u"C:\\_qvex\\default1.qsr");

    // Without the question nothing is asked; an unreadable default entry changes nothing.
    PutFile(kPackage, "[us]\r\nNumDeficonfiles=2\r\nDeficonfiles1=C:\\_qvex\\default1.qsd\r\n");
    // Two defaults are announced but the second has no key, so the call fails with 0. The list
    // still has its three entries, and the box count stays at 2 because the second argument is 0.
    EXPECT_EQ(ReinstallDefaultPresets(ctx_, 0), 0);
    EXPECT_EQ(Ini(ctx_, u"Count"), u"3");
    EXPECT_EQ(QvexModalRunsOf(QvexModalKind::MessageBox).size(), 2u);
}

// The refresh runs on a context of the interface library, whose dialogs it opens.
class DefaultPresetRefresh : public DialogEngineTest {
protected:
    // The sheet the user is in.
    void SetUp() override {
        DialogEngineTest::SetUp();
        if (HasFatalFailure()) return;
        SetActiveWindow(Host());
    }
    // Reads from the same file and section that PutIni writes, so a mark set there is the one the
    // refresh sees.
    std::u16string Ini(const std::u16string& key) {
        return Read(GetUserIniPath(ctx_), GetPrinterListSection(ctx_), key);
    }
    void PutIni(const std::u16string& key, const char16_t* value) {
        EXPECT_TRUE(WritePrivateProfileStringW(GetPrinterListSection(ctx_), key.c_str(), value, GetUserIniPath(ctx_)));
    }
    // Gives the mark kept in the printer's own data, or 0xFFFFFFFF when it cannot be read. The
    // tests expect a stored mark to be 1, so the two cannot be confused.
    DWORD Data() {
        DWORD value = 0, type = 0, needed = 0;
        if (GetPrinterDataW(ctx_->printer, u"PresetRefresh", &type, reinterpret_cast<BYTE*>(&value), sizeof value,
                            &needed) != ERROR_SUCCESS)
            return 0xFFFFFFFF;
        EXPECT_EQ(type, static_cast<DWORD>(REG_DWORD));
        return value;
    }
};

TEST_F(DefaultPresetRefresh, RunsOnceUntilItsMarkIsCleared) {
    DWORD forcedDuringDialog = 0;
    // The forced state lasts only while the dialog is open, so it has to be noted before OK is
    // pressed: 1 inside the handler, 0 again once the refresh has returned.
    QvexAnswerWith(QvexModalKind::Dialog, [&](HWND dialog) {
        forcedDuringDialog = GetDialogEngineState(ctx_)->forcedOptions;
        QvexPressControl(dialog, IDOK);
    });
    EXPECT_EQ(RefreshDefaultPresets(ctx_, 0), 1);
    const auto boxes = QvexModalRunsOf(QvexModalKind::MessageBox);
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_NE(boxes[0].style & MB_ICONINFORMATION, 0u);
    WCHAR notice[1025] = {};
    LoadMessageText(ctx_, 7004, notice, 1025, FALSE);
    EXPECT_EQ(boxes[0].text, notice);
    const auto dialogs = QvexModalRunsOf(QvexModalKind::Dialog);
    ASSERT_EQ(dialogs.size(), 1u);
    EXPECT_EQ(dialogs[0].templateId, 1011u);
    EXPECT_EQ(forcedDuringDialog, 1u);
    EXPECT_EQ(GetDialogEngineState(ctx_)->forcedOptions, 0u);
    // A completed refresh leaves its mark in two places, the user's ini file and the printer data.
    EXPECT_EQ(Ini(u"PresetRefresh"), u"1");
    EXPECT_EQ(Data(), 1u);

    // With the mark set, all three kinds succeed at once. The total stays at 2, the one notice and
    // the one dialog of the first run.
    for (int kind : {0, 1, 2}) EXPECT_EQ(RefreshDefaultPresets(ctx_, kind), 1);
    EXPECT_EQ(QvexModalRuns().size(), 2u);

    // With the package installed the device sheet skips the refresh and the document
    // sheet refreshes without asking.
    PutIni(u"PresetRefresh", u"0");
    // Only the ini mark was cleared, while the printer data still holds 1. The refresh below runs
    // all the same, so the ini mark is the one that decides.
    PutIni(u"PackInstallDone", u"1");
    // Kind 2 comes first because it leaves the mark at 0; had kind 0 run before it, the mark would
    // be set and the skip could not be seen.
    EXPECT_EQ(RefreshDefaultPresets(ctx_, 2), 1);
    EXPECT_EQ(Ini(u"PresetRefresh"), u"0");
    EXPECT_EQ(RefreshDefaultPresets(ctx_, 0), 1);
    EXPECT_EQ(Ini(u"PresetRefresh"), u"1");
    EXPECT_EQ(QvexModalRuns().size(), 2u);
}

TEST_F(DefaultPresetRefresh, InstalledOptionsNotConfirmedChangeNothing) {
    QvexAnswerDialog(IDCANCEL);
    // The result is 1 although the dialog was cancelled, so callers cannot tell from it whether a
    // refresh took place; only the marks show that. Neither is written here.
    EXPECT_EQ(RefreshDefaultPresets(ctx_, 0), 1);
    EXPECT_EQ(QvexModalRunsOf(QvexModalKind::Dialog).size(), 1u);
    EXPECT_EQ(Ini(u"PresetRefresh"), u"<none>");
    EXPECT_EQ(Data(), 0xFFFFFFFFu);
}

TEST_F(DefaultPackages, CombinedFilesAreSplitIntoEachListedFile) {
    const std::string combined = "C:\\_qvex\\combined.qsd";
    // The driver's ini names the package by its bare file name, and the package is placed in the
    // same directory.
    PutFile(std::u16string(kDriverDir) + u"RI6RO172.ini", "[us]\r\nDefaultQst=package.qst\r\n");
    PutFile(std::u16string(kDriverDir) + u"package.qst",
            "[us]\r\nDeficonfiles0=" + combined + "\r\nNumDeficonfiles=2\r\nDeficonfiles1=C:\\_qvex\\p1.qsd\r\n"
            "Deficonfiles2=C:\\_qvex\\p2.qsd\r\nDefqualityfiles0=" + combined + "\r\nNumDefqualityfiles=1\r\n"
            "Defqualityfiles1=C:\\_qvex\\q1.qsd\r\n");
    PutFile(u"C:\\_qvex\\combined.qsd",
            "[conditionp1.qsd]\r\nConditionOption0_0=A4\r\n[disablep1.qsd]\r\nOther driver=1\r\n"
            "[usp1.qsd]\r\nsetname=One\r\n[usp2.qsd]\r\nsetname=Two\r\n"
            "[usq1.qsd]\r\nqualityname=Fine\r\n[conditionq1.qsd]\r\nConditionOption0_0=A3\r\n");

    // Each target's bare file name is the tail of its section names in the combined file:
    // [usp1.qsd] becomes [us] in p1.qsd, and [conditionp1.qsd] becomes [condition]. Entry 0 of
    // each list names the combined file, and the targets start at 1.
    EXPECT_TRUE(SplitCombinedDefaultFiles(ctx_));
    const std::u16string p1 = u"C:\\_qvex\\p1.qsd", p2 = u"C:\\_qvex\\p2.qsd", q1 = u"C:\\_qvex\\q1.qsd";
    EXPECT_EQ(Read(p1, u"condition", u"ConditionOption0_0"), u"A4");
    EXPECT_EQ(Read(p1, u"disable", u"Other driver"), u"1");
    EXPECT_EQ(Read(p1, u"us", u"setname"), u"One");
    EXPECT_EQ(Read(p2, u"us", u"setname"), u"Two");
    // The second preset has no condition section of its own and must not receive that of the
    // first.
    EXPECT_EQ(Read(p2, u"condition", u"ConditionOption0_0"), u"<none>");
    EXPECT_EQ(Read(q1, u"us", u"qualityname"), u"Fine");
    // The combined file does hold a condition section for q1.qsd, but a quality file is given only
    // its language section.
    EXPECT_EQ(Read(q1, u"condition", u"ConditionOption0_0"), u"<none>");
}

TEST_F(DefaultPackages, ASplitReadsAListOnlyAsFarAsTheInstallersDo) {
    // Counts no list can hold: the split ends where the installers stop reading.
    PutFile(std::u16string(kDriverDir) + u"RI6RO172.ini", "[us]\r\nDefaultQst=package.qst\r\n");
    // The announced count is the largest a signed 32-bit number can hold, so a loop that trusted
    // it would run for a very long time. Entry 65535 does exist, to show that reading ends before
    // it.
    PutFile(std::u16string(kDriverDir) + u"package.qst",
            "[us]\r\nDeficonfiles0=C:\\_qvex\\combined.qsd\r\nNumDeficonfiles=2147483647\r\n"
            "Deficonfiles1=C:\\_qvex\\p1.qsd\r\nDeficonfiles65535=C:\\_qvex\\far.qsd\r\n");
    PutFile(u"C:\\_qvex\\combined.qsd", "[usp1.qsd]\r\nsetname=One\r\n[usfar.qsd]\r\nsetname=Far\r\n");
    EXPECT_TRUE(SplitCombinedDefaultFiles(ctx_));
    EXPECT_EQ(Read(u"C:\\_qvex\\p1.qsd", u"us", u"setname"), u"One");
    // The combined file has a section for far.qsd, so its absence here comes from the reading
    // limit and not from a lack of data.
    EXPECT_EQ(Read(u"C:\\_qvex\\far.qsd", u"us", u"setname"), u"<none>");
}

}  // namespace
