// The first-use check: the check itself and the printer's first-use kind, the install
// stamps and the comparison of a user's install stamp with the machine's, and the
// refresh of a connection's client copy.
#pragma once

#include "platform/spooler.h"
#include "platform/wintypes.h"

struct SettingsContext;

// First-use kinds: the user's copy is current, first use by this user, the machine
// was set up again after the user's copy, and the same with "AdminChange" set.
enum : int { kFirstUseCurrent = 0, kFirstUseNew = 1, kFirstUseReinstalled = 2, kFirstUseAdminChanged = 3 };

// Targets of WriteInstallStamp.
enum : int { kStampShared = 0, kStampPerUser = 1, kStampSharedFirst = 2 };

// The first-use kind of the calling user into *kind; 1 when both INI paths could be
// built, else 0 with kind 0. `info` gives the printer's name.
int CompareInstallStamps(HANDLE printer, int* kind, const PRINTER_INFO_2W* info);
int CompareInstallStampsWithInfo(HANDLE printer, int* kind, const PRINTER_INFO_2W* info);
// The same, reading the printer's information first; 0 when it cannot.
int CompareInstallStampsOfPrinter(HANDLE printer, int* kind);
// For a connection with a client data folder, brings its shared INI up to date; 0
// when the folder's setting cannot be resolved.
int RefreshClientDataFolder(HANDLE printer, const PRINTER_INFO_2W* info);
// Brings the client copy `iniPath` (null: the printer's shared INI), section
// `section` (null: the printer name), up to the driver's settings version; true
// when it is current afterwards.
bool UpdateClientSharedIni(HANDLE printer, const WCHAR* iniPath, const WCHAR* section);
// The refresh of a client's or user's copy after the driver changed (the caller has
// handed the job-control values over): package files, the lists for an older minor
// version, the printer information's version and, for an older minor version, the
// administrator's locked defaults.
void RefreshCopyAfterDriverChange(HANDLE printer, bool olderMinor, SettingsContext* ctx);

// The first-use or version-change work when needed (mode 1 from the sheets, 0 from
// the capability queries); 1 when the printer may be used.
int RunFirstUseCheck(HANDLE printer, int mode, const PRINTER_INFO_2W* info);
// The printer's first-use kind for this user into *kind (0 current, 1 first use, 2
// and 3 set up again after the user's copy); 1 when it could be read.
int GetFirstUseKind(HANDLE printer, int* kind);
// RunFirstUseCheck with mode 1 and no information.
int CheckFirstUseOfPrinter(HANDLE printer);
// Writes the install stamps into the shared (scope 0) or per-user (2) INI.
int WriteInstallStamp(HANDLE printer, int installKind, int scope);
