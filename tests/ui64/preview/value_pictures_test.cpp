// Value pictures and their overlays: which options of a picture item are drawn, the
// tint and overlay requests sent to the feature modules, the watermark's frame and
// placement, the copy-protect swatch and pattern, and the tables both overlays use,
// read back from the control's pixels.

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <sstream>
#include <string>
#include <vector>

#include "core/model/node_queries.h"
#include "core/settings/context_events.h"
#include "core/settings/control_fields.h"
#include "core/settings/feature_modules.h"
#include "core/settings/field_access.h"
#include "core/settings/field_catalogue.h"
#include "core/settings/modules/module_rows.h"
#include "core/settings/setting_id_names.h"
#include "platform/wingdi.h"
#include "platform/winuser.h"
#include "tests/support/own_model_fixture.h"
#include "tests/support/vocabulary_names.h"
#include "ui64/intake/interface_variants.h"
#include "ui64/preview/preview.h"
#include "ui64/preview/preview_bitmaps.h"
#include "ui64/preview/preview_overlays.h"
#include "ui64/preview/value_pictures.h"

namespace {

constexpr COLORREF kRed = RGB(255, 0, 0);
constexpr COLORREF kWhite = RGB(255, 255, 255);

// What the probe row saw: the overlay requests, and the preview state when each came.
struct OverlaySeen {
    ULONGLONG boxWidth, boxHeight, layerRow;
    RECT target;
    INT brightness;
    INT baseSizeSet;
};
std::vector<OverlaySeen> gOverlays;
std::vector<WORD> gTintAsked;
ULONGLONG gTintAnswer = 0xFFFF;
bool gProbeAnswersOverlay = true;

// Row 0 of the test's module table: records the picture events and tints as told;
// answers event 7 itself unless the stamp row (row 1) is to draw the overlays.
int ProbeEvent(SettingsContext* ctx, DWORD event, void* record, void*) {
    if (event == kEventPictureOverlayQuery && record != nullptr) {
        auto* tint = static_cast<PictureOverlayEvent*>(record);
        gTintAsked.push_back(tint->pictureId);
        tint->answer = gTintAnswer;
        return gTintAnswer != 0xFFFF ? 1 : 0;
    }
    if (event == kEventValuePicture7 && record != nullptr) {
        auto* request = static_cast<OverlayRequestEvent*>(record);
        const PreviewState* state = GetPreviewState(ctx);
        gOverlays.push_back({request->boxWidth, request->boxHeight, request->layerRow, *request->rect,
                             state->colourAdjust[0], state->baseSizeSet});
        return gProbeAnswersOverlay ? 1 : 0;
    }
    return 0;
}

// The watermark record of the tests: the stamp-editing work settings.
const WatermarkOverlayRecord kWatermark = {
    kWatermarkExtraKind, kId_wdmWmChar, kId_wdmWmFontName, kId_wdmWmFontStyle, kId_wdmWmEffect, kId_wdmWmColor,
    kId_wdmWmDensity, kId_wdmWmAngle, kId_wdmWmFontPoint, kId_wdmWmImage, kId_wdmWmFontScale, kId_wdmWmPosi,
    kId_wdmWmPosiTile, kId_wdmWmOpaque, kId_wdmWmPage};

class ValuePictures : public OwnModelContextTest {
protected:
    // The shipped Lineo 520 with two test pictures: a PickOne whose upright paper is
    // never allowed, and a PickMany that starts with a disabled staple, in place of
    // the shipped edit page's preview.
    std::string ModelText() override {
        std::istringstream shipped(ReadSourceFile("models/QVL520.QPD"));
        std::string text, line;
        while (std::getline(shipped, line))
            if (line.find("QPD_IDC_EDIT_PREVIEW_2039") == std::string::npos) text += line + "\n";
        return text +
               "*OpenUI *QPD_IDC_BASIC_STATIC_PREVIEW: PickOne\n"
               "*QPD_IDC_BASIC_STATIC_PREVIEW: IDList{ PICTURE6001 PICTURE6002 }\n"
               "*CloseUI: *QPD_IDC_BASIC_STATIC_PREVIEW\n"
               "*OpenUI *QPD_IDC_EDIT_PREVIEW_2039: PickMany\n"
               "*QPD_IDC_EDIT_PREVIEW_2039: IDList{ PICTURE6050 PICTURE6002 PICTURE6001 }\n"
               "*CloseUI: *QPD_IDC_EDIT_PREVIEW_2039\n"
               "*Judge 95=TestUpright: QPD_Orientation == PORTRAIT\n"
               "*Item 30=TestUprightRules: { {PICTURE6001 TestUpright NULL NULL} }\n"
               "*Item 31=TestStapleRules: { {PICTURE6050 TestUpright NULL NULL} }\n"
               "*Exclusive: { QPD_IDC_BASIC_STATIC_PREVIEW NULL NULL TestUprightRules NULL NULL NULL NULL }\n"
               "*Exclusive: { QPD_IDC_EDIT_PREVIEW_2039 NULL NULL TestStapleRules NULL NULL NULL NULL }\n";
    }
    void SetUp() override {
        gOverlays.clear();
        gTintAsked.clear();
        gTintAnswer = 0xFFFF;
        gProbeAnswersOverlay = true;
        LONG count = 0;
        rows_[0] = FeatureModule{0, nullptr, nullptr, nullptr, ProbeEvent};
        rows_[1] = GetInterfaceModuleTable(&count)[1];
        QvexUseFeatureModuleTable(rows_, 2);
        OwnModelContextTest::SetUp();
        if (HasFatalFailure()) return;
        page_ = CreateWindowExW(0, u"STATIC", u"", WS_POPUP | WS_VISIBLE, 0, 0, 300, 200, nullptr, nullptr, nullptr,
                                nullptr);
        // The upright paper picture's own size, so the composition is shown 1:1.
        window_ = CreateWindowExW(0, u"STATIC", u"", WS_CHILD | WS_VISIBLE, 10, 10, 108, 91, page_, nullptr, nullptr,
                                  nullptr);
        ASSERT_NE(window_, nullptr);
        // Plain A4 at 600 dpi: S / R = 8.
        Set(kId_qdmDstPaperWidthDot, 4800);
        Set(kId_qdmDstPaperLengthDot, 6600);
        Set(kId_qdmDstResolutionW, 600);
    }
    void TearDown() override {
        if (page_ != nullptr) DestroyWindow(page_);
        OwnModelContextTest::TearDown();
        QvexUseFeatureModuleTable(nullptr, 0);
    }

