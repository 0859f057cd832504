// The print-job host against a double graphics library: whole jobs on a device
// surface and on a band bitmap, resets between pages, the band loop, paths the
// engine carries out itself, and failed hooks.

#include <gtest/gtest.h>

#include <algorithm>

#include "platform/eng_sample_document.h"
#include "tests/support/graphics_driver_double.h"
#include "tests/support/print_job_fixture.h"

namespace {

// Runs print jobs through the host and checks what reaches the graphics library behind it. A test
// describes the double's behaviour in a DriverDoubleConfig, lets Prepare register and load it, and
// drives host_ through StartDocument, StartPage, Draw, EndPage and EndDocument. The evidence comes
// from two sides: the double's log of the hooks it received, and the host's records, which also
// name the engine functions used in place of a hook. Banded tests look at the band snapshots too,
// and some read the finished job stream back.
constexpr FLONG kBandHooks = HOOK_BITBLT | HOOK_STRETCHBLT | HOOK_TEXTOUT;

QvexBrushSpec Black() {
    QvexBrushSpec brush;
    brush.kind = QvexBrushSpec::Solid;
    brush.color = 0;
    return brush;
}

// Fills a rectangle given in page pixels. 0xF0F0 copies the brush and needs no source, which makes
// this the simplest operation that still reaches DrvBitBlt.
QvexDrawOp FillRect(RECTL rect) {
    QvexDrawOp op;
    op.kind = QvexDrawKind::BitBlt;
    op.target = rect;
    op.brush = Black();
    op.rop4 = 0xF0F0;
    return op;
}

// A closed polygon through `corners` (pixels), filled or stroked.
QvexDrawOp Polygon(QvexDrawKind kind, std::vector<POINTL> corners) {
    // Needs at least one corner, since the first becomes the starting point without a check.
    QvexDrawOp op;
    op.kind = kind;
    op.brush = Black();
    op.line.width.l = 1;
    // Path coordinates are fixed point with four fraction bits, so pixel 100 is stored as 1600.
    op.path.push_back({QvexPathStep::MoveTo, {{corners[0].x * 16, corners[0].y * 16}}});
    QvexPathStep lines{QvexPathStep::LinesTo, {}};
    // Starts at 1 because corner 0 went into the MoveTo; the remaining corners share a single
    // LinesTo step.
    for (size_t i = 1; i < corners.size(); ++i) lines.points.push_back({corners[i].x * 16, corners[i].y * 16});
    op.path.push_back(lines);
    op.path.push_back({QvexPathStep::Close, {}});
    return op;
}

// The double's calls of hook `hook`.
std::vector<DriverDoubleCall> CallsOf(const std::string& hook) {
    // Copies the matching calls in the order they were made, so [0] is the first and back() the
    // latest. Callers that index the result rely on there being a match.
    std::vector<DriverDoubleCall> out;
    for (const DriverDoubleCall& call : DriverDoubleCalls())
        if (call.hook == hook) out.push_back(call);
    return out;
}

// Adds to the print-job fixture the loading of a configured double and a ready configuration for
// banding.
class PrintHost : public PrintJobTest {
protected:
    // Registers the double with `config` and loads it for a Lineo 520.
    void Prepare(const DriverDoubleConfig& config, const QvexHostOptions& options = {}) {
        host_.reset();  // the last host's unload is not logged in the fresh double's log
        // Has to come before PrepareJob, which loads the library by the double's path.
        RegisterDriverDouble(config);
        ASSERT_TRUE(PrepareJob(LineoModel::Lineo520, Brand::Vorna, DriverDoublePath(), options));
    }
    static DriverDoubleConfig Banding() {
        DriverDoubleConfig config;
        config.banding = true;
        // Path hooks and DrvCopyBits are not among these, so on a band such operations fall to the
        // engine.
        config.hooks = kBandHooks;
        return config;
    }
};

TEST_F(PrintHost, TwoPageDeviceJobCallsTheHooksInOrder) {
    Prepare({});
    ASSERT_TRUE(host_->StartDocument(Job(u"Two pages"))) << host_->Error();
    for (int page = 0; page < 2; ++page) {
        ASSERT_TRUE(host_->StartPage());
        ASSERT_TRUE(host_->Draw(FillRect({100, 100, 300, 200})));
        ASSERT_TRUE(host_->EndPage());
    }
    // Fetched while the job is open, to be compared with the id that DrvStartDoc received.
    DWORD jobId = host_->JobId();
    ASSERT_TRUE(host_->EndDocument()) << host_->Error();
    // The expected list ends with DrvDisableDriver, which is only logged once the library is
    // unloaded.
    host_->UnloadDriver();

    const std::vector<std::string> expected = {
        "DrvQueryDriverInfo", "DrvEnableDriver",  "DrvEnablePDEV", "DrvCompletePDEV", "DrvEnableSurface",
        "DrvStartDoc",        "DrvStartPage",     "DrvBitBlt",     "DrvSendPage",     "DrvStartPage",
        "DrvBitBlt",          "DrvSendPage",      "DrvEndDoc",     "DrvDisableSurface", "DrvDisablePDEV",
        "DrvDisableDriver"};
    EXPECT_EQ(DriverDoubleHookNames(), expected);
    // The host's own record must agree with what the double saw; an engine function used in place
    // of a hook would show up as an extra name here.
    EXPECT_EQ(host_->CallNames(), expected);
    // Each PDEV that was enabled has been disabled again.
    EXPECT_EQ(DriverDoubleLivePdevs(), 0);
    EXPECT_EQ(CallsOf("DrvEnableDriver")[0].value, 0x30101u);
    EXPECT_EQ(CallsOf("DrvEnablePDEV")[0].text, printerName_);
    EXPECT_EQ(CallsOf("DrvStartDoc")[0].text, u"Two pages");
    EXPECT_EQ(CallsOf("DrvStartDoc")[0].value, jobId);
    EXPECT_EQ(CallsOf("DrvBitBlt")[0].rop4, 0xF0F0u);
    EXPECT_EQ(CallsOf("DrvBitBlt")[0].clipComplexity, DC_TRIVIAL);
    for (const QvexHookRecord& call : host_->Calls()) {
        EXPECT_EQ(call.lastError, 0u) << call.hook;
        if (call.hook == "DrvBitBlt") {
            EXPECT_EQ(call.result, 1u);
        }
    }
    // Entries 7 and 10 are the two DrvBitBlt calls in the list above; pages count from 1.
    EXPECT_EQ(host_->Calls()[7].page, 1);
    EXPECT_EQ(host_->Calls()[10].page, 2);

    JobStream stream = ReadJob();
    EXPECT_TRUE(stream.ok) << stream.error;
    // Two pages still give a single line, since the name belongs to the document and not to the
    // page.
    ASSERT_EQ(stream.lines.size(), 1u);
    EXPECT_EQ(stream.lines[0].value, "\"Two pages\"");
}

TEST_F(PrintHost, SettingsRecordComesFromTheChosenSource) {
    Prepare({});
    // Room for a 220-byte public part and 40 private bytes. Both sizes are little-endian words
    // below 256, so setting the low byte of each is enough.
    std::vector<BYTE> given(220 + 40, 0);
    given[68] = 220;  // dmSize
    given[70] = 40;   // dmDriverExtra
    struct {
        QvexSettingsSource source;
        std::vector<BYTE> record;
        bool some;
    } cases[] = {{QvexSettingsSource::None, {}, false}, {QvexSettingsSource::Given, given, true}};
    for (const auto& c : cases) {
        QvexJobSpec job = Job();
        job.settings = c.source;
        job.settingsRecord = c.record;
        ASSERT_TRUE(host_->StartDocument(job)) << host_->Error();
        ASSERT_TRUE(host_->EndDocument());
        // The double logs the size of the record it was handed, 220 + 40 = 260, or 0 when there is
        // none. Both jobs share one log, so back() picks the current one.
        EXPECT_EQ(CallsOf("DrvEnablePDEV").back().value, c.some ? 260u : 0u);
    }
}

TEST_F(PrintHost, ResetBetweenPagesStartsTheDocumentOnTheNewPdev) {
    for (bool startDoc : {true, false}) {
        QvexHostOptions options;
        options.startDocAfterReset = startDoc;
        Prepare({}, options);
        ASSERT_TRUE(host_->StartDocument(Job()));
        ASSERT_TRUE(host_->StartPage());
        ASSERT_TRUE(host_->EndPage());
        // Kept so that later calls can be matched to the PDEV from before or after the reset.
        DHPDEV old = host_->Pdev();
        ASSERT_TRUE(host_->ResetPdev(QvexSettingsSource::PrinterDefault)) << host_->Error();
        DHPDEV fresh = host_->Pdev();
        ASSERT_NE(fresh, old);
        ASSERT_TRUE(host_->StartPage());
        ASSERT_TRUE(host_->EndPage());
        ASSERT_TRUE(host_->EndDocument());

        std::vector<std::string> names = DriverDoubleHookNames();
        auto reset = std::find(names.begin(), names.end(), "DrvResetPDEV");
        ASSERT_NE(reset, names.end());
        // Cuts out the three calls before DrvResetPDEV, the reset itself and the three after it,
        // or four when DrvStartDoc is sent again.
        std::vector<std::string> around(reset - 3, reset + 4 + (startDoc ? 1 : 0));
        // The new PDEV is fully enabled, surface included, before DrvResetPDEV hands over from the
        // old one, and only then is the old one taken down. Disabling it earlier would leave the
        // driver nothing to carry over.
        std::vector<std::string> expected = {"DrvEnablePDEV",     "DrvCompletePDEV", "DrvEnableSurface", "DrvResetPDEV",
                                             "DrvDisableSurface", "DrvDisablePDEV",  "DrvStartPage"};
        // Placed before the last entry, because the document has to be started on the new PDEV
        // before its first page.
        if (startDoc) expected.insert(expected.end() - 1, "DrvStartDoc");
        EXPECT_EQ(around, expected) << "startDocAfterReset " << startDoc;
        std::vector<DriverDoubleCall> starts = CallsOf("DrvStartDoc");
        ASSERT_EQ(starts.size(), startDoc ? 2u : 1u);
        // Without a second DrvStartDoc the only one logged is the old PDEV's, yet DrvEndDoc goes
        // to the new PDEV in both cases.
        EXPECT_EQ(starts.back().pdev, startDoc ? fresh : old);
        // The old PDEV is the first to be disabled; the new one follows when the document ends.
        EXPECT_EQ(CallsOf("DrvDisablePDEV")[0].pdev, old);
        EXPECT_EQ(CallsOf("DrvEndDoc")[0].pdev, fresh);
        // The new PDEV took the output side over: one document, one block.
        JobStream stream = ReadJob();
        EXPECT_TRUE(stream.ok) << stream.error;
        EXPECT_EQ(stream.lines.size(), 1u);
        EXPECT_EQ(DriverDoubleLivePdevs(), 0);
    }
}

TEST_F(PrintHost, RefusedResetKeepsTheOldPdev) {
    DriverDoubleConfig config;
    config.failingHooks = {INDEX_DrvResetPDEV};
    Prepare(config);
    ASSERT_TRUE(host_->StartDocument(Job()));
    DHPDEV old = host_->Pdev();
    EXPECT_FALSE(host_->ResetPdev(QvexSettingsSource::None));
    EXPECT_EQ(host_->Pdev(), old);
    // The PDEV enabled for the attempt must be gone again, leaving the old one as the only one
    // alive.
    EXPECT_EQ(DriverDoubleLivePdevs(), 1);
    ASSERT_TRUE(host_->StartPage());
    EXPECT_TRUE(host_->Draw(FillRect({0, 0, 10, 10})));
    // The job carries on after the refusal, and its drawing still goes to the old PDEV.
    EXPECT_EQ(CallsOf("DrvBitBlt").back().pdev, old);
    ASSERT_TRUE(host_->EndPage());
    EXPECT_TRUE(host_->EndDocument());
}

TEST_F(PrintHost, BandLoopFollowsTheDriversOriginsToTheEnd) {
    DriverDoubleConfig config = Banding();
    // The steps are deliberately uneven, 512 and then 576 rows, so a host that worked out the
    // origins itself instead of using the driver's answers would fail. (-1, -1) ends the page.
    config.bandOrigins = {{0, 512}, {0, 1088}, {-1, -1}};
    Prepare(config);
    ASSERT_TRUE(host_->StartDocument(Job()));
    ASSERT_TRUE(host_->Banding());
    ASSERT_TRUE(host_->StartPage());
    ASSERT_TRUE(host_->Draw(FillRect({100, 600, 200, 640})));
    EXPECT_TRUE(CallsOf("DrvBitBlt").empty());  // recorded until the page ends
    ASSERT_TRUE(host_->EndPage()) << host_->Error();
    ASSERT_TRUE(host_->EndDocument());

    const std::vector<std::string> expected = {"DrvStartPage", "DrvStartBanding", "DrvBitBlt", "DrvNextBand",
                                               "DrvBitBlt",    "DrvNextBand",     "DrvBitBlt", "DrvNextBand",
                                               "DrvEndDoc"};
    std::vector<std::string> names = DriverDoubleHookNames();
    auto from = std::find(names.begin(), names.end(), "DrvStartPage");
    // The whole recorded page is played again for each band, including bands that the rectangle
    // does not touch.
    EXPECT_EQ(std::vector<std::string>(from, from + expected.size()), expected);
    std::vector<DriverDoubleCall> blits = CallsOf("DrvBitBlt");
    ASSERT_EQ(blits.size(), 3u);
    // In the band that starts at 512 the rectangle at y 600 lies at y 88, clipped to the band.
    EXPECT_EQ(blits[1].rect.top, 88);
    // 640 - 512 = 128, the bottom edge in the band's own coordinates.
    EXPECT_EQ(blits[1].rect.bottom, 128);
    EXPECT_EQ(blits[1].clipComplexity, DC_RECT);
    ASSERT_EQ(blits[1].clip.size(), 1u);
    EXPECT_EQ(blits[1].clip[0].bottom, 512);
    // Gives -488: the rectangle lies above this band and is still passed on, to be clipped away.
    EXPECT_EQ(blits[2].rect.top, 600 - 1088);
    std::vector<POINTL> origins;
    // The host notes the band origin with each call, which lets a band-relative rectangle be
    // traced back to its place on the page.
    for (const QvexHookRecord& call : host_->Calls())
        if (call.hook == "DrvBitBlt") origins.push_back(call.band);
    ASSERT_EQ(origins.size(), 3u);
    EXPECT_EQ(origins[1].y, 512);
    EXPECT_EQ(origins[2].y, 1088);

    const std::vector<BandSnapshot>& bands = DriverDoubleBands();
    ASSERT_EQ(bands.size(), 3u);
    EXPECT_FALSE(bands[0].Inked(150, 100));
    EXPECT_TRUE(bands[1].Inked(150, 88));
    // Row 127 is the last one inked, as the bottom edge at 128 is exclusive.
    EXPECT_TRUE(bands[1].Inked(150, 127));
    EXPECT_FALSE(bands[1].Inked(150, 128));
    EXPECT_FALSE(bands[2].Inked(150, 0));
}

TEST_F(PrintHost, BandedPageCanLeaveThePageStartToTheDriver) {
    QvexHostOptions options;
    // The host then sends no DrvStartPage for banded pages. DrvSendPage is absent as well, since
    // the band loop ends the page in its place.
    options.startPageOnBands = false;
    Prepare(Banding(), options);
    ASSERT_TRUE(host_->StartDocument(Job()));
    ASSERT_TRUE(host_->StartPage());
    ASSERT_TRUE(host_->EndPage());
    ASSERT_TRUE(host_->EndDocument());
    std::vector<std::string> names = DriverDoubleHookNames();
    EXPECT_EQ(std::count(names.begin(), names.end(), "DrvStartPage"), 0);
    EXPECT_EQ(std::count(names.begin(), names.end(), "DrvSendPage"), 0);
    // A 1,600-row page in bands of 512: four bands, the last reporting (-1, -1).
    EXPECT_EQ(std::count(names.begin(), names.end(), "DrvNextBand"), 4);
    EXPECT_EQ(CallsOf("DrvNextBand").back().origin.y, -1);
}

TEST_F(PrintHost, PathTheBandDoesNotHookIsDrawnByTheEngineIntoTheBand) {
    Prepare(Banding());
    ASSERT_TRUE(host_->StartDocument(Job()));
    ASSERT_TRUE(host_->StartPage());
    // Page rows 520 to 560 lie wholly in the second band, where they become rows 8 to 48.
    ASSERT_TRUE(host_->Draw(Polygon(QvexDrawKind::FillPath, {{100, 520}, {300, 520}, {300, 560}, {100, 560}})));
    ASSERT_TRUE(host_->EndPage()) << host_->Error();
    ASSERT_TRUE(host_->EndDocument());
    EXPECT_TRUE(CallsOf("DrvFillPath").empty());
    std::vector<std::string> names = host_->CallNames();
    // The engine call is repeated for all four bands, although the polygon inks only one of them.
    EXPECT_EQ(std::count(names.begin(), names.end(), "EngFillPath"), 4);  // once per band
    const std::vector<BandSnapshot>& bands = DriverDoubleBands();
    ASSERT_EQ(bands.size(), 4u);
    EXPECT_FALSE(bands[0].Inked(200, 511));
    EXPECT_TRUE(bands[1].Inked(200, 8));
    EXPECT_TRUE(bands[1].Inked(200, 47));
    EXPECT_FALSE(bands[1].Inked(200, 49));
    // Column 350 is to the right of the polygon, which ends at 300.
    EXPECT_FALSE(bands[1].Inked(350, 20));
}

TEST_F(PrintHost, RefusedPathArrivesAsBlitThroughAComplexClip) {
    for (QvexDrawKind kind : {QvexDrawKind::FillPath, QvexDrawKind::StrokePath}) {
        DriverDoubleConfig config;
        // FALSE means the driver declines the path without an error, so the engine turns it into a
        // region and offers that as a blit.
        config.pathAnswer = FALSE;
        Prepare(config);
        ASSERT_TRUE(host_->StartDocument(Job()));
        ASSERT_TRUE(host_->StartPage());
        QvexDrawOp triangle = Polygon(kind, {{100, 100}, {300, 100}, {200, 300}});
        // Cuts off the triangle's tip, which reaches down to row 300, so the operation's own clip
        // must be combined with the path's region.
        triangle.clip = {{0, 0, 1200, 250}};
        ASSERT_TRUE(host_->Draw(triangle)) << host_->Error();
        ASSERT_TRUE(host_->EndPage());
        ASSERT_TRUE(host_->EndDocument());

        std::vector<std::string> names = DriverDoubleHookNames();
        std::string hook = kind == QvexDrawKind::FillPath ? "DrvFillPath" : "DrvStrokePath";
        auto refused = std::find(names.begin(), names.end(), hook);
        ASSERT_NE(refused, names.end());
        // The blit follows the refusal directly, with no other hook between them.
        EXPECT_EQ(*(refused + 1), "DrvBitBlt");
        DriverDoubleCall blit = CallsOf("DrvBitBlt").at(0);
        EXPECT_EQ(blit.clipComplexity, DC_COMPLEX) << hook;
        EXPECT_EQ(blit.rop4, 0xF0F0u);  // R2_COPYPEN for both mixes
        // Slanted edges change the span from row to row, so the region cannot come down to a few
        // rectangles.
        EXPECT_GT(blit.clip.size(), 10u);
        for (const RECTL& r : blit.clip) {
            // The limits leave a little room around the corners for the stroke's width.
            EXPECT_GE(r.left, 99);
            EXPECT_LE(r.right, 302);
            EXPECT_GE(r.top, 99);
            EXPECT_LE(r.bottom, 250);  // cut by the operation's clip
            EXPECT_GE(r.left, blit.rect.left);
            EXPECT_LE(r.bottom, blit.rect.bottom);
        }
        // The stroke leaves the triangle's inside out; the fill covers it.
        bool insideCovered = false;
        // Looks for pixel (200, 150). At row 150 the triangle spans about x 125 to 275, so the
        // point is far from both edges and a one-pixel stroke cannot reach it.
        for (const RECTL& r : blit.clip)
            insideCovered = insideCovered || (r.left <= 200 && 200 < r.right && r.top <= 150 && 150 < r.bottom);
        EXPECT_EQ(insideCovered, kind == QvexDrawKind::FillPath) << hook;
    }
}

TEST_F(PrintHost, PathErrorEndsTheOperationAndThePage) {
    DriverDoubleConfig config;
    // Unlike FALSE, DDI_ERROR reports a real failure, so there must be no second attempt through
    // DrvBitBlt.
    config.pathAnswer = DDI_ERROR;
    config.pathError = ERROR_NOT_ENOUGH_MEMORY;
    Prepare(config);
    ASSERT_TRUE(host_->StartDocument(Job()));
    ASSERT_TRUE(host_->StartPage());
    EXPECT_FALSE(host_->Draw(Polygon(QvexDrawKind::FillPath, {{10, 10}, {50, 10}, {30, 40}})));
    // A harmless operation after the error is refused too, and the empty DrvBitBlt list below
    // shows that it never got to the driver.
    EXPECT_FALSE(host_->Draw(FillRect({0, 0, 10, 10})));
    EXPECT_FALSE(host_->EndPage());
    // The document can still be closed after the failed page, and the driver gets its DrvEndDoc.
    EXPECT_TRUE(host_->EndDocument());
    EXPECT_TRUE(CallsOf("DrvBitBlt").empty());
    EXPECT_TRUE(CallsOf("DrvSendPage").empty());
    EXPECT_EQ(CallsOf("DrvEndDoc").size(), 1u);
    auto error = std::find_if(host_->Calls().begin(), host_->Calls().end(),
                              [](const QvexHookRecord& call) { return call.hook == "DrvFillPath"; });
    ASSERT_NE(error, host_->Calls().end());
    EXPECT_EQ(error->result, DDI_ERROR);
    // The host keeps the last error the hook set next to its result, so the cause can be read
    // later.
    EXPECT_EQ(error->lastError, DWORD(ERROR_NOT_ENOUGH_MEMORY));
}

TEST_F(PrintHost, FailedHookStopsThePageUnlessAsked) {
    for (bool goOn : {false, true}) {
        DriverDoubleConfig config;
        config.failingHooks = {INDEX_DrvBitBlt};
        QvexHostOptions options;
        options.continueAfterFailure = goOn;
        Prepare(config, options);
        ASSERT_TRUE(host_->StartDocument(Job()));
        ASSERT_TRUE(host_->StartPage());
        EXPECT_FALSE(host_->Draw(FillRect({0, 0, 10, 10})));
        // The answer is not checked here; the count of DrvBitBlt calls below shows whether the
        // second operation was tried.
        host_->Draw(FillRect({20, 0, 30, 10}));
        // Going on does not hide the failure: EndPage answers false either way, but with the
        // option set the page is still sent.
        EXPECT_FALSE(host_->EndPage());
        EXPECT_TRUE(host_->EndDocument());
        EXPECT_EQ(CallsOf("DrvBitBlt").size(), goOn ? 2u : 1u);
        EXPECT_EQ(CallsOf("DrvSendPage").size(), goOn ? 1u : 0u);
    }
}

TEST_F(PrintHost, HooksTheTableOrTheSurfaceLacksAreNotCalled) {
    DriverDoubleConfig config;
    // A hook can be absent in two ways: its entry is missing from the driver's function table, or
    // the surface does not ask for it in its hook flags. The test covers both.
    config.missingHooks = {INDEX_DrvStartPage, INDEX_DrvCopyBits};
    config.hooks &= ~FLONG(HOOK_STRETCHBLTROP);
    Prepare(config);
    ASSERT_TRUE(host_->StartDocument(Job()));
    ASSERT_TRUE(host_->StartPage());
    QvexDrawOp stretch;
    stretch.kind = QvexDrawKind::StretchBltROP;
    stretch.hasSource = true;
    stretch.source.width = stretch.source.height = 2;
    stretch.source.bits.assign(16, 0);
    stretch.sourceRect = {0, 0, 2, 2};
    stretch.target = {0, 0, 20, 20};
    // Source XOR target, which needs no brush.
    stretch.rop4 = 0x6666;
    EXPECT_TRUE(host_->Draw(stretch));
    QvexDrawOp copy = stretch;
    copy.kind = QvexDrawKind::CopyBits;
    EXPECT_FALSE(host_->Draw(copy));  // the engine cannot copy onto a device surface
    // The page still ends well after the refused copy, whereas a failing driver hook would have
    // stopped it.
    ASSERT_TRUE(host_->EndPage());
    ASSERT_TRUE(host_->EndDocument());
    EXPECT_TRUE(CallsOf("DrvStartPage").empty());
    EXPECT_TRUE(CallsOf("DrvStretchBltROP").empty());
    // The stretch whose own hook the surface lacks arrives through DrvStretchBlt instead.
    EXPECT_EQ(CallsOf("DrvStretchBlt").size(), 1u);
    EXPECT_TRUE(CallsOf("DrvCopyBits").empty());
    std::vector<std::string> names = host_->CallNames();
    // The host records the engine function it turned to, even though that call did not succeed.
    EXPECT_EQ(std::count(names.begin(), names.end(), "EngCopyBits"), 1);
}

TEST_F(PrintHost, EscapesAndColourTransformsReachTheDriver) {
    Prepare({});
    // BeginJob and StartDoc are called separately, so that the first escape can be sent before
    // DrvStartDoc.
    ASSERT_TRUE(host_->BeginJob(Job()));
    std::vector<BYTE> rows = QvexEscapeTextRows({u"one", u"two", u"three"});
    // Four rows of 526 bytes: one for each text and a closing one of zeros.
    ASSERT_EQ(rows.size(), 2104u);
    EXPECT_EQ(host_->Escape({kEscapeSetOptionTexts, rows, 0}), 1u);
    ASSERT_TRUE(host_->StartDoc());
    std::vector<BYTE> output;
    EXPECT_EQ(host_->Escape({kEscapeSetCopyCount, {2, 0, 0, 0}, 4}, &output), 1u);
    // The output takes the size asked for, four bytes, with the double's fill value in each.
    EXPECT_EQ(output, (std::vector<BYTE>{0x5A, 0x5A, 0x5A, 0x5A}));
    HANDLE transform = host_->CreateColorTransform(std::vector<BYTE>(132, 1));
    EXPECT_NE(transform, nullptr);
    EXPECT_TRUE(host_->DeleteColorTransform(transform));
    ASSERT_TRUE(host_->EndDocument());
    std::vector<DriverDoubleCall> escapes = CallsOf("DrvEscape");
    ASSERT_EQ(escapes.size(), 2u);
    EXPECT_EQ(escapes[0].value, 122u);
    // The double logs the length of the escape's input in rect.left.
    EXPECT_EQ(escapes[0].rect.left, 2104);
    EXPECT_EQ(CallsOf("DrvIcmCreateColorTransform")[0].value, 132u);
    // The rows: codes and string ids, then the zero row.
    EXPECT_EQ(rows[0] | rows[1] << 8, 731);
    // The second row starts at byte 526, and its string id follows the two-byte code. The text
    // begins at byte 4 of a row.
    EXPECT_EQ(rows[526 + 2] | rows[526 + 3] << 8, 15001);
    EXPECT_EQ(rows[4], 'o');
    EXPECT_TRUE(std::all_of(rows.begin() + 3 * 526, rows.end(), [](BYTE b) { return b == 0; }));
}

TEST_F(PrintHost, LibraryWithoutEnableDriverFailsCleanly) {
    DriverDoubleConfig config;
    config.exportEnableDriver = false;
    // Prepare is not used, because it insists that loading succeeds; the test sets up the library,
    // the printer and a host of its own.
    RegisterDriverDouble(config);
    ASSERT_NE(InstallPrinter(LineoModel::Lineo520, Brand::Vorna), nullptr);
    QvexPrintHost host;
    EXPECT_FALSE(host.LoadDriver(DriverDoublePath()));
    EXPECT_NE(host.Error().find("has no DrvEnableDriver"), std::string::npos) << host.Error();
    EXPECT_FALSE(host.DriverLoaded());
    QvexJobSpec job;
    // The printer exists and is named correctly, so the refusal can only come from the library
    // that did not load.
    job.printerName = DriverName(LineoModel::Lineo520, Brand::Vorna);
    EXPECT_FALSE(host.StartDocument(job));
}

TEST_F(PrintHost, SampleDocumentRunsInBothSurfaceModes) {
    for (bool banding : {false, true}) {
        DriverDoubleConfig config = banding ? Banding() : DriverDoubleConfig{};
        config.page = {600, 800};
        Prepare(config);
        ASSERT_TRUE(QvexPrintSampleDocument(*host_, printerName_)) << host_->Error();
        std::vector<std::string> names = DriverDoubleHookNames();
        // Holds in both modes, since by default the host sends DrvStartPage for banded pages too.
        EXPECT_EQ(std::count(names.begin(), names.end(), "DrvStartPage"), 2);
        EXPECT_EQ(std::count(names.begin(), names.end(), banding ? "DrvStartBanding" : "DrvSendPage"), 2);
        // Only a lower bound, because a banded page repeats its text calls for every band.
        EXPECT_GE(std::count(names.begin(), names.end(), "DrvTextOut"), 2);
        JobStream stream = ReadJob();
        EXPECT_TRUE(stream.ok) << stream.error;
    }
}

}  // namespace
