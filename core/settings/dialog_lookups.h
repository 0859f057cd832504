// Constant lookups of the dialog engine beside the control lists: the item sizes of
// owner-drawn lists, the tray labels and which dialogs run modeless.
#pragma once

#include "platform/wintypes.h"

struct ItemSizeRow {
    WORD controlId;
    WORD width;
    WORD height;
};
static_assert(sizeof(ItemSizeRow) == 6);

struct TrayLabelRow {
    WORD controlId;
    WORD tray;
};
static_assert(sizeof(TrayLabelRow) == 4);

constexpr int kItemSizeRowCount = 139;
constexpr int kTrayLabelRowCount = 58;

// The item-size rows, ended by a zero control id.
const ItemSizeRow* GetItemSizeTable();
// The first item-size row of `controlId` (several controls have more than one), or null.
const ItemSizeRow* FindItemSize(WORD controlId);
// The tray-label rows, ended by a zero row.
const TrayLabelRow* GetTrayLabelTable();
// The tray-label row of `controlId`, or null.
const TrayLabelRow* FindTrayLabel(WORD controlId);
// 0 for the dialogs that run modal only (status 1020, version 1025), 1 for every other id.
int IsModelessSubDialog(WORD dialogId);
