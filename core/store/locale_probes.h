// Settings that come from the machine rather than the user: the default paper, unit
// and locale of the user's country, the job notices the maker's optional
// print-notification library offers, whether sorting can be chosen, and the
// custom-function flags.
#pragma once

#include "platform/wintypes.h"

struct SettingsContext;

// The user's country code when it begins with 1, 2 or 5 (the Americas, as the
// driver's defaults group them): that digit; else 0.
WORD GetAmericasCountryCode(SettingsContext* ctx);
// Sets the working record's locale, default unit and default paper from the user's
// country (1, 2 or 5: Letter and inch; else A4 and metric), then qdmLocaleID; the
// answer is that write's.
ULONGLONG ApplyCountryDefaults(SettingsContext* ctx);

// Bit of ReadPrintNotificationSupport's flags: leave the notice settings as they are.
enum : DWORD { kNotificationSupportOnly = 1 };
// Asks "RIVEVer.dll" of the system folder which job notices the printer supports
// (qdmSupportFunc2SelectJobComplete, qdmSupportFunc2SelectJobErr) and, unless
// `flags` has bit 0, which are on (qdmFunc2SelectJobComplete, qdmFunc2SelectJobErr).
// Without the library both support settings are 0.
void ReadPrintNotificationSupport(SettingsContext* ctx, DWORD flags);

// 1 when the values of qdmSortType allowed now are more than one, or one that is not
// 0; else 0.
int IsSortAvailable(SettingsContext* ctx);
// The value of wdmCustomFunc0-31 (1549-1580); 0 for any other id.
DWORD GetCustomFuncFlag(const SettingsContext* ctx, WORD id);
// Build switch 15: whether the custom-size limits also consult the tray option table.
int IsTrayRowOverrideEnabled();

// Test hook: IsSortAvailable lists the values through `lister` instead of
// ListOptionValues; null restores ListOptionValues.
using OptionValueLister = int (*)(SettingsContext* ctx, WORD id, int capacity, int* values, int* count);
void QvexUseOptionValueLister(OptionValueLister lister);
