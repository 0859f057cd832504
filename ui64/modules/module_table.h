// The interface library's module table: its ten rows in order, each row's dialog
// part laid over the core's row of the same number.
#pragma once

#include "core/settings/feature_modules.h"
#include "platform/wintypes.h"

// The ten rows above in table order.
const FeatureModule* const* GetUiModuleRows();
