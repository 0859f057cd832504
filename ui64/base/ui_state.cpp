// The interface library's per-context record, hung on the context's working record
// as one plain block, which the context frees with itself.

#include "ui64/base/ui_state.h"

#include "core/settings/settings_context.h"
#include "core/settings/text_buffers.h"

InterfaceUiState* GetInterfaceUiState(SettingsContext* ctx) {
    if (ctx == nullptr || ctx->working == nullptr || ctx->working == GetSettingsContextTemplate().working)
        return nullptr;
    if (ctx->working->printerUiState == nullptr)
        ctx->working->printerUiState = AllocZeroedBuffer(sizeof(InterfaceUiState));
    return static_cast<InterfaceUiState*>(ctx->working->printerUiState);
}
