// Stamp module (row 1 of the feature-module table): its one command writes the stamp
// fields of the settings into the stored stamp in use, so the stamp list keeps what
// the user edited.

#include "core/settings/context_events.h"
#include "core/settings/feature_modules.h"
#include "core/settings/field_access.h"
#include "core/settings/modules/module_rows.h"
#include "core/settings/modules/module_rows_pending.h"
#include "core/settings/setting_id_names.h"
#include "core/store/user_lists.h"

namespace {

// Row 1, command 327: the stamp fields go into the section of the stamp in use.
int StampsCommand(SettingsContext* ctx, WORD code, void*) {
    if (code != kCommandSaveStamp) return 0;
    const DWORD stamp = GetFieldOptionValueById(ctx, kId_qdmWmID);
    const int count = GetStampCount(ctx);
    if (GetFieldValue(ctx, kId_qdmFuncSelectWaterMark) != 0 && count > 0 && stamp < static_cast<DWORD>(count))
        SaveStamp(ctx, static_cast<int>(stamp));
    return 1;
}

}  // namespace

constinit const FeatureModule kStampsModuleRow = {0, nullptr, StampsCommand, ModuleDialogNotAnswered,
                                                  ModuleEventNotAnswered};
