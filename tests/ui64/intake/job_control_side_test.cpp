// Job control on the dialog side: clearing kinds, the job-control values kept in
// printer data (secrets sealed), the library's dialog, the availability check, the
// hand-over after install and the card-authentication query.

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "core/settings/field_access.h"
#include "core/settings/field_catalogue.h"
#include "core/settings/setting_id_names.h"
#include "core/store/job_control.h"
#include "platform/dpapi.h"
#include "platform/local_memory.h"
#include "platform/modules.h"
#include "tests/support/job_control_standin.h"
#include "tests/support/persistence_fixture.h"
#include "ui64/intake/job_control_calls.h"
#include "ui64/intake/job_control_side.h"
#include "ui64/intake/protected_values.h"

namespace {

class JobControlSide : public PersistenceTest {
protected:
    // A fatal failure here makes the test framework skip the test body, so the tests use ctx_
    // without checking it.
    void SetUp() override {
        PersistenceTest::SetUp();
        InstallJobControlStandin();
        ctx_ = Make();
        ASSERT_NE(ctx_, nullptr);
    }
    // TearDown runs even after a failed SetUp, when ctx_ is still null. The connection is closed
    // while the base fixture is still up.
    void TearDown() override {
        if (ctx_ != nullptr) CloseJobControl(ctx_);
        PersistenceTest::TearDown();
    }
    // A failed assertion leaves only this helper, not the test that called it; the printed id
    // tells which setting was refused.
    void SetText(WORD id, const std::u16string& text) {
        ASSERT_NE(SetFieldText(ctx_, Field(ctx_, id), text.c_str()), nullptr) << id;
    }
    // The buffer starts as zeros and the string ends at the first zero, so trailing bytes of the
    // setting are not seen here.
    std::u16string Text(WORD id) {
        std::vector<WCHAR> text(8192, 0);
        GetFieldText(ctx_, Field(ctx_, id), text.data());
        return text.data();
    }
    // BYTE and char are compared as integers, so `part` has to be plain ASCII: a negative char
    // would equal no byte.
    static bool Holds(const std::vector<BYTE>& bytes, const std::string& part) {
        return std::search(bytes.begin(), bytes.end(), part.begin(), part.end()) != bytes.end();
    }
    // Puts a zero byte after each character, as UTF-16 text lies in memory: "ann" is searched for
    // as 61 00 6E 00 6E 00.
    static bool HoldsWide(const std::vector<BYTE>& bytes, const std::string& part) {
        std::string wide;
        for (char c : part) wide += std::string{c, '\0'};
        return Holds(bytes, wide);
    }

