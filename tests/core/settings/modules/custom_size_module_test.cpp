// Custom paper size module: the inch and tenth-millimetre conversions, the limit
// rows by platform, tray and orientation with their snapping to display steps, the
// limits of the size dialogs' controls, and the events that keep the inch settings
// in step with the public record.

#include "core/settings/dialog_id_names.h"
#include "core/settings/modules/custom_size_module.h"
#include "core/settings/text_buffers.h"

#include <gtest/gtest.h>

#include <cstring>

#include "core/settings/companion_tables.h"
#include "core/settings/context_events.h"
#include "core/settings/feature_modules.h"
#include "core/settings/field_access.h"
#include "core/settings/model_tables.h"
#include "core/settings/setting_id_names.h"
#include "core/settings/units.h"
#include "platform/devmode.h"
#include "platform/heap.h"
#include "tests/support/context_fixture.h"

namespace {

// The two conversions round differently: 1 becomes 3 (2.54 is not cut to 2), while in the other
// direction 3 (1.18) becomes 1 and 2 (0.787) becomes 0. A hundredth of an inch therefore survives
// the trip 1 to 3 to 1, which it would not if the first step truncated too.
TEST(CustomSizeUnits, ConvertHundredthsOfAnInchAndTenthsOfAMillimetre) {
    // 20000000 times 254 is 5080000000, past 32 bits although the result fits, so the product
    // needs a wider type. For 0xFFFFFFFF the result itself is too large for a DWORD, and all ones
    // is expected back.
    struct {
        DWORD in, out;
    } toTenths[] = {{100, 254}, {1, 3}, {0, 0}, {20000000, 50800000}, {0xFFFFFFFFu, 0xFFFFFFFFu}};
    for (auto c : toTenths) EXPECT_EQ(HundredthInchToTenthMm(c.in), c.out) << c.in;
    // All ones is converted like any other number in this direction: 4294967295 / 2.54 is
    // 1690932005.9, cut to 1690932005.
    struct {
        DWORD in, out;
    } toHundredths[] = {{254, 100}, {3, 1}, {2, 0}, {0xFFFFFFFFu, 1690932005u}};
    for (auto c : toHundredths) EXPECT_EQ(TenthMmToHundredthInch(c.in), c.out) << c.in;
}

class CustomSizeTest : public OpenContextTest {
protected:
    void Set(WORD id, ULONGLONG value) { SetFieldValue(ctx_, id, value); }
    ULONGLONG Get(WORD id) { return GetFieldValue(ctx_, id); }
    void InchMode() {
        Set(kId_qdmDspUnit, 1);
        Set(kId_dmPaperSize, 256);
        Set(kId_wdmInputFreeSizeType, 1);
    }
    // Events carry a pointer to the row, so callers keep the returned copy in a local that
    // outlives the dispatch.
    DialogControlRow Control(WORD id) {
        DialogControlRow control{};
        control.controlId = static_cast<SHORT>(id);
        return control;
    }
};

TEST_F(CustomSizeTest, LimitsAreSnappedInwardToWholeDisplaySteps) {
    struct {
        DWORD unit;
        int tray, orientation, side;
    } cases[] = {{0, 263, 1, kCustomSizeLength}, {0, 263, 1, kCustomSizeWidth}, {1, 263, 1, kCustomSizeLength},
                 {1, 3, 2, kCustomSizeWidth},    {0, 2, 1, kCustomSizeLength}};
    for (const auto& c : cases) {
        Set(kId_qdmDspUnit, c.unit);
        // The walk stops only at a match, so every case must name a tray and orientation that the
        // table holds. It ignores the platform key and takes the first matching row.
        const CustomSizeLimit* row = GetCustomSizeLimitTable();
        while (row->trayKey != c.tray || row->orientationKey != c.orientation) ++row;
        const bool metric = c.unit == 0, length = c.side == kCustomSizeLength;
        const LONG rawMax = length ? (metric ? row->metricLengthMax : row->inchLengthMax)
                                   : (metric ? row->metricWidthMax : row->inchWidthMax);
        const LONG rawMin = length ? (metric ? row->metricLengthMin : row->inchLengthMin)
                                   : (metric ? row->metricWidthMin : row->inchWidthMin);
        LONG maximum = -1, minimum = -1;
        ASSERT_EQ(LookupCustomSizeLimits(ctx_, c.tray, c.orientation, &maximum, &minimum, c.side), 1);
        EXPECT_LE(maximum, rawMax);
        EXPECT_GE(minimum, rawMin);
        // What the user can enter at either end is stored inside the raw limits, and
        // one display step further is outside them.
        const LONG shownMax = GetFieldInDisplayUnits(ctx_, 0, maximum);
        const LONG shownMin = GetFieldInDisplayUnits(ctx_, 0, minimum);
        EXPECT_LE(SetFieldFromDisplayUnits(ctx_, 0, shownMax), rawMax);
        EXPECT_GE(SetFieldFromDisplayUnits(ctx_, 0, shownMin), rawMin);
        // The strict comparisons keep the snapping from giving away a usable step: a maximum
        // snapped two steps down would pass the checks above and fail here.
        EXPECT_GT(SetFieldFromDisplayUnits(ctx_, 0, shownMax + 1), rawMax);
        EXPECT_LT(SetFieldFromDisplayUnits(ctx_, 0, shownMin - 1), rawMin);
    }
    Set(kId_qdmDspUnit, 0);
    // A tray without a row answers 0 and leaves the maximum at the 7 put in here, so a caller must
    // test the answer before using the limits.
    LONG maximum = 7, minimum = 7;
    EXPECT_EQ(LookupCustomSizeLimits(ctx_, 99, 1, &maximum, &minimum, kCustomSizeLength), 0);
    EXPECT_EQ(maximum, 7);
}

TEST(CustomSizeLimitRows, PlatformOneRowsApplyOnlyThere) {
    // The search is given no row count, so the closing row with tray 0 has to end it.
    const CustomSizeLimit table[] = {
        {1, 3, 1, 100, 10, 0, 0, 0, 0, 0, 0},
        {3, 3, 1, 200, 20, 0, 0, 0, 0, 0, 0},
        {2, 5, 1, 300, 30, 0, 0, 0, 0, 0, 0},
        {3, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0},
    };
    // Tray 3 on platform 1 stops at the first row (100); on platform 2 that row is passed over and
    // the second answers (200). Tray 5 has only a row with platform key 2, so platform 1 gets
    // none.
    struct {
        int tray, platform;
        LONG expect;  // metric length maximum of the row found, 0 none
    } cases[] = {{3, 1, 100}, {3, 2, 200}, {5, 2, 300}, {5, 1, 0}, {4, 2, 0}};
    for (auto c : cases) {
        const CustomSizeLimit* row = FindCustomSizeLimitRow(table, c.tray, 1, c.platform);
        EXPECT_EQ(row != nullptr ? row->metricLengthMax : 0, c.expect) << c.tray << "/" << c.platform;
    }
}

TEST_F(CustomSizeTest, ControlsOfTheSizeDialogsGetTheirSidesLimits) {
    Set(kId_qdmDspUnit, 1);
    // The two tray and orientation pairs differ on purpose of the cases below: dialog 1017 must
    // answer from the first pair (263, 1) and dialog 1041 from the second (3, 2).
    Set(kId_wdmFreeSizeTray, 263);
    Set(kId_wdmFreeSizeOrient, 1);
    Set(kId_qdmPaperFreeSizeTray, 3);
    Set(kId_qdmPaperFreeSizeOrient, 2);
    Set(kId_wdmInputFreeSizeType, 1);
    LONG lengthMax = 0, lengthMin = 0, widthMax = 0, widthMin = 0;
    ASSERT_EQ(LookupCustomSizeLimits(ctx_, 263, 1, &lengthMax, &lengthMin, kCustomSizeLength), 1);
    ASSERT_EQ(LookupCustomSizeLimits(ctx_, 3, 2, &widthMax, &widthMin, kCustomSizeWidth), 1);
    struct {
        WORD dialog, control;
        int found;
        LONG maximum;
    } cases[] = {{1017, 2392, 1, lengthMax}, {1017, 2687, 1, lengthMax}, {1041, 2398, 1, widthMax},
                 {1041, 2690, 1, widthMax},  {1017, 2000, 0, -1},        {1002, 2392, 0, -1}};
    // The last two cases fail for different reasons: 2000 is not a size control of dialog 1017,
    // and 2392 is one there but not in dialog 1002.
    for (const auto& c : cases) {
        ctx_->currentDialogId = c.dialog;
        DialogControlRow control = Control(c.control);
        // A query that finds nothing must still read -1 as its maximum, the value put in here.
        SizeRangeQueryEvent query{&control, static_cast<ULONGLONG>(-1), 0, 0};
        DispatchContextEvent(ctx_, kEventSizeRangeQuery, &query);
        EXPECT_EQ(query.found, static_cast<ULONGLONG>(c.found)) << c.dialog << "/" << c.control;
        EXPECT_EQ(static_cast<LONG>(query.maximum), c.maximum) << c.dialog << "/" << c.control;
    }
}

TEST_F(CustomSizeTest, InchEventsFollowThePublicRecordOnlyInInchMode) {
    DEVMODEW record{};
    // 2794 tenths of a millimetre are 11 inches, or 1100 hundredths, and 2159 are 8.5 inches, or
    // 850. Both convert without a remainder, so exact comparisons hold in both directions.
    record.dmPaperLength = 2794;
    record.dmPaperWidth = 2159;
    PublicRecordEvent merged{&record, 0};

    // Outside inch mode event 45 is consumed but changes nothing.
    Set(kId_qdmDspUnit, 0);
    Set(kId_qdmPaperINCHLength, 1100);
    PublicRecordEvent back{&record, 0};
    DispatchContextEvent(ctx_, kEventCustomSizeWriteBack, &back);
    EXPECT_EQ(back.answer, 0u);
    EXPECT_EQ(record.dmPaperLength, 2794);
    DispatchContextEvent(ctx_, kEventCustomSizeMerged, &merged);
    EXPECT_EQ(Get(kId_qdmPaperINCHLength), 1100u);

    InchMode();
    DispatchContextEvent(ctx_, kEventCustomSizeMerged, &merged);
    EXPECT_EQ(Get(kId_qdmPaperINCHLength), 1100u);
    EXPECT_EQ(Get(kId_qdmPaperINCHWidth), 850u);
    // Only the length is changed: 1700 times 2.54 gives 4318 in the record, while the width of 850
    // goes back to the 2159 it came from.
    Set(kId_qdmPaperINCHLength, 1700);
    DispatchContextEvent(ctx_, kEventCustomSizeWriteBack, &back);
    EXPECT_EQ(back.answer, 1u);
    EXPECT_EQ(record.dmPaperLength, 4318);
    EXPECT_EQ(record.dmPaperWidth, 2159);

    // Edits show and store the inch setting of their side; spins store theirs.
    DialogControlRow widthEdit = Control(2690), lengthSpin = Control(2686);
    ControlValueEvent value{&widthEdit, 0};
    DispatchContextEvent(ctx_, kEventNumericShow38, &value);
    EXPECT_EQ(value.value, 850u);
    value.value = 900;
    DispatchContextEvent(ctx_, kEventNumericStore, &value);
    EXPECT_EQ(Get(kId_qdmPaperINCHWidth), 900u);
    value.value = 12000;  // ten inches in 1/1200 inch
    // This event hands over display units, so 12000 / 12 gives 1000 hundredths; the plain store
    // event above took its 900 unscaled.
    DispatchContextEvent(ctx_, kEventNumericStoreDisplay41, &value);
    EXPECT_EQ(Get(kId_qdmPaperINCHWidth), 1000u);
    // A spin value is already in hundredths of an inch and is stored as it is.
    ControlValueEvent spin{&lengthSpin, 1200};
    DispatchContextEvent(ctx_, kEventStepStore, &spin);
    EXPECT_EQ(Get(kId_qdmPaperINCHLength), 1200u);

    DialogControlRow metricEdit = Control(2220), spinControl = Control(2221);
    ControlQueryEvent query{&metricEdit, 0};
    DispatchContextEvent(ctx_, kEventControlRangeFromModule, &query);
    EXPECT_EQ(query.answer, 1u);
    // The whole event is assigned anew so that the answer of 1 from the edit cannot pass for the
    // spin's answer.
    query = {&spinControl, 0};
    DispatchContextEvent(ctx_, kEventControlRangeFromModule, &query);
    EXPECT_EQ(query.answer, 0u);
}

TEST_F(CustomSizeTest, UnusableControlsAreSkipped) {
    DialogPage* page = FindDialogPage(ctx_, kIdd_DIALOG_FREESIZE_INPUT);
    ASSERT_NE(page, nullptr);
    // The pointer and the count are cleared along with the block, or the lookups below would walk
    // freed memory.
    GlobalFree(page->controls);  // a list without the size edits
    page->controls = nullptr;
    page->controlCount = 0;
    EXPECT_TRUE(IsControlUnusable(ctx_, page, 2682));
    EXPECT_EQ(FindCustomSizeEditControl(ctx_, page, kCustomSizeLength), nullptr);
    // Zeroed rows count as usable, so only the byte set below hides a control. The array is on the
    // heap because it replaces a heap block and stays with the page when the test ends.
    auto* controls = static_cast<DialogControlRow*>(AllocZeroedBuffer(2 * sizeof(DialogControlRow)));
    controls[0].controlId = 2682;
    controls[0].engineData[56] = 1;  // hidden by its item's rule
    controls[1].controlId = 2683;
    page->controls = controls;
    page->controlCount = 2;
    EXPECT_TRUE(IsControlUnusable(ctx_, page, 2682));
    EXPECT_FALSE(IsControlUnusable(ctx_, page, 2683));
    // Both 2682 and 2683 serve as the length edit: the search passes over the hidden one and takes
    // the next. Neither serves the width.
    EXPECT_EQ(FindCustomSizeEditControl(ctx_, page, kCustomSizeLength), &controls[1]);
    EXPECT_EQ(FindCustomSizeEditControl(ctx_, page, kCustomSizeWidth), nullptr);
    // Without a usable width edit the clamp leaves the inch settings alone.
    InchMode();
    Set(kId_qdmPaperINCHLength, 12345);
    ClampInchCustomSize(ctx_);
    EXPECT_EQ(Get(kId_qdmPaperINCHLength), 12345u);
}

TEST_F(CustomSizeTest, AnAppliedFreeSizeDialogCopiesThePaperRowsIntoTheirSlots) {
    const LONG width = 9921;
    // The rows are raw bytes, so the value is copied in at its offset instead of being written
    // through a LONG pointer.
    std::memcpy(ctx_->working->paperRows[1] + 192, &width, sizeof(width));
    DialogPage* freeSize = FindDialogPage(ctx_, kIdd_DIALOG_FREESIZE);
    ASSERT_NE(freeSize, nullptr);
    SettingFollowUpEvent followUp{freeSize, nullptr};
    DispatchContextEvent(ctx_, kEventSettingFollowUp, &followUp);
    EXPECT_EQ(Get(1156), 0u);  // wdmFreeSize2Width: the sheet was not applied
    ctx_->working->sheetApplied = 1;
    DispatchContextEvent(ctx_, kEventSettingFollowUp, &followUp);
    EXPECT_EQ(Get(1156), 9921u);
    followUp.dialog = FindDialogPage(ctx_, kIdd_BASIC);
    // The slot still holds 9921 from the step before; without this reset the last check could not
    // tell a skipped copy from a repeated one. The sheet stays applied, so only the dialog
    // differs.
    Set(1156, 0);
    DispatchContextEvent(ctx_, kEventSettingFollowUp, &followUp);
    EXPECT_EQ(Get(1156), 0u);
}

}  // namespace
