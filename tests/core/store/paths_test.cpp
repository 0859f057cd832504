// Folders, joins, path expansion and name builders of a printer's context.

#include <gtest/gtest.h>

#include <string>

#include "core/settings/field_access.h"
#include "core/settings/platform_checks.h"
#include "core/settings/wide_text_ops.h"
#include "core/store/file_helpers.h"
#include "core/store/paths.h"
#include "core/store/registry_data.h"
#include "platform/modules.h"
#include "platform/security.h"
#include "tests/support/store_fixture.h"

namespace {

std::u16string Text(const WCHAR* text) {
    return text != nullptr ? std::u16string(text) : u"<null>";
}

std::u16string Driver(const std::u16string& name) {
    return std::u16string(kDriverDir) + name;
}

}  // namespace

TEST_F(StoreTest, ConfiguredPathsExpandAgainstTheirFolders) {
    SettingsContext* ctx = Create();
    ASSERT_NE(ctx, nullptr);
    struct {
        std::u16string text;
        int mode;
        int result;
        std::u16string expanded;
    } cases[] = {
        {u"C:\\Data\\x.qsd", 1, 1, u"C:\\Data\\x.qsd"},
        {u"D:x.qsd", 1, 1, u"D:x.qsd"},
        // Not absolute for the expansion: a share path is joined to the driver directory.
        {u"\\\\server\\share\\x.qsd", 1, 1, Driver(u"\\\\server\\share\\x.qsd")},
        {u"%SYSDIR%\\a.qsd", 1, 1, u"C:\\_qvex\\\\a.qsd"},
        {u"%sysdir%\\a.qsd", 1, 1, u"C:\\_qvex\\\\a.qsd"},
        {u"%WinDir%\\a.qsd", 1, 1, Driver(u"\\a.qsd")},
        {u"..\\a.dat", 1, 1, u"C:\\Windows\\a.dat"},
        {u"..\\..\\a.dat", 1, 1, u"C:\\a.dat"},
        {u"..\\..\\..\\a.dat", 1, 0, u""},
        {u".\\a.qsd", 1, 1, Driver(u"a.qsd")},
        {u"a.qsd", 1, 1, Driver(u"a.qsd")},
        {u"%windir%\\a.qsd", 0, 1, u"C:\\Windows\\\\a.qsd"},
        {u"%sysdir%a.qsd", 0, 1, u"C:\\Windows\\system32\\a.qsd"},
        {u".\\a.qsd", 0, 1, u"C:\\Windows\\system32\\a.qsd"},
        {u"a.qsd", 0, 1, u"C:\\Windows\\system32\\a.qsd"},
    };
    for (const auto& c : cases) {
        WCHAR path[MAX_PATH];
        ASSERT_TRUE(wtext::Copy(path, MAX_PATH, c.text.c_str()));
        EXPECT_EQ(ExpandConfiguredPath(path, MAX_PATH, c.mode, ctx), c.result) << Text(c.text.c_str()).size();
        EXPECT_EQ(Text(path), c.expanded);
    }
    struct {
        std::u16string text;
        int result;
    } files[] = {{u"a.qsd", 1}, {u"a.qsdx", 0}, {u"noext", 0}, {u"..\\..\\..\\a.qsd", 0}};
    for (const auto& c : files) {
        WCHAR path[MAX_PATH];
        ASSERT_TRUE(wtext::Copy(path, MAX_PATH, c.text.c_str()));
        EXPECT_EQ(ExpandDriverFilePath(path, MAX_PATH, ctx), c.result);
    }
    ReleaseSettingsContext(ctx);
}

