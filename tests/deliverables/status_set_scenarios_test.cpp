// End-to-end: an outside program changes statuses of a printer through the loaded
// interface library; a change the model's rules refuse leaves the settings record as
// it was, and a change whose rules touch another status reports that status.

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <tuple>
#include <vector>

#include "core/settings/setting_id_names.h"
#include "platform/devmode.h"
#include "tests/deliverables/status_scenario_fixture.h"

namespace {

TEST_F(StatusSetScenario, APaperTheTrayCannotFeedIsRefusedAndNothingChanges) {
    Open(LineoModel::Lineo520);
    ASSERT_EQ(Set(2, {kTray1}), 0);
    const std::vector<BYTE> before = CurrentRecord();
    // A6 feeds from the bypass tray only.
    EXPECT_EQ(Set(7, {kPaperA6}), -1);
    EXPECT_EQ(lastError_(handle_), 7);
    EXPECT_EQ(CurrentRecord(), before);
    for (BYTE bits : changed_) EXPECT_EQ(bits, 0);
}

// The shipped rules only restrict the staple positions on A6; this printer's own
// description also turns stapling off when A6 is chosen.
TEST_F(StatusSetScenario, APaperWhoseRulesStopTheStapleReportsTheStaple) {
    Open(LineoModel::Lineo630, DescriptionWhereA6StopsTheStaple(), kId_qdmOutputOption2TypeFIN1NA);
    ASSERT_EQ(Set(2, {kBypassTray}), 0);
    ASSERT_EQ(Set(20, {kStapleLeftTop}), 0);
    ASSERT_EQ(Set(7, {kPaperA6}), 0);
    EXPECT_TRUE(Changed(20));
    EXPECT_FALSE(Changed(7));
}

}  // namespace

