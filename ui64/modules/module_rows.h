// The interface library's ten rows of the feature-module table. Each row is defined
// in the file of its module's dialog handlers in this folder; a null handler keeps
// the core's handler of the same row, so the codes a dialog part does not add still
// reach the core's module (each row calls the core's through its row record).
#pragma once

#include "core/settings/feature_modules.h"

extern const FeatureModule kUiPresetsModuleRow;     // 0 presets
extern const FeatureModule kUiStampsModuleRow;      // 1 stamps and font lists
extern const FeatureModule kUiCmmModuleRow;         // 2 colour profiles and user quality
extern const FeatureModule kUiCustomSizeModuleRow;  // 3 custom paper size
extern const FeatureModule kUiChaptersModuleRow;    // 4 chapters
extern const FeatureModule kUiOptionListModuleRow;  // 5 installed options
extern const FeatureModule kUiFontSubstModuleRow;   // 6 font substitution
extern const FeatureModule kUiSummaryModuleRow;     // 7 settings summary
extern const FeatureModule kUiLocksModuleRow;       // 8 locked settings
extern const FeatureModule kUiAdvancedModuleRow;    // 9 advanced settings and entry checks
