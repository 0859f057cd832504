// The administrator's batch install: the keys of a printer's section of the batch
// INI applied once and removed, the settings package imported with the batch values
// kept, the markers, the package default of the driver, and the hand-over of the
// job-control values to the next newly built context.

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "core/settings/field_access.h"
#include "core/settings/field_catalogue.h"
#include "core/settings/setting_id_names.h"
#include "core/settings/settings_record.h"
#include "core/store/user_lists.h"
#include "platform/files.h"
#include "platform/profile.h"
#include "tests/support/job_control_standin.h"
#include "tests/support/persistence_fixture.h"
#include "ui64/install/batch_install.h"
#include "ui64/install/install_options.h"
#include "ui64/intake/job_control_side.h"

namespace {

const std::u16string kBatchIni = u"C:\\Windows\\System32\\QVEX.ini";
// File names are joined straight to kDriverDir with no separator between, here and in the tests
// below.
const std::u16string kDriverIni = std::u16string(kDriverDir) + u"RI6RO172.ini";

// Each test gets a context in ctx_, fills the printer's section through Batch and reads it back
// with BatchKey to see which keys were removed. The batch helpers are static because they touch
// only the INI file; Text, SetText, Value and Key go through ctx_.
class BatchInstall : public PersistenceTest {
protected:
    void SetUp() override {
        PersistenceTest::SetUp();
        ctx_ = Make();
        // A fatal failure in SetUp keeps gtest from running the test body, so the tests can use
        // ctx_ without checking it again.
        ASSERT_NE(ctx_, nullptr);
    }
    // A null value removes the key, as WritePrivateProfileStringW defines it; an empty text leaves
    // the key there with nothing behind it. The tests depend on that difference.
    static void Batch(const std::u16string& key, const char16_t* value) {
        WritePrivateProfileStringW(kPrinterSection, key.c_str(), value, kBatchIni.c_str());
    }
    static std::u16string BatchKey(const std::u16string& key) {
        WCHAR text[300] = {};
        GetPrivateProfileStringW(kPrinterSection, key.c_str(), u"<none>", text, 300, kBatchIni.c_str());
        return text;
    }
    // A null key name removes the whole section.
    static void ClearBatch() { WritePrivateProfileStringW(kPrinterSection, nullptr, nullptr, kBatchIni.c_str()); }
    std::u16string Text(WORD id) const {
        WCHAR text[300] = {};
        GetFieldText(ctx_, FindFieldDescriptor(ctx_, id), text);
        return text;
    }
    void SetText(WORD id, const char16_t* text) { SetFieldText(ctx_, FindFieldDescriptor(ctx_, id), text); }
    ULONGLONG Value(WORD id) const { return GetFieldValue(ctx_, id); }
    // Narrows the setting's name one character at a time for use in package text, which is right
    // only while the names are plain ASCII.
    std::string Key(WORD id) const {
        std::u16string name = GetFieldName(ctx_, id);
        return std::string(name.begin(), name.end());
    }

