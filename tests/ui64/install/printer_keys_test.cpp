// Per-printer keys, printer information and list repair: the driver INI's keys and
// lists reach each printer's user settings INI, and broken stored stamps and custom
// sizes are rebuilt from the package.

#include <gtest/gtest.h>

#include <string>

#include "core/settings/field_catalogue.h"
#include "core/settings/setting_id_names.h"
#include "core/store/ini_files.h"
#include "core/store/user_lists.h"
#include "platform/files.h"
#include "platform/handles.h"
#include "platform/profile.h"
#include "tests/support/persistence_fixture.h"
#include "ui64/install/printer_keys.h"
#include "ui64/install/printer_setup.h"

namespace {

// Verifies how values travel from the driver INI, and from a package file it names, into a
// printer's user settings INI or another target INI. The tests fill both sides with
// distinguishable values, run one setup step and read the result back, so each value shows its
// origin. Covered are the copied keys under the modes 0, 2, 3 and 4, the repair and copying of
// stamp lists, the version test that guards the copying, and the custom sizes.
const std::u16string kDriverIni = std::u16string(kDriverDir) + u"RI6RO172.ini";

class PrinterKeys : public PersistenceTest {
protected:
    void SetUp() override {
        PersistenceTest::SetUp();
        ctx_ = Make();
        ASSERT_NE(ctx_, nullptr);
        user_ = GetUserIniPath(ctx_);
    }
    // A null value deletes the key, which several tests use to make a gap; an empty string leaves
    // the key present with no value.
    static void Put(const std::u16string& file, const std::u16string& section, const std::u16string& key,
                    const char16_t* value) {
        WritePrivateProfileStringW(section.c_str(), key.c_str(), value, file.c_str());
    }
    static std::u16string Get(const std::u16string& file, const std::u16string& section, const std::u16string& key) {
        WCHAR text[600] = {};
        GetPrivateProfileStringW(section.c_str(), key.c_str(), u"<none>", text, 600, file.c_str());
        return text;
    }
    // Key names are looked up by field id, so the tests follow the field catalogue and need not
    // repeat its spelling.
    std::u16string Name(WORD id) const { return GetFieldName(ctx_, id); }
    std::u16string StampSection(int index) const {
        WCHAR section[kEntrySectionLength];
        // The returned string is built from the text before the local buffer goes out of scope.
        return FormatStampSection(section, index, ctx_);
    }
    // A complete text stamp: "1" for every number, `tag` in its texts.
    void PutStamp(const std::u16string& file, int index, const std::u16string& tag) {
        for (WORD id : kStampKeyIds) {
            const bool text = id == kId_wdmWmFontName || id == kId_wdmWmChar || id == kId_wdmWmCharName;
            // Image fields are written with an empty value instead of being left out, which is how
            // a text stamp looks when complete.
            const bool image = id == kId_wdmWmImage || id == kId_wdmWmImageName;
            Put(file, StampSection(index), Name(id), text ? tag.c_str() : image ? u"" : u"1");
        }
    }

