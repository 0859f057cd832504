// TEMPORARY: the units the capability and status dispatch calls before they are
// built. Nothing is snapshot or propagated (the changed bitmap is only cleared), the
// extended capabilities answer from the settings and the version in force with the
// optional functions of the driver INI off, and capabilities 34 and 270 give the
// answers of a model with image shift and without print-quality macros.

#include <cstring>

#include "core/settings/build_switches.h"
#include "core/settings/field_access.h"
#include "core/settings/field_helpers.h"
#include "exclude/drv/api_frame.h"
#include "exclude/drv/pending_dispatch_calls.h"

void PrepareStatusSnapshot(SettingsContext* /*ctx*/) {}

void PropagateStatusChange(SettingsContext* /*ctx*/, const StatusRow* /*row*/, void* /*record*/, BYTE* changed) {
    if (changed != nullptr) std::memset(changed, 0, GetCurrentApiVersion() >= 6 ? 64 : 32);
}

int CapsExtMachineColorType(SettingsContext* ctx, DWORD /*id*/, void* /*data*/) {
    return static_cast<int>(GetFieldValue(ctx, 236));  // qdmMachineTypeColor
}

int CapsExtApiSwitch1024(SettingsContext* /*ctx*/, DWORD /*id*/, void* /*data*/) { return 0; }

int CapsExtHeaderFooterLock(SettingsContext* ctx, DWORD /*id*/, void* /*data*/) {
    if (GetCurrentApiVersion() < 18) return 0;
    return IsFeatureCompiledIn(ctx, 2) != 0 && IsHeaderFooterLocked(ctx) != 0 ? 1 : 0;
}

int AnswerCapabilityWithoutHandler(SettingsContext* /*ctx*/, DWORD id) {
    if (id == 34) return 1;
    if (id == 270) return 0;
    return -1;
}
