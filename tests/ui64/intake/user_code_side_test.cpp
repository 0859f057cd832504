// User codes on the dialog side: the user-code INI writes of install and batch
// install, and the take-over of a user code a print server set for the printer.

#include <gtest/gtest.h>

#include <string>

#include "core/options/option_listing.h"
#include "core/settings/field_access.h"
#include "core/settings/field_catalogue.h"
#include "core/settings/setting_id_names.h"
#include "tests/support/job_control_standin.h"
#include "tests/support/persistence_fixture.h"
#include "ui64/intake/job_control_side.h"
#include "ui64/intake/user_code_side.h"

namespace {

inline constexpr char16_t kUserCodeIni[] = u"C:\\_qvex\\ZQ00C170.ini";

class UserCodeSide : public PersistenceTest {
protected:
    void SetUp() override {
        PersistenceTest::SetUp();
        ctx_ = Make();
        ASSERT_NE(ctx_, nullptr);
    }
    static std::u16string Key(const char16_t* key, const char16_t* section = kPrinterSection) {
        WCHAR text[64] = {};
        GetPrivateProfileStringW(section, key, u"<none>", text, 64, kUserCodeIni);
        return text;
    }
    std::u16string Text(SettingsContext* ctx, WORD id) {
        WCHAR text[64] = {};
        GetFieldText(ctx, Field(ctx, id), text);
        return text;
    }
    // The size is passed as given, so binary data without a terminator can be stored. A failed
    // ASSERT in here leaves this helper, not the calling test.
    void PutPrinterData(const char16_t* name, const void* data, DWORD size) {
        ASSERT_EQ(SetPrinterDataW(printer_, name, REG_BINARY, static_cast<const BYTE*>(data), size), ERROR_SUCCESS);
    }

