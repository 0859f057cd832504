// The clickable regions of the paper-path pictures (the printer picture and the
// extensions picture): which tray or output bin lies under a point, so that a click
// on the picture selects it and the hover shows its name.
#pragma once

#include <cstddef>

#include "core/settings/option_keywords.h"
#include "platform/winuser.h"

struct SettingsContext;

// A shift of a region while an installed option is present.
struct PreviewOffsetRow {
    WORD settingId;  // 0 ends the list
    LONG dx;
    LONG dy;
};
static_assert(sizeof(PreviewOffsetRow) == 12 && offsetof(PreviewOffsetRow, dx) == 4 &&
              offsetof(PreviewOffsetRow, dy) == 8);

// One region. Negative x values are measured from the picture's right edge; the row
// counts only while setting A is 1 and setting B has `valueB` (0: no such condition).
struct PreviewRegionRow {
    DWORD unread;                       // not read by the lookup
    RECT rect;
    WORD conditionA;
    WORD value;                         // the option a click selects, also its tooltip string
    WORD conditionB;
    LONG valueB;
    const PreviewOffsetRow* offsets;    // null: none
};
static_assert(sizeof(PreviewRegionRow) == 40 && offsetof(PreviewRegionRow, rect) == 4 &&
              offsetof(PreviewRegionRow, conditionA) == 20 && offsetof(PreviewRegionRow, value) == 22 &&
              offsetof(PreviewRegionRow, conditionB) == 24 && offsetof(PreviewRegionRow, valueB) == 28 &&
              offsetof(PreviewRegionRow, offsets) == 32);

// The second form: an option condition list must hold as well.
struct PreviewRegionRowEx {
    DWORD unread;
    RECT rect;
    WORD conditionA;
    WORD value;
    WORD conditionB;
    LONG valueB;
    const ConditionTerm* conditions;    // null: none
    const PreviewOffsetRow* offsets;
};
static_assert(sizeof(PreviewRegionRowEx) == 48 && offsetof(PreviewRegionRowEx, valueB) == 28 &&
              offsetof(PreviewRegionRowEx, conditions) == 32 && offsetof(PreviewRegionRowEx, offsets) == 40);

inline constexpr int kPaperSourceRegionCount = 10;
inline constexpr int kOutputRegionCount = 18;

// The paper-source regions (values of list 2007), ended by a row with value 0.
const PreviewRegionRow* GetPreviewHitTableA();
// The output regions in the second form (values of list 2066).
const PreviewRegionRowEx* GetPreviewHitTableB();
// The output regions in the first form: none.
const PreviewRegionRow* GetPreviewHitTableC();
// The output table in use: the second form while build switch 27 is on, else null
// (the first-form table, which is empty, applies).
const PreviewRegionRowEx* GetOutputRegionTable();

// The first counting row whose moved rectangle contains `point` (relative to the
// picture: to its right edge where x < 0); its moved rectangle into *rect. Null when
// none.
const PreviewRegionRow* FindPreviewRegion(SettingsContext* ctx, RECT* rect, POINT point, const PreviewRegionRow* table);
const PreviewRegionRowEx* FindPreviewRegionEx(SettingsContext* ctx, RECT* rect, POINT point,
                                              const PreviewRegionRowEx* table);
