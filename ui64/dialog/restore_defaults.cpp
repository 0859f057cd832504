// Restore Defaults: after the button's own reset action in the model description has
// run, every control the dialog shows is put on its setting's model default, so that
// the button restores all it shows and not only what its action happens to name.

#include "ui64/dialog/restore_defaults.h"

#include <cstring>

#include "core/model/node_queries.h"
#include "core/settings/companion_tables.h"
#include "core/settings/control_fields.h"
#include "core/settings/field_access.h"
#include "core/settings/field_catalogue.h"
#include "core/settings/setting_id_names.h"
#include "core/settings/settings_context.h"
#include "platform/dialogs.h"
#include "ui64/dialog/change_path.h"
#include "ui64/dialog/control_refresh.h"

namespace {

constexpr char kDefaultsSuffix[] = "_BUTTON_DEFAULT";
// Buttons named so that are no Restore Defaults: the Presets page's default preset
// and the locked settings' Default, which restores the printer's stored settings.
constexpr const char* kOtherDefaultButtons[] = {"QPD_IDC_PRESET_BUTTON_DEFAULT", "QPD_IDC_LIMITATION_BUTTON_DEFAULT"};
constexpr int kRefreshAll = 1;

// The kinds that show a setting's value for the user to change: check box, radio
// button, option lists and drop-downs, number edits, scroll bars and sliders. A text
// edit holds what the user wrote (a stamp's words, a name under which a list keeps
// an entry): it is the user's own, with no default to go back to, and stays.
bool ShowsAValueToChange(WORD kind) {
    switch (kind) {
    case 22: case 41: case 42: case 43: case 47: case 48: case 63: case 82: case 84: case 85:
        return true;
    default:
        return false;
    }
}

}  // namespace

bool IsRestoreDefaultsButton(const DialogControlRow* control) {
    if (control == nullptr || GetControlKind(control) != 21) return false;
    const SymbolRow* symbol = FindSymbolByKey(static_cast<WORD>(control->symbolKey));
    if (symbol == nullptr || symbol->name == nullptr) return false;
    const size_t length = std::strlen(symbol->name), suffix = sizeof kDefaultsSuffix - 1;
    if (length < suffix || std::strcmp(symbol->name + length - suffix, kDefaultsSuffix) != 0) return false;
    for (const char* other : kOtherDefaultButtons)
        if (std::strcmp(symbol->name, other) == 0) return false;
    return true;
}

int RestoreDialogDefaults(SettingsContext* ctx, DialogPage* dialog) {
    if (ctx == nullptr || dialog == nullptr || dialog->window == nullptr || dialog->controls == nullptr) return 0;
    int set = 0;
    for (SHORT c = 0; c < dialog->controlCount; ++c) {
        const DialogControlRow* control = &dialog->controls[c];
        FieldDescriptor* field = GetControlBoundField(control);
        if (field == nullptr || !ShowsAValueToChange(GetControlKind(control))) continue;
        HWND window = GetDlgItem(dialog->window, control->controlId);
        if (window == nullptr || !IsWindowVisible(window)) continue;
        const auto id = static_cast<WORD>(field->id);
        // A preset list shows which stored preset the settings came from: the changes
        // below give it up as any change does.
        const ModelOffset item = GetItemNode(id, ctx);
        if (item == 0 || id == kId_qdmPresetNo) continue;
        // What the administrator locked stays as locked.
        const auto node = static_cast<ModelOffset>(GetControlItemNode(control));
        if ((node != 0 && IsOptionLocked(node, 0, ctx) != 0) || IsOptionLocked(item, 0, ctx) != 0) continue;
        SetFieldFromModelValue(ctx, id, static_cast<DWORD>(GetItemDefault(id, ctx)));
        ++set;
    }
    RefreshDialogControls(ctx, dialog, kRefreshAll);
    return set;
}
