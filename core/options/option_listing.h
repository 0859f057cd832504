// Listing the values of a setting's option keyword row that the printer offers in its
// current settings, as numbers or as keyword texts, honouring administrator locks.
// The core's probes, the capability answers and the printer-interface library ask
// which choices exist through these.
#pragma once

#include "platform/wintypes.h"

struct SettingsContext;

// The values of setting `id`'s command-base option row. Sets *count to 0, then to the
// number of listed values. Answers 0 when the values were copied into `values`
// (capacity at least the count) or when nothing is listed (no row, no value list, no
// offered value), 1 when values exist but `values` is null or smaller than the count
// (nothing is copied), -1 when the work array cannot be allocated. While a locked
// setting's lock bit is set and a value row has the locked value, that value alone
// is listed.
int ListOptionValues(SettingsContext* ctx, WORD id, int capacity, int* values, int* count);
// ListOptionValues that, with `leaveOutNoValue`, leaves out the row that stands for
// "function off".
int ListOptionValuesEx(SettingsContext* ctx, WORD id, int capacity, int* values, int* count, int leaveOutNoValue);

// The keyword texts of the offered values of setting `id`'s option row (command base
// or option query) as a multi-string: each text with its NUL, then one more NUL.
// *needed gets 0, then the multi-string's size. Answers 0 when copied or when nothing
// is offered, 1 when `buffer` is null or smaller than the size, -1 when the work
// buffer cannot be allocated.
int ListOptionValueTexts(SettingsContext* ctx, WORD id, DWORD capacity, char* buffer, DWORD* needed);
