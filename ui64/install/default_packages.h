// Default preset and quality packages: the quality list a settings package ships,
// the default presets installed again on demand while the user's own presets stay,
// the one refresh after the printer's installed options became known, and the split
// of the combined files a package may ship. InstallDefaultQualityFiles,
// ReinstallDefaultPresets, RefreshDefaultPresets and SplitCombinedDefaultFiles are
// declared with the setup services.
#pragma once

#include "platform/wintypes.h"

struct SettingsContext;

// Keys of the default lists in the language-code section of a settings package.
inline constexpr WCHAR kPackagePresetCountKey[] = u"NumDeficonfiles";
inline constexpr WCHAR kPackagePresetEntryKey[] = u"Deficonfiles";
inline constexpr WCHAR kPackageQualityCountKey[] = u"NumDefqualityfiles";
inline constexpr WCHAR kPackageQualityEntryKey[] = u"Defqualityfiles";

// "DefaultQst" of the language-code section of the driver INI into `buffer`
// (MAX_PATH characters); true when the driver INI is a drive path and the value is
// not empty.
bool ReadPackageDefaultQst(WCHAR* buffer, SettingsContext* ctx);