    SettingsContext* ctx_ = nullptr;
};

TEST_F(BatchInstall, SectionEmptinessFollowsTheKeys) {
    // What counts as nothing differs by key. For SetUserCode "*" is nothing but an empty text is
    // content, since it switches the user code off; for SetUserID and DefaultQst an empty text is
    // nothing.
    struct Case {
        const char16_t* key;
        const char16_t* value;
        bool empty;
    } const cases[] = {
        {u"SetUserCode", u"*", true},         {u"SetUserCode", u"", false},
        {u"SetUserID", u"", true},            {u"SetUserID", u"x", false},
        {u"SetAuthenticationMode", u"*", true}, {u"SetAuthenticationMode", u"", false},
        {u"QVEXDirectoryClient", u"*", true},   {u"QVEXDirectoryClient", u"C:\\d", false},
        {u"DefaultQst", u"", true},           {u"DefaultQst", u"a.qst", false},
    };
    for (const Case& c : cases) {
        // Without this the key of the case before would still be there and make an empty case look
        // filled.
        ClearBatch();
        Batch(c.key, c.value);
        EXPECT_EQ(IsBatchSectionEmpty(kBatchIni.c_str(), kPrinterSection), c.empty)
            << std::string(c.key, c.key + 8) << "=" << (c.value[0] != 0 ? "value" : "empty");
        // The questions by section name and by printer must agree with the section check, so each
        // is held against the same case.
        EXPECT_EQ(HasBatchSettingsForName(kPrinterSection), !c.empty);
        EXPECT_EQ(HasBatchSettingsForPrinter(printer_), !c.empty);
    }
    // An empty name gives false although no key stands behind it, so false alone does not prove
    // that a section holds something.
    EXPECT_FALSE(IsBatchSectionEmpty(kBatchIni.c_str(), u"")) << "a missing name";
}

TEST_F(BatchInstall, UserCodeKeyIsAppliedByItsValueAndAlwaysRemoved) {
    // Each case starts with use 1, code "999" and print log 1. An absent key or "*" leaves the
    // code in use but turns the print log off, and an empty text clears all three. "1234" replaces
    // the code and keeps the log. "12a4" is not all digits: the flag is still set, but the old
    // code stays and the log goes off.
    struct Case {
        const char16_t* value;  // null: absent
        int flag;
        ULONGLONG use, printLog;
        const char16_t* code;
    } const cases[] = {
        {nullptr, 0, 1, 0, u"999"},
        {u"*", 0, 1, 0, u"999"},
        {u"", 1, 0, 0, u""},
        {u"1234", 1, 1, 1, u"1234"},
        {u"12a4", 1, 1, 0, u"999"},
    };
    for (const Case& c : cases) {
        const std::string what = c.value == nullptr ? "absent" : std::string(c.value, c.value + std::char_traits<char16_t>::length(c.value));
        // The start values are set again for each case, because the empty text leaves no code and
        // no use behind for the next one.
        SetFieldValue(ctx_, kId_qdmLogCodeUse, 1);
        SetText(kId_qdmLogCode, u"999");
        SetFieldValue(ctx_, kId_qdmPrintLog, 1);
        ClearBatch();
        Batch(u"SetUserCode", c.value);
        // No case expects -1, so a flag the call never wrote would show.
        int flag = -1;
        // The result is 1 even for a value that is refused; only the flag and the settings tell
        // the cases apart.
        EXPECT_EQ(ApplyBatchUserCode(kBatchIni.c_str(), kPrinterSection, &flag, ctx_), 1);
        EXPECT_EQ(flag, c.flag) << what;
        EXPECT_EQ(Value(kId_qdmLogCodeUse), c.use) << what;
        EXPECT_EQ(Value(kId_qdmPrintLog), c.printLog) << what;
        EXPECT_EQ(Text(kId_qdmLogCode), c.code) << what;
        EXPECT_EQ(BatchKey(u"SetUserCode"), u"<none>") << what;
    }
}

TEST_F(BatchInstall, IdentityKeysAreCheckedAppliedAndRemoved) {
    SetText(kId_qdmUserID, u"before");
    SetText(kId_qdmOwnerName, u"owner");
    Batch(u"SetUserID", u"ab-c");
    // This text has 17 characters, one more than the 16 bytes an owner name may take.
    Batch(u"SetOwnerID", u"seventeen chars!!");
    // Refused values still give true, and their keys are removed like those that were applied.
    EXPECT_TRUE(ApplyBatchIdentity(kBatchIni.c_str(), kPrinterSection, ctx_));
    EXPECT_EQ(Text(kId_qdmUserID), u"before") << "a hyphen is refused";
    EXPECT_EQ(Text(kId_qdmOwnerName), u"owner") << "longer than 16 bytes";
    EXPECT_EQ(BatchKey(u"SetUserID"), u"<none>");
    EXPECT_EQ(BatchKey(u"SetOwnerID"), u"<none>");
    EXPECT_TRUE(IsBatchSectionEmpty(kBatchIni.c_str(), kPrinterSection));
    EXPECT_EQ(BatchKey(u"DrvInstSet"), u"<none>") << "nothing changed";

    // Both modes start at 0, so that a 1 afterwards must come from the call.
    SetFieldValue(ctx_, kId_qdmPrnFuncAuthenticationMode, 0);
    SetFieldValue(ctx_, kId_qdmPrnFuncAuthenticationSecureMode, 0);
    Batch(u"SetUserID", u"admin1");
    Batch(u"SetAuthenticationSecureMode", u"2");
    Batch(u"SetAuthenticationMode", u"0");
    EXPECT_TRUE(ApplyBatchIdentity(kBatchIni.c_str(), kPrinterSection, ctx_));
    EXPECT_EQ(Text(kId_qdmUserID), u"admin1");
    EXPECT_EQ(Value(kId_qdmPrnFuncAuthenticationSecureMode), 0u) << "2 is no secure mode";
    // The mode ends at 1 although its key says 0, so the key's text is not simply copied into the
    // setting.
    EXPECT_EQ(Value(kId_qdmPrnFuncAuthenticationMode), 1u);
    EXPECT_EQ(BatchKey(u"SetAuthenticationMode"), u"<none>");
    EXPECT_EQ(BatchKey(u"SetAuthenticationSecureMode"), u"<none>");
    // The marker appears only now that a setting was changed; the two refused keys above left it
    // absent.
    EXPECT_EQ(BatchKey(u"DrvInstSet"), u"1");

    // A network key is blanked before it goes; the batch bits say what was set.
    Batch(u"SetAuthenticationNetworkKey", u"Key42");
    EXPECT_TRUE(ApplyBatchIdentity(kBatchIni.c_str(), kPrinterSection, ctx_));
    EXPECT_EQ(Text(kId_wdmAuthenticationNetworkKey), u"Key42");
    // The section held no secure mode key at this call and the setting was 0 before, so the
    // network key is what raised it to 1.
    EXPECT_EQ(Value(kId_qdmPrnFuncAuthenticationSecureMode), 1u);
    EXPECT_EQ(BatchKey(u"SetAuthenticationNetworkKey"), u"<none>");
    EXPECT_EQ(GetInstallWorkState(ctx_)->batchAuthBits, kBatchAuthModeSet | kBatchAuthSecureModeSet |
                                                           kBatchAuthNetworkKeySet);
}

TEST_F(BatchInstall, RunAppliesThePackageOnceKeepingTheBatchIdentity) {
    // The package gives rival values for the user ID, the owner, the authentication name and the
    // mode, and for these the batch values must win. The user code stands in the package alone, so
    // finding it afterwards proves that the import took place.
    const std::string package = "[us]\r\n" + Key(kId_qdmUserID) + "=PKGUSER\r\n" + Key(kId_qdmOwnerName) +
                                "=PKGOWNER\r\n" + Key(kId_qdmUserCode) + "=5555\r\n" +
                                Key(kId_wdmAuthenticationUserName) + "=pkguser\r\n" +
                                Key(kId_qdmPrnFuncAuthenticationMode) + "=0\r\n";
    PutFile(std::u16string(kDriverDir) + u"pkg.qst", package);
    // The batch INI gives a bare file name, which is looked for in the driver folder where the
    // package was put.
    Batch(u"DefaultQst", u"pkg.qst");
    Batch(u"SetUserID", u"admin1");
    Batch(u"SetOwnerID", u"Boss");
    Batch(u"SetAuthenticationUserName", u"Alice");
    SetFieldValue(ctx_, kId_qdmPrintLog, 1);

    EXPECT_EQ(PrepareBatchInstall(ctx_), 1);
    EXPECT_EQ(RunBatchInstall(0, ctx_, 0), 1);
    EXPECT_EQ(Text(kId_qdmUserID), u"admin1");
    EXPECT_EQ(Text(kId_qdmOwnerName), u"Boss");
    EXPECT_EQ(Text(kId_wdmAuthenticationUserName), u"Alice");
    EXPECT_EQ(Value(kId_qdmPrnFuncAuthenticationMode), 1u);
    EXPECT_EQ(Text(kId_qdmUserCode), u"5555") << "the package was imported";
    EXPECT_EQ(Value(kId_qdmPrintLog), 0u) << "the package's user code";
    EXPECT_EQ(BatchKey(u"BatchInstallDone"), u"1");
    // The name is kept in two forms: as written in the batch section, and as a full path in the
    // entries read through Ini below.
    EXPECT_EQ(BatchKey(u"DefaultQstName"), u"pkg.qst") << "as the batch INI wrote it";
    EXPECT_EQ(BatchKey(u"DrvInstSet"), u"1");
    for (const char16_t* gone : {u"DefaultQst", u"SetUserID", u"SetOwnerID", u"SetAuthenticationUserName"})
        EXPECT_EQ(BatchKey(gone), u"<none>");
    const std::u16string resolved = std::u16string(kDriverDir) + u"pkg.qst";
    EXPECT_EQ(Ini(ctx_, u"DefaultQst"), resolved);
    EXPECT_EQ(Ini(ctx_, u"BatchInstQst"), resolved);
    EXPECT_EQ(Ini(ctx_, u"BatchInstallDone"), u"1");
    EXPECT_EQ(IsBatchInstallDoneSet(printer_, nullptr), 1);

    // BatchInstallDone, DefaultQstName and DrvInstSet are still in the section but do not count as
    // settings. If they did, the install would never be finished.
    EXPECT_FALSE(HasBatchSettingsForContext(ctx_)) << "a second install finds the section empty";
    EXPECT_EQ(RunBatchInstall(0, ctx_, 0), 0);
}

TEST_F(BatchInstall, APackageImportsOnlyTheStampsAndSizesItHoldsAndKeepsTheUsers) {
    const std::u16string lang = GetLanguageSection(ctx_);
    const std::string l(lang.begin(), lang.end());
    const std::string stampName = Key(kId_wdmWmCharName), sizeName = Key(kId_wdmFreeSizeName);
    // The user's own lists hold entries 0 and 1 of each kind, with names that differ from the
    // package's, so each entry shows where it came from.
    for (int i = 0; i < 2; ++i) {
        SetText(kId_wdmWmCharName, i == 0 ? u"Mine0" : u"Mine1");
        SaveStamp(ctx_, i);
        SetText(kId_wdmFreeSizeName, i == 0 ? u"MySize0" : u"MySize1");
        SaveFreeSize(ctx_, i);
    }
    ASSERT_EQ(GetStampCount(ctx_), 2);
    const std::u16string stampKey(stampName.begin(), stampName.end()), sizeKey(sizeName.begin(), sizeName.end());
    // Builds a section name such as "Stamp1us" from base, number and language. The number is a
    // single digit, so i has to stay from 0 to 9.
    auto entry = [&](const char16_t* base, int i) {
        return base + std::u16string(1, static_cast<char16_t>(u'0' + i)) + lang;
    };
    auto stamp = [&](int i) { return Ini(ctx_, stampKey, entry(u"Stamp", i)); };
    auto size = [&](int i) { return Ini(ctx_, sizeKey, entry(u"FreeSize", i)); };
    const std::u16string package = std::u16string(kDriverDir) + u"lists.qst";

    // Counts it does not back with sections, up to the largest a count can say.
    for (const char* count : {"2", "300", "2147483647"}) {
        PutFile(package, "[" + l + "]\r\nStampCount=" + count + "\r\nFreeSizeCount=" + count + "\r\n");
        EXPECT_EQ(ImportPackageStamps(package.c_str(), lang.c_str(), ctx_), 1);
        EXPECT_EQ(ImportPackageCustomSizes(package.c_str(), lang.c_str(), ctx_), 1);
        EXPECT_EQ(GetStampCount(ctx_), 2) << count;
        EXPECT_EQ(stamp(0), u"Mine0") << count;
        EXPECT_EQ(stamp(1), u"Mine1") << count;
        // A count of 2 or more with no sections behind it must not create an empty third stamp.
        EXPECT_EQ(stamp(2), u"<none>") << count;
        EXPECT_EQ(size(0), u"MySize0") << count;
        EXPECT_EQ(size(1), u"MySize1") << count;
    }

    // The sections it holds replace the user's entries of those numbers alone; the
    // stamp list grows to the last stamp held.
    // A size is taken whole: its five members.
    std::string sizeMembers;
    // Gives the name its text and the four other members 1, so that the package's size is
    // complete.
    for (WORD id : {kId_wdmFreeSizeName, kId_wdmFreeSizeWidth, kId_wdmFreeSizeLength, kId_wdmFreeSizeTray,
                    kId_wdmFreeSizeOrient})
        sizeMembers += Key(id) + (id == kId_wdmFreeSizeName ? "=PkgSize1\r\n" : "=1\r\n");
    PutFile(package, "[" + l + "]\r\nStampCount=2147483647\r\nFreeSizeCount=2147483647\r\n[Stamp1" + l + "]\r\n" +
                         stampName + "=Pkg1\r\n[Stamp3" + l + "]\r\n" + stampName + "=Pkg3\r\n[FreeSize1" + l +
                         "]\r\n" + sizeMembers);
    EXPECT_EQ(ImportPackageStamps(package.c_str(), lang.c_str(), ctx_), 1);
    EXPECT_EQ(ImportPackageCustomSizes(package.c_str(), lang.c_str(), ctx_), 1);
    // The highest stamp in the package is number 3, so the list grows from 2 to 4 even though the
    // package's count says far more.
    EXPECT_EQ(GetStampCount(ctx_), 4);
    EXPECT_EQ(stamp(0), u"Mine0");
    EXPECT_EQ(stamp(1), u"Pkg1");
    EXPECT_EQ(stamp(3), u"Pkg3");
    EXPECT_EQ(size(0), u"MySize0");
    EXPECT_EQ(size(1), u"PkgSize1");
}

TEST_F(BatchInstall, AFailingListInstallRestoresTheSettingsByteForByte) {
    // A user INI path that cannot be made fails the default lists after the import.
    static const std::u16string longName(300, u'x');
    const LPCWSTR userIni = ctx_->modelRecord->slots[kSlotUserIniName].text;
    PutFile(u"C:\\_qvex\\pkg.qst", "[us]\r\nNumDeficonfiles=1\r\nDeficonfiles1=C:\\_qvex\\a.qsd\r\n" +
                                       Key(kId_qdmOwnerName) + "=PKGOWNER\r\n");
    Batch(u"DefaultQst", u"C:\\_qvex\\pkg.qst");
    const UINT size = GetSettingsBufferSize();
    // Copies the whole settings buffer before the run. The package would change the owner name, so
    // equal bytes afterwards mean that the import was undone.
    const std::vector<BYTE> before(ctx_->settings, ctx_->settings + size);
    ctx_->modelRecord->slots[kSlotUserIniName].text = longName.c_str();
    const int result = RunBatchInstall(0, ctx_, 0);
    // The real name goes back before any check, so that nothing after the run works with the path
    // that cannot be made.
    ctx_->modelRecord->slots[kSlotUserIniName].text = userIni;
    EXPECT_EQ(result, 0);
    EXPECT_EQ(std::memcmp(before.data(), ctx_->settings, size), 0);
    EXPECT_EQ(BatchKey(u"BatchInstallDone"), u"1") << "the section is marked done all the same";
    EXPECT_EQ(BatchKey(u"DefaultQst"), u"<none>");
}

TEST_F(BatchInstall, OnlyABackupPackageOfTheDriverIsTaken) {
    PutFile(u"C:\\_qvex\\pkg.qst", "[us]\r\n");
    PutFile(u"C:\\_qvex\\pkg.qsb", "[us]\r\n");
    WritePrivateProfileStringW(u"us", u"DefaultQst", u"C:\\_qvex\\pkg.qst", kDriverIni.c_str());
    Batch(u"DefaultQstName", u"old");
    // Returns 1 although the .qst package is not taken, so the checks below look at what was
    // stored. The old DefaultQstName goes all the same.
    EXPECT_EQ(InstallPackageDefaults(0, 1, ctx_), 1);
    EXPECT_EQ(Ini(ctx_, u"DefaultQst"), u"<none>");
    EXPECT_EQ(IsBatchInstallDoneSet(printer_, nullptr), 0);
    EXPECT_EQ(BatchKey(u"DefaultQstName"), u"<none>");

    // Differs from the refused entry in its extension, here in capitals: case plays no part in the
    // check, and the path is stored as written.
    WritePrivateProfileStringW(u"us", u"DefaultQst", u"C:\\_qvex\\PKG.QSB", kDriverIni.c_str());
    EXPECT_EQ(InstallPackageDefaults(0, 1, ctx_), 1);
    EXPECT_EQ(Ini(ctx_, u"DefaultQst"), u"C:\\_qvex\\PKG.QSB");
    EXPECT_EQ(Value(kId_qdmBatchInst), 1u);
    EXPECT_EQ(IsBatchInstallDoneSet(printer_, nullptr), 1);
}

TEST_F(BatchInstall, ANewlyBuiltContextHandsTheStoredValuesOver) {
    InstallJobControlStandin();
    SetText(kId_qdmOwnerName, u"Boss");
    StoreJobControlItems(ctx_, 0x2);
    Batch(u"DrvInstSet", u"1");
    // Without this, Create could return a cached context, and the hand-over takes place only when
    // a context is built.
    FlushContextCache(1);

    SettingsContext* fresh = Create();
    ASSERT_NE(fresh, nullptr);
    EXPECT_EQ(JobControlText(kPrinterSection, 2), u"Boss");
    // The marker drops from 1 to 0 with the hand-over, which keeps the next build from doing it
    // again.
    EXPECT_EQ(BatchKey(u"DrvInstSet"), u"0");

    // A context taken from the cache was built under the same rule: nothing again.
    Batch(u"DrvInstSet", u"1");
    // A second hand-over would put "Boss" back here and clear the marker, so both are set to
    // values that would give it away.
    SetJobControlText(kPrinterSection, 2, u"other");
    ReleaseSettingsContext(fresh);
    SettingsContext* cached = Create();
    // The same pointer proves that the context came from the cache; if a new one had been built,
    // the checks below would say nothing about cached contexts.
    ASSERT_EQ(cached, fresh);
    EXPECT_EQ(JobControlText(kPrinterSection, 2), u"other");
    EXPECT_EQ(BatchKey(u"DrvInstSet"), u"1");
    // Destroys the context rather than returning it to the cache, where a later Create could find
    // it.
    DisposeSettingsContext(cached, kReleaseDestroy);
}

}  // namespace
