// Field persistence: settings kept in printer data and in the user INI file, the
// packed lock groups and the action word with their migrations, the filters of the
// walks, saves that cannot be written, and two processes storing one printer's
// settings at once.

#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <thread>

#include "core/settings/byte_order.h"
#include "core/settings/context_events.h"
#include "core/settings/feature_modules.h"
#include "core/settings/field_helpers.h"
#include "core/store/field_persistence.h"
#include "core/store/paths.h"
#include "core/store/registry_data.h"
#include "core/store/user_lists.h"
#include "platform/files.h"
#include "tests/support/persistence_fixture.h"

namespace {

// Stands where the chapters module will: in chapter mode it takes every field but the
// chapter fields 1019-1032 for itself. Also counts what the walks raise.
struct WalkLog {
    int captureCommands = 0;
    std::vector<AreaFieldsEvent> loaded, saved;
} gWalkLog;

int ChapterFieldsOnly(SettingsContext*, DWORD event, void* record, void*) {
    if (event == kEventStoreStoredField || event == kEventLoadStoredField) {
        auto* stored = static_cast<StoredFieldEvent*>(record);
        if (stored->field->id < 1019 || stored->field->id > 1032) stored->skip = 1;
    }
    if (event == kEventAreaFieldsLoaded) gWalkLog.loaded.push_back(*static_cast<AreaFieldsEvent*>(record));
    if (event == kEventAreaFieldsSaved) gWalkLog.saved.push_back(*static_cast<AreaFieldsEvent*>(record));
    return 0;
}
int CountCapture(SettingsContext*, WORD code, void*) {
    if (code == kCommandCaptureLockInfo) ++gWalkLog.captureCommands;
    return 0;
}
constexpr FeatureModule kChapterDouble[] = {{0, nullptr, CountCapture, nullptr, ChapterFieldsOnly}};

class FieldPersistenceTest : public PersistenceTest {
protected:
    void SetUp() override {
        PersistenceTest::SetUp();
        gWalkLog = {};
        QvexUseFeatureModuleTable(kChapterDouble, 1);
    }
    void TearDown() override {
        PersistenceTest::TearDown();
        QvexUseFeatureModuleTable(nullptr, 0);
    }
    void Destroy(SettingsContext* ctx) {
        std::erase(made_, ctx);
        DisposeSettingsContext(ctx, kReleaseDestroy);
    }
};

// The section a field's INI key lives in.
std::u16string SectionOf(const FieldDescriptor* field) {
    return field->iniSection != nullptr ? std::u16string(field->iniSection) : std::u16string(kPrinterSection);
}

TEST_F(FieldPersistenceTest, UserIniOffADrivePathIsNeitherReadNorWritten) {
    SetMachineText(kDriverRegistryKey, kDataFolderRegistryValue, u"\\\\server\\share");
    SettingsContext* ctx = Make();
    const std::u16string path = GetUserIniPath(ctx);
    ASSERT_EQ(path.substr(0, 2), u"\\\\");
    PutFile(path, "[VORNA Lineo 520 QVEX]\r\nPrnMethod=5\r\nChapterMax=6\r\n");
    SetFieldValue(ctx, 209, 2);
    SetFieldValue(ctx, 1017, 3);
    EXPECT_EQ(LoadStoredFields(printer_, ctx, kAllAreas, kLoadPlain), 1);
    EXPECT_EQ(GetFieldValue(ctx, 209), 2u);
    EXPECT_EQ(GetFieldValue(ctx, 1017), 3u);
    EXPECT_EQ(SaveUserIniFields(printer_, ctx), 1);
    EXPECT_EQ(Ini(ctx, u"PrnMethod"), u"5");
    EXPECT_EQ(Ini(ctx, u"ChapterMax"), u"6");
    EXPECT_EQ(Ini(ctx, u"qdmAction"), u"<none>");
}

TEST_F(FieldPersistenceTest, EachAreaIsLoadedFromItsOwnStoreOnly) {
    SettingsContext* ctx = Make();
    const ULONGLONG method = GetFieldValue(ctx, 209), chapters = GetFieldValue(ctx, 1017);
    PutIni(ctx, u"PrnMethod", u"3");
    PutIni(ctx, u"ChapterMax", u"7");
    PutData(u"Logging", {5, 0, 0, 0}, REG_DWORD);

    LoadStoredFields(printer_, ctx, 2, kLoadPlain);
    EXPECT_EQ(GetFieldValue(ctx, 10275), 5u);
    EXPECT_EQ(GetFieldValue(ctx, 209), method);
    EXPECT_EQ(GetFieldValue(ctx, 1017), chapters);

    PutData(u"Logging", {9, 0, 0, 0}, REG_DWORD);
    LoadStoredFields(printer_, ctx, 1, kLoadPlain);
    EXPECT_EQ(GetFieldValue(ctx, 209), 3u);
    EXPECT_EQ(GetFieldValue(ctx, 1017), chapters);
    LoadStoredFields(printer_, ctx, 3, kLoadPlain);
    EXPECT_EQ(GetFieldValue(ctx, 1017), 7u);
    EXPECT_EQ(GetFieldValue(ctx, 10275), 5u);  // no printer data for areas 1 and 3
}

TEST_F(FieldPersistenceTest, PartialAndInterfaceContextsReadNoIniKeyButPrinterData) {
    struct {
        WORD buildWord;
        DWORD mode;
        bool readsIni;
    } cases[] = {
        {0, kModeCommandBase, true},
        {1, kModeCommandBase, false},
        {0, kModeInterfaceLibrary, false},
        {0, kModeDocumentSheets, false},
        {2, kModeCommandBase, true},
    };
    for (auto c : cases) {
        SettingsContext* ctx = Make(c.buildWord, c.mode);
        ASSERT_NE(ctx, nullptr);
        SetFieldValue(ctx, 209, 1);
        PutIni(ctx, u"PrnMethod", u"4");
        PutData(u"Logging", {6, 0, 0, 0}, REG_DWORD);
        LoadStoredFields(printer_, ctx, kAllAreas, kLoadPlain);
        EXPECT_EQ(GetFieldValue(ctx, 209), c.readsIni ? 4u : 1u) << c.buildWord << " " << std::hex << c.mode;
        EXPECT_EQ(GetFieldValue(ctx, 10275), 6u) << c.buildWord << " " << std::hex << c.mode;
        Destroy(ctx);
    }
}

TEST_F(FieldPersistenceTest, LockGroupsAreMigratedFromTheirOlderValues) {
    SettingsContext* ctx = Make();
    EXPECT_EQ(Data(u"qdmLockInfo").size(), 4u);  // the first load stored every group packed
    DropData(u"qdmLock000InfoBit");
    DropData(u"qdmLock001InfoBit");
    PutData(u"LockDefault", {1, 0, 0, 0});
    PutData(u"LockColor", {1, 0, 0, 0});
    for (WORD id = 10418; id <= 10433; ++id) SetFieldValue(ctx, id, 0);
    SetFieldValue(ctx, 10433, 1);  // no value of its own: stays as the buffer holds it

    LoadStoredFields(printer_, ctx, 2, kLoadPlain);
    EXPECT_EQ(GetFieldValue(ctx, 10418), 1u);
    EXPECT_EQ(GetFieldValue(ctx, 10426), 1u);
    EXPECT_EQ(GetFieldValue(ctx, 10419), 0u);
    DWORD type = 0;
    EXPECT_EQ(Data(u"qdmLock000InfoBit", &type), std::vector<BYTE>{0x01});
    EXPECT_EQ(type, static_cast<DWORD>(REG_BINARY));
    EXPECT_EQ(Data(u"qdmLock001InfoBit"), std::vector<BYTE>{0x81});

    // From now on the packed value counts, not the older ones.
    PutData(u"qdmLock000InfoBit", {0x02});
    LoadStoredFields(printer_, ctx, 2, kLoadPlain);
    EXPECT_EQ(GetFieldValue(ctx, 10418), 0u);
    EXPECT_EQ(GetFieldValue(ctx, 10419), 1u);
}

TEST_F(FieldPersistenceTest, ActionWordIsMigratedFromThePerActionKeys) {
    SettingsContext* ctx = Make();
    EXPECT_NE(Ini(ctx, u"qdmAction"), u"<none>");  // stored by the first load
    PutIni(ctx, u"qdmAction", nullptr);
    PutIni(ctx, u"ACT_SECUREPRINT", u"1");
    PutIni(ctx, u"ACT_SAVEPRINT", u"1");
    for (WORD id = 211; id <= 226; ++id) SetFieldValue(ctx, id, 0);

    LoadStoredFields(printer_, ctx, 1, kLoadPlain);
    EXPECT_EQ(ReadLe16(GetFieldAddress(ctx, Field(ctx, 211)), 0), 0x0101);
    EXPECT_EQ(Ini(ctx, u"qdmAction"), u"257");

    // Storing writes the word under its own key only.
    SetFieldValue(ctx, 212, 1);
    SaveStoredFields(printer_, ctx, 1, kSaveAllFields);
    EXPECT_EQ(Ini(ctx, u"qdmAction"), u"259");
    EXPECT_EQ(Ini(ctx, u"ACT_PROOFPRINT"), u"<none>");
    EXPECT_EQ(Field(ctx, 211)->valueName, std::u16string_view(u"ACT_SECUREPRINT"));
}

TEST_F(FieldPersistenceTest, AreaTwoStoresWhatChangedUnlessForced) {
    SettingsContext* ctx = Make();
    DropData(u"Logging");
    DropData(u"Tray7");
    SaveStoredFields(printer_, ctx, 2, kSaveAllFields);
    EXPECT_FALSE(HasData(u"Logging"));
    EXPECT_FALSE(HasData(u"Tray7"));

    SetFieldValue(ctx, 10275, 3);
    for (int store = 0; store < 2; ++store) {  // written by every store of this context
        DropData(u"Logging");
        SaveStoredFields(printer_, ctx, 2, kSaveAllFields);
        DWORD type = 0;
        EXPECT_EQ(Data(u"Logging", &type), (std::vector<BYTE>{3, 0, 0, 0}));
        EXPECT_EQ(type, static_cast<DWORD>(REG_DWORD));
    }
    EXPECT_FALSE(HasData(u"Tray7"));

    SaveStoredFields(printer_, ctx, 2, kSaveEvenUnchanged);
    DWORD type = 0;
    EXPECT_EQ(Data(u"Tray7", &type).size(), 4u);  // a bit: 0 or 1 in 4 bytes
    EXPECT_EQ(type, static_cast<DWORD>(REG_BINARY));
    EXPECT_EQ(Data(u"ServerUse", &type).size(), 1u);  // an unsigned 8-bit value
    EXPECT_EQ(type, static_cast<DWORD>(REG_BINARY));

    // Only a full context leaves unchanged values out.
    SettingsContext* partial = Make(1);
    DropData(u"Tray7");
    SaveStoredFields(printer_, partial, 2, kSaveAllFields);
    EXPECT_TRUE(HasData(u"Tray7"));
}

TEST_F(FieldPersistenceTest, APrinterDataValueFillsItsFieldOnlyWhenItFits) {
    SettingsContext* ctx = Make();
    FieldDescriptor* logging = Field(ctx, 10275);
    SetFieldValue(ctx, 10275, 0xFFFFFFFFu);
    PutData(u"Logging", {5}, REG_DWORD);  // shorter than the field: the rest is cleared
    EXPECT_EQ(LoadFieldFromPrinterData(printer_, ctx, logging, kLoadPlain, nullptr), 1);
    EXPECT_EQ(GetFieldValue(ctx, 10275), 5u);
    PutData(u"Logging", {1, 2, 3, 4, 5}, REG_DWORD);  // larger than the field: not read
    EXPECT_EQ(LoadFieldFromPrinterData(printer_, ctx, logging, kLoadPlain, nullptr), 0);
    EXPECT_EQ(GetFieldValue(ctx, 10275), 5u);
}

TEST_F(FieldPersistenceTest, ServerModeTakesTheLockGroupsFromTheLocalPrinterData) {
    SettingsContext* ctx = Make();
    SetFieldValue(ctx, 10275, 4);
    PutData(u"Logging", {9, 0, 0, 0}, REG_DWORD);
    PutData(u"qdmLock000InfoBit", {0x02});
    LoadStoredFieldsEx(printer_, ctx, 2, kLoadFromServer, nullptr);
    EXPECT_EQ(GetFieldValue(ctx, 10419), 1u);
    EXPECT_EQ(GetFieldValue(ctx, 10275), 4u);  // a value the server does not have stays
    EXPECT_EQ(Data(u"Logging"), (std::vector<BYTE>{9, 0, 0, 0}));
}

// Two pairs of settings had one printer-data name; each now keeps its own value.
TEST_F(FieldPersistenceTest, FormerlyClashingSettingsKeepTheirOwnValues) {
    SettingsContext* ctx = Make();
    SetFieldValue(ctx, 10141, 1);
    SetFieldValue(ctx, 10142, 0);
    SetFieldValue(ctx, 10045, 1);
    SetFieldText(ctx, Field(ctx, 1546), u"Tray seven");
    SaveStoredFields(printer_, ctx, 2, kSaveEvenUnchanged);
    EXPECT_EQ(Data(u"CVRField"), (std::vector<BYTE>{1, 0, 0, 0}));
    EXPECT_EQ(Data(u"CVRField2"), (std::vector<BYTE>{0, 0, 0, 0}));
    EXPECT_EQ(Data(u"Tray7"), (std::vector<BYTE>{1, 0, 0, 0}));

    SettingsContext* again = Make();
    EXPECT_EQ(GetFieldValue(again, 10141), 1u);
    EXPECT_EQ(GetFieldValue(again, 10142), 0u);
    EXPECT_EQ(GetFieldValue(again, 10045), 1u);
}

TEST_F(FieldPersistenceTest, TwoTextFieldsTellAMissingKeyFromAnEmptyValue) {
    SettingsContext* ctx = Make();
    LPCWSTR path = GetUserIniPath(ctx);
    auto text = [&](FieldDescriptor* field) {
        WCHAR value[600] = {};
        GetFieldText(ctx, field, value);
        return std::u16string(value);
    };
    FieldDescriptor* protect = Field(ctx, 526);
    protect->valueName = u"qdmCopyProtectChar";  // as a settings file names it
    SetFieldText(ctx, protect, u"SECRET");
    EXPECT_EQ(LoadFieldFromIni(ctx, protect, path, nullptr, nullptr), 0);
    EXPECT_EQ(text(protect), u"SECRET");
    PutIni(ctx, u"qdmCopyProtectChar", u"");
    EXPECT_NE(LoadFieldFromIni(ctx, protect, path, nullptr, nullptr), 0);
    EXPECT_EQ(text(protect), u"");
    PutIni(ctx, u"qdmCopyProtectChar", u"COPY");
    EXPECT_NE(LoadFieldFromIni(ctx, protect, path, nullptr, nullptr), 0);
    EXPECT_EQ(text(protect), u"COPY");

    // Any other text keeps its value when the key is empty.
    FieldDescriptor* overlay = Field(ctx, 976);
    SetFieldText(ctx, overlay, u"C:\\forms");
    PutIni(ctx, u"OverlayDataPath", u"");
    EXPECT_EQ(LoadFieldFromIni(ctx, overlay, path, nullptr, nullptr), 0);
    EXPECT_EQ(text(overlay), u"C:\\forms");

    // A settings file's section text stands in for the file.
    const char body[] = "qdmCopyProtectChar=\r\nPrnMethod=9\r\n";
    DWORD cursor = 0;
    SetFieldText(ctx, protect, u"SECRET");
    EXPECT_NE(LoadFieldFromIni(ctx, protect, path, body, &cursor), 0);
    EXPECT_EQ(text(protect), u"");
    EXPECT_NE(LoadFieldFromIni(ctx, Field(ctx, 209), path, body, &cursor), 0);
    EXPECT_EQ(GetFieldValue(ctx, 209), 9u);
}

TEST_F(FieldPersistenceTest, IniNumbersAreCutToTheFieldWidthAndWrittenByType) {
    SettingsContext* ctx = Make();
    LPCWSTR path = GetUserIniPath(ctx);
    struct {
        WORD id;
        const char16_t* text;
        ULONGLONG value;
    } reads[] = {
        {209, u"300", 44},            // unsigned 8-bit
        {1017, u"-1", 65535},         // unsigned 16-bit
        {1020, u"-1", 0xFFFFFFFFu},   // signed 16-bit, read back sign-extended
        {350, u"  +12abc", 12},       // blanks and sign, digits up to the first non-digit
        {350, u"abc", 0},             // no digits
        {10418, u"256", 0},           // a bit of a 1-byte word sees the low 8 bits
        {10418, u"257", 1},
        {10045, u"256", 1},           // a bit of a 4-byte word sees all 32
    };
    for (auto r : reads) {
        FieldDescriptor* field = Field(ctx, r.id);
        SetFieldValue(ctx, r.id, r.value == 1 ? 0 : 1);
        PutIni(ctx, field->valueName, r.text, SectionOf(field));
        EXPECT_NE(LoadFieldFromIni(ctx, field, path, nullptr, nullptr), 0) << r.id;
        EXPECT_EQ(GetFieldValue(ctx, r.id), r.value) << r.id << " " << std::u16string(r.text).size();
    }
    struct {
        WORD id;
        ULONGLONG value;
        const char16_t* text;
    } writes[] = {{1020, 0xFFFFFFFEu, u"-2"}, {350, 0xFFFFFFFFu, u"4294967295"}, {209, 200, u"200"}};
    for (auto w : writes) {
        SetFieldValue(ctx, w.id, w.value);
        EXPECT_NE(SaveField(printer_, ctx, Field(ctx, w.id), nullptr), 0);
        EXPECT_EQ(Ini(ctx, Field(ctx, w.id)->valueName), w.text) << w.id;
    }
}

TEST_F(FieldPersistenceTest, SpecialFunctionFieldsCopyTheBuildSwitchWord) {
    SettingsContext* ctx = Make();
    const std::vector<WORD> on = {1221, 1225, 1226, 1228, 1230, 1233};
    auto isOn = [&](WORD id) { return std::find(on.begin(), on.end(), id) != on.end(); };
    for (WORD id = 1219; id <= 1234; ++id) {
        EXPECT_EQ(GetFieldValue(ctx, id), isOn(id) ? 1u : 0u) << id;  // after the first load
        SetFieldValue(ctx, id, isOn(id) ? 0 : 1);
    }
    LoadStoredFields(printer_, ctx, 3, kLoadPlain);
    for (WORD id = 1219; id <= 1234; ++id) EXPECT_EQ(GetFieldValue(ctx, id), isOn(id) ? 1u : 0u) << id;
}

TEST_F(FieldPersistenceTest, WalksRaiseTheirEventsAndCaptureTheLocksOnce) {
    SettingsContext* ctx = Make();
    gWalkLog = {};
    LoadStoredFields(printer_, ctx, 3, kLoadPlain);
    LoadStoredFields(printer_, ctx, 2, kLoadPlain);
    EXPECT_EQ(gWalkLog.captureCommands, 1);  // area 3 holds the captured lock values
    ASSERT_EQ(gWalkLog.loaded.size(), 2u);
    EXPECT_EQ(gWalkLog.loaded[0].area, 3u);
    EXPECT_EQ(gWalkLog.loaded[1].area, 2u);
    SaveStoredFields(printer_, ctx, 3, kSaveAllFields);
    // An area-3 store also stores the chapter fields under their own names.
    ASSERT_EQ(gWalkLog.saved.size(), 2u);
    EXPECT_EQ(gWalkLog.saved[0].mode, kSaveAllFields);
    EXPECT_EQ(gWalkLog.saved[1].mode, kSaveChapterMode);
    EXPECT_EQ(Field(ctx, 1025)->valueName, std::u16string_view(u"wdmChapterKind"));
    EXPECT_EQ(Field(ctx, 1017)->valueName, std::u16string_view(u"ChapterMax"));
    EXPECT_NE(Ini(ctx, u"wdmChapterKind"), u"<none>");
}

TEST_F(FieldPersistenceTest, StorableExtendedItemsAndTheHelpFileName) {
    SettingsContext* ctx = Make();
    for (WORD id : {10001, 10011, 10354, 10355, 1630, 209}) EXPECT_FALSE(IsStorableExtendedItem(Field(ctx, id))) << id;
    for (WORD id : {10012, 10353, 10356, 10442}) EXPECT_TRUE(IsStorableExtendedItem(Field(ctx, id))) << id;

    WCHAR name[8];
    DropData(kHelpFileNameValue);
    EXPECT_EQ(ReadHelpFileName(name, sizeof(name), ctx), 0);
    SetPrinterText(printer_, kHelpFileNameValue, u"QVEXHLUS.CHM");  // longer than the buffer
    EXPECT_EQ(ReadHelpFileName(name, sizeof(name), ctx), 0);
    SetPrinterText(printer_, kHelpFileNameValue, u"Q.CHM");
    EXPECT_EQ(ReadHelpFileName(name, sizeof(name), ctx), 1);
    EXPECT_EQ(std::u16string(name), u"Q.CHM");
    EXPECT_EQ(ReadHelpFileName(nullptr, sizeof(name), ctx), 0);
}

// A save that cannot be written says so: on a full disk or a read-only settings file
// the stored settings stay as they were, the save answers 0 and the context's status
// holds the system's reason, for the user INI, the printer's data and a stamp alike.
// With room again, the same save answers 1.
TEST_F(FieldPersistenceTest, ASaveThatCannotBeWrittenAnswersFailureAndWhy) {
    SettingsContext* ctx = Make();
    SetFieldValue(ctx, 209, 6);
    SetFieldValue(ctx, 10275, 77);
    ASSERT_EQ(SaveUserIniFields(printer_, ctx), 1);
    ASSERT_EQ(SaveStoredFields(printer_, ctx, 2, kSaveEvenUnchanged), 1);
    ASSERT_EQ(SaveStamp(ctx, 0), 1);
    const std::u16string ini = GetUserIniPath(ctx);
    const std::string iniBefore = FileText(ini);
    const std::vector<BYTE> dataBefore = Data(u"Logging");

    struct {
        const char* what;
        bool fullDisk;  // else the user INI is read-only
        DWORD reason;
    } cases[] = {{"full disk", true, ERROR_DISK_FULL}, {"read-only file", false, ERROR_ACCESS_DENIED}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        SetFieldValue(ctx, 209, 7);
        SetFieldValue(ctx, 10275, 78);
        // `reason` 0: any reason (the spooler answers its own error code).
        auto blocked = [&](const char* which, DWORD reason, auto save) {
            SCOPED_TRACE(which);
            SetLastFileStatus(ctx, 0);
            if (c.fullDisk) QvexFailFileWritesAfter(0);
            else SetFileAttributesW(ini.c_str(), FILE_ATTRIBUTE_READONLY);
            const int answer = save();
            QvexFailFileWritesAfter(-1);
            SetFileAttributesW(ini.c_str(), FILE_ATTRIBUTE_NORMAL);
            EXPECT_EQ(answer, 0);
            if (reason != 0) EXPECT_EQ(GetLastFileStatus(ctx), static_cast<LONG>(reason));
            else EXPECT_NE(GetLastFileStatus(ctx), 0);
        };
        blocked("user INI", c.reason, [&] { return SaveUserIniFields(printer_, ctx); });
        blocked("stamp", c.reason, [&] { return SaveStamp(ctx, 1); });
        EXPECT_EQ(FileText(ini), iniBefore);
        if (c.fullDisk) {
            blocked("printer data", 0, [&] { return SaveStoredFields(printer_, ctx, 2, kSaveEvenUnchanged); });
            EXPECT_EQ(Data(u"Logging"), dataBefore);
        }
    }
    EXPECT_EQ(SaveUserIniFields(printer_, ctx), 1);
    EXPECT_EQ(SaveStoredFields(printer_, ctx, 2, kSaveEvenUnchanged), 1);
    EXPECT_EQ(SaveStamp(ctx, 1), 1);
    EXPECT_EQ(Ini(ctx, u"PrnMethod"), u"7");
}

TEST_F(FieldPersistenceTest, SettingsSurviveTheContextAndTheProcess) {
    SettingsContext* ctx = Make();
    SetFieldValue(ctx, 209, 6);      // area 1, INI
    SetFieldValue(ctx, 1017, 12);    // area 3, INI
    SetFieldValue(ctx, 10275, 77);   // area 2, printer data
    SetFieldValue(ctx, 10045, 1);
    SaveStoredFields(printer_, ctx, 2, kSaveAllFields);
    SaveUserIniFields(printer_, ctx);
    Destroy(ctx);

    auto survived = [](SettingsContext* c) {
        return c != nullptr && GetFieldValue(c, 209) == 6 && GetFieldValue(c, 1017) == 12 &&
               GetFieldValue(c, 10275) == 77 && GetFieldValue(c, 10045) == 1;
    };
    EXPECT_TRUE(survived(Make()));
    pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        CoreProcessAttach();
        SettingsContext* other = CreateSettingsContextEx(printer_, printer_, nullptr, 0, kModeCommandBase, 0, nullptr);
        _exit(survived(other) ? 0 : 1);
    }
    int status = 0;
    waitpid(child, &status, 0);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
}

