// The clickable regions of the paper-path pictures: the shipped tables, and which
// tray or bin lies under a point as the installed options move and hide them.

#include <gtest/gtest.h>

#include "core/settings/field_access.h"
#include "tests/support/dialog_engine_fixture.h"
#include "ui64/controls/preview_regions.h"

namespace {

using PreviewRegions = DialogEngineTest;

TEST_F(PreviewRegions, TheShippedTablesHoldTheirRows) {
    int source = 0, output = 0;
    for (const PreviewRegionRow* r = GetPreviewHitTableA(); r->value != 0; ++r, ++source) EXPECT_EQ(r->unread, 121u);
    for (const PreviewRegionRowEx* r = GetPreviewHitTableB(); r->value != 0; ++r, ++output) EXPECT_EQ(r->unread, 121u);
    EXPECT_EQ(source, kPaperSourceRegionCount);
    EXPECT_EQ(output, kOutputRegionCount);
    EXPECT_EQ(GetPreviewHitTableC()->value, 0);
    EXPECT_EQ(GetOutputRegionTable(), GetPreviewHitTableB());  // the second form is built in
    bool telling = false;
    for (const PreviewRegionRow* r = GetPreviewHitTableA(); r->value != 0; ++r)
        telling |= r->rect.left == -22 && r->rect.top == 29 && r->rect.right == -51 && r->rect.bottom == 40 &&
                   r->conditionA == 10045 && r->value == 837;
    EXPECT_TRUE(telling);
}

TEST_F(PreviewRegions, ATrayCountsWhileItsOptionIsInstalled) {
    struct {
        ULONGLONG tray7, lct, bank;
        POINT point;
        WORD value;
        RECT rect;
    } cases[] = {
        {1, 0, 0, {-30, 35}, 837, {-22, 29, -51, 40}},
        {0, 0, 0, {-30, 35}, 0, {}},
        {1, 0, 0, {-22, 35}, 0, {}},   // measured from the right edge: the left bound is open
        {1, 0, 0, {-51, 35}, 837, {-22, 29, -51, 40}},
        {1, 0, 0, {-30, 40}, 0, {}},
        {1, 0, 0, {-30, 29}, 837, {-22, 29, -51, 40}},
        {0, 1, 0, {-60, 10}, 7, {-55, 5, -90, 40}},
        {0, 1, 1, {-60, 10}, 0, {}},   // the bank moves the large-capacity tray left
        {0, 1, 1, {-100, 10}, 7, {-95, 5, -130, 40}},
        {0, 0, 0, {50, 65}, 2, {40, 60, 110, 70}},  // tray 1 of the printer picture, from its left edge
        {0, 0, 0, {110, 65}, 0, {}},
    };
    for (const auto& c : cases) {
        SetFieldValue(ctx_, 10045, c.tray7);
        SetFieldValue(ctx_, 10018, c.lct);
        SetFieldValue(ctx_, 10020, c.bank);
        RECT rect{};
        const PreviewRegionRow* row = FindPreviewRegion(ctx_, &rect, c.point, GetPreviewHitTableA());
        EXPECT_EQ(row != nullptr ? row->value : 0, c.value) << c.point.x << "," << c.point.y;
        if (row != nullptr) {
            EXPECT_EQ(rect.left, c.rect.left);
            EXPECT_EQ(rect.right, c.rect.right);
        }
    }
}

TEST_F(PreviewRegions, OutputRowsTestTheirOptionConditionsAndSettingB) {
    // The finisher's stacker bins show only without the mailbox, whose bins lie there.
    SetFieldValue(ctx_, 10059, 1);
    SetFieldValue(ctx_, 10049, 0);
    const PreviewRegionRowEx* row = FindPreviewRegionEx(ctx_, nullptr, POINT{-100, 52}, GetOutputRegionTable());
    ASSERT_NE(row, nullptr);
    EXPECT_EQ(row->value, 20177);
    SetFieldValue(ctx_, 10049, 1);
    row = FindPreviewRegionEx(ctx_, nullptr, POINT{-100, 52}, GetOutputRegionTable());
    ASSERT_NE(row, nullptr);
    EXPECT_EQ(row->value, 20133);
    SetFieldValue(ctx_, 10049, 0);
    SetFieldValue(ctx_, 10059, 0);
    EXPECT_EQ(FindPreviewRegionEx(ctx_, nullptr, POINT{-100, 52}, GetOutputRegionTable()), nullptr);

    // Setting B must hold its value.
    const PreviewRegionRow table[] = {{121, {0, 0, 10, 10}, 0, 500, 10047, 1, nullptr}, {0, {}, 0, 0, 0, 0, nullptr}};
    SetFieldValue(ctx_, 10047, 0);
    EXPECT_EQ(FindPreviewRegion(ctx_, nullptr, POINT{5, 5}, table), nullptr);
    SetFieldValue(ctx_, 10047, 1);
    EXPECT_EQ(FindPreviewRegion(ctx_, nullptr, POINT{5, 5}, table), &table[0]);
    EXPECT_EQ(FindPreviewRegion(ctx_, nullptr, POINT{5, 5}, nullptr), nullptr);
}

}  // namespace
