// The administrator's function numbers: the user-information and printer-information
// functions an administrator configures in INI files, loaded into work fields.
#pragma once

#include "platform/wintypes.h"

struct SettingsContext;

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