// Both processes store one printer's settings over and over at the same time: area 2
// keeps the distinct change of each, areas 1 and 3 are rewritten whole by each store,
// so they end as one process wrote them, never mixed.
TEST_F(FieldPersistenceTest, TwoProcessesStoringAtOnceNeitherMixNorLoseChanges) {
    const std::filesystem::path go = root_ + "/go";
    auto storeRounds = [&](SettingsContext* c, WORD ownId, DWORD marker) {
        while (!std::filesystem::exists(go)) std::this_thread::sleep_for(std::chrono::milliseconds(1));
        for (DWORD round = 1; round <= 4; ++round) {
            SetFieldValue(c, ownId, marker * 10 + round);
            for (WORD id : {209, 245, 609}) SetFieldValue(c, id, marker);
            for (WORD id : {1017, 1018}) SetFieldValue(c, id, marker);
            SaveStoredFields(printer_, c, 2, kSaveAllFields);
            SaveUserIniFields(printer_, c);
        }
    };
    SettingsContext* mine = Make();
    pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        CoreProcessAttach();
        SettingsContext* theirs = CreateSettingsContextEx(printer_, printer_, nullptr, 0, kModeCommandBase, 0, nullptr);
        if (theirs == nullptr) _exit(1);
        storeRounds(theirs, 10001, 2);  // qdmServerLogCode, 8 bits
        _exit(0);
    }
    std::filesystem::create_directories(go);
    storeRounds(mine, 10275, 1);
    int status = 0;
    waitpid(child, &status, 0);
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);

    SettingsContext* after = Make();
    EXPECT_EQ(GetFieldValue(after, 10275), 14u);
    EXPECT_EQ(GetFieldValue(after, 10001), 24u);
    // SaveUserIniFields stores area 3 and area 1 in two walks, so each area has its
    // own last writer.
    for (auto area : {std::vector<WORD>{209, 245, 609}, std::vector<WORD>{1017, 1018}}) {
        const ULONGLONG winner = GetFieldValue(after, area[0]);
        EXPECT_TRUE(winner == 1 || winner == 2) << area[0];
        for (WORD id : area) EXPECT_EQ(GetFieldValue(after, id), winner) << id;
    }
}

}  // namespace
