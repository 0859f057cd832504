// Default presets: the condition sections of a default (on a model whose condition
// item's options are disabled by rules on the settings), the installation from a
// list file with its limit of 16 and the driver switch, the refresh that never brings
// back the first default, and the conversion of a default into a preset copy.

#include <string>

#include "core/model/model_image_cache.h"
#include "core/settings/setting_id_names.h"
#include "core/settings/settings_record.h"
#include "core/store/default_presets.h"
#include "core/store/preset_lists.h"
#include "platform/locale.h"
#include "tests/support/persistence_fixture.h"

namespace {

inline constexpr char16_t kListFile[] = u"C:\\_qvex\\defaults.ini";
inline constexpr char16_t kDefault[] = u"C:\\_qvex\\default.qsd";

// The options of the condition item are disabled by rules: A4 while N-up is on, A3
// while the orientation is portrait, LETTER never, TOP while the paper is A3.
constexpr char kConditionModel[] = R"(
*OpenUI *QPD_ConditionOption: PickOne
*QPD_ConditionOption: IDList{ A4 A3 LETTER TOP }
*CloseUI: *QPD_ConditionOption
*Item 5=ConditionRules: { {A4 NupOn NULL NULL} {A3 IsPortrait NULL NULL} {LETTER Never NULL NULL} {TOP IsA3 NULL NULL} }
*Exclusive: { QPD_ConditionOption NULL NULL ConditionRules NULL NULL NULL NULL }
)";

class DefaultPresetTest : public PersistenceTest {
protected:
    void SetUp() override {
        PersistenceTest::SetUp();
        const std::string model = ReadSourceFile("tests/fixtures/value_check.qpd") + kConditionModel;
        ASSERT_TRUE(WriteMachineFile(std::u16string(kDriverDir) + u"QVL520.QPD", model));
        FreeModelImageCache();
        ctx_ = Make();
        ASSERT_NE(ctx_, nullptr);
        ASSERT_NE(ctx_->modelImage, nullptr);
    }
    void TearDown() override {
        FreeModelImageCache();
        PersistenceTest::TearDown();
    }
    // Settings that decide the four options: N-up, portrait, A3.
    void State(bool nup, bool portrait, bool a3) {
        SetFieldValue(ctx_, kId_qdmFuncSelectNup, nup ? 1 : 0);
        SetFieldValue(ctx_, kId_dmOrientation, portrait ? 1 : 2);
        SetFieldValue(ctx_, kId_dmPaperSize, a3 ? 8 : 9);
    }
    // A default file with these condition lines.
    int Evaluate(const std::string& lines) {
        PutFile(kDefault, "[condition]\r\n" + lines);
        return EvaluateConditionSection(kDefault, ctx_);
    }
    // A list file naming `count` defaults default1.qsd ... in the language section.
    void PutList(int count) {
        std::string text = "[us]\r\nNumDeficonfiles=" + std::to_string(count) + "\r\n";
        for (int i = 1; i <= count; ++i) {
            text += "Deficonfiles" + std::to_string(i) + "=C:\\_qvex\\default" + std::to_string(i) + ".qsd\r\n";
            PutFile(u"C:\\_qvex\\default" + Number(i) + u".qsd",
                    "[us]\r\nsetname=Default " + std::to_string(i) + "\r\nqdmNUPLine=1\r\n");
        }
        PutFile(kListFile, text);
    }
    static std::u16string Number(int i) {
        std::string digits = std::to_string(i);
        return std::u16string(digits.begin(), digits.end());
    }

    SettingsContext* ctx_ = nullptr;
};

TEST(ConditionTerms, ParseReadsOneTermAndItsOperator) {
    struct { const char16_t* text; int used; const char16_t* name; BOOL negated, andFollows; } cases[] = {
        {u"A | B", 3, u"A", FALSE, FALSE},
        {u" \t!Duplex&X", 10, u"Duplex", TRUE, TRUE},
        {u"Last", 4, u"Last", FALSE, FALSE},
        {u"|B", 1, u"", FALSE, FALSE},
        {u"", 0, u"", FALSE, FALSE},
    };
    for (auto c : cases) {
        WCHAR name[kConditionNameLength] = {u'x'};
        BOOL negated = 2, andFollows = 2;
        EXPECT_EQ(ParseConditionTerm(c.text, name, &negated, &andFollows), c.used) << std::string(c.text, c.text + 1);
        EXPECT_EQ(std::u16string(name), c.name);
        EXPECT_EQ(negated, c.negated);
        EXPECT_EQ(andFollows, c.andFollows);
    }
    // A name longer than the destination is cut but read whole.
    std::u16string longName(400, u'n');
    WCHAR name[kConditionNameLength];
    BOOL negated, andFollows;
    EXPECT_EQ(ParseConditionTerm(longName.c_str(), name, &negated, &andFollows), 400);
    EXPECT_EQ(std::u16string(name).size(), static_cast<size_t>(kConditionNameLength - 1));
}

// (A4 or A3 or LETTER) and not TOP: lines of a group are ORed, groups ANDed.
TEST_F(DefaultPresetTest, GroupsAreAndedAndLinesOred) {
    const std::string file = "ConditionOption0_0=A4 | A3\r\nConditionOption0_1=LETTER\r\nConditionOption1_0=!TOP\r\n";
    struct { bool nup, portrait, a3; int passes; } cases[] = {
        {true, false, false, 1}, {false, true, false, 1}, {false, false, false, 0}, {true, true, true, 0},
    };
    for (auto c : cases) {
        State(c.nup, c.portrait, c.a3);
        EXPECT_EQ(Evaluate(file), c.passes) << c.nup << c.portrait << c.a3;
    }
}

