// The values of a setting's command-base option row that the option's conditions
// allow in the current settings; the core asks it to learn which choices exist.
#pragma once

#include "platform/wintypes.h"

struct SettingsContext;

// Sets *count to 0, then to the number of listed values. Answers 0 when the values
// were copied into `values` (capacity at least the count) or when nothing is listed,
// 1 when values exist but `values` is null or smaller than the count (nothing is
// copied), -1 when the work array cannot be allocated.
int ListOptionValues(SettingsContext* ctx, WORD id, int capacity, int* values, int* count);
