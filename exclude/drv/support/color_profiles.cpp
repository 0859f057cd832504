// The stored colour-matching profiles, asked of the chapters module's data requests:
// request 0 answers the count, request 1 loads one profile and its name.

#include "exclude/drv/support/color_profiles.h"

#include "core/settings/context_events.h"
#include "core/settings/modules/chapters_module.h"

int GetColorProfileCount(SettingsContext* ctx) {
    ModuleDataRequest request{};
    if (HandleModuleDataRequest(ctx, 0, &request) != 1) return 0;
    return static_cast<int>(request.value[0]);
}

int LoadColorProfile(SettingsContext* ctx, int index, WCHAR* name) {
    ModuleDataRequest request{};
    request.value[0] = index;
    request.first = name;
    request.capacity = name != nullptr ? kColorProfileNameChars : 0;
    return HandleModuleDataRequest(ctx, 1, &request) == 1 ? 1 : 0;
}
