// TEMPORARY: the interface library's module rows and module services still to come.
// A row here has no handler of its own, so the core's row answers for it; each
// definition goes when its module's file is built.

#include "core/settings/modules/chapters_module.h"
#include "ui64/modules/module_rows.h"
#include "ui64/modules/module_services.h"
#include "ui64/preview/preview_overlays.h"

// --- Presets, stamps and font substitution. The stamp row already draws the
// watermark and copy-protect overlays of the value pictures.
constinit const FeatureModule kUiPresetsModuleRow = {0, nullptr, nullptr, nullptr, nullptr};
constinit const FeatureModule kUiStampsModuleRow = {0, nullptr, nullptr, nullptr, &AnswerStampOverlayEvent};
constinit const FeatureModule kUiFontSubstModuleRow = {0, nullptr, nullptr, nullptr, nullptr};
int HandleNumericEditFields(SettingsContext*, HWND, int, UINT, WPARAM, LPARAM) { return 0; }
