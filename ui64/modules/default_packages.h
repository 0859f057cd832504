// Default preset and quality packages: the quality list a settings package ships,
// the default presets installed again on demand while the user's own presets stay,
// the one refresh after the printer's installed options became known, and the split
// of the combined files a package may ship.
#pragma once

#include "core/store/ini_key_names.h"
#include "platform/wintypes.h"

struct SettingsContext;

// "DefaultQst" of the language-code section of the driver INI into `buffer`
// (MAX_PATH characters); true when the driver INI is a drive path and the value is
// not empty.
bool ReadPackageDefaultQst(WCHAR* buffer, SettingsContext* ctx);

// Once per printer (until "PresetRefresh" is cleared), reinstalls the default presets
// after the installed options became known: mode 0 from the document sheets (which
// may first ask for the installed options), 1 an explicit refresh (the device apply),
// 2 from the device sheets. 1.
int RefreshDefaultPresets(SettingsContext* ctx, int mode);
// Installs the package's default presets again, keeping the user's own presets that
// can still be applied; a non-zero low byte of `mode` asks the user before any
// preset is dropped. 1 when installed again; 0 without a package list, with an
// unreadable entry or after the user's Cancel (nothing changed then).
int ReinstallDefaultPresets(SettingsContext* ctx, int mode);
// Rebuilds the default preset and quality-list files from the package's combined
// default file; false only without memory.
bool SplitCombinedDefaultFiles(SettingsContext* ctx);
// Installs the default quality-list entries that the language section of a settings
// package lists, by flags (0x1 add to the list, 0x2 refresh the copies, 0x100 batch).
int InstallDefaultQualityFiles(const WCHAR* packagePath, const WCHAR* languageCode, DWORD flags,
                               SettingsContext* ctx);