    SettingsContext* ctx_ = nullptr;
    std::u16string user_;
};

TEST(DriverIniCopyKeyTable, TwentyTwoRowsEndedByAZeroRow) {
    // The kind of a row is used as an index, so a new kind above 4 needs a larger array.
    int kinds[5] = {};
    int rows = 0;
    for (const DriverIniCopyKey* row = kDriverIniCopyKeyTable; row->key != nullptr; ++row, ++rows) kinds[row->kind]++;
    EXPECT_EQ(rows, kDriverIniCopyKeyCount);
    EXPECT_EQ(kinds[0], 17);
    EXPECT_EQ(kinds[3], 2);
    // Pins two rows by position, so inserting or moving rows above them shows up here even when
    // the counts still agree.
    EXPECT_EQ(std::u16string(kDriverIniCopyKeyTable[17].key), u"PresetRefresh");
    EXPECT_EQ(std::u16string(kDriverIniCopyKeyTable[21].key), u"DrvDefPreviewPath");
}

// Mode 0 lets the driver INI win, even with an empty value. Mode 2 keeps the user's value where
// the driver INI defines the key and empties APIAPLInfo, which the test does not define there.
// Mode 3 stores the given path under two keys, and mode 4 removes one of them again.
TEST_F(PrinterKeys, ModeZeroTakesTheDriverValuesModeTwoKeepsTheUsers) {
    Put(kDriverIni, u"us", u"MergeKey", u"K1");
    Put(kDriverIni, u"us", u"MergeFilePath", u"");
    Put(kDriverIni, u"us", u"DrvDefJobMergePath2k", u"C:\\merge");
    PutIni(ctx_, u"MergeKey", u"mine");
    PutIni(ctx_, u"MergeFilePath", u"C:\\mine");
    PutIni(ctx_, u"APIAPLInfo", u"7");

    EXPECT_EQ(WritePrinterPathKeys(ctx_, 0, nullptr), 1);
    EXPECT_EQ(Ini(ctx_, u"MergeKey"), u"K1");
    EXPECT_EQ(Ini(ctx_, u"MergeFilePath"), u"") << "an empty driver value overwrites too";
    EXPECT_EQ(Ini(ctx_, u"DrvDefJobMergePath"), u"C:\\merge") << "read under its system suffix";
    EXPECT_EQ(Ini(ctx_, u"PresetRefresh"), u"0");

    // Mode 0 has just overwritten the user's MergeKey, so both values are set anew before mode 2
    // is tried.
    PutIni(ctx_, u"MergeKey", u"mine");
    PutIni(ctx_, u"APIAPLInfo", u"7");
    EXPECT_EQ(WritePrinterPathKeys(ctx_, 2, nullptr), 1);
    EXPECT_EQ(Ini(ctx_, u"MergeKey"), u"mine") << "the driver INI defines it";
    EXPECT_EQ(Ini(ctx_, u"APIAPLInfo"), u"");
    EXPECT_EQ(Ini(ctx_, u"PresetRefresh"), u"1");

    EXPECT_EQ(WritePrinterPathKeys(ctx_, 3, u"C:\\p.qsb"), 1);
    EXPECT_EQ(Ini(ctx_, u"DefaultQst"), u"C:\\p.qsb");
    EXPECT_EQ(Ini(ctx_, u"BatchInstQst"), u"C:\\p.qsb");
    EXPECT_EQ(WritePrinterPathKeys(ctx_, 4, nullptr), 1);
    EXPECT_EQ(Ini(ctx_, u"BatchInstQst"), u"<none>");
    EXPECT_EQ(Ini(ctx_, u"DefaultQst"), u"C:\\p.qsb");
}

// The rebuilding works in layers: the package's stamp sections come first and the user's own
// values go over them. A value the user lacks therefore shows the package's text, and whatever the
// user had stays on top.
TEST_F(PrinterKeys, AnIncompleteStampRebuildsAllFromPackageThenOwnSections) {
    Put(kDriverIni, u"us", u"StampCount", u"2");
    PutStamp(kDriverIni, 0, u"Pkg0");
    PutStamp(kDriverIni, 1, u"Pkg1");
    SetStampCount(ctx_, 2);
    PutStamp(user_, 0, u"Own0");
    PutStamp(user_, 1, u"Own1");
    // A text stamp needs no image name: nothing is rebuilt.
    ASSERT_TRUE(RepairUserLists(ctx_));
    EXPECT_EQ(Get(user_, StampSection(0), Name(kId_wdmWmFontName)), u"Own0");

    // Taking away one font name makes stamp 1 incomplete, which is enough to start the rebuilding.
    Put(user_, StampSection(1), Name(kId_wdmWmFontName), nullptr);
    ASSERT_TRUE(RepairUserLists(ctx_));
    EXPECT_EQ(Get(user_, StampSection(1), Name(kId_wdmWmFontName)), u"Pkg1") << "the package's value fills the gap";
    EXPECT_EQ(Get(user_, StampSection(1), Name(kId_wdmWmChar)), u"Own1") << "the stamp's own values stay";
    // Stamp 0 was complete and goes through the same rebuilding without losing its own text.
    EXPECT_EQ(Get(user_, StampSection(0), Name(kId_wdmWmChar)), u"Own0");
}

// Stamp sections that an older version or a hand edit left with only the kind, the
// text and the name (and no settings version) go through printer setup, which copies
// the package's lists into such a file and repairs incomplete stamps: every value the
// user's sections hold stays, the gaps are filled from the package, and the count is
// the user's, raised to the package's when lower.
TEST_F(PrinterKeys, SetupKeepsWhatPartialStampSectionsHold) {
    Put(kDriverIni, u"us", u"StampCount", u"5");
    // The index becomes a single character, so this way of naming works for fewer than ten stamps.
    for (int i = 0; i < 5; ++i) PutStamp(kDriverIni, i, u"Pkg" + std::u16string(1, u'0' + i));
    // With 3 stamps of the user's the package's 5 win and two are added; with 6 the user's count
    // stays.
    struct {
        int userCount, countAfter;
    } cases[] = {{3, 5}, {6, 6}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.userCount);
        // With all three names null the call flushes the cached INI, so the deletion that follows
        // really starts the next case from an empty file.
        WritePrivateProfileStringW(nullptr, nullptr, nullptr, user_.c_str());
        DeleteFileW(user_.c_str());
        Put(user_, u"us", u"StampCount", std::u16string(1, u'0' + c.userCount).c_str());
        for (int i = 0; i < c.userCount; ++i) {
            const std::u16string n(1, u'0' + i);
            Put(user_, StampSection(i), Name(kId_qdmWmKind), u"1");
            Put(user_, StampSection(i), Name(kId_wdmWmChar), (u"Mine" + n).c_str());
            Put(user_, StampSection(i), Name(kId_wdmWmCharName), (u"My stamp " + n).c_str());
        }
        ASSERT_EQ(SetUpPrinter(printer_, nullptr, 0), 1);
        EXPECT_EQ(Get(user_, u"us", u"StampCount"), std::u16string(1, u'0' + c.countAfter));
        EXPECT_EQ(GetStampCount(ctx_), c.countAfter);
        for (int i = 0; i < c.countAfter; ++i) {
            SCOPED_TRACE(i);
            const std::u16string n(1, u'0' + i);
            // The package has stamps 0 to 4. In the second case the user's stamp 5 has no
            // counterpart, and its gaps are filled from package stamp 0: i = 5 gives "Pkg0".
            const std::u16string package = u"Pkg" + std::u16string(1, u'0' + (i < 5 ? i : 0));
            const bool own = i < c.userCount;
            EXPECT_EQ(Get(user_, StampSection(i), Name(kId_wdmWmChar)), own ? u"Mine" + n : package);
            EXPECT_EQ(Get(user_, StampSection(i), Name(kId_wdmWmCharName)), own ? u"My stamp " + n : package);
            EXPECT_EQ(Get(user_, StampSection(i), Name(kId_wdmWmFontName)), package) << "filled from the package";
            EXPECT_EQ(Get(user_, StampSection(i), Name(kId_qdmWmKind)), u"1");
        }
    }
}

