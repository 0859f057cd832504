// The printer-interface library's side of the job-control library: the slots it calls
// directly on an open connection, the job-control settings kept in printer data
// under their own names, the clearing of kinds, the check whether the library can be
// used for the printer, the hand-over after install and the card-authentication query.
#pragma once

#include "core/store/job_control_item_names.h"
#include "platform/wintypes.h"

struct SettingsContext;

// The driver's identity texts the library is told about.
constexpr DWORD kJobControlIdentityMask = kJobMask_ProductName | kJobMask_DriverVersion | kJobMask_LanguageID;

// Slot 5 with code 1 and the display language's record on the open connection; its
// status, 0 without a connection or while the job-control switch is off.
DWORD OpenJobControlDialog(SettingsContext* ctx);
// Slots 6 and 7 on an open connection of an interface version above 516; else 0.
// The property is read as 4 bytes into *value (0 when the read fails).
DWORD ChangeJobControlConnectionFlags(SettingsContext* ctx, DWORD setBits, DWORD clearBits);
DWORD GetJobControlProperty(SettingsContext* ctx, DWORD property, DWORD* value);
// Loads / stores the settings of the masked kinds from / to printer data under each
// setting's own name; kinds 256-258 and 16 are skipped, 9-11 need feature 0. The
// secret kinds (3 and 8 with their long forms, 10, 11) are sealed in printer data.
// Always 0.
int ReloadJobControlItems(SettingsContext* ctx, DWORD mask);
int StoreJobControlItems(SettingsContext* ctx, DWORD mask);
// 1 when the library loads and a connection for the printer opens (or one is open
// already); a connection opened here is closed and the library unloaded again. 1
// while the job-control switch is off.
int IsJobControlAvailable(SettingsContext* ctx);
// Takes over a user code the print server set (when the server's user code is on)
// into qdmUserCode and sends it to the library. 1.
int RestoreServerUserCode(SettingsContext* ctx);
// 1 when the printer offers card authentication: feature 0, a connection of an
// interface version above 516, and bit 0x100 of connection property 9.
int HasJobControlCardAuth(SettingsContext* ctx);

// Empties the settings of the job-control items in the mask.
int ClearJobControlItems(SettingsContext* ctx, DWORD itemMask);
// Asks the open job-control store to drop the stored value of a kind.
int DeleteJobControlValue(SettingsContext* ctx, DWORD kind);
// After install: resets the job-control flags without the library, stores kinds 256-258.
int SyncJobControlAfterInstall(SettingsContext* ctx);
