// The property-sheet session record, kept inside the library's per-context record.

#include "ui64/intake/sheet_session.h"

#include "core/settings/settings_context.h"
#include "ui64/base/ui_state.h"

SheetSession* GetSheetSession(SettingsContext* ctx) {
    InterfaceUiState* state = GetInterfaceUiState(ctx);
    return state != nullptr ? &state->sheet : nullptr;
}

DWORD GetSheetKind(const SettingsContext* ctx) {
    return ctx != nullptr && ctx->working != nullptr ? ctx->working->sheetFlags : kSheetNone;
}
