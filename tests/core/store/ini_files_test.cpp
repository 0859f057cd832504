// The driver's INI files: section names, the four access functions, the paths of
// the user and driver INI files, and the values the context takes from them.

#include <gtest/gtest.h>

#include <string>

#include "core/settings/field_access.h"
#include "core/settings/platform_checks.h"
#include "core/settings/wide_text_ops.h"
#include "core/store/ini_files.h"
#include "core/store/ini_text.h"
#include "core/store/paths.h"
#include "core/store/printer_sections.h"
#include "platform/modules.h"
#include "platform/profile.h"
#include "platform/security.h"
#include "tests/support/store_fixture.h"

namespace {

std::u16string Text(const WCHAR* text) {
    return text != nullptr ? std::u16string(text) : u"<null>";
}

const std::u16string kDriverIni = std::u16string(kDriverDir) + u"RI6RO172.ini";

}  // namespace

TEST(SectionNames, SquareBracketsBecomeCommas) {
    struct {
        std::u16string name, sanitised;
    } cases[] = {{u"Office [2nd floor]", u"Office ,2nd floor,"}, {u"[]", u",,"}, {u"plain", u"plain"}, {u"", u""},
                 {u"two\r\nlines", u"two,,lines"}};
    for (auto c : cases) EXPECT_EQ(Text(SanitiseSectionName(c.name.data())), c.sanitised);
}

TEST_F(StoreTest, APrinterWithBracketsKeepsItsValuesInTheSanitisedSectionOfEveryFile) {
    HANDLE office = InstallPrinter(LineoModel::Lineo520, Brand::Vorna, u"Office [2nd floor]");
    ASSERT_NE(office, nullptr);
    SettingsContext* ctx = CreateSettingsContextEx(office, office, nullptr, 0, kModeCommandBase, 0, nullptr);
    ASSERT_NE(ctx, nullptr);
    LPCWSTR section = GetPrinterSectionName(ctx);
    EXPECT_EQ(Text(section), u"Office [2nd floor]");  // the caller's text stays as it is

    WCHAR installIni[MAX_PATH], deviceIni[MAX_PATH];
    MakeDataFolderPath(installIni, MAX_PATH, kInstallOptionsIniName, ctx);
    MakeDataFolderPath(deviceIni, MAX_PATH, kDeviceConfigIniName, ctx);
    std::u16string files[] = {Text(GetUserIniPath(ctx)), Text(GetDriverIniPath(ctx)), installIni, deviceIni};
    for (const std::u16string& file : files) {
        EXPECT_TRUE(WriteIniString(section, u"Key", u"value", file.c_str()));
        // The context has written values of its own into some of the files already.
        const std::string text = FileText(file);
        EXPECT_NE(text.find("[Office ,2nd floor,]\r\n"), std::string::npos) << text;
        EXPECT_EQ(text.find("[Office [2nd floor]]"), std::string::npos) << text;
        WCHAR value[16];
        EXPECT_EQ(ReadIniString(section, u"key", u"", value, 16, file.c_str()), 5u);
        EXPECT_EQ(ReadIniInt(u"Office ,2nd floor,", u"Missing", 7, file.c_str()), 7);
    }
    // Settings files written by the text engine use the same section.
    IniTextBuffer buffer;
    ASSERT_EQ(AllocIniTextBuffer(&buffer), 1);
    DWORD cursor = 0;
    IniTextBeginSection(&cursor, section, &buffer);
    IniTextPutString(&cursor, u"Key", u"engine", &buffer);
    EXPECT_EQ(WriteIniTextSection(ctx, u"C:\\_qvex\\export.qst", section, buffer.text, cursor), 1);
    FreeIniTextBuffer(&buffer);
    EXPECT_EQ(FileText(u"C:\\_qvex\\export.qst"), "[Office ,2nd floor,]\r\nKey=engine\r\n");
    ReleaseSettingsContext(ctx);
}

// The printer's installation makes the settings data folder, so the first write of
// the user INI file finds its folder.
TEST_F(StoreTest, TheInstallMakesTheFolderOfTheUserIni) {
    EXPECT_EQ(GetFileAttributesW(kSharedDir), static_cast<DWORD>(FILE_ATTRIBUTE_DIRECTORY));
    SettingsContext* ctx = Create();
    ASSERT_NE(ctx, nullptr);
    EXPECT_TRUE(WriteIniString(u"S", u"Key", u"value", GetUserIniPath(ctx)));
    ReleaseSettingsContext(ctx);
}

