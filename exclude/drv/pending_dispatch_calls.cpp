// TEMPORARY: the units the capability and status dispatch calls before they are
// built. Nothing is snapshot or propagated (the changed bitmap is only cleared).

#include <cstring>

#include "exclude/drv/api_frame.h"
#include "exclude/drv/pending_dispatch_calls.h"

void PrepareStatusSnapshot(SettingsContext* /*ctx*/) {}

void PropagateStatusChange(SettingsContext* /*ctx*/, const StatusRow* /*row*/, void* /*record*/, BYTE* changed) {
    if (changed != nullptr) std::memset(changed, 0, GetCurrentApiVersion() >= 6 ? 64 : 32);
}