    // A picture control of the page with the item of `symbol` and `extra`.
    DialogControlRow Control(const char* symbol, const void* extra = nullptr) {
        DialogControlRow row{};
        row.symbolKey = static_cast<SHORT>(KeyOf(symbol));
        SetControlWord(&row, kControlKindOffset, 2);
        SetControlItemNode(&row, FindSettingItemNode(ctx_, row.symbolKey));
        SetControlWindow(&row, window_);
        SetControlExtraRecord(&row, extra);
        return row;
    }
    void Compose(DialogControlRow* row) { ComposeValuePicture(ctx_, nullptr, row, nullptr, nullptr); }
    void FillWindow(COLORREF colour) {
        HDC dc = GetDC(window_);
        HBRUSH brush = CreateSolidBrush(colour);
        RECT all{0, 0, 108, 91};
        FillRect(dc, &all, brush);
        DeleteObject(brush);
        ReleaseDC(window_, dc);
    }
    COLORREF Pixel(INT x, INT y) {
        HDC dc = GetDC(window_);
        COLORREF colour = GetPixel(dc, x, y);
        ReleaseDC(window_, dc);
        return colour;
    }
    std::vector<COLORREF> Pixels() {
        std::vector<COLORREF> all;
        for (INT y = 0; y < 91; ++y)
            for (INT x = 0; x < 108; ++x) all.push_back(Pixel(x, y));
        return all;
    }
    // The bounding box of the pure-red pixels; right/bottom inclusive, empty: left > right.
    RECT RedBox() {
        RECT box{1000, 1000, -1, -1};
        for (INT y = 0; y < 91; ++y)
            for (INT x = 0; x < 108; ++x)
                if (Pixel(x, y) == kRed) {
                    box.left = std::min<LONG>(box.left, x), box.top = std::min<LONG>(box.top, y);
                    box.right = std::max<LONG>(box.right, x), box.bottom = std::max<LONG>(box.bottom, y);
                }
        return box;
    }
    void SetText(WORD id, const char16_t* text) { SetFieldText(ctx_, FindFieldDescriptor(ctx_, id), text); }
    // A text watermark in red at full density, 200 points, on A4 portrait.
    void RedTextWatermark(const char16_t* text, ULONGLONG effect, ULONGLONG position) {
        Set(kId_qdmFuncSelectWaterMark, 1);
        Set(kId_qdmWmKind, 1);
        SetText(kId_wdmWmChar, text);
        SetText(kId_wdmWmFontName, u"Arial");
        Set(kId_wdmWmDensity, 100);
        Set(kId_wdmWmColor, 1);
        Set(kId_wdmWmFontPoint, 200);
        Set(kId_wdmWmEffect, effect);
        Set(kId_wdmWmPosi, position);
        Set(kId_wdmWmOpaque, 1);
    }

