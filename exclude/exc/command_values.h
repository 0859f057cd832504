// Command-base value listing: the values a keyword of the command base can take,
// every one of them or, with the filter, only those that can be set on top of the
// current base without changing any other of its lines.
#pragma once

#include "core/settings/option_keywords.h"
#include "exclude/exc/exc_frame.h"

// Whether value row `value` of `row` serves `keyword`: every row of a keyword's own
// list does; a keyword-less row's only the keyword it names.
bool ServesKeyword(const OptionKeyword* row, const OptionValue& value, const char* keyword);
// 1 when a line of `row` applies to the handle: FORCEFEED always, any other keyword
// when the handle holds its item and every item its dependencies name.
int IsKeywordApplicable(const ExcHandle* handle, const OptionKeyword* row);
// 1 when the forced feed `index` (0 SEF, 1 LEF, 2 ALL) is the one the finishing
// edge gives, while the handle holds punching or stapling; else 0.
int IsForceFeedValue(ExcHandle* handle, int index);
// 1 when value row `value` of `row`, tried on the handle, changes no line of the base
// but its own and takes; the handle is left as it was.
int TryCommandValue(ExcHandle* handle, const OptionKeyword* row, const OptionValue* value);
// The value at which the settings let `row`'s setting rest when `value` is written
// under the current settings (put back afterwards).
DWORD ClampThroughSettings(SettingsContext* ctx, const OptionKeyword* row, DWORD value);

// The three listings into `out` as multi-strings; 0, or -1 when memory runs out.
int ListKeywordValues(TextBuffer* out, ExcHandle* handle, const OptionKeyword* row, const char* keyword, int filter);
int ListBooleanValues(TextBuffer* out, ExcHandle* handle, const OptionKeyword* row, const char* keyword, int filter);
int ListNumericRange(TextBuffer* out, ExcHandle* handle, const OptionKeyword* row, int filter);

QVEX_EXPORT int ExcGetCommandValue(ExcHandleValue handle, const char* keyword, int filter, int capacity, char* buffer,
                                   int* needed);
