// The presets module's entry that takes a settings file from outside in as a
// preset (the maintenance dialog's Load button, for each file chosen).
#pragma once

#include "platform/wintypes.h"

struct SettingsContext;

namespace qvexui {

// Takes the settings file at `path`, a file the user chose, in as a new preset: its
// name and comment from the file's list section (the file's title when it names
// none), its entry added to the preset list and its settings applied. False when
// the list is full; true, and nothing added, when the list is damaged.
bool TakeInPresetFile(SettingsContext* ctx, const WCHAR* path);

}  // namespace qvexui
