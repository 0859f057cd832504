// The load-share table. It lives in writable data because Enable marks the rows
// the model descriptions of the opened printers offer; the status handlers read it.

#include "exclude/drv/support/load_share_table.h"

LoadShareRow gLoadShareTable[kLoadShareRowCount] = {
    {0, 0, 0}, {0, 16, 0}, {1, 1, 0}, {1, 17, 0}, {2, 2, 0}, {3, 18, 0},
};

void ResetLoadShareAvailability() {
    for (LoadShareRow& row : gLoadShareTable) row.available = 0;
}
