// The choices a program makes through the statuses of covers, slip sheets, back and
// reverse covers, chapters, scaling, stamps, binding margins and image shift reach the
// job stream of a printer installed from the shipped descriptions: each names itself
// while it is on and sends Off (or nothing) once it is off. A job fed from the bypass
// tray names the paper it prints on. An output paper of its own names its size; the
// 630's fore-edge cut names its position.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "core/settings/setting_id_names.h"
#include "exclude/drv/frame/status_records.h"
#include "platform/locale.h"
#include "tests/deliverables/status_scenario_fixture.h"

namespace {

using Lines = std::vector<std::pair<std::string, std::string>>;

// One choice: the status record that turns it on (the words after the version, which
// is 1 unless given) and the lines it sends, then the record that turns it off and the
// lines that say so ("(none)" for a line that is gone).
struct Choice {
    const char* name;
    unsigned status;
    std::vector<DWORD> on;
    Lines onLines;
    std::vector<DWORD> off;
    Lines offLines;
    DWORD version = 1;
};

// A printer set up as the spooler sets up a new one (its chapter list's limits, the
// shipped stamps), opened at version 21. The install takes its paper and units from
// the user's locale; a test about sizes in millimetres installs on a metric one.
constexpr LCID kEnglishUnitedKingdom = 0x0809;
constexpr LCID kEnglishUnitedStates = 0x0409;

class SetUpPrinterScenario : public StatusSetScenario {
protected:
    void OpenSetUp(LineoModel model, LCID locale = kEnglishUnitedStates) {
        if (locale == kEnglishUnitedKingdom) QvexSetUserLocale(locale, u"44");
        RegisterOwnLibraries();
        ASSERT_NE(InstallPrinter(model, Brand::Vorna, u"Lineo Status", PrinterSetup::Initialise), nullptr);
        ASSERT_NE(LoadExcLibrary(), nullptr);
        OpenHandle();
    }
};

class ChoicesInJob : public SetUpPrinterScenario, public ::testing::WithParamInterface<LineoModel> {
protected:
    // Sets status `id` from a record of `version` holding `words` after the version
    // (40 bytes, room for every record used here); the answer.
    int SetRecord(unsigned id, const std::vector<DWORD>& words, DWORD version) {
        DWORD record[10] = {version};
        for (size_t i = 0; i < words.size() && i < 9; ++i) record[i + 1] = words[i];
        std::fill(changed_.begin(), changed_.end(), 0);
        return setStatus_(handle_, id, record, changed_.data(), 0);
    }
    void ExpectLines(const Lines& lines, const std::string& what) {
        const JobStream stream = PrintCurrent();
        for (const auto& [key, value] : lines) EXPECT_EQ(Line(stream, key), value) << what << ": " << key;
    }
};

// Cover trays: 1 tray 1, 3 tray 2. Chapters: kind 0 a page from a tray of its own,
// kind 1 a break. Lengths in 0.1 mm: 10 mm is 472/1200 inch, 236 dots at 600 dpi.
const std::vector<Choice>& CoverChoices() {
    static const std::vector<Choice> choices = {
        {"front cover printed from tray 1", 12, {2, 1, 0, 0, 0, 0, 1},
         {{"FRONTCOVER", "PRINTED"}, {"FRONTCOVERTRAY", "TRAY1"}, {"FRONTCOVERMEDIA", "THICK"}},
         {2, 1, 0, 0, 0, 0, 0}, {{"FRONTCOVER", "OFF"}, {"FRONTCOVERTRAY", "(none)"}}},
        {"blank slip sheets from tray 2", 13, {1, 3, 0, 0, 0, 0, 1},
         {{"SLIPSHEET", "BLANK"}, {"SLIPSHEETTRAY", "TRAY2"}, {"SLIPSHEETMEDIA", "PLAIN"}},
         {1, 3, 0, 0, 0, 0, 0}, {{"SLIPSHEET", "OFF"}, {"SLIPSHEETTRAY", "(none)"}}},
        {"blank back cover from tray 1", 64, {1, 1}, {{"BACKCOVER", "BLANK"}, {"BACKCOVERTRAY", "TRAY1"}},
         {0, 1}, {{"BACKCOVER", "OFF"}, {"BACKCOVERTRAY", "(none)"}}},
        {"printed reverse cover from tray 2", 65, {2, 3}, {{"REVERSECOVER", "PRINTED"}, {"REVERSECOVERTRAY", "TRAY2"}},
         {0, 3}, {{"REVERSECOVER", "OFF"}, {"REVERSECOVERTRAY", "(none)"}}},
        {"a chapter break at page 5", 67, {1, 1, 0, 1, 5, 1, 0, 0, 5},
         {{"CHAPTER", "ON"}, {"CHAPTERPAGENUMBER1", "5"}, {"CHAPTERPAGE1", "BREAK"}},
         {0, 0}, {{"CHAPTER", "OFF"}, {"CHAPTERPAGENUMBER1", "(none)"}}, 2},
        {"a chapter page 5 from tray 2", 67, {1, 1, 0, 1, 5, 0, 3, 0, 5},
         {{"CHAPTER", "ON"}, {"CHAPTERPRINTTRAY1", "TRAY2"}, {"CHAPTERPRINTDUPLEX1", "OFF"},
          {"CHAPTERPAGENUMBER1", "5"}, {"CHAPTERPAGE1", "BLANK"}, {"CHAPTERPAGETRAY1", "CHAPTERPRINTTRAY1"}},
         {0, 0}, {{"CHAPTER", "OFF"}, {"CHAPTERPRINTTRAY1", "(none)"}}, 2},
    };
    return choices;
}

const std::vector<Choice>& EveryModelsChoices() {
    static const std::vector<Choice> choices = {
        {"zoom 50 %", 11, {1, 50, 0, 0, 0, 0, 1}, {{"SCALETYPE", "PAPERSCALE"}, {"SCALE", "50"}},
         {1, 50, 0, 0, 0, 0, 0}, {{"SCALETYPE", "OFF"}, {"SCALE", "(none)"}}},
        {"width 50 % and height 80 % apart", 11, {3, 50, 80, 0, 0, 0, 1},
         {{"SCALETYPE", "PAPERSCALE"}, {"SCALE", "50"}, {"PAPERSCALEH", "80"}},
         {3, 50, 80, 0, 0, 0, 0}, {{"SCALETYPE", "OFF"}, {"PAPERSCALEH", "(none)"}}},
        {"fit to the output paper", 11, {2, 0, 0, 0, 0, 0, 1}, {{"SCALETYPE", "PAPERDEFSCALE"}, {"SCALE", "(none)"}},
         {2, 0, 0, 0, 0, 0, 0}, {{"SCALETYPE", "OFF"}}},
        {"the shipped stamp 2", 17, {2, 0, 0, 0, 0, 0, 1}, {{"STAMP", "ON"}, {"WMCHAR", "\"DRAFT\""}},
         {2, 0, 0, 0, 0, 0, 0}, {{"STAMP", "OFF"}, {"WMCHAR", "(none)"}}},
        {"the interface's text stamp", 17, {256, 0, 0, 0, 0, 0, 1},
         {{"STAMP", "ON"}, {"WMCHAR", "\"CONFIDENTIAL\""}, {"WMFONT", "\"Arial\""}, {"WMANGLE", "45"}, {"WMIMAGE", "(none)"}},
         {256, 0, 0, 0, 0, 0, 0}, {{"STAMP", "OFF"}, {"WMCHAR", "(none)"}}},
        {"left binding with 10 mm margins", 15, {3, 100, 100, 0, 0, 0, 1},
         {{"DUPLEX", "ON"}, {"BINDING", "LEFT"}, {"MARGINS", "ON"}, {"MARGINODD", "236"}, {"MARGINEVEN", "236"}},
         {3, 100, 100, 0, 0, 0, 0}, {{"DUPLEX", "OFF"}, {"BINDING", "(none)"}}},
        {"image shifted 5 mm and 2 mm from the top edge", 18, {1, 50, 20},
         {{"MARGINS", "ON"}, {"IMAGESHIFT", "TOP"}, {"IMAGESHIFTX", "118"}, {"IMAGESHIFTY", "47"}},
         {0, 0, 0}, {{"IMAGESHIFT", "(none)"}, {"IMAGESHIFTX", "(none)"}, {"IMAGESHIFTY", "(none)"}}},
    };
    return choices;
}

TEST_P(ChoicesInJob, EachChoiceIsInTheJobWhileOnAndOffOnceOff) {
    OpenSetUp(GetParam());
    ASSERT_FALSE(HasFatalFailure());
    const JobStream plain = PrintCurrent();
    EXPECT_EQ(Line(plain, "SCALETYPE"), "OFF");
    EXPECT_EQ(Line(plain, "STAMP"), "OFF");
    EXPECT_EQ(Line(plain, "MARGINS"), "OFF");
    EXPECT_EQ(Line(plain, "IMAGESHIFTX"), "(none)") << "no shift while the margins are off";
    EXPECT_EQ(Line(plain, "PAPERSCALEH"), "(none)");
    // The text stamp the interface's stamp slot holds, which status 17 chooses as 256.
    StatusWatermarkDefRecord mark{};
    mark.version = 2;
    mark.kind = 1;
    mark.position = 64;
    mark.pointOrScale = 60;
    mark.density = 40;
    mark.angle = 45;
    std::strcpy(mark.text, "CONFIDENTIAL");
    std::strcpy(mark.fontName, "Arial");
    ASSERT_EQ(setStatus_(handle_, 16, &mark, changed_.data(), 0), 0) << lastError_(handle_);
    for (const Choice& c : EveryModelsChoices()) {
        SCOPED_TRACE(c.name);
        ASSERT_EQ(SetRecord(c.status, c.on, c.version), 0) << lastError_(handle_);
        ExpectLines(c.onLines, "on");
        if (c.off.empty()) continue;
        ASSERT_EQ(SetRecord(c.status, c.off, c.version), 0) << lastError_(handle_);
        ExpectLines(c.offLines, "off");
    }
    if (GetParam() == LineoModel::Lineo410) {
        // No cover or chapter feeder: none of their lines.
        for (const char* key : {"FRONTCOVER", "BACKCOVER", "SLIPSHEET", "CHAPTER"})
            EXPECT_EQ(Line(plain, key), "(none)") << key;
        return;
    }
    for (const char* key : {"FRONTCOVER", "BACKCOVER", "REVERSECOVER", "SLIPSHEET", "CHAPTER"})
        EXPECT_EQ(Line(plain, key), "OFF") << key;
    for (const Choice& c : CoverChoices()) {
        SCOPED_TRACE(c.name);
        ASSERT_EQ(SetRecord(c.status, c.on, c.version), 0) << lastError_(handle_);
        ExpectLines(c.onLines, "on");
        ASSERT_EQ(SetRecord(c.status, c.off, c.version), 0) << lastError_(handle_);
        ExpectLines(c.offLines, "off");
        if (c.status == 67) {
            ASSERT_EQ(SetRecord(67, {0, 3}, 2), 0) << "the chapters cleared";
        }
    }
}

// The output paper of the job (status 8): a custom size of 200 x 280 mm, given in the
// handle's units (0.1 mm on a printer installed on a metric locale) by a version-2
// record, reaches the job with its width and length in 0.1 mm; the same paper as the
// document's sends neither.
TEST_P(ChoicesInJob, AnOutputPaperOfItsOwnNamesItsSize) {
    OpenSetUp(GetParam(), kEnglishUnitedKingdom);
    ASSERT_FALSE(HasFatalFailure());
    constexpr DWORD kCustomOutput = 448, kSameAsDocument = 1024;
    ASSERT_EQ(SetRecord(8, {kCustomOutput, 2000, 2800}, 2), 0) << lastError_(handle_);
    ExpectLines({{"FITTOPAPER", "CUSTOM"}, {"FITTOPAPERWIDTH", "2000"}, {"FITTOPAPERLENGTH", "2800"}}, "custom");
    ASSERT_EQ(SetRecord(8, {kSameAsDocument}, 1), 0) << lastError_(handle_);
    ExpectLines({{"FITTOPAPER", "OFF"}, {"FITTOPAPERWIDTH", "(none)"}, {"FITTOPAPERLENGTH", "(none)"}}, "same");
}

INSTANTIATE_TEST_SUITE_P(EveryModel, ChoicesInJob,
                         ::testing::Values(LineoModel::Lineo410, LineoModel::Lineo520, LineoModel::Lineo630),
                         [](const ::testing::TestParamInfo<LineoModel>& info) {
                             return "Lineo" + std::to_string(static_cast<int>(info.param));
                         });

// A job fed from the bypass tray names the paper it prints on, a custom size the
// custom paper whose width and length the job carries (200 x 280 mm, in the 0.1 mm of
// a printer installed on a metric locale).
struct BypassPaper {
    DWORD paper, width, length;
    const char* line;
};

class BypassPaperInJob : public SetUpPrinterScenario, public ::testing::WithParamInterface<LineoModel> {};

TEST_P(BypassPaperInJob, TheBypassTrayNamesThePaperOfTheJob) {
    OpenSetUp(GetParam(), kEnglishUnitedKingdom);
    ASSERT_FALSE(HasFatalFailure());
    constexpr DWORD kPaperA3 = 8, kPaperA4 = 9, kCustomPaper = 256;
    const BypassPaper papers[] = {{kPaperA6, 0, 0, "A6"},
                                  {kPaperA3, 0, 0, "A3"},
                                  {kPaperA4, 0, 0, "A4"},
                                  {kCustomPaper, 2000, 2800, "CUSTOM"}};
    ASSERT_EQ(Set(2, {kBypassTray}), 0);
    for (const BypassPaper& p : papers) {
        SCOPED_TRACE(p.line);
        ASSERT_EQ(Set(7, {p.paper, p.width, p.length}), 0) << lastError_(handle_);
        const JobStream stream = PrintCurrent();
        EXPECT_EQ(Line(stream, "MEDIASOURCE"), "BYPASS");
        EXPECT_EQ(Line(stream, "PAPER"), p.line);
        EXPECT_EQ(Line(stream, "BYPASSPAPER"), p.line);
    }
    ASSERT_EQ(Set(7, {kPaperA4}), 0);
    ASSERT_EQ(Set(2, {kTray1}), 0);
    EXPECT_EQ(Line(PrintCurrent(), "BYPASSPAPER"), "(none)") << "a job from tray 1 names no bypass paper";
}

INSTANTIATE_TEST_SUITE_P(EveryModel, BypassPaperInJob,
                         ::testing::Values(LineoModel::Lineo410, LineoModel::Lineo520, LineoModel::Lineo630),
                         [](const ::testing::TestParamInfo<LineoModel>& info) {
                             return "Lineo" + std::to_string(static_cast<int>(info.param));
                         });

// The 630 with its cutting unit trims the fore edge where the record says (status
// 82, in 0.1 mm): the job names the position in 1/1200 inch while trimming is on, and
// neither once it is off.
class ForeEdgeCutInJob : public ChoicesInJob {};

TEST_F(ForeEdgeCutInJob, TheCutNamesItsPosition) {
    RegisterOwnLibraries();
    HANDLE printer = InstallPrinter(LineoModel::Lineo630, Brand::Vorna, u"Lineo Status", PrinterSetup::Initialise);
    ASSERT_NE(printer, nullptr);
    ASSERT_NE(LoadExcLibrary(), nullptr);
    // The cutting unit works behind the large finisher, which the installed-options
    // page ticks with it.
    StoreInstalledUnit(printer, kId_qdmOutputOption3TypeCuttingUnit);
    StoreInstalledUnit(printer, kId_qdmOutputOption2TypeFIN1NoPunch);
    OpenHandle();
    ASSERT_FALSE(HasFatalFailure());
    ASSERT_EQ(Set(7, {9}), 0) << "A4, a size the cutter trims";
    ASSERT_EQ(SetRecord(82, {1, 50}, 1), 0) << lastError_(handle_);
    ExpectLines({{"CUTFOREEDGE", "ON"}, {"CUTPOSITION", "236"}}, "5 mm");
    ASSERT_EQ(SetRecord(82, {1, 200}, 1), 0) << lastError_(handle_);
    ExpectLines({{"CUTFOREEDGE", "ON"}, {"CUTPOSITION", "944"}}, "20 mm");
    ASSERT_EQ(SetRecord(82, {0, 200}, 1), 0) << lastError_(handle_);
    ExpectLines({{"CUTFOREEDGE", "OFF"}, {"CUTPOSITION", "(none)"}}, "off");
}

}  // namespace
