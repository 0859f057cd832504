// Per-user data: when the per-user INI needs the terminal-server correction, which
// list paths it repoints, the LocalLow move's markers, list entries that are not plain
// file names kept out of the per-user folder, and list sections copied whole.

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "core/store/paths.h"
#include "platform/profile.h"
#include "tests/support/persistence_fixture.h"
#include "ui64/base/interface_paths.h"
#include "ui64/install/data_folders.h"
#include "ui64/install/install_files.h"
#include "ui64/install/user_data.h"

namespace {

// These tests check how per-user settings are created, repointed and filled from the shared ones,
// using real INI and list files. The fixture works out the per-user folder and INI path. A test
// then writes entries with Put, calls one of the user data functions and compares what Read finds
// afterwards. The per-user INI also holds the "done" markers, so within a test the order of writes
// decides which state the next call sees.
const std::u16string kSharedIni = u"C:\\_qvex\\ZQ6AE170.ini";

std::u16string Read(const std::u16string& file, const std::u16string& key,
                    const std::u16string& section = kPrinterSection) {
    WCHAR text[300] = {};
    GetPrivateProfileStringW(section.c_str(), key.c_str(), u"<none>", text, 300, file.c_str());
    return text;
}

class UserData : public PersistenceTest {
protected:
    // The base set-up runs first because the path functions need printer_. The folder is created
    // here because WritePrivateProfileStringW makes a missing file but not a missing folder.
    void SetUp() override {
        PersistenceTest::SetUp();
        WCHAR folder[MAX_PATH] = {}, ini[MAX_PATH] = {};
        ASSERT_TRUE(GetUserDataFolder(folder, MAX_PATH, printer_));
        // Index 0 gives the shared INI and index 1 the per-user one. Both use the same buffer, so
        // userIni_ must be taken after the second call.
        ASSERT_TRUE(BuildUserSettingsIniPath(ini, MAX_PATH, 0, printer_, nullptr));
        ASSERT_EQ(std::u16string(ini), kSharedIni);
        ASSERT_TRUE(BuildUserSettingsIniPath(ini, MAX_PATH, 1, printer_, nullptr));
        userFolder_ = folder;
        userIni_ = ini;
        std::filesystem::create_directories(HostPath(userFolder_));
    }
    // A failed ASSERT in here ends Put but not the calling test, which goes on with the entry
    // missing.
    static void Put(const std::u16string& file, const std::u16string& key, const std::u16string& value,
                    const std::u16string& section = kPrinterSection) {
        ASSERT_TRUE(WritePrivateProfileStringW(section.c_str(), key.c_str(), value.c_str(), file.c_str()));
    }
    static bool Exists(const std::u16string& path) { return std::filesystem::exists(HostPath(path)); }

