// TEMPORARY: the units the capability and status dispatch calls before they are
// built. Nothing is snapshot or propagated (the changed bitmap is only cleared), and
// capabilities 34 and 270 give the answers of a model with image shift and without
// print-quality macros, so Enable resets no shift margins.

#include <cstring>

#include "exclude/drv/api_frame.h"
#include "exclude/drv/pending_dispatch_calls.h"

void PrepareStatusSnapshot(SettingsContext* /*ctx*/) {}

void PropagateStatusChange(SettingsContext* /*ctx*/, const StatusRow* /*row*/, void* /*record*/, BYTE* changed) {
    if (changed != nullptr) std::memset(changed, 0, GetCurrentApiVersion() >= 6 ? 64 : 32);
}

int CapsShiftMargin(SettingsContext* /*ctx*/, DWORD /*id*/, void* /*data*/) { return 1; }

int AnswerCapabilityWithoutHandler(SettingsContext* /*ctx*/, DWORD id) {
    if (id == 34) return 1;
    if (id == 270) return 0;
    return -1;
}
