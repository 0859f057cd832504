// Public-field checks: for now only the identity words of the public part.

#include "core/settings/public_field_checks.h"

#include "core/settings/byte_order.h"
#include "core/settings/settings_context.h"
#include "core/settings/settings_record.h"

// Writes dmSpecVersion, dmDriverVersion, dmSize and dmDriverExtra of the context's
// current record; every other public field stays as the defaults wrote it.
void ValidatePublicFields(void* /*record*/, int /*mode*/, SettingsContext* ctx) {
    if (ctx == nullptr || ctx->settings == nullptr || ctx->modelRecord == nullptr) return;
    BYTE* r = ctx->settings;
    WriteLe16(r, 64, static_cast<WORD>(ctx->modelRecord->slots[kSlotSpecVersion].number));
    WriteLe16(r, 66, static_cast<WORD>(ctx->modelRecord->slots[kSlotDriverVersion].number));
    WriteLe16(r, 68, static_cast<WORD>(GetDevmodePublicSize()));
    WriteLe16(r, 70, static_cast<WORD>(GetDevmodePrivateSize()));
}

void CheckPublicFields(int mode, SettingsContext* ctx) {
    ValidatePublicFields(nullptr, mode, ctx);
}

void ResetPublicFields(DEVMODEW* /*record*/, SettingsContext* /*ctx*/) {}
