// Neutral answers of the calls into parts not built yet (see the header).

#include "core/model/pending_parts.h"

#include "core/settings/default_settings.h"
#include "core/settings/field_catalogue.h"
#include "core/settings/field_defaults.h"

namespace {

DWORD (*gModuleConditionItems)(SettingsContext*, WORD) = nullptr;
DWORD (*gNupKinds)(DWORD) = nullptr;

}  // namespace

DWORD EvalModuleConditionItem(SettingsContext* ctx, WORD id) {
    return gModuleConditionItems != nullptr ? gModuleConditionItems(ctx, id) : 0;
}

DWORD GetNupKindForNupType(DWORD nupType) {
    return gNupKinds != nullptr ? gNupKinds(nupType) : GetNupKindForNupType(nupType, nullptr);
}

void QvexUseModuleConditionItems(DWORD (*answer)(SettingsContext* ctx, WORD id)) {
    gModuleConditionItems = answer;
}

void QvexUseNupKinds(DWORD (*answer)(DWORD nupType)) {
    gNupKinds = answer;
}

int GetPaperSlotCount(SettingsContext* /*ctx*/) {
    return 0;
}

DWORD GetPaperCodeOfSlot(SettingsContext* /*ctx*/, int /*slot*/) {
    return 0;
}

int GetSlotOfPaperCode(SettingsContext* /*ctx*/, DWORD /*code*/) {
    return -1;
}

void FillCustomSizePaperRow(SettingsContext* /*ctx*/, int /*slot*/) {}

int GetPaperRowSize(SettingsContext* /*ctx*/, int /*slot*/, DWORD* width, DWORD* length) {
    *width = 0;
    *length = 0;
    return 0;
}

void LoadUserSizeOfSlot(SettingsContext* /*ctx*/, int /*slot*/) {}

void ResetFieldToModelDefault(SettingsContext* ctx, WORD id) {
    ResetFieldToDefault(ctx, FindFieldDescriptor(ctx, id));
}
