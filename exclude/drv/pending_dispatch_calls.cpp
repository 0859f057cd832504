// TEMPORARY: the units the capability and status dispatch calls before they are
// built. Capabilities 34, 76 and 270 give the answers of a model with image shift,
// without a separation sheet cycle and without print-quality macros, so Enable
// resets no shift margins.

#include "exclude/drv/pending_dispatch_calls.h"

int CapsShiftMargin(SettingsContext* /*ctx*/, DWORD /*id*/, void* /*data*/) { return 1; }

int AnswerCapabilityWithoutHandler(SettingsContext* /*ctx*/, DWORD id) {
    if (id == 34) return 1;
    if (id == 76 || id == 270) return 0;
    return -1;
}
