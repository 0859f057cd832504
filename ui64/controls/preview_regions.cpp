// The region tables of the paper-path pictures and their lookup. The rows are data
// (preview_regions.tsv, turned into preview_region_rows.inc by preview_regions.py);
// a row counts while the options that show its unit are installed.

#include "ui64/controls/preview_regions.h"

#include "core/options/option_engine.h"
#include "core/settings/build_switches.h"
#include "core/settings/field_access.h"

namespace {

#include "ui64/controls/preview_region_rows.inc"

static_assert(kSourceRegionRowCount == kPaperSourceRegionCount);
static_assert(kOutputRegionRowCount == kOutputRegionCount);

const PreviewRegionRow kNoRegionRows[] = {{0, {0, 0, 0, 0}, 0, 0, 0, 0, nullptr}};

bool Holds(SettingsContext* ctx, WORD conditionA, WORD conditionB, LONG valueB) {
    if (conditionA != 0 && GetFieldValue(ctx, conditionA) != 1) return false;
    return conditionB == 0 || static_cast<LONG>(GetFieldValue(ctx, conditionB)) == valueB;
}

// The rectangle moved by every listed option that is installed. An offset list is
// constant data, but its walk is bounded all the same.
RECT Moved(SettingsContext* ctx, const RECT& rect, const PreviewOffsetRow* offsets) {
    RECT moved = rect;
    for (int i = 0; offsets != nullptr && offsets[i].settingId != 0 && i < 64; ++i)
        if (GetFieldValue(ctx, offsets[i].settingId) == 1) OffsetRect(&moved, offsets[i].dx, offsets[i].dy);
    return moved;
}

bool Contains(const RECT& rect, POINT point) {
    if (point.y < rect.top || point.y >= rect.bottom) return false;
    if (point.x >= 0) return rect.left <= point.x && point.x < rect.right;
    return rect.right <= point.x && point.x < rect.left;
}

}  // namespace

const PreviewRegionRow* GetPreviewHitTableA() { return kSourceRegionRows; }
const PreviewRegionRowEx* GetPreviewHitTableB() { return kOutputRegionRows; }
const PreviewRegionRow* GetPreviewHitTableC() { return kNoRegionRows; }

const PreviewRegionRowEx* GetOutputRegionTable() {
    return IsBuildSwitchOn(kSwitchOutputRegionsSecondForm) ? kOutputRegionRows : nullptr;
}

const PreviewRegionRow* FindPreviewRegion(SettingsContext* ctx, RECT* rect, POINT point, const PreviewRegionRow* table) {
    for (const PreviewRegionRow* row = table; row != nullptr && row->value != 0; ++row) {
        if (!Holds(ctx, row->conditionA, row->conditionB, row->valueB)) continue;
        const RECT moved = Moved(ctx, row->rect, row->offsets);
        if (!Contains(moved, point)) continue;
        if (rect != nullptr) *rect = moved;
        return row;
    }
    return nullptr;
}

const PreviewRegionRowEx* FindPreviewRegionEx(SettingsContext* ctx, RECT* rect, POINT point,
                                              const PreviewRegionRowEx* table) {
    for (const PreviewRegionRowEx* row = table; row != nullptr && row->value != 0; ++row) {
        if (!Holds(ctx, row->conditionA, row->conditionB, row->valueB)) continue;
        if (row->conditions != nullptr && TestOptionConditionList(ctx, row->conditions) == 0) continue;
        const RECT moved = Moved(ctx, row->rect, row->offsets);
        if (!Contains(moved, point)) continue;
        if (rect != nullptr) *rect = moved;
        return row;
    }
    return nullptr;
}
