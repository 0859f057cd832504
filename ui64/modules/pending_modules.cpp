// TEMPORARY: the interface library's module row still to come. A row here has no
// handler of its own, so the core's row answers for it; the definition goes when its
// module's file is built.

#include "ui64/modules/module_rows.h"

// --- Advanced module and entry checks.
constinit const FeatureModule kUiAdvancedModuleRow = {0, nullptr, nullptr, nullptr, nullptr};
