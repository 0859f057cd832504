// The sample document's drawing printed by the graphics library through the
// print-job host on both kinds of surface: banded (each band an image record at its
// place) and recorded (blits, stretches, copies, paths and pattern brushes as
// records), a path the library refuses carried out by the host as a blit, and a
// full disk that fails the job.

#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>
#include <vector>

#include "core/settings/field_access.h"
#include "core/settings/setting_id_names.h"
#include "core/settings/settings_context.h"
#include "gr64/stream/display_list_records.h"
#include "platform/files.h"
#include "platform/spooler.h"
#include "platform/eng_sample_document.h"
#include "tests/support/print_job_fixture.h"

namespace {

// Prints through a print-job host and checks two things afterwards: the driver hooks the host
// called, with their results, and the records found when the spooled job is read back. Each test
// calls PrepareJob first, since Record opens the printer by its name, then hands the host a job
// carrying the settings record Record built. Three tests print the whole sample document; the
// refused-path test drives document, page and drawing itself. The host keeps its list of calls
// until ClearCalls, so runs whose calls must be told from earlier ones start by clearing it.
class SampleDocumentPrint : public PrintJobTest {
protected:
    // The printer's record, banded or not, monochrome (colour process 1) or colour.
    std::vector<BYTE> Record(bool banding, bool colour) {
        HANDLE printer = OpenPrinter(printerName_);
        SettingsContext* ctx = CreateSettingsContext(printer, printer, nullptr, kModeGraphics);
        // EXPECT rather than ASSERT, because a fatal assertion cannot be used in a function that
        // returns a value; on null the caller gets an empty record and the failure is already
        // noted.
        EXPECT_NE(ctx, nullptr);
        if (ctx == nullptr) return {};
        SetFieldValue(ctx, kId_qdmImagePrint, banding ? 1 : 0);
        // Both colour fields are set together so that the record does not contradict itself: 2 and
        // 2 for colour, 1 and 1 for monochrome.
        SetFieldValue(ctx, kId_qdmColorProcess, colour ? 2 : 1);
        SetFieldValue(ctx, kId_dmColor, colour ? 2 : 1);
        // The bytes are copied out before the context that holds them is disposed of.
        std::vector<BYTE> record(ctx->settings, ctx->settings + 1236);
        DisposeSettingsContext(ctx, kReleaseDestroy);
        return record;
    }
    QvexJobSpec JobWith(std::vector<BYTE> record) {
        QvexJobSpec job = Job(u"Sample");
        job.settings = QvexSettingsSource::Given;
        job.settingsRecord = std::move(record);
        return job;
    }
    // Counts calls whose hook name matches exactly. The names are held in a local so that begin
    // and end belong to the same container.
    size_t Count(const std::string& hook) const {
        const auto names = host_->CallNames();
        return size_t(std::count(names.begin(), names.end(), hook));
    }
};

TEST_F(SampleDocumentPrint, BandedPagesLeaveAsImagesBandByBand) {
    ASSERT_TRUE(PrepareJob(LineoModel::Lineo520));
    for (bool colour : {false, true}) {
        SCOPED_TRACE(colour ? "colour" : "monochrome");
        // Both passes share one host, so without this the colour pass would also count the
        // monochrome pass's calls.
        host_->ClearCalls();
        ASSERT_TRUE(QvexPrintSampleDocument(*host_, JobWith(Record(true, colour)), kSampleShapes | kSampleImages))
            << host_->Error();
        // Banding starts once for each of the two pages, and at least two bands a page make at
        // least 2 x 2 = 4 DrvNextBand calls.
        EXPECT_EQ(Count("DrvStartBanding"), 2u);
        EXPECT_GE(Count("DrvNextBand"), 4u);
        EXPECT_EQ(Count("DrvSendPage"), 0u) << "the last band sends the page";
        JobStream stream = ReadJob();
        ASSERT_TRUE(stream.ok) << stream.error;
        ASSERT_EQ(stream.pages.size(), 2u);
        for (const StreamPage& page : stream.pages) {
            std::vector<int64_t> ys;
            int64_t height = 0;
            for (const DisplayListRecord& r : page.records) {
                if (r.opcode != DL_IMAGE) continue;
                ys.push_back(r.Field("dest_y"));
                // The last image's height stands for the whole page, so the check below needs
                // bands of equal height.
                height = r.Field("dest_height");
                EXPECT_EQ(r.Field("dest_x"), 0);
                // Monochrome bands leave as one-bit images, colour bands as 24-bit ones.
                EXPECT_EQ(r.Field("format") & 0x0F, colour ? 4 : 0) << std::hex << r.Field("format");
            }
            // A single band at 0 would satisfy the position check whatever its height.
            ASSERT_GE(ys.size(), 2u);
            // Bands must follow each other in stream order without gap, overlap or repeat: with a
            // height of 100 they lie at 0, 100, 200.
            for (size_t i = 0; i < ys.size(); ++i) EXPECT_EQ(ys[i], int64_t(i) * height) << "band " << i;
        }
    }
}

TEST_F(SampleDocumentPrint, DeviceSurfaceRecordsEveryKindOfDrawing) {
    ASSERT_TRUE(PrepareJob(LineoModel::Lineo520));
    ASSERT_TRUE(QvexPrintSampleDocument(*host_, JobWith(Record(false, true)), kSampleShapes | kSampleImages))
        << host_->Error();
    JobStream stream = ReadJob();
    ASSERT_TRUE(stream.ok) << stream.error;
    ASSERT_EQ(stream.pages.size(), 2u);
    std::set<BYTE> opcodes;
    std::set<int64_t> patternFlags;
    int images = 0;
    for (const StreamPage& page : stream.pages) {
        for (const DisplayListRecord& r : page.records) {
            opcodes.insert(r.opcode);
            if (r.opcode == DL_PATTERN) patternFlags.insert(r.Field("flags"));
            images += r.opcode == DL_IMAGE;
        }
    }
    // Opcodes are pooled over both pages, so one appearance on either is enough. The message casts
    // to int because a BYTE would print as a character.
    for (BYTE op : {DL_RECT, DL_PATH_LINES, DL_PATH_CURVES, DL_PATTERN, DL_COLOR, DL_ROP, DL_LINE_STYLE})
        EXPECT_TRUE(opcodes.count(op)) << "opcode " << int(op);
    EXPECT_TRUE(patternFlags.count(0x80)) << "a two-colour pattern";
    EXPECT_TRUE(patternFlags.count(0x81)) << "a 24-bit pattern";
    // One image each for blit, stretch, mirrored stretch and copy, and two for the masked blit,
    // give 6.
    EXPECT_GE(images, 6) << "blit, stretch, mirrored stretch, mask and image of the masked blit, copy";
    // Unlike a banded job, a recorded one sends each page through DrvSendPage.
    EXPECT_EQ(Count("DrvSendPage"), 2u);
}

TEST_F(SampleDocumentPrint, RefusedPathIsCarriedOutThroughABlit) {
    ASSERT_TRUE(PrepareJob(LineoModel::Lineo520));
    ASSERT_TRUE(host_->StartDocument(JobWith(Record(false, true)))) << host_->Error();
    ASSERT_TRUE(host_->StartPage()) << host_->Error();
    QvexDrawOp stroke;
    stroke.kind = QvexDrawKind::StrokePath;
    stroke.brush.kind = QvexBrushSpec::Hatch;  // no solid colour: the pen cannot carry it
    stroke.brush.hatch = HS_CROSS;
    stroke.line.width.l = 1;
    // POINTFIX coordinates are in sixteenths of a pixel: the line runs from (10, 10) to (100, 50).
    stroke.path = {{QvexPathStep::MoveTo, {POINTFIX{160, 160}}}, {QvexPathStep::LinesTo, {POINTFIX{1600, 800}}}};
    // Drops the calls made by starting the document and page, so that index 0 below is the
    // stroke's own first hook.
    host_->ClearCalls();
    ASSERT_TRUE(host_->Draw(stroke)) << host_->Error();
    ASSERT_GE(host_->Calls().size(), 2u);
    // A result of 0 is the library's refusal; Draw still succeeds because the blit that follows
    // returns 1.
    EXPECT_EQ(host_->Calls()[0].hook, "DrvStrokePath");
    EXPECT_EQ(host_->Calls()[0].result, 0u);
    EXPECT_EQ(host_->Calls()[1].hook, "DrvBitBlt");
    EXPECT_EQ(host_->Calls()[1].result, 1u);
    ASSERT_TRUE(host_->EndPage()) << host_->Error();
    ASSERT_TRUE(host_->EndDocument()) << host_->Error();
    JobStream stream = ReadJob();
    ASSERT_TRUE(stream.ok) << stream.error;
}

TEST_F(SampleDocumentPrint, AFullDiskFailsTheJobWhereverTheRoomRunsOut) {
    ASSERT_TRUE(PrepareJob(LineoModel::Lineo520));
    struct {
        const char* what;
        bool banding;
        long long room;    // bytes the disk takes from the job's start on
        bool pageFails;    // a page's hook already fails, before the job's end
    } cases[] = {
        // A recorded two-page job is a few hundred kilobytes, banded pages megabytes.
        {"in the job's last bytes", false, 20000, false},
        {"while the pages are written", true, 1000000, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Built before the limit is set, so that only the printing runs against the limited room.
        const std::vector<BYTE> record = Record(c.banding, false);
        host_->ClearCalls();
        QvexFailFileWritesAfter(c.room);
        const bool printed = QvexPrintSampleDocument(*host_, JobWith(record), kSampleShapes | kSampleImages);
        // Lifts the limit straight after printing, before any check can leave the test and before
        // the next case builds its record.
        QvexFailFileWritesAfter(-1);
        EXPECT_FALSE(printed);
        // Error 112 is ERROR_DISK_FULL. Both cases report it from EndDocPrinter, even the one
        // where a page's hook failed earlier.
        EXPECT_EQ(host_->Error(), "EndDocPrinter failed (error 112)");
        bool pageFailed = false;
        for (const QvexHookRecord& call : host_->Calls())
            pageFailed = pageFailed || (call.result == 0 && (call.hook == "DrvNextBand" || call.hook == "DrvSendPage"));
        // Only the banded case demands a failed page; the other leaves the question open.
        if (c.pageFails) {
            EXPECT_TRUE(pageFailed) << "the write that met the full disk failed its page";
        }
        HANDLE printer = OpenPrinter(printerName_);
        // GetJobW puts the structure and the strings it points to in this one buffer, so 512 bytes
        // must hold both.
        BYTE block[512];
        DWORD needed = 0;
        ASSERT_TRUE(GetJobW(printer, host_->JobId(), 1, block, sizeof block, &needed));
        EXPECT_EQ(reinterpret_cast<JOB_INFO_1W*>(block)->Status, DWORD(JOB_STATUS_SPOOLING)) << "never whole";
        // What reached the spool cannot exceed the room given, 20000 bytes in the first case.
        EXPECT_LE(host_->SpoolData().size(), size_t(c.room));
    }
}
}  // namespace
