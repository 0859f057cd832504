// Chapters module (row 4 of the feature-module table).

#include "core/settings/context_events.h"
#include "core/settings/field_catalogue.h"
#include "core/settings/module_rows.h"

namespace {

// The chapters module decides which fields the chapter-mode walks of the persistence
// and of settings files touch: only the chapter work fields 1019-1032 are stored and
// loaded under their own names, and the design fields 1033-1041 stay out of settings
// files. Without this answer every field would be renamed into the user INI file.
// The module's other events and commands arrive with the chapter list itself.
int ChaptersEvent(SettingsContext*, DWORD event, void* record, void*) {
    if (record == nullptr) return 0;
    if (event == kEventStoreStoredField || event == kEventLoadStoredField) {
        auto* stored = static_cast<StoredFieldEvent*>(record);
        WORD id = stored->field != nullptr ? static_cast<WORD>(stored->field->id) : 0;
        if (id >= 1019 && id <= 1032) return 0;
        stored->skip = 1;
        return 1;
    }
    if (event == kEventSettingsFileField) {
        auto* file = static_cast<SettingsFileFieldEvent*>(record);
        WORD id = file->field != nullptr ? static_cast<WORD>(file->field->id) : 0;
        if (id < 1033 || id > 1041) return 0;
        file->skip = 1;
        return 1;
    }
    return 0;
}

}  // namespace

// Row 4 has an 8-byte private block that its handlers are given but do not use.
constinit const FeatureModule kChaptersModuleRow = {8, nullptr, ModuleCommandNotAnswered, ModuleDialogNotAnswered,
                                                    ChaptersEvent};
