// Time stamps and base-36 codes: the 14-digit local time of the install stamps and
// scenario folders, and the six-digit base-36 codes and counters that name scenario
// copies and locked-settings files.
#pragma once

#include "platform/system.h"
#include "platform/wintypes.h"

// A scenario code is six base-36 digits; its text buffer holds seven characters.
constexpr int kScenarioCodeLength = 6;

// The local time as seconds since 1970-01-01 when every month counts 31 days, taken
// as a signed 32-bit number (it wraps like one).
LONG TimeToScenarioCode(const SYSTEMTIME* time);
// The local time as the 14 digits "YYYYMMDDhhmmss" and a terminator into `text`
// (kTimeStampLength + 1 characters): the scenario folders' and the install stamps' form.
constexpr int kTimeStampLength = 14;
void FormatTimeStamp(const SYSTEMTIME* time, WCHAR* text);
// Six base-36 digits of `value` taken as unsigned, most significant first, into
// `text` (seven characters: the digits and the terminator).
void FormatBase36Code(LONG value, WCHAR* text);
// Steps the six base-36 digits at `text` up or down by one in place, carrying or
// borrowing to the left ("ZZZZZZ" + 1 is "000000").
void IncrementBase36Counter(WCHAR* text);
void DecrementBase36Counter(WCHAR* text);
// The base-36 digit of 0-35; 0 for any other value.
WCHAR Base36Digit(int value);
