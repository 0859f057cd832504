// Enable's steps on a new context of the driver interface: each setting's control
// bound to its item node, and the load-share rows the model offers marked available.

#include "exclude/drv/exports/enable_steps.h"

#include "core/model/node_queries.h"
#include "core/settings/control_fields.h"
#include "core/settings/field_catalogue.h"
#include "core/settings/setting_id_names.h"
#include "core/settings/settings_context.h"
#include "exclude/drv/support/load_share_table.h"
#include "exclude/drv/support/offer_tests.h"

namespace {

// The model option of each qdmLoadShare value.
struct LoadShareOption {
    DWORD value;
    DWORD option;
};
constexpr LoadShareOption kLoadShareOptions[] = {{0, 2669}, {1, 2670}, {2, 2671}, {16, 2672}, {17, 2673}, {18, 2674}};

}  // namespace

void BindFieldControlNode(WORD setting, SettingsContext* ctx) {
    // The template's pages are shared by every context and never written.
    if (ctx == nullptr || ctx->dialogPages == GetSettingsContextTemplate().dialogPages) return;
    if (DialogControlRow* control = FindLinkedControl(ctx, setting, nullptr))
        SetControlSlot(control, kControlItemNodeOffset, GetItemNodeByKey(control->symbolKey, ctx));
}

void FillLoadShareAvailability(SettingsContext* ctx) {
    for (LoadShareRow& row : gLoadShareTable) {
        for (const LoadShareOption& map : kLoadShareOptions) {
            if (map.value != row.settingValue) continue;
            if (IsOptionUnavailable(kId_qdmLoadShare, map.option, ctx) == 0) row.available = 1;
        }
    }
}
