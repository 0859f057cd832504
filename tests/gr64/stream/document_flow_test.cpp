// Documents printed through the graphics library's document and page hooks on an
// installed printer: the output module (or the output filters in front of it)
// loaded, driven and unloaded, the job-level and page-level blocks where they are
// due, and every stream read back by the job-stream reader.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "core/model/model_image_cache.h"
#include "core/settings/field_access.h"
#include "core/settings/field_catalogue.h"
#include "core/settings/intake/paper_layout.h"
#include "core/settings/model_tables.h"
#include "core/settings/setting_id_names.h"
#include "core/store/ini_files.h"
#include "core/store/printer_sections.h"
#include "gr64/entry/pdev_lifecycle.h"
#include "gr64/pdev/job_settings_rebuild.h"
#include "gr64/stream/document_flow.h"
#include "gr64/stream/filter_chain.h"
#include "platform/codepage.h"
#include "platform/modules.h"
#include "platform/output_module.h"
#include "platform/profile.h"
#include "platform/spooler.h"
#include "tests/support/graphics_fixture.h"
#include "tests/support/output_filter_standin.h"
#include "tests/support/output_module_doubles.h"
#include "tools/job_stream_reader.h"
#include "tools/printer_install.h"

namespace {

// Drives DrvStartDoc, DrvStartPage, DrvSendPage and DrvEndDoc on an enabled PDEV and compares what
// reached the spooler, and which module or filter entries were called, with lists written out by
// hand. A test opens a PDEV and a raw spooler job, starts the document, prints empty pages, and
// then parses the job's bytes into blocks, lines and pages. Settings that the document start would
// decide itself are forced between StartDoc and the first page. The PDEV, the surface pointing at
// it and the job number are shared through the fixture, so a test that opens several documents has
// to close one before opening the next.
constexpr char kFilterA[] = "C:\\Program Files\\Filters\\A.dll";
constexpr char kFilterB[] = "C:\\Program Files\\Filters\\B.dll";

std::u16string Wide(const char* text) { return QvexAnsiToWideString(text, std::strlen(text)); }

// Holds what a document needs across hook calls: the PDEV, the surface through which the hooks
// reach it, and the spooler job the output lands in. The helpers wrap the hooks without asserting
// their answers, so a test can expect failure as easily as success.
class DocumentFlow : public GraphicsTest {
protected:
    // The spooler job is ended before the base class tears down, while printer_ is still usable.
    // The code page and the standard paper list are put back because tests here change them
    // outside the fixture, and a later test would otherwise convert names or fit paper by leftover
    // values.
    void TearDown() override {
        if (jobId_ != 0) EndDocPrinter(printer_);
        QvexSetAnsiCodePage(1252);
        QvexUseStandardPaperKeys(nullptr);
        GraphicsTest::TearDown();
    }
    // A PDEV from `record` (none: the printer's own) on a new spooler job named
    // `spoolerName`, with EMF spooling off unless `emf`.
    Pdev* Open(const std::vector<BYTE>* record = nullptr, bool emf = false,
               const std::u16string& spoolerName = u"Spooler name") {
        pdev_ = Enable(record);
        if (pdev_ == nullptr) return nullptr;
        // The flag is set between enabling the PDEV and the document start, because the job name's
        // source is chosen by it. If enabling fails, the function has already returned and no
        // spooler job is opened.
        pdev_->emfSpooling = emf ? 1 : 0;
        surface_.dhpdev = pdev_;
        jobId_ = StartRawJob(printer_, spoolerName);
        EXPECT_NE(jobId_, 0u);
        return pdev_;
    }
    // The name is taken by value so that DrvStartDoc gets a writable, terminated buffer that
    // belongs to this call.
    BOOL StartDoc(std::u16string name = u"Document") { return DrvStartDoc(&surface_, name.data(), jobId_); }
    BOOL StartPage() { return DrvStartPage(&surface_); }
    BOOL SendPage() { return DrvSendPage(&surface_); }
    BOOL EndDoc() { return DrvEndDoc(&surface_, 0); }
    // Prints `pages` empty pages and ends the document.
    bool PrintPages(int pages) {
        for (int page = 0; page < pages; ++page) {
            // A failing page ends the run at once, without a document end, so the output module or
            // filters stay as the failure left them.
            if (!StartPage() || !SendPage()) return false;
        }
        return EndDoc() != FALSE;
    }
    // Parses what the job holds at this moment, so it can be called in mid-document to see whether
    // a hook wrote anything. The raw bytes stay in spooled_ for comparison with what a filter
    // received. A parse error is left in the stream's ok and error for the caller to check.
    JobStream Read() {
        JobStream stream;
        spooled_.clear();
        QvexReadJobData(jobId_, &spooled_);
        ReadJobStream(reinterpret_cast<const BYTE*>(spooled_.data()), spooled_.size(), &stream);
        return stream;
    }
    static std::vector<BYTE> Types(const JobStream& stream) {
        std::vector<BYTE> types;
        for (const StreamBlock& block : stream.blocks) types.push_back(block.type);
        return types;
    }
    static std::vector<std::string> ModuleCalls() {
        std::vector<std::string> names;
        for (const OutputModuleCall& call : QvexOutputModuleCalls()) {
            // Writes are left out so that the list shows the order of job and page calls, whatever
            // number of pieces the data was written in.
            if (call.entry != "DrvSplWritePrinter") names.push_back(call.entry);
        }
        return names;
    }
    // The job-name line's block and its text, or an empty line.
    static std::pair<DWORD, std::string> JobNameBlock(const JobStream& stream) {
        for (const StreamLine& line : stream.lines) {
            if (line.text.rfind("@PJL SET JOBNAME", 0) != 0) continue;
            for (const StreamBlock& block : stream.blocks) {
                // A block's length does not count 8 of its bytes, so its end is offset + 8 +
                // length. The line has to start strictly inside that span, which ties it to one
                // block and lets a test check the length stated for that block as well as the
                // text.
                if (block.offset < line.offset && line.offset < block.offset + 8 + block.length)
                    return {block.length, line.text};
            }
        }
        return {0, ""};
    }

