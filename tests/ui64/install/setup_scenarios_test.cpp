// Setup scenarios: storing a settings file leaves a time-stamped package folder with
// copies of the stored presets and quality entries and a list file beside the user's
// file; deleting the file removes the folder again, and only a folder of the
// driver's own.

#include <gtest/gtest.h>

#include <string>

#include "core/store/settings_files.h"
#include "platform/files.h"
#include "platform/links.h"
#include "platform/profile.h"
#include "platform/system.h"
#include "tests/support/persistence_fixture.h"
#include "ui64/base/driver_values.h"
#include "ui64/install/setup_scenarios.h"

namespace {

// Drives the making and removal of a setup scenario, the package folder that accompanies a stored
// settings file. The clock is fixed, so folder names and file codes can be worked out in advance
// and compared exactly. Storing runs in three steps: a backup path is made, the settings are
// exported to it, and the scenario export adds the presets, quality entries and list file. Removal
// starts from the user's file name, finds the list file beside it and follows the path it names,
// and the later tests probe what it must leave alone.
const std::u16string kUserFolder = u"C:\\Work";
const std::u16string kUserFile = kUserFolder + u"\\office.qst";
// The third field of SYSTEMTIME is the day of the week, so the day of the month is 14; as digits
// the whole time reads 20261214102030.
constexpr SYSTEMTIME kNow = {2026, 12, 1, 14, 10, 20, 30, 0};

std::u16string Code(LONG value) {
    // One character more than the code has digits, for the terminating zero.
    WCHAR text[kScenarioCodeLength + 1];
    FormatBase36Code(value, text);
    return text;
}

// The code of a time by the second form of the rule.
LONG SecondForm(const SYSTEMTIME& t) {
    // A month counts as 31 days, or 744 hours, and a year as 12 of them, or 8928. The constant is
    // 1970 * 8928 + 744 + 24, the hours of the first hour of 1970, so that moment gives 0.
    const LONGLONG v = ((static_cast<LONGLONG>(t.wMonth) * 744 + t.wYear * 8928LL + t.wDay * 24 + t.wHour - 17588928) * 60 +
                        t.wMinute) * 60 + t.wSecond;
    // The sum is formed in 64 bits and cut to its low 32, so late times come out negative instead
    // of overflowing.
    return static_cast<LONG>(static_cast<DWORD>(v));
}

std::u16string Read(const std::u16string& file, const std::u16string& section, const std::u16string& key) {
    WCHAR text[600] = {};
    GetPrivateProfileStringW(section.c_str(), key.c_str(), u"<none>", text, 600, file.c_str());
    return text;
}

class SetupScenario : public PersistenceTest {
protected:
    void SetUp() override {
        PersistenceTest::SetUp();
        ctx_ = Make();
        ASSERT_NE(ctx_, nullptr);
        // Everything named after the time depends on this, so it must be set before a path is
        // made.
        QvexSetLocalTime(kNow);
        MakeFolder(kUserFolder);
        for (int slot = 0; slot < 10; ++slot) PutIni(ctx_, u"qdmFreeSizeName", u"Size", u"FreeSize" + Digits(slot) + u"us");
    }
    // `presets` stored presets and one quality entry, each with a file of its own.
    void StoreLists(int presets) {
        // Each preset stores its own index in qdmNUPLine, which lets a test tell from which file a
        // copy was made.
        for (int i = 0; i < presets; ++i) {
            const std::u16string file = u"C:\\_qvex\\p" + Digits(i) + u".qst";
            PutFile(file, "[VORNA Lineo 520 QVEX]\r\nqdmNUPLine=" + std::to_string(i) + "\r\n");
            PutIni(ctx_, u"PresetList" + Digits(i), file.c_str());
            PutIni(ctx_, u"PresetList" + Digits(i) + u"Name", (u"Preset " + Digits(i)).c_str());
        }
        // Writes preset 0 once more, now with a condition section, to show that sections besides
        // the printer's are carried over.
        PutFile(u"C:\\_qvex\\p0.qst", "[VORNA Lineo 520 QVEX]\r\nqdmNUPLine=0\r\n[condition]\r\nConditionOption0_0=A4\r\n");
        PutIni(ctx_, u"Count", Digits(presets).c_str());
        PutFile(u"C:\\_qvex\\fine.qst", "[VORNA Lineo 520 QVEX]\r\nqdmResolution=2\r\n");
        PutIni(ctx_, u"QualityList0", u"C:\\_qvex\\fine.qst");
        PutIni(ctx_, u"QualityList0Name", u"Fine");
        PutIni(ctx_, u"QualityCount", u"1");
    }
    // The dialog's store order; the package path.
    std::u16string Store() {
        WCHAR package[MAX_PATH];
        // The path comes first because both exports are given it. The settings are exported before
        // the scenario export, which receives the same package file.
        EXPECT_NE(MakeScenarioBackupPath(kUserFile.c_str(), package, ctx_), 0);
        EXPECT_EQ(ExportSettingsFile(printer_, package, kQstLanguageExport, ctx_), 1);
        EXPECT_EQ(ExportSetupScenario(kUserFile.c_str(), package, ctx_), 1);
        return package;
    }

