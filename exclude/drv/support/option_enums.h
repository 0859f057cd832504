// The walks over a PickOne item's options that the capability handlers answer from:
// the option of a value, and the values or texts of the options on offer.
#pragma once

#include "platform/wintypes.h"

struct SettingsContext;

// The first option of the setting's effective node whose value row carries `value`;
// 0 when none.
WORD FindOptionByValue(SettingsContext* ctx, WORD setting, DWORD value);
// The value-row values (EnumOptionValues) or option texts (EnumOptionNames, `width`
// characters per entry) of the setting's options, with flag 1 leaving out the
// disabled and restricted ones; the count, or -1 when none.
int EnumOptionValues(SettingsContext* ctx, WORD* values, WORD setting, DWORD flags);
int EnumOptionNames(SettingsContext* ctx, WCHAR* names, int width, WORD setting, DWORD flags);
// The same with flags 0, in the form the capability handlers take them.
int EnumOptionValuesAll(SettingsContext* ctx, WORD* values, WORD setting);
int EnumOptionNamesAll(SettingsContext* ctx, WCHAR* names, int width, WORD setting);
