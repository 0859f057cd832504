// The dialog engine's per-context state, kept inside the interface library's record
// of the context, and the small accessors other parts of the library use.

#include "ui64/dialog/engine_state.h"

#include "core/settings/settings_context.h"
#include "ui64/base/ui_state.h"

// The pointer leads into the interface library's record, so callers borrow it and must not free
// it; the accessors below fetch it afresh on each call.
DialogEngineState* GetDialogEngineState(SettingsContext* ctx) {
    InterfaceUiState* state = GetInterfaceUiState(ctx);
    return state != nullptr ? &state->dialogEngine : nullptr;
}

// 0 also stands for a missing state, so callers cannot tell that from a stored 0.
WORD GetLastCommandId(SettingsContext* ctx) {
    const DialogEngineState* s = GetDialogEngineState(ctx);
    return s != nullptr ? s->lastCommandId : 0;
}

DWORD GetLastMappedCommandId(SettingsContext* ctx) {
    const DialogEngineState* s = GetDialogEngineState(ctx);
    return s != nullptr ? s->lastMappedCommandId : 0;
}

DWORD GetFileDialogResult(SettingsContext* ctx) {
    const DialogEngineState* s = GetDialogEngineState(ctx);
    return s != nullptr ? s->fileDialogResult : 0;
}

// Without a state the result is dropped silently, and GetFileDialogResult goes on answering 0.
void SetFileDialogResult(SettingsContext* ctx, DWORD result) {
    if (DialogEngineState* s = GetDialogEngineState(ctx)) s->fileDialogResult = result;
}

int IsApplyingSheet(SettingsContext* ctx) {
    const DialogEngineState* s = GetDialogEngineState(ctx);
    return s != nullptr && s->applying != 0 ? 1 : 0;
}

int IsDialogSetupRunning(SettingsContext* ctx) {
    const DialogEngineState* s = GetDialogEngineState(ctx);
    return s != nullptr && s->setupRunning != 0 ? 1 : 0;
}

void MarkLockChanged(SettingsContext* ctx) {
    if (DialogEngineState* s = GetDialogEngineState(ctx)) s->lockChanged = 1;
}

// Any non-zero `on` is stored as 1, so 4 becomes 1.
void SetForcedOptions(SettingsContext* ctx, DWORD on) {
    if (DialogEngineState* s = GetDialogEngineState(ctx)) s->forcedOptions = on != 0 ? 1 : 0;
}

// Reads the core's working record, not the engine state, so it needs no interface record.
DWORD GetDialogAccepted(const SettingsContext* ctx) {
    return ctx != nullptr && ctx->working != nullptr ? ctx->working->sheetApplied : 0;
}

void SetDialogAccepted(SettingsContext* ctx, DWORD accepted) {
    // A context still pointing at the template's working record is left unwritten, since the flag
    // would otherwise show through every context sharing that record.
    if (ctx != nullptr && ctx->working != nullptr && ctx->working != GetSettingsContextTemplate().working)
        ctx->working->sheetApplied = accepted;
}