// A target is stale when it has no version or when its version belongs to another hundred than the
// source's. 350 and 334 both give 3, so nothing is copied and the target keeps its own version.
TEST_F(PrinterKeys, ListsAreCopiedOnlyIntoAStaleTarget) {
    const std::u16string target = u"C:\\_qvex\\target.ini";
    Put(kDriverIni, u"us", u"QstVersion", u"334");
    Put(kDriverIni, u"us", u"StampCount", u"1");
    PutStamp(kDriverIni, 0, u"Pkg0");
    Put(target, u"us", u"QstVersion", u"350");
    CopyUserListsToIni(target.c_str(), kDriverIni.c_str(), ctx_);
    EXPECT_EQ(Get(target, u"us", u"StampCount"), u"<none>") << "350 and 334 are of one hundred";
    EXPECT_EQ(Get(target, u"us", u"QstVersion"), u"350");

    // Without a version the target counts as stale; the lists are copied and the source's 334 is
    // stored, which makes the next comparison come out equal.
    Put(target, u"us", u"QstVersion", nullptr);
    CopyUserListsToIni(target.c_str(), kDriverIni.c_str(), ctx_);
    EXPECT_EQ(Get(target, u"us", u"StampCount"), u"1");
    EXPECT_EQ(Get(target, StampSection(0), Name(kId_wdmWmFontName)), u"Pkg0");
    EXPECT_EQ(Get(target, u"us", u"QstVersion"), u"334");

    // 401 gives 4 against the source's 3. The target is stale although its number is higher, so
    // the test is for a different hundred, not for an older one.
    Put(target, u"us", u"QstVersion", u"401");
    int hasVersion = 0;
    EXPECT_TRUE(IsIniQstVersionStale(target.c_str(), kDriverIni.c_str(), &hasVersion, ctx_));
    EXPECT_EQ(hasVersion, 1);
}

// The driver INI names the package file in DefaultQst, and its sizes go to the target. Afterwards
// the driver INI carries a BatchInstallDone mark, yet its write time must look untouched.
TEST_F(PrinterKeys, PackageSizesMarkTheDriverIniKeepingItsTime) {
    const std::u16string target = u"C:\\_qvex\\target.ini";
    PutFile(u"C:\\_qvex\\package.qsb", "[FreeSize0us]\r\nwdmFreeSizeWidth=5000\r\nwdmFreeSizeName=\r\n");
    Put(kDriverIni, u"us", u"DefaultQst", u"C:\\_qvex\\package.qsb");
    Put(kDriverIni, u"us", u"FreeSizeCount", u"10");
    FILETIME before{}, after{};
    HANDLE file = CreateFileW(kDriverIni.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
    GetFileTime(file, nullptr, nullptr, &before);
    // The handle is closed before the copy, because the step has to open and write this same file.
    CloseHandle(file);
    CopyPackageFreeSizes(target.c_str(), kDriverIni.c_str(), ctx_);
    EXPECT_EQ(Get(target, u"FreeSize0us", Name(kId_wdmFreeSizeWidth)), u"5000");
    EXPECT_EQ(Get(target, u"FreeSize0us", Name(kId_wdmFreeSizeName)), u"<none>") << "empty values are not copied";
    EXPECT_EQ(Get(kDriverIni, u"BatchInstallDone", u"BatchInstallDone"), u"1");
    file = CreateFileW(kDriverIni.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
    GetFileTime(file, nullptr, nullptr, &after);
    CloseHandle(file);
    // Writing the mark changes the file's time, so equal halves mean that the earlier time was put
    // back afterwards.
    EXPECT_EQ(before.dwLowDateTime, after.dwLowDateTime);
    EXPECT_EQ(before.dwHighDateTime, after.dwHighDateTime);
}

}  // namespace
