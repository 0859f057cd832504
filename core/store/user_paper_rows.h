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

// The ten user paper-size slots: each slot's four settings {width, length, tray,
// orientation}, wdmFreeSize1Width (1152) to wdmFreeSize10Orient (1191), then a zero
// row.
constexpr int kFreeSizeSlotCount = 10;
struct FreeSizeSlotFields {
    WORD width;
    WORD length;
    WORD tray;
    WORD orientation;
};
const FreeSizeSlotFields* GetFreeSizeSlotFieldTable();
// 10.
int GetFreeSizeSlotCount();

// Paper row -> paper code: rows 0-9 the user sizes 384-393, row 10 the settings
// record's custom paper size 256, row 11 its custom print size 448, then a zero row.
const DWORD* GetPaperSlotTable();
// 1 for the user paper codes 384-393.
BOOL IsFreeSizePaperCode(DWORD code);

// The UTF-16 display name of row 10 or 11, read bounded: at most 31 characters and
// a terminator, whatever the row's 64 bytes hold. Empty for other rows.
void ReadPaperRowWideName(const SettingsContext* ctx, int row, WCHAR* destination, int capacity);

// The number of rows, 12.
int GetPaperSlotCount(SettingsContext* ctx);
// The paper code of row `slot`; 0 for a row outside the 12.
DWORD GetPaperCodeOfSlot(SettingsContext* ctx, int slot);
// The row that holds paper code `code`; 0 also when no row holds it.
int GetSlotOfPaperCode(SettingsContext* ctx, DWORD code);
// Fills row 10 (custom paper size) or 11 (custom print size) from the settings.
void FillCustomSizePaperRow(SettingsContext* ctx, int slot);
// Width and length of row `slot` in 1/1200 inch; 0 when the row is not there.
int GetPaperRowSize(SettingsContext* ctx, int slot, DWORD* width, DWORD* length);
// Loads the stored user size of row `slot` into the size work fields (LoadFreeSize).
void LoadUserSizeOfSlot(SettingsContext* ctx, int slot);
