// Custom paper size module.

#include "core/settings/custom_size_module.h"

// Until the module's limit lookup is built no row applies, which callers take as
// "the size keeps the ranges of its own item".
int LookupCustomSizeLimits(SettingsContext* /*ctx*/, int /*trayKey*/, int /*orientationKey*/, LONG* /*maximum*/,
                           LONG* /*minimum*/, int /*side*/) {
    return 0;
}