TEST_F(StoreTest, JoinsNeverAnswerARelativeOrCutPath) {
    // Without driver information a driver-relative name would resolve against the
    // current folder: the join answers nothing instead.
    SettingsContext* orphan = CreateSettingsContextEx(nullptr, nullptr, nullptr, 4, kModeCommandBase, 0, nullptr);
    ASSERT_NE(orphan, nullptr);
    WCHAR path[MAX_PATH] = u"a.qsd";
    EXPECT_EQ(ExpandConfiguredPath(path, MAX_PATH, 1, orphan), 0);
    EXPECT_EQ(Text(path), u"");
    DisposeSettingsContext(orphan, kReleaseDestroy);

    SettingsContext* ctx = Create();
    ASSERT_NE(ctx, nullptr);
    WCHAR small[20] = u"unchanged";
    EXPECT_EQ(Text(MakeDriverFolderPath(small, 20, u"a.qsd", ctx)), u"");
    EXPECT_EQ(Text(MakeDriverFolderPath(path, MAX_PATH, u"a.qsd", ctx)), Driver(u"a.qsd"));
    std::u16string longName(MAX_PATH, u'n');
    EXPECT_EQ(BuildDriverFilePath(ctx, longName.c_str()), nullptr);
    EXPECT_EQ(Text(BuildDriverFilePath(ctx, u"RI6RO172.ini")), Driver(u"RI6RO172.ini"));
    // Folder + "\" + name + terminator must fit exactly.
    WCHAR exact[24];
    EXPECT_EQ(Text(MakeSystemFolderPath(exact, 24, u"abc")), u"C:\\Windows\\system32\\abc");
    EXPECT_EQ(Text(MakeSystemFolderPath(exact, 23, u"abc")), u"");
    EXPECT_EQ(Text(BuildWindowsDirectoryPath(exact, 24, u"x.ini")), u"C:\\Windows\\x.ini");
    ReleaseSettingsContext(ctx);
}

TEST_F(StoreTest, SharedDataFolderTakesTheFirstRuleThatGivesAText) {
    WCHAR folder[MAX_PATH];
    // (3) no registry value, a local printer: the system drive's "_qvex".
    EXPECT_EQ(GetSharedDataFolderOfPrinter(folder, MAX_PATH, printer_), 8);
    EXPECT_EQ(Text(folder), kSharedDir);
    SetMachineText(kDriverRegistryKey, kDataFolderRegistryValue, u"");
    GetSharedDataFolderOfPrinter(folder, MAX_PATH, printer_);
    EXPECT_EQ(Text(folder), kSharedDir);
    // (2) the machine's registry value, taken unchanged.
    SetMachineText(kDriverRegistryKey, kDataFolderRegistryValue, u"D:\\Shared");
    GetSharedDataFolderOfPrinter(folder, MAX_PATH, printer_);
    EXPECT_EQ(Text(folder), u"D:\\Shared");
    // (1) a connection to a server's printer: the folder its client value names.
    HANDLE remote = AddPrinter(u"\\\\srv\\Lineo", u"\\\\srv");
    GetSharedDataFolderOfPrinter(folder, MAX_PATH, remote);
    EXPECT_EQ(Text(folder), u"D:\\Shared");  // no client value yet
    MakeFolder(u"C:\\Client");
    SetPrinterText(remote, kDataFolderClientValue, u"C:\\Client");
    GetSharedDataFolderOfPrinter(folder, MAX_PATH, remote);
    EXPECT_EQ(Text(folder), u"C:\\Client\\_qvex");
    // The local printer never asks its printer data.
    SetPrinterText(printer_, kDataFolderClientValue, u"C:\\Client");
    GetSharedDataFolderOfPrinter(folder, MAX_PATH, printer_);
    EXPECT_EQ(Text(folder), u"D:\\Shared");

    SettingsContext* ctx = Create();
    ASSERT_NE(ctx, nullptr);
    EXPECT_GT(GetSettingsDataFolder(folder, MAX_PATH, ctx), 0);
    EXPECT_EQ(Text(folder), u"D:\\Shared");
    ReleaseSettingsContext(ctx);
}

