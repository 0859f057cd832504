// End-to-end: an outside program sets the main statuses of a printer through the
// loaded interface library and reads them back, including what the model's rules and
// the quality data changed on the way.

#include <gtest/gtest.h>

#include <vector>

#include "core/settings/setting_id_names.h"
#include "tests/deliverables/status_scenario_fixture.h"

namespace {

using GetCapsFn = int (*)(DWORD, unsigned, void*);
using QualityFn = int (*)(DWORD);

constexpr DWORD kPaperA3 = 8;
constexpr DWORD kBindTop = 1;
constexpr DWORD kResolution600 = 3;
constexpr DWORD kResolution1200 = 4;
constexpr unsigned kCapsBrightness = 62;
constexpr unsigned kStatusBrightness = 40;
constexpr unsigned kCapsFolding = 126;
constexpr unsigned kStatusFolding = 79;
constexpr DWORD kFoldingOff = 255;
// The quality-macro status: print mode, balance, user setting; the user setting 160
// stands for the current settings.
constexpr unsigned kStatusQualityMacro = 262;
constexpr DWORD kCurrentSettingsMacro = 160;

class StatusGetScenario : public StatusSetScenario {};

TEST_F(StatusGetScenario, PaperSizeAndDuplexReadBackAsTheyWereSet) {
    Open(LineoModel::Lineo520);
    std::vector<BYTE> record;
    // Quality statuses are the program's to set while the current settings stand as
    // the user setting.
    ASSERT_EQ(Set(kStatusQualityMacro, {0, 0, kCurrentSettingsMacro}), 0);
    ASSERT_EQ(Set(kStatusBrightness, {0, 20}), 0);
    ASSERT_EQ(Get(kStatusBrightness, &record), 32);
    EXPECT_EQ(static_cast<SHORT>(Word(record, 8)), 20);
    ASSERT_EQ(Set(2, {kTray2}), 0);
    ASSERT_EQ(Set(7, {kPaperA3}), 0);
    ASSERT_EQ(Get(7, &record), 32);
    EXPECT_EQ(Word(record, 4), kPaperA3);

    // A binding duplex brings its margins with it; they read back in 0.1 mm because
    // the binding turned the margin switch on.
    ASSERT_EQ(Set(15, {kBindTop, 254, 127}), 0);
    ASSERT_EQ(Get(15, &record), 32);
    EXPECT_EQ(Word(record, 4), kBindTop);
    EXPECT_EQ(Word(record, 8), 254u);
    EXPECT_EQ(Word(record, 12), 127u);
    EXPECT_EQ(Word(record, 28), 1u);
}

TEST_F(StatusGetScenario, AStapleTheRulesTurnedOffReadsBackOff) {
    Open(LineoModel::Lineo630, DescriptionWhereA6StopsTheStaple(), kId_qdmOutputOption2TypeFIN1NA);
    std::vector<BYTE> record;
    ASSERT_EQ(Set(2, {kBypassTray}), 0);
    ASSERT_EQ(Set(20, {kStapleLeftTop}), 0);
    ASSERT_EQ(Get(20, &record), 32);
    ASSERT_EQ(Word(record, 28), 1u);

    ASSERT_EQ(Set(7, {kPaperA6}), 0);
    EXPECT_TRUE(Changed(20));
    ASSERT_EQ(Get(20, &record), 32);
    EXPECT_EQ(Word(record, 28), 0u);
    ASSERT_EQ(Get(7, &record), 32);
    EXPECT_EQ(Word(record, 4), kPaperA6);
}

// The quality a program tries and takes back: the resolution and the brightness return
// to what was saved; a paper size changed in between stays. The descriptions offer
// print modes and user settings: the resolution is the program's to set only while
// the current settings stand as the user setting (160).
TEST_F(StatusGetScenario, RestoredQualityDataBringsTheResolutionBack) {
    Open(LineoModel::Lineo520);
    auto getCaps = Export<GetCapsFn>("QVEXDrvGetCaps");
    auto save = Export<QualityFn>("QVEXDrvSaveQualityData");
    auto restore = Export<QualityFn>("QVEXDrvRestoreQualityData");
    ASSERT_TRUE(getCaps && save && restore);
    EXPECT_EQ(getCaps(handle_, kCapsBrightness, nullptr), 1);

    std::vector<BYTE> record;
    EXPECT_EQ(Set(34, {kResolution1200}), -1) << "a print mode governs the resolution";
    ASSERT_EQ(Set(kStatusQualityMacro, {0, 0, kCurrentSettingsMacro}), 0);
    ASSERT_EQ(Get(34, &record), 32);
    ASSERT_EQ(Word(record, 4), kResolution600);
    ASSERT_EQ(save(handle_), 1);
    ASSERT_EQ(Set(34, {kResolution1200}), 0);
    ASSERT_EQ(Get(34, &record), 32);
    EXPECT_EQ(Word(record, 4), kResolution1200);
    ASSERT_EQ(Set(kStatusBrightness, {0, 20}), 0);
    ASSERT_EQ(Get(kStatusBrightness, &record), 32);
    EXPECT_EQ(static_cast<SHORT>(Word(record, 8)), 20);
    ASSERT_EQ(Set(2, {kTray2}), 0);
    ASSERT_EQ(Set(7, {kPaperA3}), 0);

    ASSERT_EQ(restore(handle_), 1);
    ASSERT_EQ(Get(34, &record), 32);
    EXPECT_EQ(Word(record, 4), kResolution600);
    ASSERT_EQ(Get(7, &record), 32);
    EXPECT_EQ(Word(record, 4), kPaperA3);
    ASSERT_EQ(Get(kStatusBrightness, &record), 32);
    EXPECT_EQ(static_cast<SHORT>(Word(record, 8)), 0);
    EXPECT_EQ(Set(kStatusBrightness, {0, 51}), -1) << "beyond the model's range";
}

// A program asks the 630 for its folding unit: folding is not offered until the
// printer has one.
TEST_F(StatusGetScenario, TheLineo630OffersNoFoldingWithoutAFoldingUnit) {
    Open(LineoModel::Lineo630);
    auto getCaps = Export<GetCapsFn>("QVEXDrvGetCaps");
    ASSERT_NE(getCaps, nullptr);
    EXPECT_EQ(getCaps(handle_, kCapsFolding, nullptr), 0) << "folding offered without a folding unit";
}

// With the fan folder installed, folding is offered: a long fan fold of six panels
// with a corner fold is set and reads back, and folding switched off reads as 255.
TEST_F(StatusGetScenario, TheLineo630SetsAndReadsItsInstalledFoldingUnit) {
    Open(LineoModel::Lineo630, "", kId_qdmOutputOption3TypeFoldingFan);
    auto getCaps = Export<GetCapsFn>("QVEXDrvGetCaps");
    ASSERT_NE(getCaps, nullptr);
    EXPECT_EQ(getCaps(handle_, kCapsFolding, nullptr), 1);
    std::vector<BYTE> record;
    ASSERT_EQ(Get(kStatusFolding, &record), 32);
    EXPECT_EQ(Word(record, 4), kFoldingOff) << "a new printer does not fold";
    ASSERT_EQ(Set(kStatusFolding, {5, 4, 0x2}), 0);
    ASSERT_EQ(Get(kStatusFolding, &record), 32);
    EXPECT_EQ(Word(record, 4), 5u) << "the long fan fold";
    EXPECT_EQ(Word(record, 8), 4u) << "of six panels";
    EXPECT_EQ(Word(record, 12), 0x2u) << "with the corner folded";
    ASSERT_EQ(Set(kStatusFolding, {kFoldingOff}), 0);
    ASSERT_EQ(Get(kStatusFolding, &record), 32);
    EXPECT_EQ(Word(record, 4), kFoldingOff);
}

}  // namespace
