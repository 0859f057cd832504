// Install options: taken over once when an installer placed them, else derived from
// the user's locale and written back; the help file's language has the last word.

#include <gtest/gtest.h>

#include <string>

#include "core/settings/field_access.h"
#include "core/settings/setting_id_names.h"
#include "core/settings/settings_record.h"
#include "platform/locale.h"
#include "platform/profile.h"
#include "tests/support/persistence_fixture.h"
#include "ui64/install/install_options.h"

namespace {

const std::u16string kOptionsIni = u"C:\\_qvex\\ZQ00C170.ini";

class InstallOptions : public PersistenceTest {
protected:
    void SetUp() override {
        PersistenceTest::SetUp();
        ctx_ = Make();
        // A fatal failure in SetUp makes the test body be skipped, so the tests can use ctx_
        // without a check of their own.
        ASSERT_NE(ctx_, nullptr);
    }
    void TearDown() override {
        // The locale set by a test applies to the whole process and would otherwise decide the
        // defaults of the next test.
        QvexResetLocale();
        PersistenceTest::TearDown();
    }
    static std::u16string Option(const std::u16string& key) {
        WCHAR text[64] = {};
        GetPrivateProfileStringW(kPrinterSection, key.c_str(), u"<none>", text, 64, kOptionsIni.c_str());
        return text;
    }
    // A null value deletes the key; the tables use this to leave an option out.
    static void PutOption(const std::u16string& key, const char16_t* value) {
        WritePrivateProfileStringW(kPrinterSection, key.c_str(), value, kOptionsIni.c_str());
    }
    ULONGLONG Value(WORD id) const { return GetFieldValue(ctx_, id); }