TEST_F(StoreTest, DataFolderValuesResolveBySystemRootUserProfileOrFolder) {
    QvexSetIdentity(true, u"alice");
    WCHAR folder[MAX_PATH];
    EXPECT_EQ(ResolveDataFolderFromPrinterData(printer_, u"Missing", folder, MAX_PATH), 0);
    SetPrinterText(printer_, u"Empty", u"");
    EXPECT_EQ(ResolveDataFolderFromPrinterData(printer_, u"Empty", folder, MAX_PATH), 0);

    SetPrinterText(printer_, u"Root", u"%systemroot%\\Data");
    EXPECT_EQ(ResolveDataFolderFromPrinterData(printer_, u"Root", folder, MAX_PATH), 0);  // no such folder
    MakeFolder(u"C:\\Windows\\Data");
    EXPECT_EQ(ResolveDataFolderFromPrinterData(printer_, u"Root", folder, MAX_PATH), 1);
    EXPECT_EQ(Text(folder), u"C:\\Windows\\Data\\_qvex");

    // Whatever follows the prefix, the per-user data folder is the answer.
    SetPrinterText(printer_, u"Profile", u"%USERPROFILE%\\ignored\\part");
    EXPECT_EQ(ResolveDataFolderFromPrinterData(printer_, u"Profile", folder, MAX_PATH), 1);
    EXPECT_EQ(Text(folder), u"C:\\Users\\alice\\_qvex");

    SetPrinterText(printer_, u"Plain", u"C:\\Windows\\Data");
    EXPECT_EQ(ResolveDataFolderFromPrinterData(printer_, u"Plain", folder, MAX_PATH), 1);
    EXPECT_EQ(Text(folder), u"C:\\Windows\\Data\\_qvex");
    // A destination too small answers 0 and gets nothing.
    WCHAR small[10] = u"kept";
    EXPECT_EQ(ResolveDataFolderFromPrinterData(printer_, u"Plain", small, 10), 0);
    EXPECT_EQ(Text(small), u"kept");
    // A full 520-byte value without a terminator is cut inside its buffer, and too
    // long to be a folder.
    std::u16string unterminated(MAX_PATH, u'A');
    ASSERT_EQ(SetPrinterDataW(printer_, u"Long", REG_BINARY, reinterpret_cast<const BYTE*>(unterminated.data()),
                              MAX_PATH * sizeof(WCHAR)),
              ERROR_SUCCESS);
    EXPECT_EQ(ResolveDataFolderFromPrinterData(printer_, u"Long", folder, MAX_PATH), 0);
}

TEST_F(StoreTest, ProfileFolderFallsBackWithoutLoopingThroughAServersClientValue) {
    QvexSetIdentity(true, u"alice");
    WCHAR folder[MAX_PATH];
    EXPECT_EQ(GetUserDataFolder(folder, MAX_PATH, printer_), 20);
    EXPECT_EQ(Text(folder), u"C:\\Users\\alice\\_qvex");
    // Without the user-environment library the shared data folder stands in, and
    // the per-user step still applies.
    ASSERT_TRUE(DeleteFileW(u"C:\\Windows\\System32\\USERENV.dll"));
    EXPECT_EQ(GetUserProfileFolder(folder, MAX_PATH, printer_), 1);
    EXPECT_EQ(Text(folder), kSharedDir);
    GetUserDataFolder(folder, MAX_PATH, printer_);
    EXPECT_EQ(Text(folder), u"C:\\_qvex\\_qvex");
    // A server's printer whose client value names the user profile: the fallback
    // comes back to the client value once and then takes the next rule.
    HANDLE remote = AddPrinter(u"\\\\srv\\Lineo", u"\\\\srv");
    SetPrinterText(remote, kDataFolderClientValue, u"%USERPROFILE%");
    EXPECT_GT(GetSharedDataFolderOfPrinter(folder, MAX_PATH, remote), 0);
    EXPECT_EQ(Text(folder), u"C:\\_qvex\\_qvex");
}

