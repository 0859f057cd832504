// The one name of each range of setting ids that code tests (kIds_Low, kIds_High,
// kIds_IndexedWork, ...), generated with the setting-id names by setting_id_names.py
// into setting_id_ranges.inc.
#pragma once

#include "platform/wintypes.h"

// A named range of setting ids, both ends included.
struct SettingIdRange {
    WORD first;
    WORD last;
    constexpr bool Holds(int id) const { return id >= first && id <= last; }
    constexpr int Count() const { return last - first + 1; }
};

#define SETTING_ID_RANGE(name, first, last) inline constexpr SettingIdRange name{first, last};
#include "core/settings/setting_id_ranges.inc"
#undef SETTING_ID_RANGE
