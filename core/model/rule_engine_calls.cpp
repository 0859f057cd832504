// The rule engine's N-up kinds (with their test hook) and model-default reset.

#include "core/model/rule_engine_calls.h"

#include "core/settings/default_settings.h"
#include "core/settings/field_catalogue.h"
#include "core/settings/field_defaults.h"

namespace {

DWORD (*gNupKinds)(DWORD) = nullptr;

}  // namespace

DWORD GetNupKindForNupType(DWORD nupType) {
    return gNupKinds != nullptr ? gNupKinds(nupType) : GetNupKindForNupType(nupType, nullptr);
}

void QvexUseNupKinds(DWORD (*answer)(DWORD nupType)) {
    gNupKinds = answer;
}

void ResetFieldToModelDefault(SettingsContext* ctx, WORD id) {
    ResetFieldToDefault(ctx, FindFieldDescriptor(ctx, id));
}