TEST_F(StoreTest, ContextUserFolderAndPresetFolderFollowTheUserIniPath) {
    SettingsContext* ctx = Create();
    ASSERT_NE(ctx, nullptr);
    WCHAR folder[MAX_PATH];
    ASSERT_TRUE(wtext::Copy(ctx->working->userIniPath, MAX_PATH, u"D:\\Profiles\\bob\\ZQ6AE170.ini"));
    EXPECT_EQ(GetContextUserDataFolder(folder, MAX_PATH, ctx), 15);
    EXPECT_EQ(Text(folder), u"D:\\Profiles\\bob");
    // Not under terminal services: presets live in the settings data folder.
    EXPECT_GT(GetPresetFolder(folder, MAX_PATH, ctx), 0);
    EXPECT_EQ(Text(folder), kSharedDir);
    WCHAR file[MAX_PATH];
    EXPECT_EQ(MakeQsrFilePath(file, u"E:\\in\\Fine.qsd", MAX_PATH, ctx), 1);
    EXPECT_EQ(Text(file), u"C:\\_qvex\\Fine.qsr");
    EXPECT_EQ(MakeQsrFilePath(file, u"Fine.qsd", 12, ctx), 0);
    ReleaseSettingsContext(ctx);
}

TEST_F(StoreTest, UnderTerminalServicesPresetsAreTheUsersOwn) {
    ReloadCoreUnderTerminalServices();
    QvexSetIdentity(true, u"alice");
    SettingsContext* ctx = Create();
    ASSERT_NE(ctx, nullptr);
    WCHAR folder[MAX_PATH];
    EXPECT_GT(GetPresetFolder(folder, MAX_PATH, ctx), 0);
    EXPECT_EQ(Text(folder), u"C:\\Users\\alice\\_qvex");
    ctx->working->modeWord |= kModeConversionBit;
    GetPresetFolder(folder, MAX_PATH, ctx);
    EXPECT_EQ(Text(folder), kSharedDir);
    ReleaseSettingsContext(ctx);
}

TEST_F(StoreTest, FileNamesAreBuiltFromTheirParts) {
    SettingsContext* ctx = Create();
    ASSERT_NE(ctx, nullptr);
    WCHAR name[MAX_PATH];
    EXPECT_EQ(MakeQsdFileName(name, MAX_PATH, u"C:\\a.b\\Fine.txt"), 1);
    EXPECT_EQ(Text(name), u"C:\\a.b\\Fine.qsd");
    EXPECT_EQ(MakeQsqFileName(name, MAX_PATH, u"C:\\a.b\\Fine"), 1);
    EXPECT_EQ(Text(name), u"C:\\a.b\\Fine.qsq");
    EXPECT_EQ(ReplaceFileExtension(name, 9, u"Fine.txt", u"qsd"), 1);
    EXPECT_EQ(ReplaceFileExtension(name, 8, u"Fine.txt", u"qsd"), 0);
    EXPECT_EQ(ReplaceFileExtension(name, MAX_PATH, u"", u"qsd"), 0);
    EXPECT_EQ(BuildSharedLockFilePath(name, u"D:\\x\\Lock.dat", MAX_PATH, kLockFileQsd, ctx), 1);
    EXPECT_EQ(Text(name), u"C:\\_qvex\\Lock.qsd");
    EXPECT_EQ(BuildSharedQsqFilePath(name, u"D:\\x\\Lock.dat", MAX_PATH, ctx), 1);
    EXPECT_EQ(Text(name), u"C:\\_qvex\\Lock.qsq");
    EXPECT_EQ(BuildSharedLockFilePath(name, u"D:\\x\\Lock.dat", MAX_PATH, 0, ctx), 1);
    EXPECT_EQ(Text(name), u"C:\\_qvex\\Lock.dat");

    // The resource library takes the settings language's letters, "us" for an
    // unknown language.
    struct {
        DWORD language;
        std::u16string path;
    } languages[] = {{4, Driver(u"QVXUI_gm.DLL")}, {1, Driver(u"QVXUI_us.DLL")}, {99, Driver(u"QVXUI_us.DLL")},
                     {0, Driver(u"QVXUI_jp.DLL")}};
    for (const auto& c : languages) {
        SetFieldValue(ctx, 169, c.language);
        EXPECT_EQ(Text(BuildLanguageLibraryPath(ctx, u"QVXUI_US.DLL")), c.path) << c.language;
    }
    // The model names its library; with language 0 it is the "jp" one.
    EXPECT_EQ(Text(BuildResourceLibraryPath(ctx)), Driver(u"QVEXUIjp.DLL"));
    EXPECT_EQ(IsJapaneseResourceLibrary(ctx), 1);
    ReleaseSettingsContext(ctx);
}

