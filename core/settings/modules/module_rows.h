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

// What a row answers for a code it does not handle: 0, so the code travels on.
int ModuleCommandNotAnswered(SettingsContext* ctx, WORD code, void* data);
int ModuleDialogNotAnswered(SettingsContext* ctx, HWND dialog, void* data, UINT message, UINT_PTR wParam,
                            LONG_PTR lParam, void* page);
int ModuleEventNotAnswered(SettingsContext* ctx, DWORD event, void* record, void* data);
