// Neutral answers of the calls into parts not built yet (see the header).

#include "core/model/pending_parts.h"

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
