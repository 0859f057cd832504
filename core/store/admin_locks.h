// Administrator locks: the table of settings whose offered values shrink to a locked
// value, the lock-default image in printer data, and the locked values that override
// what a caller's settings record brings.
#pragma once

#include <cstddef>

#include "platform/wintypes.h"

struct SettingsContext;

// One row of the LockedOptionTable: a setting whose offered values shrink to the
// locked value while its lock bit is set.
struct LockedOptionRow {
    WORD settingId;    // 0: the row locks no setting of its own
    WORD lockBitId;
    WORD lockedValueId;
    WORD reserved;     // 0
};
static_assert(sizeof(LockedOptionRow) == 8);
static_assert(offsetof(LockedOptionRow, lockBitId) == 2 && offsetof(LockedOptionRow, lockedValueId) == 4 &&
              offsetof(LockedOptionRow, reserved) == 6);

constexpr int kLockedOptionCount = 8;

// The table and its row count, 8.
const LockedOptionRow* GetLockedOptionTable();
int GetLockedOptionCount();

// One stored value of an administrator lock and the settings it goes into; a text
// value is UTF-16 in printer data and ANSI in its setting. Reading a value fills
// `field` and, when given, `secondField`; the value stored is that of the last of
// them.
struct LockDataValue {
    const WCHAR* name;
    WORD field;
    WORD secondField;  // or 0
    bool text;
};

// The groups of stored lock values, in the order they are applied and stored.
enum LockDataGroup : int {
    kLockGroupTray,
    kLockGroupMedia,
    kLockGroupPrintType,
    kLockGroupColor,
    kLockGroupNup,
    kLockGroupDuplex,
    kLockGroupHeaderFooter,
    kLockGroupCount
};
// The stored values of lock group `group` and their number; null and 0 for another
// group.
const LockDataValue* GetLockDataValues(int group, int* count);

// Read or write printer data "LockDefaultData" as the whole LockDefaultImage (the
// settings-buffer size). 1, or 0 without an image or when the access fails.
int LoadLockDefaultData(HANDLE printer, SettingsContext* ctx);
int SaveLockDefaultData(HANDLE printer, SettingsContext* ctx);

// Applies the locked values of every lock that is set, in the fixed order tray,
// media, print type, colour, N-up kind, duplex, resolution, header and footer,
// then module command 312. 1 when all were applied; 0 when the text buffer cannot
// be had or at the first Lock*Data value that cannot be read (the earlier locks
// stay applied and command 312 is not sent).
int ApplyLockedValues(HANDLE printer, SettingsContext* ctx);
