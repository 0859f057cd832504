// Time stamps and base-36 codes, written digit by digit so that every caller gets
// the same fixed-width text whatever the value.

#include "ui64/base/stamp_codes.h"

// Each field is filled from its last digit backwards, so short values get leading zeros (month 3
// gives "03") and a value too wide for its field loses its high digits.
void FormatTimeStamp(const SYSTEMTIME* time, WCHAR* text) {
    const struct { DWORD value; int digits; } parts[] = {
        {time->wYear, 4}, {time->wMonth, 2}, {time->wDay, 2}, {time->wHour, 2}, {time->wMinute, 2}, {time->wSecond, 2}};
    int at = 0;
    for (const auto& part : parts) {
        DWORD value = part.value;
        for (int i = part.digits - 1; i >= 0; --i) {
            text[at + i] = static_cast<WCHAR>(u'0' + value % 10);
            value /= 10;
        }
        at += part.digits;
    }
    text[kTimeStampLength] = 0;
}

// Month and day count from 1, hence the subtractions: 1970-02-01 00:00:00 gives 1 month, 744 hours
// and 2678400. Null gives 0, the same as the start of 1970.
LONG TimeToScenarioCode(const SYSTEMTIME* time) {
    if (time == nullptr) return 0;
    // Unsigned arithmetic wraps as the signed 32-bit sum would, without overflow.
    const DWORD months = (static_cast<DWORD>(time->wYear) - 1970u) * 12u + time->wMonth - 1u;
    const DWORD hours = (months * 31u + time->wDay - 1u) * 24u + time->wHour;
    return static_cast<LONG>(hours * 3600u + time->wMinute * 60u + time->wSecond);
}

WCHAR Base36Digit(int value) {
    if (value < 0 || value >= 36) return 0;
    return static_cast<WCHAR>(value < 10 ? u'0' + value : u'A' + value - 10);
}

// 37 gives "000011". Six digits hold values below 2176782336; from there up the higher part is
// dropped, so codes repeat.
void FormatBase36Code(LONG value, WCHAR* text) {
    if (text == nullptr) return;
    for (int i = 0; i <= kScenarioCodeLength; ++i) text[i] = 0;
    // Unsigned, a negative code still leaves remainders of 0 to 35; a negative one would make
    // Base36Digit return 0 and end the text early.
    auto rest = static_cast<DWORD>(value);
    for (int i = kScenarioCodeLength - 1; i >= 0; --i) {
        text[i] = Base36Digit(static_cast<int>(rest % 36));
        rest /= 36;
    }
}

// Expects digits 0-9 and capital A-Z: "00009Z" becomes "0000A0", the Z turning to 0 and carrying
// into the 9.
void IncrementBase36Counter(WCHAR* text) {
    if (text == nullptr) return;
    for (int i = kScenarioCodeLength - 1; i >= 0; --i) {
        if (text[i] == u'Z') {
            text[i] = u'0';
            continue;
        }
        text[i] = text[i] == u'9' ? u'A' : static_cast<WCHAR>(text[i] + 1);
        return;
    }
}

void DecrementBase36Counter(WCHAR* text) {
    if (text == nullptr) return;
    for (int i = kScenarioCodeLength - 1; i >= 0; --i) {
        if (text[i] == u'0') {
            text[i] = u'Z';
            continue;
        }
        // A and 9 are not neighbours in the character set, so this step is made by hand.
        text[i] = text[i] == u'A' ? u'9' : static_cast<WCHAR>(text[i] - 1);
        return;
    }
}