TEST_F(StoreTest, WritesReportTheirResultAndANullKeyRemovesTheSection) {
    const char16_t* file = u"C:\\Data\\x.ini";
    MakeFolder(u"C:\\Data");
    EXPECT_TRUE(WriteIniString(u"A", u"one", u"1", file));
    EXPECT_TRUE(WriteIniInt(file, u"A", -2147483647 - 1, u"two"));
    EXPECT_TRUE(WriteIniString(u"B", u"three", u"3", file));
    EXPECT_EQ(ReadIniInt(u"a", u"TWO", 0, file), -2147483647 - 1);
    WCHAR value[MAX_PATH];
    EXPECT_EQ(ReadIniStringChecked(file, u"A", u"two", value), 1);
    EXPECT_EQ(Text(value), u"-2147483648");
    EXPECT_EQ(ReadIniStringChecked(file, u"A", u"none", value), 0);
    EXPECT_EQ(ReadIniStringChecked(file, nullptr, u"two", value), 0);

    EXPECT_TRUE(WriteIniString(u"A", nullptr, nullptr, file));
    EXPECT_EQ(FileText(file), "[B]\r\nthree=3\r\n");
    EXPECT_EQ(ReadIniString(u"A", u"one", u"default", value, MAX_PATH, file), 7u);

    // An entry the file cannot hold as one line is refused and leaves no trace (the
    // batch's fuzz corpus holds the same entries written in a batch).
    const char* kept = "[B]\r\nthree=3\r\n";
    struct {
        const char16_t *key, *value;
    } unstorable[] = {{u"k\nz", u"v"}, {u"k", u"v\r\n[A]\r\nx=9"}, {u"[A]", u"v"}, {u"k\r", nullptr}};
    for (auto c : unstorable) EXPECT_FALSE(WriteIniString(u"B", c.key, c.value, file));
    EXPECT_EQ(FileText(file), kept);

    // A write the system refuses is reported, integer writes included.
    ASSERT_TRUE(SetFileAttributesW(file, FILE_ATTRIBUTE_READONLY));
    EXPECT_FALSE(WriteIniInt(file, u"B", 4, u"four"));
    EXPECT_FALSE(WriteIniString(u"B", u"four", u"4", file));
    // A path that is not a drive path is never used.
    EXPECT_FALSE(WriteIniString(u"B", u"four", u"4", u"x.ini"));
    EXPECT_EQ(ReadIniInt(u"B", u"three", 9, u"x.ini"), 9);
    EXPECT_EQ(ReadIniString(u"B", u"three", u"dflt", value, 3, u"x.ini"), 2u);
    EXPECT_EQ(Text(value), u"df");
}

TEST_F(StoreTest, DriverSectionFallsBackToUsAndGivesTheDriverId) {
    SettingsContext* ctx = Create();
    ASSERT_NE(ctx, nullptr);
    EXPECT_EQ(Text(GetDriverSectionName(ctx)), u"VORNA Lineo 520 QVEX");
    EXPECT_EQ(Text(GetDriverIniPath(ctx)), kDriverIni);
    PutFile(kDriverIni, "[VORNA Lineo 520 QVEX]\r\nDriverID=42\r\nModels=QvexModelDb\r\n[US]\r\nDriverID=7\r\n");
    EXPECT_EQ(LoadDriverId(ctx), 42u);
    EXPECT_EQ(GetFieldValue(ctx, 686), 42u);
    EXPECT_EQ(Text(ReadModelDatabaseName(ctx)), u"QvexModelDb");
    ReleaseSettingsContext(ctx);

    // A printer whose driver cannot be read uses the section "US" of the driver INI
    // in the fallback driver folder.
    SettingsContext* orphan = CreateSettingsContextEx(nullptr, nullptr, nullptr, 4, kModeCommandBase, 0, nullptr);
    ASSERT_NE(orphan, nullptr);
    EXPECT_EQ(Text(GetDriverSectionName(orphan)), u"US");
    const std::u16string fallbackIni = u"C:\\Windows\\system32\\spool\\drivers\\w32x86\\2\\RI6RO172.ini";
    EXPECT_EQ(Text(GetDriverIniPath(orphan)), fallbackIni);
    PutFile(fallbackIni, "[US]\r\nDriverID=7\r\nModels=\r\n");
    EXPECT_EQ(LoadDriverId(orphan), 7u);
    EXPECT_EQ(ReadModelDatabaseName(orphan), nullptr);  // empty is none
    DisposeSettingsContext(orphan, kReleaseDestroy);
}