    // Holds no trailing backslash; the tests add it before a file name.
    std::u16string userFolder_;
    std::u16string userIni_;
};

TEST_F(UserData, TheCorrectionIsDueOnlyForAPerUserIniWithLists) {
    EXPECT_EQ(CheckTsIniCorrection(printer_, nullptr), kTsIniFailed);  // no printer name to build paths with
    PRINTER_INFO_2W info{};
    // pPrinterName is a pointer to writable text, so the name lives in a string that stays alive
    // as long as info is used.
    std::u16string name = kPrinterSection;
    info.pPrinterName = name.data();
    EXPECT_EQ(CheckTsIniCorrection(printer_, &info), kTsIniFirstUse);  // no per-user INI
    Put(userIni_, u"Other", u"1");
    EXPECT_EQ(CheckTsIniCorrection(printer_, &info), kTsIniFirstUse);  // neither "Count" nor the marker
    Put(userIni_, u"Count", u"1");
    EXPECT_EQ(CheckTsIniCorrection(printer_, &info), kTsIniCorrectionDue);
    // "Count" is still in the INI, so this shows that the marker outweighs it: the answer moves
    // from due to done.
    Put(userIni_, u"TSIniCorrectDone", u"1");
    EXPECT_EQ(CheckTsIniCorrection(printer_, &info), kTsIniDone);
}

TEST_F(UserData, TheCorrectionRepointsOnlyPathsIntoTheSharedFolder) {
    // The second section shows that the whole list file reaches the user folder, not just the
    // printer's section.
    PutFile(u"C:\\_qvex\\mine.qsr", "[VORNA Lineo 520 QVEX]\r\nqdmCopies=3\r\n[condition]\r\nc=1\r\n");
    Put(userIni_, u"Count", u"2");
    // The entry outside the shared folder comes first, so leaving it alone must not stop the loop
    // before entry 1.
    Put(userIni_, u"PresetList0", u"C:\\Elsewhere\\theirs.qsr");
    Put(userIni_, u"PresetList0Name", u"Theirs");
    Put(userIni_, u"PresetList1", u"C:\\_qvex\\mine.qsr");
    Put(userIni_, u"PresetList1Name", u"Mine");
    PRINTER_INFO_2W info{};
    std::u16string name = kPrinterSection;
    info.pPrinterName = name.data();
    EXPECT_EQ(CorrectTsIniPaths(printer_, &info), kTsIniDone);
    EXPECT_EQ(Read(userIni_, u"TSIniCorrectDone"), u"1");
    EXPECT_EQ(Read(userIni_, u"PresetList0"), u"C:\\Elsewhere\\theirs.qsr");
    // The file name stays and the folder changes: C:\_qvex\mine.qsr becomes mine.qsr under
    // userFolder_.
    const std::u16string moved = userFolder_ + u"\\mine.qsr";
    EXPECT_EQ(Read(userIni_, u"PresetList1"), moved);
    EXPECT_EQ(Read(moved, u"qdmCopies"), u"3");
    EXPECT_EQ(Read(moved, u"c", u"condition"), u"1");
}

TEST_F(UserData, ALocalLowIniWithoutThePrinterSectionStillMarksThePrinterPartDone) {
    WCHAR lowFolder[MAX_PATH] = {};
    ASSERT_TRUE(GetLocalLowFolder(lowFolder, MAX_PATH));
    // The file exists but has nothing for this printer. The move still answers 1 and writes its
    // marker, and the other section's "Count" is not brought over.
    PutFile(std::u16string(lowFolder) + u"\\_qvex\\ZQ6AE170.ini", "[Another printer]\r\nCount=0\r\n");
    PRINTER_INFO_2W info{};
    std::u16string name = kPrinterSection;
    info.pPrinterName = name.data();
    EXPECT_EQ(MoveLocalLowUserData(printer_, &info), 1);
    EXPECT_EQ(Read(userIni_, u"LocalLowCorrectDone"), u"1");
    EXPECT_EQ(Read(userIni_, u"Count"), u"<none>");
}

TEST_F(UserData, ListEntriesThatAreNotPlainFileNamesStayOutOfTheUserFolder) {
    PutFile(u"C:\\_qvex\\good.qsd", "[us]\r\nqdmCopies=2\r\n");
    PutFile(u"C:\\_qvex\\good.qsr", "[VORNA Lineo 520 QVEX]\r\nqdmCopies=2\r\n");
    PutFile(u"C:\\_qvex\\batch.qst", "[us]\r\n");
    Put(kSharedIni, u"BatchInstQst", u"C:\\_qvex\\batch.qst");
    Put(kSharedIni, u"Count", u"2");
    // The last part of this path is "..", which joined to the user folder would name its parent
    // instead of a file inside it.
    Put(kSharedIni, u"PresetList0", u"C:\\_qvex\\..");
    Put(kSharedIni, u"PresetList1", u"C:\\_qvex\\good.qsr");
    EXPECT_NE(CopySharedListsToUserFolder(printer_), 0);
    EXPECT_TRUE(Exists(userFolder_ + u"\\good.qsd"));
    // The answer is 0 here and also when nothing is applied, so the test has to look at the INI to
    // see what happened.
    EXPECT_EQ(ApplyBatchInstQstLists(printer_, nullptr), 0);
    EXPECT_EQ(Read(userIni_, u"PresetList0"), u"<none>");
    // The accepted entry keeps its number 1; it does not move up into the place of the refused
    // entry 0.
    EXPECT_EQ(Read(userIni_, u"PresetList1"), userFolder_ + u"\\good.qsr");
    // Nothing landed beside the per-user folder.
    const std::filesystem::path parent = std::filesystem::path(HostPath(userFolder_)).parent_path();
    // The parent holds the per-user folder itself, so directories are expected and a plain file
    // would be a stray copy.
    for (const auto& entry : std::filesystem::directory_iterator(parent))
        EXPECT_TRUE(entry.is_directory()) << entry.path();
}

TEST_F(UserData, AListSectionLargerThanTheFirstBufferIsCopiedWhole) {
    std::string big = "[VORNA Lineo 520 QVEX]\r\n";
    // The 3000 lines take 78,780 bytes and the section header 24, which makes 78,804 and clears
    // the 61440 checked below.
    for (int i = 0; i < 3000; ++i) big += "Key" + std::to_string(i) + "=value number " + std::to_string(i) + "\r\n";
    ASSERT_GT(big.size(), 61440u);
    PutFile(u"C:\\_qvex\\big.qsr", big);
    PutFile(u"C:\\_qvex\\batch.qst", "[us]\r\n");
    Put(kSharedIni, u"BatchInstQst", u"C:\\_qvex\\batch.qst");
    Put(kSharedIni, u"Count", u"1");
    Put(kSharedIni, u"PresetList0", u"C:\\_qvex\\big.qsr");
    EXPECT_EQ(ApplyBatchInstQstLists(printer_, nullptr), 0);
    const std::u16string copy = userFolder_ + u"\\big.qsr";
    EXPECT_EQ(Read(copy, u"Key0"), u"value number 0");
    // The last key is the one a cut copy would lose; Key0 alone would not show it.
    EXPECT_EQ(Read(copy, u"Key2999"), u"value number 2999");
}

// The list entries are there but "BatchInstQst" is not. The fixture creates the folder without an
// INI, so an existing userIni_ would mean that the call wrote something.
TEST_F(UserData, WithoutABatchSettingsFileNothingIsApplied) {
    Put(kSharedIni, u"Count", u"1");
    Put(kSharedIni, u"PresetList0", u"C:\\_qvex\\a.qsr");
    EXPECT_EQ(ApplyBatchInstQstLists(printer_, nullptr), 0);
    EXPECT_FALSE(Exists(userIni_));
}

}  // namespace
