// What setup, the first-use check and the per-user steps share about versions and
// refreshes: the classes of CompareDriverVersions' verdict, the package refresh after
// a driver change and the optional features they ask for. The stored settings
// version is the settings files' header key kQstVersionKey.
#pragma once

#include "core/store/settings_files.h"
#include "core/store/ini_key_names.h"
#include "platform/wintypes.h"

// A settings version that is not there.
inline constexpr int kVersionMissing = 0xFFFF;
// CompareDriverVersions' classes.
enum : int { kVersionSameOrNewer = 0, kVersionOlderMinor = 1, kVersionOlderMajor = 2 };
// Package-file flags of a refresh after the driver changed.
inline constexpr DWORD kPackageRefreshFlags = 4096;