    SettingsContext* ctx_ = nullptr;
};

// The counters have six digits, 0 to 9 and then A to Z, and are changed in place. Counting up
// carries from the right, as in 00000Z to 000010, and ZZZZZZ wraps to 000000; counting down must
// undo each step.
TEST(ScenarioCodes, Base36CountersCarryAndBorrow) {
    struct { const char16_t* before; const char16_t* up; } cases[] = {
        {u"000000", u"000001"}, {u"000009", u"00000A"}, {u"00000Z", u"000010"},
        {u"0ZZZZZ", u"100000"}, {u"ZZZZZZ", u"000000"}, {u"A9B8ZZ", u"A9B900"},
    };
    for (auto c : cases) {
        std::u16string text = c.before;
        IncrementBase36Counter(text.data());
        EXPECT_EQ(text, c.up) << std::string(c.before, c.before + 6);
        DecrementBase36Counter(text.data());
        EXPECT_EQ(text, c.before);
    }
    EXPECT_EQ(Code(0), u"000000");
    // 1306 is 1 * 1296 + 0 * 36 + 10, and the digit for 10 is A.
    EXPECT_EQ(Code(36 * 36 + 10), u"00010A");
    // As an unsigned number this is 4294967295, or 1Z141Z3 in base 36; the leading seventh digit
    // is dropped.
    EXPECT_EQ(Code(-1), u"Z141Z3");  // taken as unsigned, the six low digits
}

TEST(ScenarioCodes, TimeCodeCountsThirtyOneDayMonths) {
    // The dates cover the zero point, a leap day and a value past the signed range: the last one
    // is 2185574399 seconds, more than 2147483647, so its code is negative.
    const SYSTEMTIME dates[] = {{1970, 1, 4, 1, 0, 0, 0, 0}, {2000, 2, 2, 29, 23, 59, 59, 0}, kNow,
                                {2037, 12, 4, 31, 23, 59, 59, 0}};
    for (const SYSTEMTIME& d : dates) EXPECT_EQ(TimeToScenarioCode(&d), SecondForm(d)) << d.wYear;
    EXPECT_EQ(TimeToScenarioCode(&dates[0]), 0);
}

TEST_F(SetupScenario, PackageListsTwelvePresetCopiesByBase36Digit) {
    StoreLists(12);
    const std::u16string package = Store();
    const std::u16string code = Code(SecondForm(kNow));
    // The folder is named after the fourteen digits of the time and the user's file name without
    // its extension.
    const std::u16string folder = u"C:\\_qvex\\qvex\\20261214102030office\\";
    ASSERT_EQ(package, folder + u"R" + code + u"1.qsb");

    // Copy n takes the digit n - 1: the tenth ends in 9, the eleventh in A and the twelfth in B.
    const char16_t digits[] = u"0123456789AB";
    EXPECT_EQ(Read(package, u"us", u"NumDeficonfiles"), u"12");
    for (int n = 1; n <= 12; ++n) {
        const std::u16string copy = u"R" + code + std::u16string(1, digits[n - 1]) + u".qsd";
        // The list keys count in decimal from 1, while the file names count in base 36 from 0, so
        // Deficonfiles12 names the file ending in B.
        EXPECT_EQ(Read(package, u"us", u"Deficonfiles" + Digits(n)), u"%sysdir%" + copy) << n;
        EXPECT_EQ(Read(folder + copy, u"us", u"setname"), u"Preset " + Digits(n - 1));
        EXPECT_EQ(Read(folder + copy, u"us", u"qdmNUPLine"), Digits(n - 1));
        EXPECT_EQ(Read(folder + copy, u"ScenarioInstallData", u"DriverType"), u"QVEX");
    }
    EXPECT_EQ(Read(folder + u"R" + code + u"0.qsd", u"condition", u"ConditionOption0_0"), u"A4");

    std::u16string next = code;
    // Quality copies use the code after the presets' one and start again at 0, which keeps the two
    // groups of names apart.
    IncrementBase36Counter(next.data());
    const std::u16string quality = u"R" + next + u"0.qsq";
    EXPECT_EQ(Read(package, u"us", u"Defqualityfiles1"), u"%sysdir%" + quality);
    EXPECT_EQ(Read(folder + quality, u"us", u"qualityname"), u"Fine");
    EXPECT_EQ(Read(package, u"FreeSize9us", u"qdmFreeSizeName"), u"Size");
    EXPECT_EQ(Read(package, u"ScenarioInstallData", u"DefaultQstName"), kUserFile);

    const std::u16string list = kUserFolder + u"\\office.lst";
    EXPECT_EQ(Read(list, u"ScenarioInstallData", u"DefaultQst"), package);
    EXPECT_EQ(Read(list, u"ScenarioInstallData", u"OtherFiles12"), folder + u"R" + code + u"B.qsd");
    // The list goes on counting after the twelve presets, so the quality file is number 13.
    EXPECT_EQ(Read(list, u"ScenarioInstallData", u"OtherFiles13"), folder + quality);
    EXPECT_EQ(Read(kUserFile, u"ScenarioInstallData", u"DrvInst"), u"VORNA Lineo 520 QVEX");

    // Deleting the settings file takes its scenario with it.
    ASSERT_TRUE(DeleteFileW(kUserFile.c_str()));
    EXPECT_EQ(RemoveScenarioBackup(kUserFile.c_str()), 1);
    EXPECT_EQ(GetFileAttributesW(folder.c_str()), INVALID_FILE_ATTRIBUTES);
    EXPECT_EQ(FileText(list), "<missing>");
}

// The second call must return the same path, not move on to another code, as long as the time has
// not changed.
TEST_F(SetupScenario, ExportsInOneSecondShareTheirFolderAndCode) {
    WCHAR first[MAX_PATH], second[MAX_PATH];
    EXPECT_NE(MakeScenarioBackupPath(kUserFile.c_str(), first, ctx_), 0);
    EXPECT_NE(MakeScenarioBackupPath(kUserFile.c_str(), second, ctx_), 0);
    EXPECT_EQ(std::u16string(first), std::u16string(second));
}

TEST_F(SetupScenario, LongNamesAreCutToFitAndNoRoomMakesNoScenario) {
    const std::u16string name(300, u'n');
    WCHAR package[MAX_PATH];
    ASSERT_NE(MakeScenarioBackupPath((kUserFolder + u"\\" + name + u".qst").c_str(), package, ctx_), 0);
    const std::u16string path = package;
    EXPECT_EQ(path.size(), static_cast<size_t>(MAX_PATH - 1));
    // The shared part C:\_qvex\qvex has 13 characters, which is the expected position. With 15 for
    // the backslash and time, 218 for the cut name and 13 for the backslash and file name, the
    // path has 259 characters, and MAX_PATH also holds the terminator.
    EXPECT_EQ(path.find(u"\\20261214102030" + std::u16string(260 - 34 - 8, u'n') + u"\\R"), 13u);

    // A shared folder that leaves no room: no scenario, and no name cut to a negative length.
    const std::u16string deep = u"C:\\" + std::u16string(240, u'd');
    ASSERT_EQ(WriteDriverRegistryString(u"_QVEXDirectory", deep.c_str(),
                                        static_cast<DWORD>((deep.size() + 1) * sizeof(char16_t))), 1);
    package[0] = u'x';
    EXPECT_EQ(MakeScenarioBackupPath(kUserFile.c_str(), package, ctx_), 0);
    // The buffer held an x before the call, so the empty text shows that a refusal clears it.
    EXPECT_EQ(package[0], 0);
}

TEST_F(SetupScenario, AStampLargerThanTheFirstBufferIsCopiedWhole) {
    StoreLists(1);
    std::string stamp = "[Stamp0us]\r\n";
    for (int i = 0; i < 2500; ++i) stamp += "wdmWmText" + std::to_string(i) + "=abcdefghij\r\n";
    PutFile(u"C:\\_qvex\\stamp.ini", stamp);
    WCHAR lines[65536];
    // The 2500 entries take about 61000 characters with their terminators: more than 32767, so a
    // first buffer of that size is too small, and less than the 65536 offered here.
    ASSERT_GT(GetPrivateProfileSectionW(u"Stamp0us", lines, 65536, u"C:\\_qvex\\stamp.ini"), 32767u);
    ASSERT_TRUE(WritePrivateProfileSectionW(u"Stamp0us", lines, GetUserIniPath(ctx_)));
    PutIni(ctx_, u"StampCount", u"1", u"us");

    const std::u16string package = Store();
    EXPECT_EQ(Read(package, u"us", u"StampCount"), u"1");
    EXPECT_EQ(Read(package, u"Stamp0us", u"wdmWmText0"), u"abcdefghij");
    // The last key arrives as well as the first, so the section was not cut at the buffer's end.
    EXPECT_EQ(Read(package, u"Stamp0us", u"wdmWmText2499"), u"abcdefghij");
}

TEST_F(SetupScenario, DeletingRemovesOnlyTheDriversOwnScenarioFolders) {
    // No list file: nothing else goes.
    PutFile(kUserFile, "[x]\r\n");
    PutFile(kUserFolder + u"\\other.txt", "keep");
    EXPECT_EQ(RemoveScenarioBackup(kUserFile.c_str()), 1);
    EXPECT_EQ(FileText(kUserFolder + u"\\other.txt"), "keep");

    // A list file naming the driver folder removes nothing there, only itself.
    const std::u16string model = std::u16string(kDriverDir) + u"QVL520.QPD";
    const std::string before = FileText(model);
    const std::u16string list = kUserFolder + u"\\office.lst";
    // The first path lies outside the scenario root. The second begins with it but climbs out
    // through the parent steps, so comparing the beginning is not enough. The third lies directly
    // in the root, so removing its folder would take the root itself.
    const std::u16string hostile[] = {model, u"C:\\_qvex\\qvex\\..\\..\\Windows\\System32\\spool\\drivers\\x64\\3\\x",
                                      u"C:\\_qvex\\qvex\\x"};
    for (const std::u16string& target : hostile) {
        PutFile(list, "[ScenarioInstallData]\r\nDefaultQst=" + std::string(target.begin(), target.end()) + "\r\n");
        EXPECT_EQ(RemoveScenarioBackup(kUserFile.c_str()), 1);
        EXPECT_EQ(FileText(list), "<missing>");
        EXPECT_EQ(FileText(model), before);
    }
    EXPECT_NE(GetFileAttributesW(u"C:\\_qvex"), INVALID_FILE_ATTRIBUTES);
}

TEST_F(SetupScenario, OnlyALineEndingAtLineFeedNamesTheBackupExactly) {
    // The list's line ends only at LF; blanks at its end (a CR among them) are
    // trimmed, but a lone CR followed by more text makes another name, here one in a
    // folder that does not exist, so nothing is removed.
    const struct { const char* after; bool removed; } cases[] = {
        {"", true}, {"\r\n", true}, {"\r", true}, {"  \t\r\n", true}, {"\nOther=1\r\n", true},
        {"\r\\y", false}, {"\r\\sub\\z\r\n", false},
    };
    for (const auto& c : cases) {
        WCHAR backup[MAX_PATH] = {};
        // The fixed clock gives the same path in each round, so the package is written anew before
        // every removal.
        ASSERT_NE(MakeScenarioBackupPath(kUserFile.c_str(), backup, ctx_), 0);
        PutFile(backup, "package");
        PutFile(kUserFile, "[x]\r\n");
        const std::u16string name(backup);
        PutFile(kUserFolder + u"\\office.lst",
                "[ScenarioInstallData]\r\nDefaultQst=" + std::string(name.begin(), name.end()) + c.after);
        EXPECT_EQ(RemoveScenarioBackup(kUserFile.c_str()), 1);
        EXPECT_EQ(GetFileAttributesW(backup) == INVALID_FILE_ATTRIBUTES, c.removed) << c.after;
        // Where the removal had to leave the folder, it is cleared here so that the next case
        // starts without it.
        if (!c.removed) RemoveFolderOfFile(backup);
    }
}

TEST_F(SetupScenario, FolderRemovalDeletesLinksAsLinks) {
    PutFile(u"C:\\Keep\\target.txt", "target");
    // Read-only, so that the check further down also notices an attribute changed through the
    // link.
    ASSERT_TRUE(SetFileAttributesW(u"C:\\Keep\\target.txt", FILE_ATTRIBUTE_READONLY));
    PutFile(u"C:\\_qvex\\qvex\\s\\R0000001.qsb", "package");
    ASSERT_TRUE(CreateSymbolicLinkW(u"C:\\_qvex\\qvex\\s\\link.txt", u"C:\\Keep\\target.txt", 0));
    // A link to a folder is the riskier kind: walking into it would delete the files of C:\Keep.
    ASSERT_TRUE(CreateSymbolicLinkW(u"C:\\_qvex\\qvex\\s\\dir", u"C:\\Keep", SYMBOLIC_LINK_FLAG_DIRECTORY));

    EXPECT_NE(RemoveFolderOfFile(u"C:\\_qvex\\qvex\\s\\R0000001.qsb"), 0);
    EXPECT_EQ(GetFileAttributesW(u"C:\\_qvex\\qvex\\s"), INVALID_FILE_ATTRIBUTES);
    EXPECT_EQ(FileText(u"C:\\Keep\\target.txt"), "target");
    EXPECT_NE(GetFileAttributesW(u"C:\\Keep\\target.txt") & FILE_ATTRIBUTE_READONLY, 0u);

    // A scenario folder that is itself a link is not walked.
    ASSERT_TRUE(CreateSymbolicLinkW(u"C:\\_qvex\\qvex\\t", u"C:\\Keep", SYMBOLIC_LINK_FLAG_DIRECTORY));
    // The folder of this file is the link itself, so the call returns 0 and the linked folder
    // keeps its file.
    EXPECT_EQ(RemoveFolderOfFile(u"C:\\_qvex\\qvex\\t\\target.txt"), 0);
    EXPECT_EQ(FileText(u"C:\\Keep\\target.txt"), "target");
}

TEST_F(SetupScenario, ListFilesSitBesideTheUserFile) {
    // An extension of any length is replaced, and a name without one gets .lst added. The dot in
    // a.b belongs to the folder and must not be taken for the start of an extension.
    struct { const char16_t* user; const char16_t* list; } cases[] = {
        {u"C:\\a\\b.qst", u"C:\\a\\b.lst"}, {u"C:\\a\\b.q", u"C:\\a\\b.lst"},
        {u"C:\\a.b\\settings", u"C:\\a.b\\settings.lst"}, {u"plain", u"plain.lst"},
    };
    for (auto c : cases) {
        WCHAR list[MAX_PATH];
        EXPECT_EQ(MakeScenarioListPath(c.user, list), 1);
        EXPECT_EQ(std::u16string(list), c.list);
    }
}

TEST_F(SetupScenario, PrinterInformationKeyIsCopiedWhenPresent) {
    PutFile(u"C:\\_qvex\\from.ini", "[PrinterInformation]\r\nVORNAINFO=Floor 3\r\n");
    PutFile(u"C:\\_qvex\\to.ini", "[PrinterInformation]\r\nVORNAINFO=old\r\n");
    // A source without the key still returns 1 and leaves the target's value alone; only a value
    // that exists replaces the old one.
    EXPECT_EQ(CopyPrinterInformationKey(u"C:\\_qvex\\none.ini", u"C:\\_qvex\\to.ini"), 1);
    EXPECT_EQ(Read(u"C:\\_qvex\\to.ini", u"PrinterInformation", u"VORNAINFO"), u"old");
    EXPECT_EQ(CopyPrinterInformationKey(u"C:\\_qvex\\from.ini", u"C:\\_qvex\\to.ini"), 1);
    EXPECT_EQ(Read(u"C:\\_qvex\\to.ini", u"PrinterInformation", u"VORNAINFO"), u"Floor 3");
}

}  // namespace