TEST(PathText, FindsBaseNamesStemsAndExtensions) {
    struct {
        const char16_t* path;
        std::u16string base, extension;
        int extensionLength, stemLength, shortExtension, full;
    } cases[] = {
        {u"C:\\dir.x\\name.txt", u"name.txt", u"txt", 3, 4, 1, 1},
        {u"C:\\dir.x\\name", u"name", u"name", 0, 4, 0, 1},
        {u"a.b.qsdx", u"a.b.qsdx", u"qsdx", 4, 1, 0, 0},
        {u".ini", u".ini", u"ini", 3, 0, 0, 0},
        {u"C:\\d\\", u"", u"C:\\d\\", 0, 0, 0, 1},
        {u"C:x.qsd", u"C:x.qsd", u"qsd", 3, 3, 1, 0},
        {u"\\\\srv\\x.qsd", u"x.qsd", u"qsd", 3, 1, 1, 1},
    };
    for (const auto& c : cases) {
        int extension = -1, stem = -1;
        EXPECT_EQ(Text(FindFileBaseName(c.path)), c.base);
        EXPECT_EQ(Text(FindFileExtension(c.path, &extension)), c.extension);
        EXPECT_EQ(extension, c.extensionLength);
        FindFileStem(c.path, &stem);
        EXPECT_EQ(stem, c.stemLength);
        EXPECT_EQ(HasShortExtension(c.path), c.shortExtension);
        EXPECT_EQ(IsFullPath(c.path), c.full);
    }
    EXPECT_EQ(FindFileBaseName(nullptr), nullptr);
}

// Within a scope the context's settings data folder is the one the scope's first ask
// found, whatever the registry says since; other contexts, other buffer sizes and the
// next scope ask afresh.
TEST_F(StoreTest, ADataFolderScopeAnswersItsFirstLookUntilItEnds) {
    SettingsContext* ctx = Create();
    SettingsContext* other = Create();
    ASSERT_NE(ctx, nullptr);
    ASSERT_NE(other, nullptr);
    WCHAR folder[MAX_PATH];
    WCHAR small[64];
    SetMachineText(kDriverRegistryKey, kDataFolderRegistryValue, u"D:\\First");
    {
        const SettingsDataFolderScope scope(ctx);
        EXPECT_EQ(GetSettingsDataFolder(folder, MAX_PATH, ctx), 8);
        SetMachineText(kDriverRegistryKey, kDataFolderRegistryValue, u"D:\\Second");
        EXPECT_EQ(GetSettingsDataFolder(folder, MAX_PATH, ctx), 8);
        EXPECT_EQ(Text(folder), u"D:\\First");
        GetSettingsDataFolder(folder, MAX_PATH, other);
        EXPECT_EQ(Text(folder), u"D:\\Second");
        GetSettingsDataFolder(small, 64, ctx);
        EXPECT_EQ(Text(small), u"D:\\Second");
        // A nested scope neither takes over nor ends the outer one.
        { const SettingsDataFolderScope nested(other); }
        GetSettingsDataFolder(folder, MAX_PATH, ctx);
        EXPECT_EQ(Text(folder), u"D:\\First");
    }
    GetSettingsDataFolder(folder, MAX_PATH, ctx);
    EXPECT_EQ(Text(folder), u"D:\\Second");
    ReleaseSettingsContext(other);
    ReleaseSettingsContext(ctx);
}
