// Administrator defaults and locks: the user-information and printer-information
// functions an administrator configures in INI files, the locked values kept in
// printer data that override a caller's settings, the lock-default image, and the
// list of user-defined custom media.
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

// Key of the driver INI's printer section naming the user-information file; the
// spelling is the one administrators' files carry.
inline constexpr WCHAR kUserInformationFileKey[] = u"UserInfomationFile";

// Fills wdmSpecial1-16 (1203-1218): for each build switch 0-15 that is on, the
// "Function<n>" key of the user-information file's section for this user, driver
// or printer; 0 for the others, and 0 from the first failure on.
void LoadUserInformationFunctions(SettingsContext* ctx);
// The per-user switch "Enabled" under HKEY_CURRENT_USER: 2 when it is 1, 1 when it
// is 0, 0 for any other value or when it cannot be read.
DWORD ReadUserDriverSettingsSwitch();
// Under build switch 1 (off here) sets wdmSpecial2 from ReadUserDriverSettingsSwitch.
void ApplyUserDriverSettingsSwitch(SettingsContext* ctx);
// Fills wdmPrnInfoFunc0-7 (1264-1271) and their support bits (1272-1279) from the
// driver INI: the language section's "PrnInfoFuncSupport" mask and the driver
// section's "PrnInfoFunc<i>" for every bit set. All 0 without a drive-path INI.
void LoadPrinterInfoFunctions(SettingsContext* ctx);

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

// Every custom media slot back to its start: the count in use = the maximum, each
// slot's quota 1, name empty and character set 0 (option values).
void ResetCustomMediaData(SettingsContext* ctx);
// Store "CustomMediaDataNum" and "CustomMediaData" (268 bytes per slot); 1, or 0
// when either write fails.
int SaveCustomMediaData(HANDLE printer, SettingsContext* ctx);
// Reset, then take the stored slots back: 1 when a stored list was applied, 0 when
// there is none (no count or a count of 0) or it cannot be read.
int LoadCustomMediaData(HANDLE printer, SettingsContext* ctx);
