// User codes on the dialog side: the printer-interface library's writes to the
// user-code INI, the take-over of a user code a print server set for the printer,
// the gated steps of an outside user-code provider (not part of this build), and the
// device-capability question whether a setting offers any value.
#pragma once

#include "platform/wintypes.h"

struct SettingsContext;

// Mode 0: the printer's "UserCode" and "UserCodeFIX" become "0" and "UserCodeString"
// empty, then "1", "1" and the code when qdmLogCodeUse is set and qdmLogCode is not
// empty; true only then. Mode 2: "UserCode" and "UserCodeFIX" become "0"; true.
// False for other modes and when the data folder cannot be had.
bool UpdateUserCodeIni(const WCHAR* printerName, int mode, SettingsContext* ctx);
// 0 for a connection to a print server. Otherwise, when printer data "ServerUse" is
// set, qdmLogCodeUse and qdmLogCode from printer data "UserCodeUse" and "UserCode"
// (at most 8 characters) and 1; else the core's restore from the user-code INI.
int ReadServerUserCode(SettingsContext* ctx);
// The install routine's user-code step of the provider; 1 at once in this build.
int ApplyInstallUserCodeGated(SettingsContext* ctx);

// The user-code provider steps; each returns at once in this build.
int SetUserCodeProviderModeGated(SettingsContext* ctx);
int RestoreUserCodeGated(SettingsContext* ctx);
int SaveUserCodeGated(SettingsContext* ctx);
// 1 when the setting has at least one selectable value.
int HasSelectableValues(SettingsContext* ctx, DWORD settingId);