// '|' binds tighter than '&': "A & B | C" is A and (B or C).
TEST_F(DefaultPresetTest, OrBindsTighterThanAnd) {
    const std::string line = "ConditionOption0_0=A4 & LETTER | A3\r\n";
    struct { bool nup, portrait; int passes; } cases[] = {{false, true, 0}, {true, true, 1}, {true, false, 0}};
    for (auto c : cases) {
        State(c.nup, c.portrait, false);
        EXPECT_EQ(Evaluate(line), c.passes) << c.nup << c.portrait;
    }
    State(true, false, false);
    EXPECT_EQ(Evaluate("ConditionOption0_0=A4 | NOSUCH & A3\r\n"), 0) << "(A4 | x) & A3";
}

TEST_F(DefaultPresetTest, UnknownNamesAreFalseAndMissingGroupsIgnored) {
    State(true, false, false);
    EXPECT_EQ(Evaluate("ConditionOption0_0=NOSUCH\r\n"), 0);
    EXPECT_EQ(Evaluate("ConditionOption0_0=!NOSUCH\r\n"), 0);
    EXPECT_EQ(Evaluate("ConditionOption3_0=A4\r\n"), 1);
    State(false, false, false);
    EXPECT_EQ(Evaluate("ConditionOption3_0=A4\r\n"), 0);
    EXPECT_EQ(Evaluate(""), 1) << "no lines";
    EXPECT_EQ(EvaluateConditionSection(u"C:\\_qvex\\none.qsd", ctx_), 1);
}

TEST_F(DefaultPresetTest, InstallationStopsAtSixteenPresets) {
    PutList(20);
    EXPECT_EQ(InstallDefaultPresets(kListFile, u"us", kInstallAddToList, ctx_, 0, nullptr), 1);
    EXPECT_EQ(GetPresetCount(ctx_), 16);
    EXPECT_EQ(Ini(ctx_, u"PresetList15"), u"C:\\_qvex\\default16.qsr");
    EXPECT_EQ(Ini(ctx_, u"PresetList0Name"), u"Default 1");
}

TEST_F(DefaultPresetTest, DefaultDisabledForThisDriverIsLeftOut) {
    PutList(2);
    PutFile(u"C:\\_qvex\\default1.qsd", "[us]\r\nsetname=One\r\n[disable]\r\nVORNA Lineo 520 QVEX=1\r\nOther driver=0\r\n");
    InstallDefaultPresets(kListFile, u"us", kInstallAddToList, ctx_, 0, nullptr);
    EXPECT_EQ(GetPresetCount(ctx_), 1);
    EXPECT_EQ(Ini(ctx_, u"PresetList0Name"), u"Default 2");
}

// The refresh adds qualifying defaults the stored list lacks, but never the first.
TEST_F(DefaultPresetTest, RefreshNeverBringsBackTheFirstDefault) {
    PutList(3);
    PutIni(ctx_, u"DefaultQst", kListFile);
    PutFile(u"C:\\_qvex\\default3.qsd", "[us]\r\nsetname=Three\r\n[condition]\r\nConditionOption0_0=LETTER\r\n");
    EXPECT_EQ(RevalidateStoredPresets(ctx_, nullptr), 1);
    ASSERT_EQ(GetPresetCount(ctx_), 1);
    EXPECT_EQ(Ini(ctx_, u"PresetList0Name"), u"Default 2");
    EXPECT_EQ(Ini(ctx_, u"PresetList0"), u"C:\\_qvex\\default2.qsr");

    // Without a list file nothing changes and the answer is 0.
    PutIni(ctx_, u"DefaultQst", u"");
    EXPECT_EQ(RevalidateStoredPresets(ctx_, nullptr), 0);
    EXPECT_EQ(GetPresetCount(ctx_), 1);
}

// Flag 4 puts the body-print paper on the locale's paper; the context is untouched.
TEST_F(DefaultPresetTest, ConversionPutsPaperKeysOnTheLocalePaper) {
    QvexSetUserLocale(0x0409, u"1");
    PutFile(kDefault, "[us]\r\nqdmBodyPrint=9\r\nqdmNUPLine=1\r\nReadonly=1\r\n[condition]\r\nConditionOption0_0=A4\r\n");
    const std::u16string target = u"C:\\_qvex\\default.qsr";
    SetFieldValue(ctx_, kId_qdmBodyPrint, 0);
    ConvertSettingsFile(target.c_str(), kDefault, 4, ctx_);
    WCHAR text[64] = {};
    GetPrivateProfileStringW(kPrinterSection, u"qdmBodyPrint", u"<none>", text, 64, target.c_str());
    EXPECT_EQ(std::u16string(text), u"1");
    GetPrivateProfileStringW(kPrinterSection, u"qdmPfectBindFinSize", u"<none>", text, 64, target.c_str());
    EXPECT_EQ(std::u16string(text), u"0");
    GetPrivateProfileStringW(kPrinterSection, u"Readonly", u"<none>", text, 64, target.c_str());
    EXPECT_EQ(std::u16string(text), u"1");
    GetPrivateProfileStringW(u"condition", u"ConditionOption0_0", u"<none>", text, 64, target.c_str());
    EXPECT_EQ(std::u16string(text), u"A4");
    EXPECT_EQ(GetFieldValue(ctx_, kId_qdmBodyPrint), 0u);

    // Without flag 4 the file's paper stays.
    ConvertSettingsFile(target.c_str(), kDefault, 0, ctx_);
    GetPrivateProfileStringW(kPrinterSection, u"qdmBodyPrint", u"<none>", text, 64, target.c_str());
    EXPECT_EQ(std::u16string(text), u"9");
}

}  // namespace