TEST_F(StoreTest, UserIniLiesInTheSettingsDataFolderOutsideTerminalServices) {
    SettingsContext* ctx = Create();
    ASSERT_NE(ctx, nullptr);
    EXPECT_EQ(Text(GetUserIniPath(ctx)), u"C:\\_qvex\\ZQ6AE170.ini");
    // Batch-install settings are looked for in that file's printer section.
    EXPECT_EQ(HasBatchInstallSettingsFile(ctx), 0u);
    PutFile(u"C:\\_qvex\\ZQ6AE170.ini", "[VORNA Lineo 520 QVEX]\r\nBatchInstQst=C:\\inst\\a.qst\r\n");
    EXPECT_EQ(HasBatchInstallSettingsFile(ctx), 13u);
    ReleaseSettingsContext(ctx);

    QvexSetIdentity(true, u"alice");
    WCHAR path[MAX_PATH];
    EXPECT_EQ(GetIniFileNameForPrinter(path, nullptr, 1, printer_), 1);
    EXPECT_EQ(Text(path), u"C:\\Users\\alice\\_qvex\\ZQ6AE170.ini");
    EXPECT_EQ(GetIniFileNameForPrinter(path, nullptr, 0, printer_), 1);
    EXPECT_EQ(Text(path), u"C:\\_qvex\\ZQ6AE170.ini");
}

TEST_F(StoreTest, UnderTerminalServicesTheUserIniIsTheUsersOwn) {
    ReloadCoreUnderTerminalServices();
    QvexSetIdentity(true, u"alice");
    SettingsContext* ctx = Create();
    ASSERT_NE(ctx, nullptr);
    EXPECT_EQ(Text(GetUserIniPath(ctx)), u"C:\\Users\\alice\\_qvex\\ZQ6AE170.ini");
    EXPECT_EQ(Text(GetUserIniPath(ctx)), u"C:\\Users\\alice\\_qvex\\ZQ6AE170.ini");  // rebuilt the same
    ReleaseSettingsContext(ctx);
    // A context made while a settings record is converted uses the shared file.
    DevmodeConversionActive = 1;
    SettingsContext* converting = Create();
    DevmodeConversionActive = 0;
    ASSERT_NE(converting, nullptr);
    EXPECT_EQ(Text(GetUserIniPath(converting)), u"C:\\_qvex\\ZQ6AE170.ini");
    ReleaseSettingsContext(converting);
}

TEST_F(StoreTest, LanguageCodesComeFromTheHelpFileAndTheSettings) {
    SetPrinterText(printer_, u"HelpFileName", u"QVEX_FR.CHM");
    // Level 1: a full context goes on to load its stored settings, whose printer-
    // information functions take the settings' language.
    SettingsContext* ctx = Create(1);
    ASSERT_NE(ctx, nullptr);
    // Context creation takes the help file's language.
    EXPECT_EQ(Text(ctx->working->languageCode), u"fr");
    EXPECT_EQ(GetHelpFileLanguageId(ctx), 6);
    SetPrinterText(printer_, u"HelpFileName", u"QVEX_XX.CHM");
    EXPECT_EQ(Text(CacheHelpFileLanguageCode(ctx)), u"us");
    ASSERT_EQ(DeletePrinterDataW(printer_, u"HelpFileName"), ERROR_SUCCESS);
    EXPECT_EQ(Text(GetHelpFileLanguageCode(ctx)), u"us");
    EXPECT_EQ(GetHelpFileLanguageId(ctx), 1);
    SetFieldValue(ctx, 169, 4);
    EXPECT_EQ(Text(StoreSettingsLanguageCode(ctx)), u"gm");
    EXPECT_EQ(Text(ctx->working->languageCode), u"gm");
    ReleaseSettingsContext(ctx);
}