    FeatureModule rows_[2]{};
    HWND page_ = nullptr, window_ = nullptr;
};

TEST(OverlayTables, SineAndCosineAreRoundedHundredths) {
    for (int d = 0; d < kTrigEntries; ++d) {
        const double r = d * 3.14159265358979323846 / 180.0;
        EXPECT_EQ(kSinTable[d], std::lround(100 * std::sin(r))) << d;
        EXPECT_EQ(kCosTable[d], std::lround(100 * std::cos(r))) << d;
    }
    EXPECT_EQ(kSinTable[90], 100);
    EXPECT_EQ(kCosTable[180], -100);
    EXPECT_EQ(kSinTable[30], 50);
}

TEST(OverlayTables, PaperPictureListsEndWithZero) {
    EXPECT_EQ(kPortraitPaperPictures[kPortraitPaperPictureCount], 0);
    EXPECT_EQ(kLandscapePaperPictures[kLandscapePaperPictureCount], 0);
    for (int i = 0; i < kPortraitPaperPictureCount; ++i) EXPECT_NE(kPortraitPaperPictures[i], 0) << i;
    for (int i = 0; i < kLandscapePaperPictureCount; ++i) EXPECT_NE(kLandscapePaperPictures[i], 0) << i;
    EXPECT_EQ(kPortraitPaperPictures[kPortraitPaperPictureCount - 1], 7414);
    EXPECT_EQ(kLandscapePaperPictures[kLandscapePaperPictureCount - 1], 7415);
}

TEST(OverlayTables, ColourNumbers) {
    struct {
        ULONGLONG number;
        COLORREF colour;
    } cases[] = {{1, RGB(255, 40, 40)},  {2, RGB(40, 255, 40)},  {3, RGB(40, 40, 255)}, {4, RGB(40, 255, 255)},
                 {5, RGB(255, 40, 255)}, {6, RGB(255, 255, 40)}, {0, RGB(40, 40, 40)},  {7, RGB(40, 40, 40)}};
    for (auto c : cases) EXPECT_EQ(OverlayColour(40, c.number), c.colour) << c.number;
    EXPECT_EQ(OverlayColour(0, 1), kRed);
}

TEST(OverlayTables, PositionNumbers) {
    // A 10 x 6 box in a 48 x 67 area (half sizes 24 and 33).
    struct {
        ULONGLONG number;
        LONG x, y;
    } cases[] = {{0, 19, 30}, {2, 19, 0}, {4, 38, 0}, {8, 0, 61}, {16, 19, 61}, {32, 38, 61}, {1, 0, 0}, {64, 0, 0}};
    for (auto c : cases) {
        const POINT at = OverlayPosition(c.number, 48, 67, 10, 6);
        EXPECT_EQ(at.x, c.x) << c.number;
        EXPECT_EQ(at.y, c.y) << c.number;
    }
}

TEST_F(ValuePictures, PickOneOnADisabledOptionDrawsNothingAndAsksNoOverlay) {
    DialogControlRow row = Control("QPD_IDC_BASIC_STATIC_PREVIEW");
    ASSERT_NE(GetControlItemNode(&row), 0u);
    FieldDescriptor* field = FindFieldDescriptor(ctx_, kId_wdmWmStartPage);
    SetControlBoundField(&row, field);
    SetFieldOptionValue(ctx_, field, 6001);
    ASSERT_EQ(GetFieldOptionValue(ctx_, field), 6001u);
    FillWindow(RGB(0, 0, 255));
    Compose(&row);
    EXPECT_TRUE(gOverlays.empty());
    EXPECT_EQ(Pixel(54, 45), RGB(0, 0, 255));
    EXPECT_EQ(Pixel(0, 0), RGB(0, 0, 255));
    // The allowed sideways paper is drawn and asks for the overlay once.
    SetFieldOptionValue(ctx_, field, 6002);
    Compose(&row);
    ASSERT_EQ(gOverlays.size(), 1u);
    EXPECT_NE(Pixel(54, 45), RGB(0, 0, 255));
}

TEST_F(ValuePictures, FirstAllowedSidewaysPaperAsksTheOverlayOnceWithItsBox) {
    DialogControlRow row = Control("QPD_IDC_EDIT_PREVIEW_2039");
    Compose(&row);
    ASSERT_EQ(gOverlays.size(), 1u);
    EXPECT_EQ(gOverlays[0].boxWidth, 68u);
    EXPECT_EQ(gOverlays[0].boxHeight, 50u);
    EXPECT_EQ(gOverlays[0].layerRow, static_cast<ULONGLONG>(FindPreviewLayerRow(6002) - GetPreviewLayerTable()));
    EXPECT_EQ(gOverlays[0].target.right, 108);
    EXPECT_EQ(gOverlays[0].target.bottom, 91);
    // Every option was offered for a tint, the disabled staple too.
    EXPECT_EQ(gTintAsked, (std::vector<WORD>{6050, 6002, 6001}));
}

TEST_F(ValuePictures, TintAnswerColourAdjustsTheBaseLayer) {
    DialogControlRow row = Control("QPD_IDC_EDIT_PREVIEW_2039");
    Compose(&row);
    const std::vector<COLORREF> plain = Pixels();
    ASSERT_EQ(gOverlays.size(), 1u);
    EXPECT_EQ(gOverlays[0].brightness, 50);
    EXPECT_EQ(gOverlays[0].baseSizeSet, 0);
    gOverlays.clear();
    gTintAnswer = 30;
    Compose(&row);
    ASSERT_EQ(gOverlays.size(), 1u);
    EXPECT_EQ(gOverlays[0].brightness, 80);
    EXPECT_EQ(gOverlays[0].baseSizeSet, 1);  // drawn as a colour-adjusted base layer
    EXPECT_NE(Pixels(), plain);
    // The picture's parameters go back afterwards.
    EXPECT_EQ(GetPreviewState(ctx_)->colourAdjust[0], 50);
    EXPECT_EQ(GetPreviewState(ctx_)->colourAdjustedPending, 0);
}

TEST_F(ValuePictures, FramedWatermarkAtAngleZeroSitsOnItsPlacement) {
    gProbeAnswersOverlay = false;
    RedTextWatermark(u"AB", 1, 0);
    DialogControlRow row = Control("QPD_IDC_BASIC_PREVIEW_2039", &kWatermark);
    Compose(&row);
    ASSERT_EQ(gOverlays.size(), 1u);
    const RECT frame = RedBox();
    ASSERT_LE(frame.left, frame.right);
    const LONG width = frame.right - frame.left, height = frame.bottom - frame.top;
    // The overlay of a 50 x 69 box is 48 x 67 at (29, 10); the box is centred in it.
    EXPECT_EQ(frame.left, 29 + 24 - width / 2);
    EXPECT_EQ(frame.top, 10 + 33 - height / 2);
    for (POINT corner : {POINT{0, 0}, POINT{0, height}, POINT{width, height}, POINT{width, 0}})
        EXPECT_EQ(Pixel(frame.left + corner.x, frame.top + corner.y), kRed) << corner.x << "," << corner.y;
    // The text starts at (1, 5) inside the frame: nothing above row 5.
    bool inkAbove = false, inkBelow = false;
    for (LONG y = frame.top + 1; y < frame.bottom; ++y)
        for (LONG x = frame.left + 1; x < frame.right; ++x)
            if (Pixel(x, y) == kRed) (y < frame.top + 5 ? inkAbove : inkBelow) = true;
    EXPECT_FALSE(inkAbove);
    EXPECT_TRUE(inkBelow);
}

TEST_F(ValuePictures, NoWatermarkWhenOffOrWithoutItsRecord) {
    gProbeAnswersOverlay = false;
    RedTextWatermark(u"AB", 1, 0);
    DialogControlRow bare = Control("QPD_IDC_BASIC_PREVIEW_2039");
    Compose(&bare);
    ASSERT_EQ(gOverlays.size(), 1u);
    EXPECT_GT(RedBox().left, RedBox().right);
    Set(kId_qdmFuncSelectWaterMark, 0);
    DialogControlRow row = Control("QPD_IDC_BASIC_PREVIEW_2039", &kWatermark);
    Compose(&row);
    EXPECT_GT(RedBox().left, RedBox().right);
}

TEST_F(ValuePictures, TiledWatermarkRepeatsItsBoxAcrossTheArea) {
    gProbeAnswersOverlay = false;
    RedTextWatermark(u"I", 1, 0);
    Set(kId_wdmWmPosiTile, 1);
    DialogControlRow row = Control("QPD_IDC_BASIC_PREVIEW_2039", &kWatermark);
    Compose(&row);
    // Frames start at (0, 0) of the 48 x 67 overlay at (29, 10) and every box + 1
    // pixels after; count the top-left corners along the first row and column.
    ASSERT_EQ(Pixel(29, 10), kRed);
    LONG boxWidth = 0;
    while (Pixel(29 + boxWidth + 1, 10) == kRed) ++boxWidth;
    LONG boxHeight = 0;
    while (Pixel(29, 10 + boxHeight + 1) == kRed) ++boxHeight;
    ASSERT_GT(boxWidth, 0);
    ASSERT_GT(boxHeight, 0);
    int across = 0, down = 0;
    for (LONG x = 0; x < 48; x += boxWidth + 1) across += Pixel(29 + x, 10) == kRed ? 1 : 0;
    for (LONG y = 0; y < 67; y += boxHeight + 1) down += Pixel(29, 10 + y) == kRed ? 1 : 0;
    EXPECT_EQ(across, static_cast<int>((48 + boxWidth) / (boxWidth + 1)));
    EXPECT_EQ(down, static_cast<int>((67 + boxHeight) / (boxHeight + 1)));
}

TEST_F(ValuePictures, PrintedSheetSampleIsASwatchOfTheCopyProtectColour) {
    gProbeAnswersOverlay = false;
    Set(kId_qdmFuncSelectCopyProtect, 1);
    Set(kId_qdmCopyProtectDensity, 5);
    Set(kId_qdmCopyProtectColor, 1);
    DialogControlRow row = Control("QPD_IDC_ILLEGALCOPY_PROTECT_STATIC_PRINDED_PREVIEW");
    Compose(&row);
    ASSERT_EQ(gOverlays.size(), 1u);
    // 48 x 67 at (28, 10) for the copy-protect overlay of an upright box.
    const RECT swatch = RedBox();
    EXPECT_EQ(swatch.left, 28);
    EXPECT_EQ(swatch.top, 10);
    EXPECT_EQ(swatch.right, 28 + 47);
    EXPECT_EQ(swatch.bottom, 10 + 66);
    EXPECT_EQ(Pixel(52, 43), kRed);
    // Off, nothing is laid over the paper.
    Set(kId_qdmFuncSelectCopyProtect, 0);
    Compose(&row);
    EXPECT_GT(RedBox().left, RedBox().right);
}

TEST_F(ValuePictures, RepeatedPatternRunsEvenRowsReversedFromTheRight) {
    gProbeAnswersOverlay = false;
    Set(kId_qdmFuncSelectCopyProtect, 1);
    Set(kId_qdmCopyProtectDensity, 5);
    Set(kId_qdmCopyProtectColor, 1);
    Set(kId_qdmCopyProtectFuncSelectRepeat, 1);
    SetText(kId_qdmCopyProtectChar, u"COPY");
    SetText(kId_qdmCopyProtectFontName, u"Arial");
    Set(kId_qdmCopyProtectFontPoint, 100);
    DialogControlRow row = Control("QPD_IDC_ILLEGALCOPY_PROTECT_STATIC_COPIED_PREVIEW");
    Compose(&row);
    // Red ink per overlay row, without and with reverse.
    auto inkRows = [&] {
        std::vector<int> rows;
        for (INT y = 10; y < 10 + 67; ++y) {
            int ink = 0;
            for (INT x = 28; x < 28 + 48; ++x) ink += Pixel(x, y) == kRed ? 1 : 0;
            rows.push_back(ink);
        }
        return rows;
    };
    const std::vector<int> plain = inkRows();
    int plainInk = 0;
    for (int n : plain) plainInk += n;
    ASSERT_GT(plainInk, 0);
    Set(kId_qdmCopyProtectFuncSelectReverse, 1);
    Compose(&row);
    const std::vector<int> reversed = inkRows();
    // The first row is the same; a later one (an even row) differs.
    size_t firstGap = 0;
    while (firstGap < plain.size() && plain[firstGap] == 0) ++firstGap;
    while (firstGap < plain.size() && plain[firstGap] != 0) {
        EXPECT_EQ(reversed[firstGap], plain[firstGap]) << firstGap;
        ++firstGap;
    }
    EXPECT_NE(reversed, plain);
}

TEST_F(ValuePictures, StampRowKeepsTheCoresCommandAndAnswersTheOverlayEvent) {
    LONG count = 0;
    const FeatureModule& stamps = GetInterfaceModuleTable(&count)[1];
    EXPECT_EQ(stamps.command, kStampsModuleRow.command);
    OverlayRequestEvent request{nullptr, 50, 69, nullptr, nullptr, 0};
    // The row's own event handler passes the overlay event on to the overlay drawing.
    EXPECT_EQ(stamps.event(ctx_, kEventValuePicture7, &request, nullptr), 1);
    EXPECT_EQ(AnswerStampOverlayEvent(ctx_, kEventValuePicture7, &request, nullptr), 1);
    EXPECT_EQ(AnswerStampOverlayEvent(ctx_, kEventSettingsApplied, nullptr, nullptr), 0);
    // Command 327 still reaches the core's stamp handler through the row.
    EXPECT_EQ(stamps.command(ctx_, kCommandSaveStamp, nullptr), 1);
}

}  // namespace
