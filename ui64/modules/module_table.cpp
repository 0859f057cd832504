// The interface library's module table: its ten rows in order, each row's dialog
// part laid over the core's row of the same number.

#include "ui64/modules/module_table.h"

#include "ui64/modules/module_rows.h"

const FeatureModule* const* GetUiModuleRows() {
    static const FeatureModule* const kRows[kFeatureModuleCount] = {
        &kUiPresetsModuleRow,    &kUiStampsModuleRow,     &kUiCmmModuleRow,     &kUiCustomSizeModuleRow,
        &kUiChaptersModuleRow,   &kUiOptionListModuleRow, &kUiFontSubstModuleRow, &kUiSummaryModuleRow,
        &kUiLocksModuleRow,      &kUiAdvancedModuleRow,
    };
    return kRows;
}