    SettingsContext* ctx_ = nullptr;
};

// Sections that are never taken over: the locale's defaults are derived and written.
TEST_F(InstallOptions, OnlyWaitingCompleteOptionsAreTakenOver) {
    QvexSetUserLocale(0x0409, u"1");
    struct Case {
        const char* what;
        const char16_t* done;  // null: no "QvexInstDone"
        const char16_t* language;
    } const cases[] = {
        {"no QvexInstDone", nullptr, u"4"},
        {"taken over before", u"1", u"4"},
        {"no DispLang", u"0", nullptr},
    };
    for (const Case& c : cases) {
        // Null for key and value drops the whole section. Without it, the options written back in
        // the row before would still be there.
        WritePrivateProfileStringW(kPrinterSection, nullptr, nullptr, kOptionsIni.c_str());
        PutOption(u"QvexInstDone", c.done);
        PutOption(u"DispLang", c.language);
        PutOption(u"UserCode", u"1");
        PutOption(u"UserCodeString", u"4711");
        // Reading refuses the section, which is what sends ApplyInstallOptions on to derive the
        // options from the locale.
        EXPECT_FALSE(ReadInstallOptions(nullptr, ctx_)) << c.what;
        ApplyInstallOptions(nullptr, ctx_);
        // The section offered language 4 where it had one; 1 therefore comes from the US locale
        // and was written over it.
        EXPECT_EQ(Option(u"DispLang"), u"1") << c.what;
        EXPECT_EQ(Option(u"DefPaper"), u"1") << c.what;
        EXPECT_EQ(Option(u"DefUnit"), u"1") << c.what;
        EXPECT_EQ(Value(kId_qdmLogCodeUse), 0u) << c.what << ": the user code was not taken";
        EXPECT_EQ(Value(kId_dmPaperSize), 1u) << c.what;
        EXPECT_EQ(Value(kId_qdmLocaleID), 1u) << c.what;
    }
}

TEST_F(InstallOptions, WaitingOptionsAreTakenOverOnce) {
    // A German locale against US options: it would give paper 9 and unit 0, so each 1 below must
    // have come from the INI.
    QvexSetUserLocale(0x0407, u"49");
    PutOption(u"QvexInstDone", u"0");
    PutOption(u"DispLang", u"1");
    PutOption(u"DefPaper", u"1");
    PutOption(u"DefUnit", u"1");
    PutOption(u"UserCode", u"1");
    PutOption(u"UserCodeFIX", u"1");
    PutOption(u"UserCodeString", u"4711");
    ApplyInstallOptions(nullptr, ctx_);
    // The mark goes from 0 to 1, which keeps the same options from being taken a second time.
    EXPECT_EQ(Option(u"QvexInstDone"), u"1");
    EXPECT_EQ(Value(kId_qdmLanguageID), 1u);
    EXPECT_EQ(Value(kId_qdmDspLanguageID), 1u);
    EXPECT_EQ(Value(kId_dmPaperSize), 1u);
    EXPECT_EQ(Value(kId_qdmPfectBindFinSize), 1u);
    EXPECT_EQ(Value(kId_qdmDspUnit), 1u);
    EXPECT_EQ(Value(kId_qdmLocaleID), 0u) << "the zone follows the user's country, 49";
    // The record's length and width (0.1 mm) follow the paper it now names.
    EXPECT_EQ(Value(kId_dmPaperLength), 2794u);
    EXPECT_EQ(Value(kId_dmPaperWidth), 2159u);
    EXPECT_EQ(Value(kId_qdmLogCodeUse), 1u);
    WCHAR code[16] = {};
    GetFieldText(ctx_, FindFieldDescriptor(ctx_, kId_qdmLogCode), code);
    EXPECT_EQ(std::u16string(code), u"4711");
    // The next setup derives from the locale: German gives A4 and millimetres, and the
    // dialogs take the help file's language (us).
    EXPECT_FALSE(ReadInstallOptions(nullptr, ctx_));
    ApplyInstallOptions(nullptr, ctx_);
    EXPECT_EQ(Option(u"DispLang"), u"1");
    EXPECT_EQ(Option(u"DefPaper"), u"9");
    EXPECT_EQ(Option(u"DefUnit"), u"0");
    EXPECT_EQ(Value(kId_dmPaperSize), 9u);
    EXPECT_EQ(Value(kId_qdmDspUnit), 0u);
    // 297.0 by 210.0 mm is A4; the lengths were replaced along with the paper and did not stay at
    // Letter.
    EXPECT_EQ(Value(kId_dmPaperLength), 2970u);
    EXPECT_EQ(Value(kId_dmPaperWidth), 2100u);
}

TEST_F(InstallOptions, LocaleDefaultsFollowTheCountryZone) {
    struct Case {
        // The locale and the country code are set as a pair: German with 49, US English with 1,
        // Brazilian Portuguese with 55. The last shares paper and unit with the US but has a zone
        // of its own.
        LCID lcid;
        const char16_t* country;
        WORD paper, unit, zone;
    } const cases[] = {{0x0407, u"49", 9, 0, 0}, {0x0409, u"1", 1, 1, 1}, {0x0416, u"55", 1, 1, 5}};
    for (const Case& c : cases) {
        QvexSetUserLocale(c.lcid, c.country);
        // Called directly and checked in the working record, so this covers the derivation alone,
        // without reading or writing the INI.
        EXPECT_EQ(DeriveLocaleDefaults(nullptr, ctx_), 1);
        // Two characters are taken from each code; for "1" the second is the terminator, which
        // still lies inside the text.
        EXPECT_EQ(ctx_->working->defaultPaper, c.paper) << std::string(c.country, c.country + 2);
        EXPECT_EQ(ctx_->working->defaultUnit, c.unit);
        EXPECT_EQ(ctx_->working->defaultLocale, c.zone);
    }
}

TEST_F(InstallOptions, JapaneseHelpFileForcesJapaneseDefaults) {
    ASSERT_TRUE(WriteMachineFile(std::u16string(kDriverFilesFolder) + u"\\QVEX_JP.CHM", "help\n"));
    // The driver has to name the Japanese help file, since the language is taken from the
    // installed driver's help file.
    ASSERT_TRUE(AddLineoDriver(LineoModel::Lineo520, Brand::Vorna, u"QVEX_JP.CHM"));
    PutOption(u"QvexInstDone", u"0");
    PutOption(u"DispLang", u"1");
    PutOption(u"DefPaper", u"1");
    PutOption(u"DefUnit", u"1");
    // The waiting options are complete and would be taken over with language, paper and unit 1.
    // The help file overrides them afterwards with 0, 9 and 0, in the INI as well as in the
    // settings.
    ApplyInstallOptions(nullptr, ctx_);
    EXPECT_EQ(Option(u"DispLang"), u"0");
    EXPECT_EQ(Option(u"DefPaper"), u"9");
    EXPECT_EQ(Option(u"DefUnit"), u"0");
    EXPECT_EQ(Value(kId_qdmLanguageID), 0u);
    EXPECT_EQ(Value(kId_dmPaperSize), 9u);
    EXPECT_EQ(Value(kId_qdmDspUnit), 0u);
}

TEST_F(InstallOptions, RewriteWritesTheSettingsBackAndTakesThemAgain) {
    // The values differ from the defaults the other tests derive, so finding them in the INI shows
    // that they came from the settings.
    WriteSnapshotFieldValue(ctx_, kId_qdmLanguageID, 4);
    WriteSnapshotFieldValue(ctx_, kId_qdmLocaleID, 2);
    WriteSnapshotFieldValue(ctx_, kId_qdmDspUnit, 1);
    EXPECT_EQ(RewriteInstallOptions(nullptr, ctx_), 1);
    EXPECT_EQ(Option(u"DispLang"), u"4");
    EXPECT_EQ(Option(u"DefPaper"), u"1");
    EXPECT_EQ(Option(u"DefUnit"), u"1");
    EXPECT_EQ(Option(u"QvexInstDone"), u"1") << "taken straight back";
    // The working record has the language as well, so the options were read back in and not merely
    // written out.
    EXPECT_EQ(ctx_->working->defaultLanguage, 4);
}

}  // namespace
