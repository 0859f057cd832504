// End-to-end: an outside program chooses paper and stapling on a printer through the
// loaded interface library, reads the printer's settings back and prints with them
// through the print-job host; the job stream carries the choices in its job-control
// lines and in every page's set-up.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "core/settings/setting_id_names.h"
#include "platform/eng_host.h"
#include "platform/eng_sample_document.h"
#include "tests/deliverables/status_scenario_fixture.h"
#include "tools/job_stream_reader.h"

namespace {

constexpr DWORD kPaperA3 = 8;
constexpr unsigned kStatusSource = 2;
constexpr unsigned kStatusPaper = 7;
constexpr unsigned kStatusStaple = 20;

using ExcPrintScenario = StatusSetScenario;

// Whether the job-control lines hold one with `key` and `value`.
bool HasLine(const JobStream& stream, const std::string& key, const std::string& value) {
    for (const StreamLine& line : stream.lines)
        if (line.hasValue && line.key == key && line.value == value) return true;
    return false;
}

TEST_F(ExcPrintScenario, PaperAndStaplingChosenByAnotherProgramReachTheJobStream) {
    // Stapling needs its finisher.
    Open(LineoModel::Lineo520, "", kId_qdmOutputOption2TypeFIN1NA);
    // A3 feeds from tray 2, which the program picks first as a user would.
    ASSERT_EQ(Set(kStatusSource, {kTray2}), 0) << lastError_(handle_);
    ASSERT_EQ(Set(kStatusPaper, {kPaperA3}), 0) << lastError_(handle_);
    ASSERT_EQ(Set(kStatusStaple, {kStapleLeftTop}), 0) << lastError_(handle_);
    const std::vector<BYTE> record = CurrentRecord();
    ASSERT_GE(record.size(), 1236u);

    QvexPrintHost host;
    ASSERT_TRUE(host.LoadDriver(QvexPrintHost::DriverPathOf(u"Lineo Status"))) << host.Error();
    QvexJobSpec job;
    job.printerName = u"Lineo Status";
    job.documentName = u"Chosen elsewhere";
    job.settings = QvexSettingsSource::Given;
    job.settingsRecord = record;
    ASSERT_TRUE(QvexPrintSampleDocument(host, job, kSampleShapes)) << host.Error();

    const std::string spooled = host.SpoolData();
    JobStream stream;
    ASSERT_TRUE(ReadJobStream(reinterpret_cast<const BYTE*>(spooled.data()), spooled.size(), &stream))
        << stream.error << " at " << stream.errorOffset;
    EXPECT_TRUE(HasLine(stream, "PAPER", "A3")) << SummarizeJobStream(stream);
    EXPECT_TRUE(HasLine(stream, "STAPLE", "LEFTTOP")) << SummarizeJobStream(stream);
    ASSERT_FALSE(stream.pages.empty());
    for (const StreamPage& page : stream.pages) {
        ASSERT_FALSE(page.records.empty());
        const DisplayListRecord& setup = page.records.front();
        ASSERT_EQ(setup.opcode, kDlPageSetup);
        // An A3 sheet (297 x 420 mm) less its margins: longer than any A4 sheet.
        const double dpi = double(setup.Field("x_dpi"));
        ASSERT_GT(dpi, 0);
        const double widthMm = double(setup.Field("width")) * 25.4 / dpi;
        const double lengthMm = double(setup.Field("length")) * 25.4 / double(setup.Field("y_dpi"));
        EXPECT_GT(widthMm, 270.0) << SummarizeJobStream(stream);
        EXPECT_LE(widthMm, 297.0);
        EXPECT_GT(lengthMm, 390.0) << SummarizeJobStream(stream);
        EXPECT_LE(lengthMm, 420.0);
    }
}

}  // namespace