namespace {

using GetCapsFn = int (*)(DWORD, unsigned, void*);
constexpr unsigned kCapsOutputTrays = 6, kCapsOutputTrayNames = 7, kCapsStapleTypes = 40;
constexpr unsigned kStatusOutputTray = 4, kStatusDuplex = 15, kStatusStaple = 20, kStatusPunch = 21, kStatusArea = 27;
constexpr DWORD kPunchLeft = 3, kBindTop = 1, kBindLeft = 3;

class ModelCornerScenario : public StatusSetScenario {
protected:
    std::vector<DWORD> List(unsigned id) {
        auto getCaps = Export<GetCapsFn>("QVEXDrvGetCaps");
        const int count = getCaps != nullptr ? getCaps(handle_, id, nullptr) : 0;
        if (count <= 0) return {};
        std::vector<DWORD> values(static_cast<size_t>(count), 0);
        EXPECT_EQ(getCaps(handle_, id, values.data()), count);
        return values;
    }
    std::vector<std::string> Names(unsigned id, size_t width) {
        auto getCaps = Export<GetCapsFn>("QVEXDrvGetCaps");
        const int count = getCaps(handle_, id, nullptr);
        std::vector<std::string> names;
        if (count <= 0) return names;
        std::vector<char> buffer(static_cast<size_t>(count) * width, 0);
        EXPECT_EQ(getCaps(handle_, id, buffer.data()), count);
        for (int i = 0; i < count; ++i) names.emplace_back(buffer.data() + static_cast<size_t>(i) * width);
        return names;
    }
};

// The large finisher's trays are those the vocabulary gives it: listed, named and
// accepted, each reaching the job as its tray; the printer's own main and face-up
// trays, which the vocabulary has no word for, are listed after them.
class FinisherTrayScenario : public ModelCornerScenario, public ::testing::WithParamInterface<LineoModel> {};

TEST_P(FinisherTrayScenario, TheLargeFinishersTraysAreListedNamedAndAccepted) {
    Open(GetParam(), "", kId_qdmOutputOption2TypeFIN1NA);
    ASSERT_EQ(List(kCapsOutputTrays), (std::vector<DWORD>{0, 39, 40, 41, 1, 2}));
    const std::vector<std::string> names = Names(kCapsOutputTrayNames, 64);
    EXPECT_EQ(names, (std::vector<std::string>{names.empty() ? "" : names[0], "Finisher proof tray",
                                               "Finisher shift tray", "Booklet tray", "Main output tray",
                                               "Face-up tray"}));
    const struct {
        DWORD tray;
        const char* line;
    } trays[] = {{39, "FINISHERPROOF"}, {40, "FINISHERSHIFT"}, {41, "BOOKLET"}};
    for (const auto& t : trays) {
        EXPECT_EQ(Set(kStatusOutputTray, {t.tray}), 0) << t.tray;
        EXPECT_EQ(Line(PrintCurrent(), "OUTBIN"), t.line) << t.tray;
    }
    // The booklet finisher's shift tray is not this printer's.
    EXPECT_EQ(Set(kStatusOutputTray, {45}), -1);
    EXPECT_NE(lastError_(handle_), 0);
}

INSTANTIATE_TEST_SUITE_P(FinisherModels, FinisherTrayScenario,
                         ::testing::Values(LineoModel::Lineo520, LineoModel::Lineo630),
                         [](const ::testing::TestParamInfo<LineoModel>& info) {
                             return "Lineo" + std::to_string(static_cast<int>(info.param));
                         });

// The paper-source list is the trays status 2 takes on the printer with its units,
// each named, in the vocabulary's order with the bypass tray, which the vocabulary has
// no word for, after them: no automatic selection (7) and no third tray (2), which the
// printer lacks, and the large-capacity tray as the vocabulary's tray 4 (256) while
// one is installed. The sort list likewise holds only the sort types status 19 takes.
struct SourceListCase {
    const char* units;
    WORD unit;
    std::vector<DWORD> sources;
    std::vector<std::string> names;
};

class SourceListScenario : public ModelCornerScenario,
                           public ::testing::WithParamInterface<std::tuple<LineoModel, SourceListCase>> {};

TEST_P(SourceListScenario, ThePaperSourceAndSortListsAreWhatTheirStatusesTakeEachNamed) {
    const auto& [model, c] = GetParam();
    Open(model, "", c.unit);
    constexpr unsigned kCapsSources = 2, kCapsSourceNames = 3, kCapsSortTypes = 39;
    constexpr unsigned kStatusSource = 2, kStatusSort = 19;
    EXPECT_EQ(List(kCapsSources), c.sources);
    EXPECT_EQ(Names(kCapsSourceNames, 24), c.names);
    for (DWORD source : {1u, 2u, 3u, 4u, 7u, 11u, 256u, 261u, 262u, 263u}) {
        const bool listed = std::find(c.sources.begin(), c.sources.end(), source) != c.sources.end();
        EXPECT_EQ(Set(kStatusSource, {source}), listed ? 0 : -1) << "source " << source;
    }
    // Sorting's Off (0) is its switch turned off; each sort type with the switch on.
    const std::vector<DWORD> sorts = List(kCapsSortTypes);
    EXPECT_NE(std::find(sorts.begin(), sorts.end(), 0u), sorts.end()) << "sorting's Off";
    EXPECT_EQ(SetSwitched(kStatusSort, {0}, false), 0);
    for (DWORD sort : {1u, 4u, 6u}) {
        const bool listed = std::find(sorts.begin(), sorts.end(), sort) != sorts.end();
        EXPECT_EQ(Set(kStatusSort, {sort}), listed ? 0 : -1) << "sort " << sort;
    }
}

INSTANTIATE_TEST_SUITE_P(
    Printers, SourceListScenario,
    ::testing::Combine(::testing::Values(LineoModel::Lineo410, LineoModel::Lineo520, LineoModel::Lineo630),
                       ::testing::Values(SourceListCase{"none", 0, {1, 3, 4}, {"Tray 1", "Tray 2", "Bypass tray"}},
                                         SourceListCase{"LCT1",
                                                        kId_qdmSourceOptionTypeLCT1,
                                                        {1, 3, 256, 4},
                                                        {"Tray 1", "Tray 2", "Large capacity tray", "Bypass tray"}})),
    [](const ::testing::TestParamInfo<std::tuple<LineoModel, SourceListCase>>& info) {
        return "Lineo" + std::to_string(static_cast<int>(std::get<0>(info.param))) + "_" +
               std::get<1>(info.param).units;
    });

// Stapling and punching switched off by a program stay off, read back off and reach
// the printer as Off; without the finisher they are refused with a reason.
TEST_F(ModelCornerScenario, StaplingAndPunchingGoOnAndOffAndNeedTheFinisher) {
    Open(LineoModel::Lineo520, "", kId_qdmOutputOption2TypeFIN1NA);
    std::vector<BYTE> record;
    for (const auto& [status, value, key] : {std::tuple{kStatusStaple, kStapleLeftTop, "STAPLE"},
                                             std::tuple{kStatusPunch, kPunchLeft, "PUNCH"}}) {
        ASSERT_EQ(Set(status, {value}), 0) << key;
        ASSERT_EQ(Get(status, &record), 32);
        EXPECT_EQ(Word(record, 28), 1u) << key;
        EXPECT_EQ(Line(PrintCurrent(), key), key == std::string("STAPLE") ? "LEFTTOP" : "LEFT");
        ASSERT_EQ(SetSwitched(status, {value}, false), 0) << key;
        ASSERT_EQ(Get(status, &record), 32);
        EXPECT_EQ(Word(record, 28), 0u) << key << " reads back off";
        EXPECT_EQ(Line(PrintCurrent(), key), "OFF") << key;
    }
}

// Sorting switched on and off by a program keeps the record's collation in step: the
// record read back says collated exactly while the job collates, whatever the
// record said before.
TEST_F(ModelCornerScenario, SortingSwitchedByStatusKeepsTheRecordsCollationInStep) {
    constexpr unsigned kStatusSort = 19;
    constexpr DWORD kSort = 1;
    Open(LineoModel::Lineo520);
    const struct {
        bool on;
        WORD collate;
        const char* line;
    } steps[] = {{true, 1, "ON"}, {false, 0, "OFF"}, {false, 0, "OFF"}, {true, 1, "ON"}, {true, 1, "ON"},
                 {false, 0, "OFF"}};
    int step = 0;
    for (const auto& s : steps) {
        SCOPED_TRACE(testing::Message() << "step " << step++ << (s.on ? " on" : " off"));
        ASSERT_EQ(SetSwitched(kStatusSort, {kSort}, s.on), 0) << lastError_(handle_);
        const std::vector<BYTE> record = CurrentRecord();
        const auto* devmode = reinterpret_cast<const DEVMODEW*>(record.data());
        EXPECT_NE(devmode->dmFields & DM_COLLATE, 0u);
        EXPECT_EQ(devmode->dmCollate, s.collate);
        EXPECT_EQ(Line(PrintCurrent(), "COLLATE"), s.line);
    }
}

TEST_F(ModelCornerScenario, WithoutAFinisherNothingStaplesOrPunches) {
    Open(LineoModel::Lineo520);
    EXPECT_EQ(List(kCapsStapleTypes), (std::vector<DWORD>{0}));
    EXPECT_EQ(Set(kStatusStaple, {kStapleLeftTop}), -1);
    EXPECT_NE(lastError_(handle_), 0);
    EXPECT_EQ(Set(kStatusPunch, {kPunchLeft}), -1);
    const JobStream stream = PrintCurrent();
    EXPECT_EQ(Line(stream, "STAPLE"), "OFF");
    EXPECT_EQ(Line(stream, "PUNCH"), "OFF");
}

// The binding edge of two-sided printing and the print area (1 standard, 2 maximum)
// reach the printer as chosen.
TEST_F(ModelCornerScenario, TheBindingEdgeAndThePrintAreaReachThePrinter) {
    Open(LineoModel::Lineo410);
    ASSERT_EQ(Set(kStatusDuplex, {kBindTop}), 0);
    JobStream stream = PrintCurrent();
    EXPECT_EQ(Line(stream, "DUPLEX"), "ON");
    EXPECT_EQ(Line(stream, "BINDING"), "TOP");
    ASSERT_EQ(Set(kStatusDuplex, {kBindLeft}), 0);
    EXPECT_EQ(Line(PrintCurrent(), "BINDING"), "LEFT");
    ASSERT_EQ(SetSwitched(kStatusDuplex, {kBindLeft}, false), 0);
    stream = PrintCurrent();
    EXPECT_EQ(Line(stream, "DUPLEX"), "OFF");
    EXPECT_EQ(Line(stream, "BINDING"), "(none)") << "one-sided printing binds nothing";

    EXPECT_EQ(Line(stream, "EDGETOEDGE"), "NO") << "a new printer prints the standard area";
    ASSERT_EQ(Set(kStatusArea, {2}), 0);
    EXPECT_EQ(Line(PrintCurrent(), "EDGETOEDGE"), "YES");
    ASSERT_EQ(Set(kStatusArea, {1}), 0);
    EXPECT_EQ(Line(PrintCurrent(), "EDGETOEDGE"), "NO");
    std::vector<BYTE> record;
    ASSERT_EQ(Get(kStatusArea, &record), 32);
    EXPECT_EQ(Word(record, 4), 1u);
}

// A custom paper size keeps the model's margins: 200 x 280 mm at 600 dpi is 4724 x
// 6614 dots, less 100 dots at each edge on the 410 and 520 and 72 on the 630.
struct CustomMargins {
    LineoModel model;
    int64_t width, length;
};
class CustomSizeScenario : public ModelCornerScenario, public ::testing::WithParamInterface<CustomMargins> {};

TEST_P(CustomSizeScenario, ACustomSizeKeepsTheModelsMargins) {
    constexpr DWORD kTray2 = 3, kCustomPaper = 256;
    Open(GetParam().model);
    ASSERT_EQ(Set(2, {kTray2}), 0);
    ASSERT_EQ(Set(7, {kCustomPaper, 2000, 2800}), 0) << lastError_(handle_);
    const JobStream stream = PrintCurrent();
    ASSERT_FALSE(stream.pages.empty()) << SummarizeJobStream(stream);
    for (const StreamPage& page : stream.pages) {
        ASSERT_TRUE(page.hasSetup);
        EXPECT_EQ(page.printableWidth, GetParam().width) << page.number;
        EXPECT_EQ(page.printableLength, GetParam().length) << page.number;
    }
}

INSTANTIATE_TEST_SUITE_P(EveryModel, CustomSizeScenario,
                         ::testing::Values(CustomMargins{LineoModel::Lineo410, 4524, 6414},
                                           CustomMargins{LineoModel::Lineo520, 4524, 6414},
                                           CustomMargins{LineoModel::Lineo630, 4580, 6470}),
                         [](const ::testing::TestParamInfo<CustomMargins>& info) {
                             return "Lineo" + std::to_string(static_cast<int>(info.param.model));
                         });

}  // namespace
