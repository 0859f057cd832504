// Rows of the feature-module table whose modules are not part of the core yet: they
// answer 0 to every code, which is also what a row answers for a code it does not
// handle, so every code travels the whole list.

#include "core/settings/modules/module_rows_pending.h"

#include "core/settings/modules/module_rows.h"

int ModuleCommandNotAnswered(SettingsContext*, WORD, void*) { return 0; }
int ModuleDialogNotAnswered(SettingsContext*, HWND, void*, UINT, UINT_PTR, LONG_PTR, void*) { return 0; }
int ModuleEventNotAnswered(SettingsContext*, DWORD, void*, void*) { return 0; }

#define QVEX_PENDING_ROW {0, nullptr, ModuleCommandNotAnswered, ModuleDialogNotAnswered, ModuleEventNotAnswered}

constinit const FeatureModule kPresetsModuleRow = QVEX_PENDING_ROW;
constinit const FeatureModule kOptionListModuleRow = QVEX_PENDING_ROW;
constinit const FeatureModule kSummaryModuleRow = QVEX_PENDING_ROW;
