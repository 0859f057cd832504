// End-to-end: an outside program asks a Lineo 630 with its perfect binder installed
// whether it binds and into which cover trays, chooses perfect binding through the
// loaded interface library, reads the choice back and prints with it; the job stream
// carries the binding in its job-control lines. Without the binder nothing is offered.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/settings/setting_id_names.h"
#include "platform/eng_host.h"
#include "platform/eng_sample_document.h"
#include "tests/deliverables/status_scenario_fixture.h"
#include "tools/job_stream_reader.h"

namespace {

using GetCapsFn = int (*)(DWORD, unsigned, void*);

constexpr unsigned kCapsPerfectBind = 128, kCapsCoverTrays = 130, kStatusPerfectBind = 80;

class PerfectBindingScenario : public StatusSetScenario {
protected:
    // Installs the 630, with the binder stored as installed when `binder`, loads the
    // library and opens a handle at version 21.
    void OpenWithBinder(bool binder) {
        Open(LineoModel::Lineo630, "", binder ? kId_qdmOutputOption3TypeFront : 0);
        if (HasFatalFailure()) return;
        getCaps_ = Export<GetCapsFn>("QVEXDrvGetCaps");
        ASSERT_NE(getCaps_, nullptr);
    }
    std::vector<DWORD> List(unsigned id) {
        const int count = getCaps_(handle_, id, nullptr);
        if (count <= 0) return {};
        std::vector<DWORD> values(static_cast<size_t>(count), 0);
        EXPECT_EQ(getCaps_(handle_, id, values.data()), count);
        return values;
    }

    GetCapsFn getCaps_ = nullptr;
};

bool HasLine(const JobStream& stream, const std::string& key, const std::string& value) {
    for (const StreamLine& line : stream.lines)
        if (line.hasValue && line.key == key && line.value == value) return true;
    return false;
}

bool HasKey(const JobStream& stream, const std::string& key) {
    for (const StreamLine& line : stream.lines)
        if (line.key == key) return true;
    return false;
}

TEST_F(PerfectBindingScenario, ABinderInstalledBindsAndTheChoiceReachesTheJobStream) {
    OpenWithBinder(true);
    EXPECT_EQ(getCaps_(handle_, kCapsPerfectBind, nullptr), 1);
    EXPECT_EQ(List(kCapsCoverTrays), (std::vector<DWORD>{299, 286}));

    // On, A4 body, bound on the right, lower cover tray, three sides trimmed by 5, 6
    // and 7 mm (lengths in 0.1 mm, the metric display unit).
    DWORD record[14] = {1, 1, 9, 1, 3, 9, 286, 0, 0, 50, 60, 70, 0, 0};
    ASSERT_EQ(setStatus_(handle_, kStatusPerfectBind, record, changed_.data(), 0), 0) << lastError_(handle_);
    std::vector<BYTE> read;
    ASSERT_EQ(Get(kStatusPerfectBind, &read), 56);
    EXPECT_EQ(Word(read, 4), 1u);
    EXPECT_EQ(Word(read, 12), 1u);
    EXPECT_EQ(Word(read, 16), 3u);
    EXPECT_EQ(Word(read, 24), 286u);
    EXPECT_EQ(Word(read, 36), 50u);

    const std::vector<BYTE> settings = CurrentRecord();
    QvexPrintHost host;
    ASSERT_TRUE(host.LoadDriver(QvexPrintHost::DriverPathOf(u"Lineo Status"))) << host.Error();
    QvexJobSpec job;
    job.printerName = u"Lineo Status";
    job.settings = QvexSettingsSource::Given;
    job.settingsRecord = settings;
    ASSERT_TRUE(QvexPrintSampleDocument(host, job, kSampleShapes)) << host.Error();
    const std::string spooled = host.SpoolData();
    JobStream stream;
    ASSERT_TRUE(ReadJobStream(reinterpret_cast<const BYTE*>(spooled.data()), spooled.size(), &stream)) << stream.error;
    const std::string summary = SummarizeJobStream(stream);
    EXPECT_TRUE(HasLine(stream, "PERFECTBIND", "ON")) << summary;
    EXPECT_TRUE(HasLine(stream, "PBBODYPAPER", "A4")) << summary;
    EXPECT_TRUE(HasLine(stream, "PBEDGE", "RIGHT")) << summary;
    EXPECT_TRUE(HasLine(stream, "PBCOVERTRAY", "LOWER")) << summary;
    EXPECT_TRUE(HasLine(stream, "PBTRIM", "THREESIDES")) << summary;
    EXPECT_TRUE(HasKey(stream, "PBTRIMHEAD")) << summary;
    EXPECT_TRUE(HasKey(stream, "PBTRIMFORE")) << summary;
    EXPECT_FALSE(HasKey(stream, "PBTRIMWIDTH")) << "only the sizes of the chosen trimming travel";
    EXPECT_FALSE(HasKey(stream, "PBFINISHEDSIZE")) << summary;
}

TEST_F(PerfectBindingScenario, WithoutTheBinderNothingIsOfferedOrSent) {
    OpenWithBinder(false);
    EXPECT_EQ(getCaps_(handle_, kCapsPerfectBind, nullptr), 0);
    EXPECT_TRUE(List(kCapsCoverTrays).empty());

    QvexPrintHost host;
    ASSERT_TRUE(host.LoadDriver(QvexPrintHost::DriverPathOf(u"Lineo Status"))) << host.Error();
    QvexJobSpec job;
    job.printerName = u"Lineo Status";
    job.settings = QvexSettingsSource::Given;
    job.settingsRecord = CurrentRecord();
    ASSERT_TRUE(QvexPrintSampleDocument(host, job, kSampleShapes)) << host.Error();
    const std::string spooled = host.SpoolData();
    JobStream stream;
    ASSERT_TRUE(ReadJobStream(reinterpret_cast<const BYTE*>(spooled.data()), spooled.size(), &stream)) << stream.error;
    EXPECT_FALSE(HasKey(stream, "PERFECTBIND")) << SummarizeJobStream(stream);
}

}  // namespace