    SettingsContext* ctx_ = nullptr;
};

TEST_F(UserCodeSide, InstallWritesTheCodeOnlyWhenOneIsInUseAndNotEmpty) {
    // Both halves of the condition are tried singly: in use but empty, then 4711 but not in use.
    // The case that does write stands last because the mode 2 check after the loop builds on the
    // 4711 it leaves in the file.
    struct {
        int use;
        const char16_t* code;
        bool written;
        const char16_t* flag;
        const char16_t* text;
    } const cases[] = {{1, u"", false, u"0", u""}, {0, u"4711", false, u"0", u""}, {1, u"4711", true, u"1", u"4711"}};
    for (const auto& c : cases) {
        SetFieldValue(ctx_, kId_qdmLogCodeUse, c.use);
        SetFieldText(ctx_, Field(ctx_, kId_qdmLogCode), c.code);
        EXPECT_EQ(UpdateUserCodeIni(kPrinterSection, 0, ctx_), c.written) << c.use;
        EXPECT_EQ(Key(u"UserCode"), c.flag);
        EXPECT_EQ(Key(u"UserCodeFIX"), c.flag);
        EXPECT_EQ(Key(u"UserCodeString"), c.text);
    }
    // The batch install's mode leaves the code text alone.
    EXPECT_TRUE(UpdateUserCodeIni(kPrinterSection, 2, ctx_));
    // The context still holds use 1 and code 4711 from the last case, yet mode 2 takes both flags
    // from 1 to 0. The 4711 read below was stored by mode 0.
    EXPECT_EQ(Key(u"UserCode"), u"0");
    EXPECT_EQ(Key(u"UserCodeFIX"), u"0");
    EXPECT_EQ(Key(u"UserCodeString"), u"4711");
    // Mode 1 answers false for the same settings with which modes 0 and 2 answered true.
    EXPECT_FALSE(UpdateUserCodeIni(kPrinterSection, 1, ctx_));
}

TEST_F(UserCodeSide, ServerUserCodeIsTakenBoundedToEightCharacters) {
    const BYTE on = 1;
    // Nine digits fill the array, so the length limit must come from the reader: it keeps eight
    // and drops the 9, giving 12345678.
    const char code[9] = {'1', '2', '3', '4', '5', '6', '7', '8', '9'};  // no terminator
    PutPrinterData(u"ServerUse", &on, 1);
    PutPrinterData(u"UserCodeUse", &on, 1);
    PutPrinterData(u"UserCode", code, sizeof(code));
    EXPECT_EQ(ReadServerUserCode(ctx_), 1);
    EXPECT_EQ(GetFieldValue(ctx_, kId_qdmLogCodeUse), 1u);
    EXPECT_EQ(Text(ctx_, kId_qdmLogCode), u"12345678");

    // Without the server's code the user-code INI decides.
    const BYTE off = 0;
    // UserCodeUse and UserCode stay in the printer data, so ServerUse by itself decides which
    // source is read.
    PutPrinterData(u"ServerUse", &off, 1);
    ASSERT_TRUE(WritePrivateProfileStringW(kPrinterSection, u"UserCode", u"1", kUserCodeIni));
    ASSERT_TRUE(WritePrivateProfileStringW(kPrinterSection, u"UserCodeString", u"555", kUserCodeIni));
    // The answer is 1 for either source. The text shows which one was taken: 555 from the file,
    // not 12345678.
    EXPECT_EQ(ReadServerUserCode(ctx_), 1);
    EXPECT_EQ(Text(ctx_, kId_qdmLogCode), u"555");
}

TEST_F(UserCodeSide, ConnectionNeverTakesAServerUserCode) {
    HANDLE connection = AddPrinter(u"Shared 520", u"\\\\printhost");
    ASSERT_NE(connection, nullptr);
    SettingsContext* ctx = CreateSettingsContextEx(connection, connection, nullptr, 0, kModeCommandBase, 0, nullptr);
    ASSERT_NE(ctx, nullptr);
    made_.push_back(ctx);
    const BYTE on = 1;
    // The switch is set on the connection itself, so the answer 0 below does not come from a
    // missing ServerUse value.
    ASSERT_EQ(SetPrinterDataW(connection, u"ServerUse", REG_BINARY, &on, 1), ERROR_SUCCESS);
    // A code set beforehand tells an untouched field from one that was cleared.
    SetFieldText(ctx, Field(ctx, kId_qdmLogCode), u"99");
    EXPECT_EQ(ReadServerUserCode(ctx), 0);
    EXPECT_EQ(Text(ctx, kId_qdmLogCode), u"99");
}

TEST_F(UserCodeSide, ServerUserCodeBecomesTheJobsUserCodeAndReachesJobControl) {
    InstallJobControlStandin();
    const BYTE on = 1;
    const char code[9] = "2468";
    PutPrinterData(u"ServerUse", &on, 1);
    PutPrinterData(u"UserCodeUse", &on, 1);
    PutPrinterData(u"UserCode", code, sizeof(code));
    // ReadServerUserCode fills qdmLogCode in the tests above. This call carries the code on into
    // qdmUserCode and to job control as text 1 under the printer's section name.
    EXPECT_EQ(RestoreServerUserCode(ctx_), 1);
    EXPECT_EQ(Text(ctx_, kId_qdmUserCode), u"2468");
    EXPECT_EQ(JobControlText(kPrinterSection, 1), u"2468");
}

}  // namespace

namespace {

using SelectableValues = WithOpenContext<ContextTest>;

TEST_F(SelectableValues, ASettingOffersValuesOnlyBesidesItsNoValueRow) {
    EXPECT_EQ(HasSelectableValues(ctx_, kId_qdmSortType), 1);
    EXPECT_EQ(HasSelectableValues(ctx_, kId_dmCopies), 0) << "no option row";
    int count = 0;
    // Capacity 0 without a buffer merely asks whether there are rows. The answer 1 shows that the
    // staple type has one, so the 0 from HasSelectableValues means that a no-value row does not
    // count, while copies has no row to begin with.
    ASSERT_EQ(ListOptionValues(ctx_, kId_qdmStapleType, 0, nullptr, &count), 1) << "the no-value row is offered";
    EXPECT_EQ(HasSelectableValues(ctx_, kId_qdmStapleType), 0) << "no finisher: only the no-value row";
}

}  // namespace