    Pdev* pdev_ = nullptr;
    SURFOBJ surface_{};
    DWORD jobId_ = 0;
    std::string spooled_;
};

// The blocks of one page without drawing: page commands, page data, the display
// list with the page setup and page end, the page-end commands.
const std::vector<BYTE> kPageBlocks = {kBlockPageCommands, kBlockPageData, kBlockDisplayList,
                                       kBlockPageEndCommands};

class DocumentFlowOnEveryModel : public DocumentFlow, public testing::WithParamInterface<LineoModel> {
protected:
    // The base fixture installs the printer for the model answered here, so the same test body
    // runs once for each value in the instantiation.
    LineoModel Model() const override { return GetParam(); }
};

// The full sequence on one document: three job-level blocks, then four blocks for each page, 3 + 3
// * 4 = 15 in all. Without the writes the module sees 1 + 3 * 2 + 2 = 9 calls, with DrvSplClose
// following DrvSplEndDoc.
TEST_P(DocumentFlowOnEveryModel, ThreePagesThroughTheOutputModule) {
    ASSERT_NE(Open(), nullptr);
    ASSERT_TRUE(StartDoc(u"Three pages"));
    EXPECT_NE(GetModuleHandleW(kOutputModuleName), nullptr);
    ASSERT_TRUE(PrintPages(3));
    EXPECT_EQ(GetModuleHandleW(kOutputModuleName), nullptr) << "the document end unloads the module";
    // Both state bits must be gone after the document end, as a set bit would make the PDEV look
    // as if a document or page were still in progress.
    EXPECT_EQ(pdev_->flags & (PDEV_DOCUMENT_STARTED | PDEV_PAGE_OPEN), 0u);

    JobStream stream = Read();
    ASSERT_TRUE(stream.ok) << stream.error;
    // The job start, its name and the notices line, then the pages.
    std::vector<BYTE> expected = {kBlockJobCommands, kBlockJobCommands, kBlockJobCommands};
    for (int page = 0; page < 3; ++page) expected.insert(expected.end(), kPageBlocks.begin(), kPageBlocks.end());
    EXPECT_EQ(Types(stream), expected);
    EXPECT_EQ(JobNameBlock(stream).second, "@PJL SET JOBNAME = \"Three pages\"");
    ASSERT_EQ(stream.pages.size(), 3u);
    for (const StreamPage& page : stream.pages) {
        // Nothing is drawn, so the display list holds just its opening and closing records, and
        // the resolution in the setup record must be the PDEV's own.
        ASSERT_EQ(page.records.size(), 2u);
        EXPECT_EQ(page.records[0].opcode, kDlPageSetup);
        EXPECT_EQ(page.records[0].Field("x_dpi"), pdev_->resolution);
        EXPECT_EQ(page.records[1].opcode, kDlPageEnd);
    }
    const std::vector<std::string> start = {"DrvSplStartDocEx"};
    std::vector<std::string> calls = start;
    for (int page = 0; page < 3; ++page) {
        calls.push_back("DrvSplStartPage");
        calls.push_back("DrvSplEndPage");
    }
    calls.push_back("DrvSplEndDoc");
    calls.push_back("DrvSplClose");
    EXPECT_EQ(ModuleCalls(), calls);
    EXPECT_EQ(QvexOutputModuleCalls().front().jobId, jobId_);
}

TEST_P(DocumentFlowOnEveryModel, ThreePagesThroughAChainOfTwoFilters) {
    // Both filters are announced and installed before Open, because enabling the PDEV is what
    // notes that filters are in use.
    AnnounceOutputFilter("com.vorna.a", kFilterA);
    AnnounceOutputFilter("com.vorna.b", kFilterB);
    InstallOutputFilterStandin(0, Wide(kFilterA));
    InstallOutputFilterStandin(1, Wide(kFilterB));
    ASSERT_NE(Open(), nullptr);
    ASSERT_TRUE(StartDoc(u"Filtered"));
    const auto* chain = static_cast<const FilterChain*>(pdev_->filterChain);
    ASSERT_NE(chain, nullptr);
    // Two filters, the output module and a closing null pointer make 4 entries, so paths[3] is the
    // end mark and the module sits at paths[2].
    EXPECT_EQ(chain->count, 4u);
    EXPECT_EQ(chain->paths[3], nullptr);
    const std::string modulePath = QvexWideToAnsiString(OutputModulePath());
    // The first filter is handed the whole path list, itself included, and opens the next one from
    // it. The driver therefore talks to the first filter alone, and the output module is reached
    // at the end of the chain.
    EXPECT_EQ(OutputFilterStandin(0).chains, std::vector<std::string>{std::string(kFilterA) + "|" + kFilterB + "|" +
                                                                       modulePath});
    EXPECT_TRUE(OutputFilterStandin(1).chains.empty() == false) << "the first filter opened the second";
    ASSERT_TRUE(PrintPages(3));

    JobStream stream = Read();
    ASSERT_TRUE(stream.ok) << stream.error;
    EXPECT_EQ(stream.pages.size(), 3u);
    // What the driver hands to the first filter must equal the spooled bytes, so the chain adds,
    // drops and reorders nothing.
    EXPECT_EQ(OutputFilterStandin(0).received, spooled_);
    std::vector<std::string> calls;
    for (const OutputFilterCall& call : OutputFilterStandin(0).calls) {
        if (call.entry != "write") calls.push_back(call.entry);
    }
    EXPECT_EQ(calls, (std::vector<std::string>{"open", "start document", "start page", "end page", "start page",
                                               "end page", "start page", "end page", "end document", "close"}));
    // One dispose for the whole document, and the filter's library is unloaded again afterwards.
    EXPECT_EQ(OutputFilterStandin(0).disposes, 1);
    EXPECT_EQ(GetModuleHandleW(u"A.dll"), nullptr);
}

INSTANTIATE_TEST_SUITE_P(Models, DocumentFlowOnEveryModel,
                         testing::Values(LineoModel::Lineo410, LineoModel::Lineo520, LineoModel::Lineo630));

// The name is cut to 232 bytes in the ANSI code page, not to 232 characters. The 20 bytes up to
// the opening quote, 232 of name and the closing quote make 253, and 2 more end the line, which
// gives the 255 of the first case. Quotes and line breaks inside the name are replaced, because
// they would end the value or the line and let the rest be read as a command.
TEST_F(DocumentFlow, JobNameLineKeepsItsLengthAndCannotEndEarly) {
    const std::u16string longName(300, u'n');
    // The two-byte character would take bytes 232 and 233. It does not fit whole, so it is dropped
    // whole, leaving 231 bytes of name and a block of 254 instead of a line ending in half a
    // character.
    const std::u16string leadAt231 = std::u16string(231, u'a') + u"\u3042";  // U+3042 is two bytes in 932
    struct {
        UINT codePage;
        std::u16string name;
        DWORD blockLength;
        std::string text;
    } cases[] = {
        {1252, longName, 255, "@PJL SET JOBNAME = \"" + std::string(232, 'n') + "\""},
        {932, leadAt231, 254, "@PJL SET JOBNAME = \"" + std::string(231, 'a') + "\""},
        {1252, u"Say \"hi\"", 31, "@PJL SET JOBNAME = \"Say 'hi'\""},
        {1252, u"Report\r\n@PJL ECHO", 40, "@PJL SET JOBNAME = \"Report  @PJL ECHO\""},
    };
    for (const auto& c : cases) {
        // The code page is set before the document start, which is where the name is converted.
        QvexSetAnsiCodePage(c.codePage);
        ASSERT_NE(Open(), nullptr);
        ASSERT_TRUE(StartDoc(c.name));
        ASSERT_TRUE(PrintPages(1));
        JobStream stream = Read();
        ASSERT_TRUE(stream.ok) << stream.error;
        EXPECT_EQ(JobNameBlock(stream), std::make_pair(c.blockLength, c.text)) << c.text;
        // The job is ended, the PDEV disabled and the module's recorded state cleared, so the next
        // case starts from a fresh document under its own code page.
        EndDocPrinter(printer_);
        Disable(pdev_);
        QvexResetOutputModule();
    }
}

TEST_F(DocumentFlow, WithEmfSpoolingTheJobNameIsTheSpoolersDocument) {
    // The spooler job and DrvStartDoc are given different names, so the text in the stream shows
    // which of the two was used.
    for (bool emf : {false, true}) {
        ASSERT_NE(Open(nullptr, emf, u"From the spooler"), nullptr);
        ASSERT_TRUE(StartDoc(u"From the application"));
        ASSERT_TRUE(PrintPages(1));
        EXPECT_EQ(JobNameBlock(Read()).second,
                  emf ? "@PJL SET JOBNAME = \"From the spooler\"" : "@PJL SET JOBNAME = \"From the application\"");
        EndDocPrinter(printer_);
        Disable(pdev_);
    }
}

TEST_F(DocumentFlow, ApiUseTakesImagesOffTheirOwnSize) {
    const std::vector<BYTE> record = JobRecord([](SettingsContext* ctx) { SetFieldValue(ctx, kId_qdmAPIUseFlag, 1); });
    ASSERT_NE(Open(&record), nullptr);
    // Direct images are switched on by hand first, so the 0 checked below must come from the
    // document start reacting to the API flag in the job record.
    pdev_->directImage = 1;
    ASSERT_TRUE(StartDoc());
    EXPECT_EQ(pdev_->apiUse, 1u);
    EXPECT_EQ(pdev_->directImage, 0u);
    EXPECT_EQ(pdev_->settingsRecordCondition, 0u) << "no page-layout preview while the API is in use";
    ASSERT_TRUE(EndDoc());
}

TEST_F(DocumentFlow, SettingsRecordBlockCarriesTheWholeRecord) {
    ASSERT_NE(Open(), nullptr);
    ASSERT_TRUE(StartDoc());
    EXPECT_EQ(pdev_->settingsRecordCondition, 0u);
    // The condition is set after StartDoc because the document start decides it, as the check for
    // 0 just above shows. It has to be set before page 1, the page that carries the block.
    pdev_->settingsRecordCondition = 1;  // as a page-layout preview job has it
    ASSERT_TRUE(PrintPages(2));
    JobStream stream = Read();
    ASSERT_TRUE(stream.ok) << stream.error;
    const std::vector<BYTE> types = Types(stream);
    // After the job start, the job name and the notices line.
    EXPECT_EQ(types[3], kBlockSettingsRecord);
    EXPECT_EQ(stream.blocks[3].length, 1236u);
    EXPECT_EQ(std::count(types.begin(), types.end(), kBlockSettingsRecord), 1) << "with page 1 only";
    ASSERT_EQ(stream.settingsRecord.size(), 1236u);
    // The record is compared byte for byte with the context's live settings, which holds here
    // because no paper fitting is active. With fitting, the stream's record differs from the
    // context.
    EXPECT_EQ(std::memcmp(stream.settingsRecord.data(), pdev_->settings->settings, 1236), 0);
}

TEST_F(DocumentFlow, SettingsRecordKeepsTheUsersPaperWhileThePageIsFitted) {
    // A standard paper list holding A5 (11) for both regions: a job on A5 with
    // output paper 1024 is fitted onto the standard paper.
    static constexpr LONG kStandardKeysWithA5[] = {11, 1027, 11, 0};
    // The list has to be in place before the fit is applied, as it decides which papers count as
    // standard. TearDown removes it again.
    QvexUseStandardPaperKeys(kStandardKeysWithA5);
    ASSERT_NE(Open(), nullptr);
    ASSERT_TRUE(StartDoc());
    SettingsContext* ctx = pdev_->settings;
    const struct {
        WORD id;
        ULONGLONG value;
    } job[] = {{kId_qdmFrontFunc, 0x8},        {kId_qdmExtOutput2A4Fit, 1}, {kId_dmPaperSize, 11},
               {kId_qdmOutPaperSize, 1024},    {kId_qdmFuncSelectScale, 0}, {kId_qdmScaleType, 1},
               {kId_qdmFuncSelectNup, 0},      {kId_qdmFuncSelectDuplex, 0}};
    // These values are set before ApplyFitToStandardPaper runs, since the fit is decided from
    // them. It then replaces the output paper, the scale switch and the scale type in the context,
    // and the users' values have to survive until the record is written.
    for (const auto& setting : job) SetFieldValue(ctx, setting.id, setting.value);
    ApplyFitToStandardPaper(ctx);  // as the document start does for such a job
    const ULONGLONG standard = GetFieldValue(ctx, kId_qdmOutPaperSize);
    // If the fit had changed nothing, the stream and the context would agree and the checks below
    // would prove nothing, so the test stops here.
    ASSERT_NE(standard, 1024u);
    pdev_->settingsRecordCondition = 1;
    ASSERT_TRUE(PrintPages(1));

    JobStream stream = Read();
    ASSERT_TRUE(stream.ok) << stream.error;
    ASSERT_EQ(stream.settingsRecord.size(), 1236u);
    // The stream's record carries the user's own choices...
    auto recordValue = [&](WORD id) {
        // Catalogue rows are stored by id starting at 1, hence id - 1. The row's offset is applied
        // directly to the stream's record, whose size has been checked beforehand.
        const FieldDescriptorRow& row = kFieldCatalogue.rows[id - 1];
        ULONGLONG word = 0;
        // The value is put together from its lowest byte upwards: bytes 00 04 give 0 + (4 << 8) =
        // 1024. The limit of 8 bytes keeps the shift inside the 64-bit result for wider fields.
        for (UINT i = 0; i < GetPackedSize(row.packed) && i < 8; ++i)
            word |= static_cast<ULONGLONG>(stream.settingsRecord[row.offset + i]) << (8 * i);
        return word;
    };
    EXPECT_EQ(recordValue(kId_qdmOutPaperSize), 1024u);
    EXPECT_EQ(recordValue(kId_qdmFuncSelectScale), 0u);
    EXPECT_EQ(recordValue(kId_qdmScaleType), 1u);
    // ...while the context goes on rendering on the standard paper.
    EXPECT_EQ(GetFieldValue(ctx, kId_qdmOutPaperSize), standard);
    EXPECT_EQ(GetFieldValue(ctx, kId_qdmFuncSelectScale), 1u);
    EXPECT_EQ(GetFieldValue(ctx, kId_qdmScaleType), 2u);
    EXPECT_EQ(IsFitPaperSettingsSaved(ctx), 0) << "the first page's re-apply clears the mark";
}

TEST_F(DocumentFlow, PageCallsOutOfOrder) {
    ASSERT_NE(Open(), nullptr);
    ASSERT_TRUE(StartDoc());
    ASSERT_TRUE(StartPage());
    // The stream is read with the page still open, so its size marks what the first page start has
    // already written.
    const size_t before = Read().size;
    // A second page start without a page end: the module hears it, nothing is written.
    EXPECT_TRUE(StartPage());
    EXPECT_EQ(Read().size, before);
    // Two starts leave the counter at 1, and the two page ends that follow bring it to 2. The
    // count thus follows pages, not calls.
    EXPECT_EQ(pdev_->pageCounter, 1);
    ASSERT_TRUE(SendPage());
    // A page end without a page start still counts a page.
    ASSERT_TRUE(SendPage());
    EXPECT_EQ(pdev_->pageCounter, 2);
    ASSERT_TRUE(EndDoc());
    const std::vector<std::string> calls = ModuleCalls();
    // Both page starts were passed on, the repeated one included, while the page end without a
    // start did not make the driver send a start of its own.
    EXPECT_EQ(std::count(calls.begin(), calls.end(), "DrvSplStartPage"), 2);
}

// With pageWeaver set, the first page adds its job-level blocks but none of its page blocks. Two
// printed pages therefore give 3 + 4 = 7 blocks, and the reader finds one page.
TEST_F(DocumentFlow, PageWeaverPageOneCarriesOnlyTheJobLevelBlocks) {
    ASSERT_NE(Open(), nullptr);
    pdev_->pageWeaver = 1;
    ASSERT_TRUE(StartDoc());
    ASSERT_TRUE(PrintPages(2));
    JobStream stream = Read();
    ASSERT_TRUE(stream.ok) << stream.error;
    // The job start, the job name and the notices line.
    std::vector<BYTE> expected = {kBlockJobCommands, kBlockJobCommands, kBlockJobCommands};
    expected.insert(expected.end(), kPageBlocks.begin(), kPageBlocks.end());
    EXPECT_EQ(Types(stream), expected);
    ASSERT_EQ(stream.pages.size(), 1u);
    EXPECT_EQ(stream.pages[0].records.size(), 2u);
}

// Runs one document for each kind of incomplete module, in four stages. The module state is reset
// before the next double is registered, so the front of the call list belongs to the current
// stage.
TEST_F(DocumentFlow, OutputModulesThatLackExports) {
    // Without DrvSplStartDocEx the module's DrvSplStartDoc opens the job.
    RegisterOutputModuleDouble(OutputModuleDouble::NoStartDocEx);
    ASSERT_NE(Open(), nullptr);
    ASSERT_TRUE(StartDoc());
    ASSERT_TRUE(PrintPages(1));
    EXPECT_EQ(ModuleCalls().front(), "DrvSplStartDoc");
    EXPECT_TRUE(Read().ok);
    EndDocPrinter(printer_);
    Disable(pdev_);

    // Without either the job handle is 0, which the module's write refuses.
    QvexResetOutputModule();
    RegisterOutputModuleDouble(OutputModuleDouble::NoStartOfDocument);
    ASSERT_NE(Open(), nullptr);
    ASSERT_TRUE(StartDoc());
    // A missing document start is not an error in itself: StartDoc succeeds with a null job
    // handle, and the failure shows at the first page, when data is written. The document end
    // still succeeds afterwards.
    EXPECT_EQ(pdev_->channel.job, nullptr);
    EXPECT_FALSE(StartPage());
    EXPECT_EQ(QvexOutputModuleCalls().front().entry, "DrvSplStartPage");
    EXPECT_EQ(QvexOutputModuleCalls().front().job, 0u);
    EXPECT_TRUE(EndDoc());
    EndDocPrinter(printer_);
    Disable(pdev_);

    // Without DrvSplWritePrinter the module receives nothing and the document succeeds.
    QvexResetOutputModule();
    RegisterOutputModuleDouble(OutputModuleDouble::NoWritePrinter);
    ASSERT_NE(Open(), nullptr);
    ASSERT_TRUE(StartDoc());
    ASSERT_TRUE(PrintPages(2));
    // The pages succeed although no byte reaches the spooler, so success of the hooks does not
    // prove that output exists when the write export is missing.
    EXPECT_EQ(Read().size, 0u);
    EndDocPrinter(printer_);
    Disable(pdev_);

    // No module at all fails the document.
    QvexUnregisterModule(kOutputModuleName);
    ASSERT_NE(Open(), nullptr);
    EXPECT_FALSE(StartDoc());
    // A failed document start leaves no module handle behind in the channel.
    EXPECT_EQ(pdev_->channel.outputModule, nullptr);
}

TEST_F(DocumentFlow, AFailedWriteFailsEveryLaterPage) {
    // The double lets the document start pass, and the failing write is met in the first page
    // start.
    RegisterOutputModuleDouble(OutputModuleDouble::WriteFails, 2);
    ASSERT_NE(Open(), nullptr);
    ASSERT_TRUE(StartDoc());
    EXPECT_FALSE(StartPage());
    // The failure is kept as a flag on the PDEV, which makes later page calls fail too. The
    // document end still answers TRUE and unloads the module, so a failed job does not keep it
    // loaded.
    EXPECT_NE(pdev_->flags & PDEV_JOB_FAILED, 0u);
    EXPECT_FALSE(SendPage());
    EXPECT_FALSE(StartPage());
    EXPECT_TRUE(EndDoc());
    EXPECT_EQ(GetModuleHandleW(kOutputModuleName), nullptr);
}

TEST_F(DocumentFlow, AResetInMidDocumentStartsTheJobAgainWithoutItsName) {
    ASSERT_NE(Open(), nullptr);
    ASSERT_TRUE(StartDoc(u"Reset job"));
    ASSERT_TRUE(StartPage());
    ASSERT_TRUE(SendPage());
    Pdev* old = pdev_;
    Pdev* fresh = Enable();
    ASSERT_NE(fresh, nullptr);
    // The running job passes from the old PDEV to the new one here, before the old one is
    // disabled. In the other order, disabling the old PDEV would come while it still owned the
    // open output module.
    ASSERT_TRUE(DrvResetPDEV(old, fresh));
    Disable(old);
    pdev_ = fresh;
    // The hooks find their PDEV through the surface, so it must point at the new one before the
    // next call.
    surface_.dhpdev = fresh;
    // The engine starts the document again on the new device context: nothing is reloaded.
    ASSERT_TRUE(StartDoc(u"Reset job"));
    const std::vector<std::string> calls = ModuleCalls();
    // One start over the whole job shows that the second StartDoc went on with the module already
    // open.
    EXPECT_EQ(std::count(calls.begin(), calls.end(), "DrvSplStartDocEx"), 1);
    ASSERT_TRUE(PrintPages(1));
    EXPECT_EQ(GetModuleHandleW(kOutputModuleName), nullptr) << "the new PDEV unloads the old one's module";

    JobStream stream = Read();
    ASSERT_TRUE(stream.ok) << stream.error;
    // The job start, its name and the notices line; after the reset the job start only.
    std::vector<BYTE> expected = {kBlockJobCommands, kBlockJobCommands, kBlockJobCommands};
    expected.insert(expected.end(), kPageBlocks.begin(), kPageBlocks.end());
    expected.push_back(kBlockJobCommands);
    expected.insert(expected.end(), kPageBlocks.begin(), kPageBlocks.end());
    EXPECT_EQ(Types(stream), expected);
    // The counter crosses the reset: one page before it and one after it make 2 on the new PDEV.
    EXPECT_EQ(fresh->pageCounter, 2);
}

TEST_F(DocumentFlow, FilterEndPageFailureStopsThePageBeforeItsDisplayList) {
    AnnounceOutputFilter("com.vorna.a", kFilterA);
    // The last argument installs a filter without the dispose export, which the end of the test
    // relies on.
    InstallOutputFilterStandin(0, Wide(kFilterA), false);
    OutputFilterStandin(0).endPageAnswer = FALSE;
    ASSERT_NE(Open(), nullptr);
    ASSERT_TRUE(StartDoc());
    ASSERT_TRUE(StartPage());
    // The filter's end page is asked before the display list is written, so its refusal fails the
    // hook and keeps that block out of the stream. The document end still closes the filter.
    EXPECT_FALSE(SendPage());
    EXPECT_TRUE(EndDoc());
    const std::vector<BYTE> types = Types(Read());
    EXPECT_EQ(std::count(types.begin(), types.end(), kBlockDisplayList), 0);
    // A filter without IQVEXDisposeInterface is closed without it.
    EXPECT_EQ(OutputFilterStandin(0).disposes, 0);
    EXPECT_EQ(OutputFilterStandin(0).calls.back().entry, "close");
}

TEST_F(DocumentFlow, AFilterThatCannotBeLoadedGivesWayToTheModule) {
    AnnounceOutputFilter("com.vorna.gone", "C:\\Program Files\\Filters\\Gone.dll");
    ASSERT_NE(Open(), nullptr);
    // Enabling counts a filter as in use because it is announced, without loading it. The attempt
    // to load comes with the document start, which clears the mark and the plug-in list and goes
    // on with the output module.
    EXPECT_EQ(pdev_->filterInUse, 1);
    ASSERT_TRUE(StartDoc());
    EXPECT_EQ(pdev_->filterInUse, 0);
    EXPECT_EQ(pdev_->filterPlugins, nullptr);
    ASSERT_TRUE(PrintPages(1));
    EXPECT_TRUE(Read().ok);
    EXPECT_EQ(ModuleCalls().front(), "DrvSplStartDocEx");
}

TEST_F(DocumentFlow, FiltersWithoutAnInstallPathFailTheDocument) {
    // The chain then starts with the output module, which gives no filter interface.
    const std::u16string ini = std::u16string(kDriverFilesFolder) + u"\\QVEXPLUG.ini";
    // The section gives a name but no path, and it is written before Open so that the PDEV counts
    // one filter. Unlike a filter whose file cannot be loaded, this entry does not fall back to
    // the plain module.
    ASSERT_TRUE(WriteMachineFile(ini, "[iQVEXFilter]\nCount=1\nPluginID0=Stamp\n[Stamp]\nName=Stamp\n"));
    ASSERT_NE(Open(), nullptr);
    ASSERT_EQ(pdev_->filterInUse, 1);
    EXPECT_FALSE(StartDoc());
    EXPECT_EQ(pdev_->filterInUse, 0);
    EXPECT_EQ(pdev_->channel.outputModule, nullptr);
    EXPECT_EQ(GetModuleHandleW(kOutputModuleName), nullptr) << "nothing stays loaded";
}

TEST_F(DocumentFlow, ThePrintMethodStoredInTheUserIniWinsOverTheJobRecords) {
    // The application's record asks for one method; the printer's user INI holds another.
    const std::vector<BYTE> record = JobRecord([](SettingsContext* ctx) { SetFieldValue(ctx, kId_qdmPrnMethod, 1); });
    ASSERT_NE(Open(&record), nullptr);
    SettingsContext* ctx = pdev_->settings;
    FieldDescriptor* field = nullptr;
    GetFieldValue(ctx, kId_qdmPrnMethod, &field);
    ASSERT_NE(field, nullptr);
    ASSERT_EQ(std::u16string(field->valueName), u"PrnMethod");
    // The INI is written after Open, so the PDEV starts with the record's 1 and just the merge in
    // the document start can bring in the 3. Section, key and path come from the context and the
    // field itself, so the value lands where the merge looks for it.
    ASSERT_TRUE(WriteIniString(GetPrinterSectionName(ctx), u"PrnMethod", u"3", GetUserIniPath(ctx)));
    ASSERT_TRUE(StartDoc());
    EXPECT_EQ(GetFieldValue(ctx, kId_qdmPrnMethod), 3u) << "the job is merged again from the printer's stores";
    ASSERT_TRUE(EndDoc());
}

// A Lineo 520 whose description offers the job-end notices, which the shipped
// descriptions leave out.
class NotificationFlow : public DocumentFlow {
protected:
    // Appends the two switches to the model's description and drops both caches afterwards, since
    // a context or model image built from the earlier text would hide the change.
    void SetUp() override {
        DocumentFlow::SetUp();
        if (HasFatalFailure()) return;
        const std::string items =
            "\n*OpenUI *QPD_Func2SelectJobComplete: Boolean\n*DefaultQPD_Func2SelectJobComplete: False\n"
            "*CloseUI: *QPD_Func2SelectJobComplete\n"
            "*OpenUI *QPD_Func2SelectJobErr: Boolean\n*DefaultQPD_Func2SelectJobErr: False\n"
            "*CloseUI: *QPD_Func2SelectJobErr\n";
        ASSERT_TRUE(WriteMachineFile(std::u16string(kDriverFilesFolder) + u"\\QVL520.QPD",
                                     ReadSourceFile("models/QVL520.QPD") + items));
        FlushContextCache(1);
        FreeModelImageCache();
    }
    void TearDown() override {
        DocumentFlow::TearDown();
        // The image built from the extended description is released, so that a later test builds
        // its own from its own files.
        FreeModelImageCache();
    }
};

// A notice is asked for when the printer supports it and the job wants it; completion counts 1 and
// errors 2. Both give 1 + 2 = 0x03, completion without support leaves 0x02, and an error notice
// without support leaves 0x00, for which the line is still written.
TEST_F(NotificationFlow, FirstPageCarriesTheNoticesBothSidesAskFor) {
    struct {
        ULONGLONG supportComplete, supportError, complete, error;
        const char* line;
    } cases[] = {
        {1, 1, 1, 0, "@PJL COMMENT NOTIFICATION = \"0x01\""},
        {1, 1, 1, 1, "@PJL COMMENT NOTIFICATION = \"0x03\""},
        {0, 1, 1, 1, "@PJL COMMENT NOTIFICATION = \"0x02\""},
        {1, 0, 0, 1, "@PJL COMMENT NOTIFICATION = \"0x00\""},
    };
    for (const auto& c : cases) {
        ASSERT_NE(Open(), nullptr);
        ASSERT_TRUE(StartDoc());
        SettingsContext* ctx = pdev_->settings;
        EXPECT_EQ(IsSettingEnabled(ctx, kId_qdmFunc2SelectJobComplete, 0), 1);
        // The values go in after the document start, which may merge the job again from the
        // printer's stores, and before page 1, which builds the line from them.
        SetFieldValue(ctx, kId_qdmSupportFunc2SelectJobComplete, c.supportComplete);
        SetFieldValue(ctx, kId_qdmSupportFunc2SelectJobErr, c.supportError);
        SetFieldValue(ctx, kId_qdmFunc2SelectJobComplete, c.complete);
        SetFieldValue(ctx, kId_qdmFunc2SelectJobErr, c.error);
        ASSERT_TRUE(PrintPages(2));
        JobStream stream = Read();
        ASSERT_TRUE(stream.ok) << stream.error;
        std::vector<std::string> notices;
        for (const StreamLine& line : stream.lines) {
            if (line.text.rfind("@PJL COMMENT NOTIFICATION", 0) == 0) notices.push_back(line.text);
        }
        // The reader's text keeps the space after the closing quote. The 34 characters of the
        // command, that space and 2 bytes of line end make the block length of 37 checked below.
        EXPECT_EQ(notices, std::vector<std::string>{c.line + std::string(" ")}) << "once, with page 1";
        EXPECT_EQ(stream.blocks[2].type, kBlockJobCommands);
        EXPECT_EQ(stream.blocks[2].length, 37u);
        EndDocPrinter(printer_);
        Disable(pdev_);
    }
}

// The shipped printers offer the job notices, so every job says which it wants.
TEST_F(DocumentFlow, ShippedModelsOfferTheNotices) {
    ASSERT_NE(Open(), nullptr);
    EXPECT_EQ(IsSettingEnabled(pdev_->settings, kId_qdmFunc2SelectJobComplete, 0), 1);
    EXPECT_EQ(IsSettingEnabled(pdev_->settings, kId_qdmFunc2SelectJobErr, 0), 1);
}

}  // namespace
