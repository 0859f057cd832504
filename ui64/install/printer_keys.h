// Per-printer keys and printer information: the keys of the driver INI that belong
// in each printer's user settings INI, the lists and model keys copied as printer
// information, the per-user default folders, and the repair of stored custom sizes
// and stamps left incomplete.
#pragma once

#include "platform/wintypes.h"

struct SettingsContext;

// One row of the DriverIniCopyKeyTable.
struct DriverIniCopyKey {
    const WCHAR* key;
    DWORD kind;
};
static_assert(sizeof(DriverIniCopyKey) == 16);

// Kinds of its rows.
enum : DWORD {
    kCopyKeyFromDriverIni = 0,
    kCopyKeyPackageDefault = 1,
    kCopyKeyPresetRefresh = 2,
    kCopyKeyBatchDefault = 3,
    kCopyKeyBatchMarker = 4,
};

constexpr int kDriverIniCopyKeyCount = 22;
// The rows, ended by a zero row.
extern const DriverIniCopyKey kDriverIniCopyKeyTable[kDriverIniCopyKeyCount + 1];

// The stamp settings in the order their keys are copied and checked.
constexpr int kStampKeyCount = 27;
extern const WORD kStampKeyIds[kStampKeyCount];

// Copies the lists or only the settings version into the per-user INI (target 1) or
// the shared user settings INI, then the "VORNAINFO" key and the package's sizes.
bool CopyPrinterInformation(HANDLE printer, int onlyVersion, SettingsContext* ctx, int target);
// The custom sizes, stamps, module entries (event 15) and model keys of the driver INI
// into `target` when it is missing or its settings version is stale; else event 15
// with its keep field 1 only.
void CopyUserListsToIni(const WCHAR* target, const WCHAR* driverIni, SettingsContext* ctx);
// "QstVersion" of the language section, written even when empty.
void CopyQstVersion(const WCHAR* target, const WCHAR* driverIni, SettingsContext* ctx);
// The non-empty custom-size keys of the package's default settings file into
// `target`, then "BatchInstallDone" into the driver INI keeping its time.
void CopyPackageFreeSizes(const WCHAR* target, const WCHAR* driverIni, SettingsContext* ctx);
// True when `target` has no "QstVersion" in the language section or one of another
// hundred than the driver's settings version; *hasVersion tells whether it had one.
bool IsIniQstVersionStale(const WCHAR* target, const WCHAR* driverIni, int* hasVersion, SettingsContext* ctx);

// Copies the "PrinterInformation" entries of the package INI into the per-printer INI.
int WritePrinterInformation(HANDLE printer, int flag, int mode, SettingsContext* ctx);
// Writes the per-user default folders "QMP" and "PREVIEW"; 1 when written.
int WriteUserDefaultFolders(HANDLE printer);
// WritePrinterInformation with the target chosen: 1 per-user, any other the shared INI.
int WritePrinterInformationTo(HANDLE printer, int flag, int onlyVersion, SettingsContext* ctx, int target);
// Rebuilds stored custom sizes and stamps that are broken; true when the paths and
// sections were available.
bool RepairUserLists(SettingsContext* ctx);
// Writes the per-printer keys of the user settings INI from the driver INI (mode
// 0-4; `text` as the mode needs it). 1; 0 when a path or section is missing.
int WritePrinterPathKeys(SettingsContext* ctx, int mode, const WCHAR* text);
