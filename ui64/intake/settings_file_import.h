// Settings files on the dialog side: the core's reader and item loop run with the
// dialog side's steps (the user is told why a file does not fit, the job-control
// values follow every import, the imported settings go through the dialog side's
// intake), the text copy of the preset settings, and the device setup of the
// driver's default settings package.
#pragma once

#include "platform/wintypes.h"

struct SettingsContext;
struct IniTextBuffer;

// Messages of a file that does not fit.
enum : WORD {
    kMessageFileDoesNotFit = 10023,
    kMessageLockedSettingDiffers = 12041,
};

// The core's item loop with the dialog side's checks; a stamp transfer takes only
// the settings the catalogue already marks as stamp members. 1 or 0 as the loop.
int TransferSettingsFileItems(HANDLE printer, const WCHAR* path, DWORD flags, SettingsContext* ctx);

namespace dialog_side {

// The core's header check; a file that does not fit shows message 10023 with its
// path when `showMessage` is set and flag 0x10 is not. 1 fits, 0 does not.
int CheckSettingsFileHeader(const WCHAR* path, const WCHAR* section, DWORD flags, BOOL showMessage,
                            SettingsContext* ctx, const char* sectionText, IniTextBuffer* output, DWORD* length,
                            BOOL lenient);

}  // namespace dialog_side

// The core's check of the locked settings; the first that differs shows message 12041
// with the file's path. 1 equal, 0 differs.
int CheckLockedSettingsInFile(SettingsContext* ctx, const WCHAR* path, const WCHAR* section, DWORD flags);
// Reads the device items 10001-10442 and 1540-1630 of a settings package: from the
// language-code section with flag 8, else from "QVEXPrnSection". 1.
int ReadPackageDeviceItems(const WCHAR* path, DWORD flags, SettingsContext* ctx);

// Reads a settings file into the settings.
int ImportSettingsFile(HANDLE printer, const WCHAR* path, DWORD flags, SettingsContext* ctx);
// Writes the settings text export beside a saved settings file.
int ExportSettingsTextCopy(HANDLE printer, const WCHAR* path, DWORD flags, SettingsContext* ctx);
// Writes the settings-file header and the device settings into the package's default file.
int SaveDeviceSetupToDefaultQst(SettingsContext* ctx);
