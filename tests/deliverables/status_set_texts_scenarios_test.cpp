// End-to-end: an outside program prepares a kept job and its watermark through the
// loaded interface library: it sets a locked print with the owner's user ID and
// password, defines a text watermark and chooses it, gives the job a tracking ID,
// and reads everything back; the job-control library holds the texts it was given.

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "exclude/drv/frame/status_records.h"
#include "tests/deliverables/status_scenario_fixture.h"
#include "tests/support/job_control_standin.h"

namespace {

class StatusSetTextsScenario : public StatusSetScenario {
protected:
    int SetRecord(unsigned id, void* record) { return setStatus_(handle_, id, record, changed_.data(), 0); }
    template <typename Record>
    int GetRecord(unsigned id, Record* record, DWORD version) {
        return getStatus_(handle_, id, record, version);
    }
    static void Put(char* field, const std::string& text) { std::memcpy(field, text.c_str(), text.size() + 1); }
};

TEST_F(StatusSetTextsScenario, KeptJobWithItsWatermarkAndTrackingId) {
    Open(LineoModel::Lineo520);
    if (HasFatalFailure()) return;
    InstallJobControlStandin();

    StatusPrintMethodRecord job{};
    job.version = 3;
    job.jobType = 1;
    job.flags = kPrintMethodUserId | kPrintMethodJobPassword;
    Put(job.userId, "ann");
    Put(job.jobPassword, "12x4");
    EXPECT_EQ(SetRecord(10, &job), -1);
    EXPECT_EQ(lastError_(handle_), 7);
    Put(job.jobPassword, "1234");
    ASSERT_EQ(SetRecord(10, &job), 0);
    EXPECT_EQ(JobControlText(u"Lineo Status", 4), u"ann");
    EXPECT_EQ(JobControlText(u"Lineo Status", 3), u"1234");
    StatusPrintMethodRecord readJob{};
    ASSERT_EQ(GetRecord(10, &readJob, 3), static_cast<int>(sizeof(readJob)));
    EXPECT_EQ(readJob.jobType, 1u);
    EXPECT_STREQ(readJob.userId, "ann");

    StatusWatermarkDefRecord mark{};
    mark.version = 2;
    mark.kind = 1;
    mark.position = 64;
    mark.pointOrScale = 60;
    mark.density = 40;
    mark.angle = 45;
    Put(mark.text, "CONFIDENTIAL");
    Put(mark.fontName, "Arial");
    ASSERT_EQ(SetRecord(16, &mark), 0);
    std::vector<BYTE> choice;
    ASSERT_EQ(Get(17, &choice), 32);
    EXPECT_EQ(Word(choice, 28), 0u) << "defining a watermark does not print it";

    DWORD chooseSlot[8] = {1, 256, 0, 0, 0, 0, 0, 1};
    ASSERT_EQ(SetRecord(17, chooseSlot), 0);
    ASSERT_EQ(Get(17, &choice), 32);
    EXPECT_EQ(Word(choice, 4), 256u);
    EXPECT_EQ(Word(choice, 28), 1u);
    StatusWatermarkDefRecord readMark{};
    ASSERT_GT(GetRecord(16, &readMark, 2), 0);
    EXPECT_STREQ(readMark.text, "CONFIDENTIAL");
    EXPECT_EQ(readMark.angle, 45u);

    StatusDriverInfoRecord tracking{};
    tracking.version = 1;
    tracking.subId = 256;
    Put(tracking.longText, "JOB-2026-0042");
    ASSERT_EQ(SetRecord(50, &tracking), 0);
    StatusDriverInfoRecord readTracking{};
    readTracking.subId = 256;
    ASSERT_EQ(GetRecord(50, &readTracking, 1), static_cast<int>(sizeof(readTracking)));
    EXPECT_STREQ(readTracking.longText, "JOB-2026-0042");

    // The job type survives a new handle: it was saved for the user.
    disable_(handle_);
    handle_ = enable_("Lineo Status");
    ASSERT_NE(handle_, 0u);
    const DWORD request[2] = {0, 21};
    ASSERT_EQ(init_(handle_, request), 1);
    StatusPrintMethodRecord reopened{};
    ASSERT_EQ(GetRecord(10, &reopened, 3), static_cast<int>(sizeof(reopened)));
    EXPECT_EQ(reopened.jobType, 1u);
}

}  // namespace
