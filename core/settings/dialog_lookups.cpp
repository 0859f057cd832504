// The item-size and tray-label tables (data files beside this one) and the
// dialogs that never run modeless.
#include "core/settings/dialog_lookups.h"

#include "core/settings/dialog_id_names.h"

namespace {

// Each ITEM_SIZE line of the included data file becomes one initialiser with its own comma, so the
// zero row can follow directly.
#define ITEM_SIZE(id, width, height) ItemSizeRow{id, width, height},
const ItemSizeRow kItemSizeRows[] = {
#include "core/settings/item_sizes.inc"
    ItemSizeRow{0, 0, 0},
};
#undef ITEM_SIZE
// The + 1 is the zero row: 139 data rows make 140 elements, and a row too many or too few stops
// the build.
static_assert(sizeof(kItemSizeRows) / sizeof(kItemSizeRows[0]) == kItemSizeRowCount + 1);

#define TRAY_LABEL(id, tray) TrayLabelRow{id, tray},
const TrayLabelRow kTrayLabelRows[] = {
#include "core/settings/tray_labels.inc"
    TrayLabelRow{0, 0},
};
#undef TRAY_LABEL
static_assert(sizeof(kTrayLabelRows) / sizeof(kTrayLabelRows[0]) == kTrayLabelRowCount + 1);

}  // namespace

const ItemSizeRow* GetItemSizeTable() { return kItemSizeRows; }

const ItemSizeRow* FindItemSize(WORD controlId) {
    // Id 0 marks the end row, so a search for 0 skips the loop and gives null.
    for (const ItemSizeRow* row = kItemSizeRows; controlId != 0 && row->controlId != 0; ++row)
        if (row->controlId == controlId) return row;
    return nullptr;
}

const TrayLabelRow* GetTrayLabelTable() { return kTrayLabelRows; }

const TrayLabelRow* FindTrayLabel(WORD controlId) {
    // Only a zero controlId ends the scan; a row whose tray is 0 can still be found.
    for (const TrayLabelRow* row = kTrayLabelRows; controlId != 0 && row->controlId != 0; ++row)
        if (row->controlId == controlId) return row;
    return nullptr;
}

int IsModelessSubDialog(WORD dialogId) { return dialogId == kIdd_DIALOG_STATUS || dialogId == kIdd_DIALOG_VERSION ? 0 : 1; }
