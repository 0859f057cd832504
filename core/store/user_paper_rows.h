// The paper rows of the working record: one row per user paper size (rows 0-9) and
// the two custom sizes of the settings record (rows 10 and 11), as the paper lists
// and the message texts read them.
#pragma once

#include <cstddef>
#include <cstring>

#include "core/settings/settings_context.h"

constexpr int kPaperRowCount = 12;

struct PaperRow {
    BYTE displayName[64];        // ANSI (rows 0-9); UTF-16, at most 32 characters (rows 10, 11)
    BYTE secondDisplayName[64];  // ANSI
    char userName[64];           // ANSI: the name the user gave the size
    LONG width;                  // 1/1200 inch
    LONG length;                 // 1/1200 inch
    SHORT tray;
    SHORT orientation;
};
static_assert(sizeof(PaperRow) == 204);
static_assert(offsetof(PaperRow, secondDisplayName) == 64 && offsetof(PaperRow, userName) == 128);
static_assert(offsetof(PaperRow, width) == 192 && offsetof(PaperRow, length) == 196);
static_assert(offsetof(PaperRow, tray) == 200 && offsetof(PaperRow, orientation) == 202);
static_assert(sizeof(WorkingRecord::paperRows[0]) == sizeof(PaperRow));

// Copies paper row `row` of the context into *out; false without a working record
// or for a row outside 0-11.
inline bool ReadPaperRow(const SettingsContext* ctx, int row, PaperRow* out) {
    if (ctx == nullptr || ctx->working == nullptr || row < 0 || row >= kPaperRowCount) return false;
    std::memcpy(out, ctx->working->paperRows[row], sizeof(PaperRow));
    return true;
}
