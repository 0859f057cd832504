// The load-share table of the driver interface: the interface value of the load-
// share status for each qdmLoadShare value, and whether any printer opened in this
// process offers that value.
#pragma once

#include <cstddef>

#include "platform/wintypes.h"

struct LoadShareRow {
    DWORD interfaceValue;  // 0 automatic, 1 the printer, 2 and 3 the driver
    DWORD settingValue;    // the qdmLoadShare value
    DWORD available;       // 1 once an Enable found the model offers the value
};
static_assert(sizeof(LoadShareRow) == 12);
static_assert(offsetof(LoadShareRow, settingValue) == 4 && offsetof(LoadShareRow, available) == 8);

constexpr int kLoadShareRowCount = 6;
// The library's table. Its available column is written by Enable only and never
// cleared while the library is loaded: it keeps what every Enable found.
extern LoadShareRow gLoadShareTable[kLoadShareRowCount];
// The available column back to 0, as a load of the library finds it.
void ResetLoadShareAvailability();
