// What setup, the first-use check and the per-user steps share about versions and
// refreshes: the stored settings-version key, the classes of CompareDriverVersions'
// verdict, the package refresh after a driver change and the administrator's locks.
#pragma once

#include "platform/wintypes.h"

inline constexpr WCHAR kSettingsVersionKey[] = u"QstVersion";
// A settings version that is not there.
inline constexpr int kVersionMissing = 0xFFFF;
// CompareDriverVersions' classes.
enum : int { kVersionSameOrNewer = 0, kVersionOlderMinor = 1, kVersionOlderMajor = 2 };
// Package-file flags of a refresh after the driver changed.
inline constexpr DWORD kPackageRefreshFlags = 4096;
// The optional feature of the administrator's locks.
inline constexpr int kFeatureAdminLocks = 2;
