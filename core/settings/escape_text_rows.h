// The text rows that the printer-interface library hands to the graphics library by
// driver escape at document start: one record layout, shared by both libraries,
// since the bytes cross from one to the other unchanged.
#pragma once

#include <cstddef>

#include "platform/wintypes.h"

// Units of a row's text, its terminator included.
inline constexpr int kEscapeTextUnits = 261;

#pragma pack(push, 1)
struct EscapeTextRow {
    WORD optionCode;                // 0 ends a table
    WORD stringId;                  // resource string that gives the row its text
    WCHAR text[kEscapeTextUnits];   // ends in a 0 unit
};
#pragma pack(pop)
static_assert(sizeof(EscapeTextRow) == 526);
static_assert(offsetof(EscapeTextRow, stringId) == 2 && offsetof(EscapeTextRow, text) == 4);
