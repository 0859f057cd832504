// The administrator's batch install: the batch INI "QVEX.ini" of the system
// directory presets a printer's settings package, default lists, custom sizes,
// stamps, user code, user id, owner and authentication values before the printer is
// set up; the keys applied are removed and the section is marked done.
#pragma once

#include "platform/wintypes.h"

struct SettingsContext;

// The batch INI's path in the context's install record (empty when the system
// directory cannot be had); MakeBatchIniPath writes it into a caller's buffer of at
// least MAX_PATH characters and leaves a smaller one untouched.
const WCHAR* GetBatchIniPath(SettingsContext* ctx);
void MakeBatchIniPath(WCHAR* buffer, DWORD size);
// True when `section` of `iniPath` holds nothing to apply; false for a missing name.
bool IsBatchSectionEmpty(const WCHAR* iniPath, const WCHAR* section);

// "DefaultQst" of the printer's section of the batch INI / of the user settings INI
// into `buffer` (MAX_PATH characters); true when the INI is a drive path and the
// value is not empty.
bool ReadBatchDefaultQst(WCHAR* buffer, SettingsContext* ctx);
bool ReadUserDefaultQst(WCHAR* buffer, SettingsContext* ctx);
// A settings file name has a stem and a 1-3 character extension and the file
// exists; a backup settings file has the extension "qsb" besides.
bool IsUsableSettingsFile(const WCHAR* path);
bool IsBackupSettingsFile(const WCHAR* path);

// The batch INI's user code: "*" or absent leaves it, empty clears it, digits set
// it; the key is removed. *codeFlag is 1 when the key had a value to process. 1.
int ApplyBatchUserCode(const WCHAR* iniPath, const WCHAR* section, int* codeFlag, SettingsContext* ctx);
// The batch INI's user id, owner and authentication keys; each key is removed.
// True when any had a value to process.
bool ApplyBatchIdentity(const WCHAR* iniPath, const WCHAR* section, SettingsContext* ctx);

// The package's settings (from its language section) and device items. 1.
int ImportPackageSettings(const WCHAR* name, const WCHAR* language, SettingsContext* ctx);
// The package's custom sizes / stamps stored as the printer's: only the entries the
// package holds, below the lists' limits (10 sizes, kMaxStampCount stamps); the
// user's entries of other numbers stay. 1.
int ImportPackageCustomSizes(const WCHAR* name, const WCHAR* language, SettingsContext* ctx);
int ImportPackageStamps(const WCHAR* name, const WCHAR* language, SettingsContext* ctx);
// The package's device items, then its default presets and quality entries added to
// the lists; true when both lists were installed.
bool ApplyDefaultLists(const WCHAR* name, const WCHAR* language, DWORD flags, SettingsContext* ctx);

// The hand-over after a batch install: when "DrvInstSet" is set for the printer of a
// newly built context, the job-control values the install stored are reloaded and
// given to the job-control library once, and the marker goes back to 0. 1.
int ConsumeDrvInstSet(SettingsContext* ctx);

// True when the system folder's or the package's batch INI has settings for the name.
bool HasBatchSettingsForName(const WCHAR* sectionName);
bool HasPackageBatchSettings(const WCHAR* sectionName, HANDLE printer);
// True when the system folder's batch INI has a non-empty section for the printer.
bool HasBatchSettingsForPrinter(HANDLE printer);
// 1 when printer data "BatchInstallDone" can be read and is non-zero.
int IsBatchInstallDoneSet(HANDLE printer, const void* unused);
// Writes the integer "BatchInstallDone".
int WriteBatchInstallDone(const WCHAR* iniPath, const WCHAR* section, int value);
// Writes the integer "DrvInstSet"; true when "DrvInstSet" is present and non-zero.
int WriteDrvInstSet(const WCHAR* iniPath, const WCHAR* section, int value);
bool IsDrvInstSet(const WCHAR* iniPath, const WCHAR* section);
// Writes "BatchInstallDone" and, when asked, the printer data value of that name.
int MarkBatchInstallDone(const WCHAR* iniPath, const WCHAR* section, int value, int withPrinterData,
                         SettingsContext* ctx);
// True when the batch INI has settings for the context's printer.
bool HasBatchSettingsForContext(SettingsContext* ctx);
// The batch install's steps in the order printer setup calls them: the preparation
// (true when the batch run should follow), the run (upgrade 1 for an upgrade install)
// and the package's own defaults when either answered false.
int PrepareBatchInstall(SettingsContext* ctx);
int RunBatchInstall(DWORD flags, SettingsContext* ctx, int upgrade);
int InstallPackageDefaults(DWORD flags, int setupKind, SettingsContext* ctx);
