// Quality lists, stamps and custom sizes on the dialog side: a stored quality entry
// keeps its name, a deleted stamp makes room, and the driver's default sizes count
// only as a full set.

#include <gtest/gtest.h>

#include "core/store/ini_files.h"
#include "core/store/preset_lists.h"
#include "core/store/user_lists.h"
#include "core/store/user_paper_rows.h"
#include "tests/support/user_list_fixture.h"
#include "ui64/features/custom_size_table.h"
#include "ui64/features/quality_lists.h"
#include "ui64/features/stamp_lists.h"

using namespace qvexui;

namespace {

using UserListsSide = UserListServices;

TEST_F(UserListsSide, CoreStoreOfAQualityEntryWritesItsNameInThisLibrary) {
    PutSettingsFile(u"C:\\_qvex\\fine.qsr", "");
    AddNamedQualityEntry(ctx_, u"C:\\_qvex\\fine.qsr", nullptr);
    EXPECT_EQ(Ini(ctx_, u"QualityList0Name"), u"NoName");
    EXPECT_EQ(Ini(ctx_, u"QualityCount"), u"1");
    SetFieldText(ctx_, Field(ctx_, kId_wdmUserSetName), u"Fine lines");
    SaveQualityList(ctx_, 0);
    EXPECT_EQ(Ini(ctx_, u"QualityList0Name"), u"Fine lines");
    EXPECT_NE(Key(u"C:\\_qvex\\fine.qsr", u"QstMachine"), u"<none>");

    // An entry naming a file the list may not write is left alone.
    AppendQualityEntry(ctx_, u"C:\\Windows\\system.ini", u"Other");
    SaveQualityList(ctx_, 1);
    EXPECT_EQ(Ini(ctx_, u"QualityList1Name"), u"Other");
    EXPECT_EQ(FileText(u"C:\\Windows\\system.ini"), "<missing>");
    ResetQualityCount(ctx_);
    EXPECT_EQ(Ini(ctx_, u"QualityCount"), u"0");
}

TEST_F(UserListsSide, QualityNameComesFromTheCompanion) {
    PutIni(ctx_, u"QualityList0", u"C:\\Somewhere\\draft.qsr");
    PutFile(u"C:\\_qvex\\draft.qsq", "[us]\r\nqualityname=Draft\r\n");
    LoadQualityNameByIndex(ctx_, 0);
    EXPECT_EQ(Text(kId_wdmUserSetName), u"Draft");
    LoadQualityNameByIndex(ctx_, 1);  // no entry, no companion
    EXPECT_EQ(Text(kId_wdmUserSetName), u"");
}

TEST_F(UserListsSide, DeletingAStampMovesTheLaterOnesDown) {
    const int kinds[] = {2, 2, 3, 1};
    for (int i = 0; i < 4; ++i) {
        SetFieldValue(ctx_, kId_qdmWmKind, static_cast<ULONGLONG>(kinds[i]));
        SaveStamp(ctx_, i);
    }
    SetFieldValue(ctx_, kId_dmCopies, 5);
    DeleteStamp(ctx_, 1);
    EXPECT_EQ(GetStampCount(ctx_), 3);
    EXPECT_EQ(Ini(ctx_, u"qdmWmKind", u"Stamp0us"), u"2");
    EXPECT_EQ(Ini(ctx_, u"qdmWmKind", u"Stamp1us"), u"3");
    EXPECT_EQ(Ini(ctx_, u"qdmWmKind", u"Stamp2us"), u"1");
    EXPECT_EQ(GetFieldValue(ctx_, kId_dmCopies), 5u);
    DeleteStamp(ctx_, 3);  // not there: nothing changes
    EXPECT_EQ(GetStampCount(ctx_), 3);
}

// A display language without a stamp list of its own takes the driver's default
// stamps of that language; a list that holds stamps keeps them.
TEST_F(UserListsSide, ALanguageWithoutStampsTakesTheDefaultStampsOfThatLanguage) {
    const WCHAR* ini = GetDriverIniPath(ctx_);
    WritePrivateProfileStringW(u"us", u"StampCount", u"2", ini);
    WritePrivateProfileStringW(u"Stamp0us", u"qdmWmKind", u"1", ini);
    WritePrivateProfileStringW(u"Stamp0us", u"wdmWmCharName", u"Draft", ini);
    WritePrivateProfileStringW(u"Stamp1us", u"qdmWmKind", u"1", ini);
    WritePrivateProfileStringW(u"Stamp1us", u"wdmWmCharName", u"Copy", ini);
    ASSERT_EQ(GetStampCount(ctx_), 0);
    SetFieldValue(ctx_, kId_dmCopies, 3);
    EXPECT_EQ(TakePackageStampsIntoEmptyList(ctx_), 2);
    EXPECT_EQ(GetStampCount(ctx_), 2);
    EXPECT_EQ(Ini(ctx_, u"wdmWmCharName", u"Stamp1us"), u"Copy");
    EXPECT_EQ(GetFieldValue(ctx_, kId_dmCopies), 3u) << "the settings stay as they were";

    SetFieldText(ctx_, Field(ctx_, kId_wdmWmCharName), u"Mine");
    SaveStamp(ctx_, 0);
    EXPECT_EQ(TakePackageStampsIntoEmptyList(ctx_), 0);
    EXPECT_EQ(Ini(ctx_, u"wdmWmCharName", u"Stamp0us"), u"Mine");
}

TEST_F(UserListsSide, DefaultSizesCountOnlyAsAFullSet) {
    const WCHAR* ini = GetDriverIniPath(ctx_);
    WritePrivateProfileStringW(u"us", u"FreeSizeCount", u"9", ini);
    EXPECT_EQ(ReadPackageFreeSizeCount(ctx_), 0);
    WritePrivateProfileStringW(u"us", u"FreeSizeCount", u"10", ini);
    EXPECT_EQ(ReadPackageFreeSizeCount(ctx_), 10);

    // A slot the driver INI does not give takes the built-in default size (the shipped
    // package gives every slot; its first is taken away here).
    WritePrivateProfileStringW(u"FreeSize0us", nullptr, nullptr, ini);
    WritePrivateProfileStringW(u"FreeSize3us", u"wdmFreeSizeWidth", u"6000", ini);
    BuildCustomSizeTable(ctx_);
    PaperRow row{};
    ASSERT_TRUE(ReadPaperRow(ctx_, 0, &row));
    EXPECT_EQ(row.width, 9921);
    EXPECT_EQ(row.length, 14031);
    EXPECT_EQ(row.tray, 4);
    EXPECT_EQ(row.orientation, 1);
    ASSERT_TRUE(ReadPaperRow(ctx_, 3, &row));
    EXPECT_EQ(row.width, 6000);
    EXPECT_EQ(row.length, 14031);

    StoreCustomSizeTable(ctx_);
    EXPECT_EQ(Ini(ctx_, u"wdmFreeSizeWidth", u"FreeSize3us"), u"6000");
    WriteFreeSizeCount(ctx_, 10);
    EXPECT_EQ(Ini(ctx_, u"FreeSizeCount", u"us"), u"10");
}

}  // namespace
