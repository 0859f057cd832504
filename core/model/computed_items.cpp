// Computed condition items worked out from a context's current settings.

#include "core/model/computed_items.h"

#include "core/settings/field_access.h"

namespace {

enum : WORD {
    kIdOrientation = 7,
    kIdFuncSelectNup = 56,
    kIdFuncSelectDuplex = 58,
    kIdNupType = 92,
    kIdDuplexType = 94,
};

// N-up types that turn the page a quarter on the sheet.
bool NupTurnsPage(ULONGLONG type) {
    return (type >= 1 && type <= 18) || type == 129 || type == 130 || (type >= 161 && type <= 164);
}

}  // namespace

int IsFinisherOrientationSwapped(const SettingsContext* ctx) {
    const bool portrait = GetFieldValue(ctx, kIdOrientation) == 1;
    if (GetFieldValue(ctx, kIdFuncSelectNup) == 1 && NupTurnsPage(GetFieldValue(ctx, kIdNupType)))
        return portrait ? 1 : 0;
    if (GetFieldValue(ctx, kIdFuncSelectDuplex) == 1 && GetFieldValue(ctx, kIdDuplexType) >= 17)
        return portrait ? 1 : 0;
    return portrait ? 0 : 1;
}

DWORD GetJudgeHookValue(SettingsContext* /*ctx*/, WORD /*id*/) {
    return 0;
}
