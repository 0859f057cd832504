// The ten rows of the feature-module table. Each row is defined in the file of its
// module's handlers in this folder; rows whose module is not part of the core yet
// (0, 5 and 7) live together in module_rows_pending.cpp and answer nothing.
#pragma once

#include "core/settings/feature_modules.h"

extern const FeatureModule kPresetsModuleRow;     // 0
extern const FeatureModule kStampsModuleRow;      // 1
extern const FeatureModule kCmmModuleRow;         // 2
extern const FeatureModule kCustomSizeModuleRow;  // 3
extern const FeatureModule kChaptersModuleRow;    // 4
extern const FeatureModule kOptionListModuleRow;  // 5
extern const FeatureModule kFontSubstModuleRow;   // 6
extern const FeatureModule kSummaryModuleRow;     // 7
extern const FeatureModule kLocksModuleRow;       // 8
extern const FeatureModule kAdvancedModuleRow;    // 9