    SettingsContext* ctx_ = nullptr;
};

// Each text is filled first, so an empty one afterwards can only come from the clearing. The
// telephone number and line are set as well, to show that the mask does not reach them.
TEST_F(JobControlSide, ClearingThePersonalKindsAndTheCodeLeavesTheTelephoneValues) {
    const WORD texts[] = {kId_qdmUserCode,           kId_qdmOwnerName,      kId_qdmJOBPassword,
                          kId_wdmJOBPassword,        kId_qdmUserID,         kId_qdmDocumentName,
                          kId_qdmStoredPassword,     kId_wdmStoredPassword, kId_wdmBillingCode,
                          kId_wdmAuthenticationUserName, kId_wdmAuthenticationPassword,
                          kId_wdmAuthenticationNetworkKey};
    for (WORD id : texts) SetText(id, u"x1");
    SetText(kId_qdmTelNo, u"0123");
    SetFieldValue(ctx_, kId_qdmTelLine, 3);

    EXPECT_EQ(ClearJobControlItems(ctx_, kJobControlRecordItems), 0);
    for (WORD id : texts) EXPECT_EQ(Text(id), u"") << id;
    EXPECT_EQ(Text(kId_qdmTelNo), u"0123");
    EXPECT_EQ(GetFieldValue(ctx_, kId_qdmTelLine), 3u);
    EXPECT_EQ(JobControlStandin().opens, 0) << "the library is not asked";
}

TEST_F(JobControlSide, SecretsAreSealedInPrinterDataAndReloadWhole) {
    SetText(kId_qdmJOBPassword, u"pin42");
    SetText(kId_wdmJOBPassword, u"longpassphrase9");
    SetText(kId_wdmAuthenticationNetworkKey, u"netkey77");
    SetText(kId_qdmOwnerName, u"ann");
    // Three bits cover the four settings above, since one bit can stand for more than one setting;
    // 0x80 further down likewise covers both stored passwords.
    EXPECT_EQ(StoreJobControlItems(ctx_, 0x4 | 0x2 | 0x2000), 0);

    const struct {
        const char16_t* name;
        const char* secret;
    } sealed[] = {{u"qdmJOBPassword", "pin42"},
                  {u"wdmJOBPassword", "longpassphrase9"},
                  {u"wdmAuthenticationNetworkKey", "netkey77"}};
    for (const auto& value : sealed) {
        const std::vector<BYTE> bytes = Data(value.name);
        // There must be more than the mark alone, and the comparison with the mark below reads
        // that many bytes from the start.
        ASSERT_GT(bytes.size(), sizeof(kSealedValueMark)) << value.secret;
        EXPECT_TRUE(std::equal(std::begin(kSealedValueMark), std::end(kSealedValueMark), bytes.begin()));
        // The secret is looked for as single bytes and as wide characters, so neither form can
        // slip through unnoticed.
        EXPECT_FALSE(Holds(bytes, value.secret) || HoldsWide(bytes, value.secret)) << value.secret;
    }
    // A value that is not secret is kept as it is, under the setting's own name.
    EXPECT_TRUE(HoldsWide(Data(u"qdmOwnerName"), "ann") || Holds(Data(u"qdmOwnerName"), "ann"));

    // Emptied so that the texts found after the reload must have come from printer data.
    for (WORD id : {kId_qdmJOBPassword, kId_wdmJOBPassword, kId_wdmAuthenticationNetworkKey, kId_qdmOwnerName})
        SetText(id, u"");
    EXPECT_EQ(ReloadJobControlItems(ctx_, 0x4 | 0x2 | 0x2000), 0);
    EXPECT_EQ(Text(kId_qdmJOBPassword), u"pin42");
    EXPECT_EQ(Text(kId_wdmJOBPassword), u"longpassphrase9");
    EXPECT_EQ(Text(kId_wdmAuthenticationNetworkKey), u"netkey77");
    EXPECT_EQ(Text(kId_qdmOwnerName), u"ann");
}

TEST_F(JobControlSide, PlainPasswordOfAnOlderReleaseIsReadAndSealedOnTheNextStore) {
    // The older release kept the setting's bytes as they are.
    SetText(kId_qdmStoredPassword, u"old1");
    FieldDescriptor* field = Field(ctx_, kId_qdmStoredPassword);
    const DWORD size = GetPackedSize(field->packed);
    // Takes the setting's full packed size straight from the record. With no mark in front, the
    // reload has to treat the value as plain.
    std::vector<BYTE> plain(GetFieldAddress(ctx_, field), GetFieldAddress(ctx_, field) + size);
    ASSERT_EQ(SetPrinterDataW(printer_, u"qdmStoredPassword", REG_BINARY, plain.data(), size), ERROR_SUCCESS);
    SetText(kId_qdmStoredPassword, u"");

    ReloadJobControlItems(ctx_, 0x80);
    EXPECT_EQ(Text(kId_qdmStoredPassword), u"old1");
    StoreJobControlItems(ctx_, 0x80);
    // A reload alone leaves the stored bytes as they are; it is the store that replaces the plain
    // value.
    const std::vector<BYTE> stored = Data(u"qdmStoredPassword");
    EXPECT_FALSE(Holds(stored, "old1") || HoldsWide(stored, "old1"));

    // A sealed value that does not open here (changed, or of another machine) leaves
    // the setting alone.
    std::vector<BYTE> broken = stored;
    // Changing the last byte leaves the mark at the front intact, so the value still counts as
    // sealed and fails only when it is opened.
    broken.back() ^= 0x55;
    ASSERT_EQ(SetPrinterDataW(printer_, u"qdmStoredPassword", REG_BINARY, broken.data(),
                              static_cast<DWORD>(broken.size())),
              ERROR_SUCCESS);
    // "keep" differs from both "old1" and an empty text, so an overwritten or a cleared setting
    // would show.
    SetText(kId_qdmStoredPassword, u"keep");
    ReloadJobControlItems(ctx_, 0x80);
    EXPECT_EQ(Text(kId_qdmStoredPassword), u"keep");
}

TEST_F(JobControlSide, AValueFillingTheWholeSettingLosesItsLastCharacterToTheTerminator) {
    // Anybody who can write the printer's data can put a value of the setting's whole
    // size without a zero under its name, plain or sealed on this machine.
    const struct {
        WORD id;
        const char16_t* name;
        DWORD mask;
        bool sealed;
    } cases[] = {{kId_qdmUserCode, u"qdmUserCode", 0x1, false},
                 {kId_qdmOwnerName, u"qdmOwnerName", 0x2, false},
                 {kId_qdmJOBPassword, u"qdmJOBPassword", 0x4, false},
                 {kId_wdmStoredPassword, u"wdmStoredPassword", 0x80, true}};
    for (const auto& c : cases) {
        const DWORD size = GetPackedSize(Field(ctx_, c.id)->packed);
        std::vector<BYTE> value(size);
        // Runs through a to z and starts again at byte 26, so the value has no zero anywhere and
        // any terminator must come from the reload.
        for (DWORD i = 0; i < size; ++i) value[i] = static_cast<BYTE>('a' + i % 26);
        std::vector<BYTE> stored = value;
        if (c.sealed) {
            DATA_BLOB plain{size, value.data()};
            DATA_BLOB sealed{};
            ASSERT_TRUE(CryptProtectData(&plain, nullptr, nullptr, nullptr, nullptr, CRYPTPROTECT_LOCAL_MACHINE,
                                         &sealed));
            stored.assign(std::begin(kSealedValueMark), std::end(kSealedValueMark));
            stored.insert(stored.end(), sealed.pbData, sealed.pbData + sealed.cbData);
            // CryptProtectData allocates its output, which the caller frees with LocalFree; the
            // bytes have been copied behind the mark by then.
            LocalFree(sealed.pbData);
        }
        PutData(c.name, stored);
        SetText(c.id, u"");

        EXPECT_EQ(ReloadJobControlItems(ctx_, c.mask), 0);
        const BYTE* field = GetFieldAddress(ctx_, Field(ctx_, c.id));
        // All bytes but the last arrive unchanged and the last becomes zero: of a 20-byte setting,
        // bytes 0 to 18 are kept and byte 19 is cleared. Without that zero, reading the text would
        // run past the end of the setting.
        EXPECT_EQ(std::vector<BYTE>(field, field + size - 1), std::vector<BYTE>(value.begin(), value.end() - 1))
            << c.id;
        EXPECT_EQ(field[size - 1], 0) << c.id;
        EXPECT_EQ(Data(c.name), stored) << "the stored value is left as it is: " << c.id;
    }
}

// The billing code has a text in the context, so the missing printer data shows that its kind is
// passed over and not merely empty.
TEST_F(JobControlSide, KindsWithoutAStoredSettingAreSkipped) {
    SetText(kId_wdmBillingCode, u"B-1");
    StoreJobControlItems(ctx_, 0x4000 | 0x700);
    EXPECT_FALSE(HasData(u"wdmBillingCode"));
    EXPECT_FALSE(HasData(u"qdmLanguageID"));
}

TEST_F(JobControlSide, DialogDropAndPropertiesNeedAnOpenConnection) {
    // Starts at 5 so that the 0 expected below proves the call wrote the value even without a
    // connection.
    DWORD property = 5;
    EXPECT_EQ(OpenJobControlDialog(ctx_), 0u);
    EXPECT_EQ(DeleteJobControlValue(ctx_, 2), 0);
    EXPECT_EQ(GetJobControlProperty(ctx_, 9, &property), 0u);
    EXPECT_EQ(property, 0u);
    EXPECT_TRUE(JobControlStandin().dialogCodes.empty());

    SetJobControlText(kPrinterSection, 2, u"ann");
    JobControlStandin().property9 = 0x123;
    ASSERT_EQ(OpenJobControl(ctx_), 0u);
    EXPECT_EQ(OpenJobControlDialog(ctx_), 0u);
    EXPECT_EQ(JobControlStandin().dialogCodes, std::vector<DWORD>{1});
    ASSERT_EQ(JobControlStandin().dialogRecord.size(), 8u);
    // The record handed to the dialog is 8 bytes long and its first byte holds that same length.
    EXPECT_EQ(JobControlStandin().dialogRecord[0], 8);
    EXPECT_EQ(DeleteJobControlValue(ctx_, 2), 0);
    EXPECT_EQ(JobControlText(kPrinterSection, 2), u"<none>");
    EXPECT_EQ(GetJobControlProperty(ctx_, 9, &property), 0u);
    EXPECT_EQ(property, 0x123u);
    EXPECT_EQ(ChangeJobControlConnectionFlags(ctx_, 4, 0), 0u);
    EXPECT_EQ(JobControlStandin().flagChanges.back(), (std::pair<DWORD, DWORD>{4, 0}));
}

TEST_F(JobControlSide, CardAuthenticationIsAskedOnlyAboveVersion516) {
    JobControlStandin().property9 = 0x100;
    EXPECT_EQ(HasJobControlCardAuth(ctx_), 1);
    EXPECT_EQ(JobControlStandin().flagsAtPropertyRead & 2, 2u);
    // Each pair holds the flags to set, then the flags to clear. {2, 0} turns flag 2 on before the
    // property is read, as the check above confirms, and {0, 2} turns it off again.
    EXPECT_EQ(JobControlStandin().flagChanges,
              (std::vector<std::pair<DWORD, DWORD>>{{2, 0}, {0, 2}}));
    EXPECT_TRUE(JobControlStandin().openConnections.empty());

    // A connection negotiated at version 516 has no properties: nothing is read.
    JobControlStandin().flagChanges.clear();
    ASSERT_EQ(OpenJobControl(ctx_), 0u);
    ctx_->working->jobControl.version = 516;
    EXPECT_EQ(HasJobControlCardAuth(ctx_), 0);
    EXPECT_TRUE(JobControlStandin().flagChanges.empty());

    // Nor does a library that serves only version 516.
    JobControlStandin().versions = {516};
    EXPECT_EQ(HasJobControlCardAuth(ctx_), 0);
    EXPECT_TRUE(JobControlStandin().flagChanges.empty());
}

TEST_F(JobControlSide, AvailabilityOpensAndReleasesEverything) {
    EXPECT_EQ(IsJobControlAvailable(ctx_), 1);
    EXPECT_EQ(JobControlStandin().opens, 1);
    EXPECT_TRUE(JobControlStandin().openConnections.empty());
    // GetModuleHandleW takes no reference of its own, so null means the check has let go of the
    // library it loaded.
    EXPECT_EQ(GetModuleHandleW(kJobControlLibraryName), nullptr);

    JobControlStandin().openStatus = 5;
    EXPECT_EQ(IsJobControlAvailable(ctx_), 0);
    JobControlStandin().openStatus = 0;
    JobControlStandin().withGetInterface = false;
    RegisterJobControlStandin();
    EXPECT_EQ(IsJobControlAvailable(ctx_), 0);
}

TEST_F(JobControlSide, AfterInstallTheDriverIdentityIsStoredAndWithoutTheLibraryTheFlagsReset) {
    EXPECT_EQ(SyncJobControlAfterInstall(ctx_), 0);
    EXPECT_EQ(JobControlText(kPrinterSection, 256), u"QVEX");

    JobControlStandin().openStatus = 5;
    SetFieldValue(ctx_, kId_qdmUserCodeGet, 1);
    SetFieldValue(ctx_, kId_qdmUserCodeDLL, 1);
    // The library's status 5 is passed on as the answer, whereas the availability check turns the
    // same failure into 0. Both flags were set to 1 beforehand so that the reset shows.
    EXPECT_EQ(SyncJobControlAfterInstall(ctx_), 5);
    EXPECT_EQ(GetFieldValue(ctx_, kId_qdmUserCodeGet), 0u);
    EXPECT_EQ(GetFieldValue(ctx_, kId_qdmUserCodeDLL), 0u);
}

}  // namespace
