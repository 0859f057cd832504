// The resolution-code table and its searches.

#include "core/settings/resolution_table.h"

#include <iterator>

namespace {

// Resolution codes and their resolutions; the first row of a resolution wins a
// search by resolution, so 600 x 600 is code 3, not 17.
constexpr ResolutionRow kResolutionTable[] = {
    {6, 200, 200},   {1, 300, 300},   {2, 400, 400},   {3, 600, 600},   {4, 1200, 1200},
    {5, 2400, 2400}, {17, 600, 600},  {18, 600, 600},  {19, 600, 600},  {33, 150, 150},
    {34, 300, 300},  {35, 300, 300},  {36, 600, 600},  {37, 1200, 1200}, {20, 600, 600},
    {21, 600, 600},  {22, 600, 600},  {23, 600, 600},  {0, 0, 0},
};
// 18 codes and the closing zero row. The searches have no count and stop at code 0, so that row
// must stay last and no real row may use code 0.
static_assert(std::size(kResolutionTable) == 19);

}  // namespace

const ResolutionRow* FindResolutionByCode(WORD code) {
    // Code 0 marks the end of the table, so it never names a row and callers never receive the
    // closing row.
    if (code == 0) return nullptr;
    for (const ResolutionRow* row = kResolutionTable; row->code != 0; ++row) {
        if (row->code == code) return row;
    }
    return nullptr;
}

WORD FindResolutionCodeByDpi(WORD xDpi, WORD yDpi) {
    if (xDpi == 0 || yDpi == 0) return 0;
    for (const ResolutionRow* row = kResolutionTable; row->code != 0; ++row) {
        if (row->xDpi == xDpi && row->yDpi == yDpi) return row->code;
    }
    return 0;
}

WORD FindResolutionCodeByXDpi(WORD xDpi) {
    if (xDpi == 0) return 0;
    for (const ResolutionRow* row = kResolutionTable; row->code != 0; ++row) {
        // Only the horizontal value is compared, and the first match wins: 300 gives code 1, not
        // 34 or 35.
        if (row->xDpi == xDpi) return row->code;
    }
    return 0;
}

WORD FindResolutionCodeAfter(WORD xDpi, WORD code) {
    if (xDpi == 0) return 0;
    const ResolutionRow* row = FindResolutionByCode(code);
    if (row == nullptr) return 0;
    // The row found is never the closing one, so the step forward stays inside the table. Passing
    // each result back in walks the codes of one resolution in table order: for 600, code 3 leads
    // to 17, 18, 19, 36, 20, 21, 22, 23 and then 0.
    for (++row; row->code != 0; ++row) {
        if (row->xDpi == xDpi) return row->code;
    }
    return 0;
}
