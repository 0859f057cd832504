// The printer graphics library as the print system meets it: the print-job host
// loads it from the printer's driver folder, takes its thirty hooks, and enables,
// replaces and disables device contexts with their surfaces on a printer of every
// model, from the printer's default record, an application's record or none.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "core/settings/escape_text_rows.h"
#include "platform/devmode.h"
#include "tests/support/print_job_fixture.h"

namespace {

class GraphicsLibrary : public PrintJobTest, public testing::WithParamInterface<LineoModel> {
protected:
    size_t Count(const std::string& hook) const {
        const auto names = host_->CallNames();
        return static_cast<size_t>(std::count(names.begin(), names.end(), hook));
    }
};

// An application's record of two copies whose private part is not the driver's.
std::vector<BYTE> ApplicationRecord() {
    std::vector<BYTE> record(1236, 0);
    auto* app = reinterpret_cast<DEVMODEW*>(record.data());
    app->dmSpecVersion = 0x401;
    app->dmSize = 220;
    app->dmDriverExtra = 1016;
    app->dmFields = DM_COPIES;
    app->dmCopies = 2;
    return record;
}

TEST_P(GraphicsLibrary, HostEnablesReplacesAndDisablesDeviceContextsAndSurfaces) {
    ASSERT_TRUE(PrepareJob(GetParam()));
    ASSERT_NE(host_->Hook(INDEX_DrvTextOut), nullptr) << "all thirty hooks are in the table";
    const struct {
        QvexSettingsSource source;
        std::vector<BYTE> record;
    } jobs[] = {{QvexSettingsSource::PrinterDefault, {}},
                {QvexSettingsSource::None, {}},
                {QvexSettingsSource::Given, ApplicationRecord()}};
    for (const auto& job : jobs) {
        QvexJobSpec spec = Job();
        spec.settings = job.source;
        spec.settingsRecord = job.record;
        ASSERT_TRUE(host_->BeginJob(spec)) << host_->Error();
        EXPECT_NE(host_->Pdev(), nullptr);
        EXPECT_NE(host_->Surface(), nullptr);
        EXPECT_EQ(host_->SurfaceHooks(), host_->Banding() ? 11u : 9451u);
        EXPECT_GT(host_->GdiInfo().ulLogPixelsX, 0u);
        EXPECT_GT(host_->GdiInfo().ulHorzRes, 0u);
        EXPECT_NE(host_->DevInfo().hpalDefault, nullptr);
        // A reset before the document carries nothing and succeeds.
        ASSERT_TRUE(host_->ResetPdev(QvexSettingsSource::PrinterDefault)) << host_->Error();
        EXPECT_NE(host_->Surface(), nullptr);
        ASSERT_TRUE(host_->EndDocument()) << host_->Error();
    }
    EXPECT_EQ(Count("DrvEnablePDEV"), 6u);
    EXPECT_EQ(Count("DrvEnableSurface"), 6u);
    EXPECT_EQ(Count("DrvDisableSurface"), 6u);
    EXPECT_EQ(Count("DrvDisablePDEV"), 6u);
    EXPECT_EQ(Count("DrvResetPDEV"), 3u);
}

// The escape text rows live in the library's process-wide table behind a lock the
// library makes at load; unloading the library must leave nothing of it behind, which
// the leak check at the end of this test's process sees.
TEST_P(GraphicsLibrary, EscapeTextRowsAreTakenAndTheLibraryUnloadsClean) {
    ASSERT_TRUE(PrepareJob(GetParam()));
    ASSERT_TRUE(host_->BeginJob(Job())) << host_->Error();
    std::vector<EscapeTextRow> rows(4);
    const WORD codes[] = {731, 733, 735};
    for (int i = 0; i < 3; ++i) {
        rows[i].optionCode = codes[i];
        rows[i].text[0] = u'A';
    }
    QvexEscapeSpec escape;
    escape.number = 122;
    escape.input.resize(rows.size() * sizeof(EscapeTextRow));
    std::memcpy(escape.input.data(), rows.data(), escape.input.size());
    EXPECT_EQ(host_->Escape(escape), 1u);
    ASSERT_TRUE(host_->EndDocument()) << host_->Error();
    host_->UnloadDriver();
}

TEST_P(GraphicsLibrary, PrintsADocumentThroughTheOutputModule) {
    ASSERT_TRUE(PrepareJob(GetParam()));
    ASSERT_TRUE(host_->StartDocument(Job(u"Two pages"))) << host_->Error();
    for (int page = 0; page < 2; ++page) {
        ASSERT_TRUE(host_->StartPage()) << host_->Error();
        ASSERT_TRUE(host_->EndPage()) << host_->Error();
    }
    ASSERT_TRUE(host_->EndDocument()) << host_->Error();
    const JobStream stream = ReadJob();
    ASSERT_TRUE(stream.ok) << stream.error;
    EXPECT_EQ(stream.pages.size(), 2u);
    ASSERT_FALSE(stream.lines.empty());
    EXPECT_EQ(stream.blocks[0].type, kBlockJobCommands);
}

INSTANTIATE_TEST_SUITE_P(Models, GraphicsLibrary,
                         testing::Values(LineoModel::Lineo410, LineoModel::Lineo520, LineoModel::Lineo630));

}  // namespace
