// Paper rows of the user sizes and of the settings record's two custom sizes: the
// slot tables that tie rows to paper codes and settings, and the row lookups that
// the value checks and paper queries of the rule engine make.

#include "core/settings/value_names.h"
#include "core/store/user_paper_rows.h"

#include <cstring>
#include <iterator>

#include "core/settings/field_access.h"
#include "core/settings/setting_id_names.h"
#include "core/settings/wide_text_ops.h"
#include "core/store/message_texts.h"
#include "core/store/user_lists.h"

namespace {

constexpr int kCustomPaperRow = 10;
constexpr int kCustomPrintRow = 11;

enum : UINT { kStringCustomPaperRow = 752, kStringCustomPrintRow = 753 };

// A UTF-16 name in a 64-byte row field: 31 characters and the terminator, so that
// every reader finds the end inside the field.
constexpr int kRowWideNameLength = 32;

struct SlotFieldTable {
    FreeSizeSlotFields rows[kFreeSizeSlotCount + 1];
};
constexpr SlotFieldTable MakeSlotFieldTable() {
    SlotFieldTable table{};
    for (int n = 0; n < kFreeSizeSlotCount; ++n) {
        const auto first = static_cast<WORD>(kId_wdmFreeSize1Width + 4 * n);
        table.rows[n] = {first, static_cast<WORD>(first + 1), static_cast<WORD>(first + 2),
                         static_cast<WORD>(first + 3)};
    }
    return table;
}
constexpr SlotFieldTable kFreeSizeSlotFieldTable = MakeSlotFieldTable();
static_assert(kFreeSizeSlotFieldTable.rows[0].width == 1152 && kFreeSizeSlotFieldTable.rows[9].orientation == 1191);
static_assert(kFreeSizeSlotFieldTable.rows[kFreeSizeSlotCount].width == 0);

struct PaperSlotCodes {
    DWORD codes[kPaperRowCount + 1];
};
constexpr PaperSlotCodes MakePaperSlotTable() {
    PaperSlotCodes table{};
    for (int n = 0; n < kFreeSizeSlotCount; ++n) table.codes[n] = kVal_USERSIZE1 + static_cast<DWORD>(n);
    table.codes[kCustomPaperRow] = kVal_PAPER256;
    table.codes[kCustomPrintRow] = kVal_CUSTOM;
    return table;
}
constexpr PaperSlotCodes kPaperSlotTable = MakePaperSlotTable();
static_assert(kPaperSlotTable.codes[9] == 393 && kPaperSlotTable.codes[11] == 448 && kPaperSlotTable.codes[12] == 0);

bool HasRows(const SettingsContext* ctx) { return ctx != nullptr && ctx->working != nullptr; }

}  // namespace

const FreeSizeSlotFields* GetFreeSizeSlotFieldTable() { return kFreeSizeSlotFieldTable.rows; }
int GetFreeSizeSlotCount() { return kFreeSizeSlotCount; }
const DWORD* GetPaperSlotTable() { return kPaperSlotTable.codes; }

BOOL IsFreeSizePaperCode(DWORD code) {
    return code >= kVal_USERSIZE1 && code < kVal_USERSIZE1 + kFreeSizeSlotCount ? TRUE : FALSE;
}

int GetPaperSlotCount(SettingsContext* /*ctx*/) {
    return kFreeSizeSlotCount + 2;
}

DWORD GetPaperCodeOfSlot(SettingsContext* ctx, int slot) {
    if (slot < 0 || slot >= GetPaperSlotCount(ctx)) return 0;
    return kPaperSlotTable.codes[slot];
}

// Row 0 stands both for code 384 and for a code no row lists: the paper queries ask
// only for codes they know to be user or custom codes and rely on an answer that is
// always a row.
int GetSlotOfPaperCode(SettingsContext* /*ctx*/, DWORD code) {
    for (int row = 0; kPaperSlotTable.codes[row] != 0; ++row)
        if (kPaperSlotTable.codes[row] == code) return row;
    return 0;
}

void FillCustomSizePaperRow(SettingsContext* ctx, int slot) {
    if (!HasRows(ctx) || (slot != kCustomPaperRow && slot != kCustomPrintRow)) return;
    const WORD first = slot == kCustomPaperRow ? kId_qdmPaperFreeSizeWidth : kId_qdmPrintFreeSizeWidth;
    WCHAR name[256] = {};
    LoadMessageText(ctx, slot == kCustomPaperRow ? kStringCustomPaperRow : kStringCustomPrintRow, name,
                    static_cast<int>(std::size(name)), TRUE);

    PaperRow row;
    ReadPaperRow(ctx, slot, &row);
    WCHAR wide[kRowWideNameLength] = {};
    wtext::CopyCut(wide, kRowWideNameLength, name);
    std::memcpy(row.displayName, wide, sizeof(row.displayName));
    row.width = static_cast<LONG>(GetFieldOptionValueById(ctx, first));
    row.length = static_cast<LONG>(GetFieldOptionValueById(ctx, static_cast<WORD>(first + 1)));
    row.tray = static_cast<SHORT>(GetFieldValue(ctx, static_cast<WORD>(first + 2)));
    row.orientation = static_cast<SHORT>(GetFieldValue(ctx, static_cast<WORD>(first + 3)));
    std::memcpy(ctx->working->paperRows[slot], &row, sizeof(row));
}

int GetPaperRowSize(SettingsContext* ctx, int slot, DWORD* width, DWORD* length) {
    PaperRow row;
    if (!ReadPaperRow(ctx, slot, &row)) {
        if (width != nullptr) *width = 0;
        if (length != nullptr) *length = 0;
        return 0;
    }
    if (width != nullptr) *width = static_cast<DWORD>(row.width);
    if (length != nullptr) *length = static_cast<DWORD>(row.length);
    return 1;
}

void LoadUserSizeOfSlot(SettingsContext* ctx, int slot) {
    if (slot >= 0 && slot < kFreeSizeSlotCount) LoadFreeSize(ctx, slot);
}

void ReadPaperRowWideName(const SettingsContext* ctx, int row, WCHAR* destination, int capacity) {
    if (destination == nullptr || capacity <= 0) return;
    destination[0] = 0;
    PaperRow copy;
    if ((row != kCustomPaperRow && row != kCustomPrintRow) || !ReadPaperRow(ctx, row, &copy)) return;
    WCHAR wide[kRowWideNameLength + 1] = {};
    std::memcpy(wide, copy.displayName, sizeof(copy.displayName));
    wide[kRowWideNameLength - 1] = 0;
    wtext::CopyCut(destination, capacity, wide);
}
