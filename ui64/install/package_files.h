// What a driver package brings besides its libraries: the files its driver INI lists
// for the system and driver folders and its default settings file with the default
// presets and quality lists. The small unpack programs it runs at setup are
// expand_programs.h's.
#pragma once

#include "platform/wintypes.h"

struct SettingsContext;

// Driver INI keys of the listed files and of the unpack programs.
inline constexpr WCHAR kInstallFileCountKey[] = u"NumInstallfiles";
inline constexpr WCHAR kExpandSection[] = u"Expand File";

// Brings the files that "Installfiles%u" of `section` of the driver INI names up to
// date from the driver folder: a drive path when it is missing or older, a plain
// name in the system folder. 1, also for an empty list.
int InstallListedFiles(const WCHAR* driverIni, const WCHAR* section, SettingsContext* ctx);

// Installs the package's listed files and the default preset and quality files.
int InstallPackageFiles(SettingsContext* ctx, DWORD flags);
