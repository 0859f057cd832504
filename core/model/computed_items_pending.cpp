// Neutral stand-ins for the parts the computed condition items call but that are not
// built yet.

#include "core/model/computed_items_pending.h"

#include "core/settings/field_access.h"
#include "core/settings/field_helpers.h"
#include "core/settings/settings_context.h"

namespace {

enum : WORD {
    kIdPaperSize = 8,
    kIdOutPaperSize = 46,
};

}  // namespace

WORD GetEffectiveOutputPaperSize(SettingsContext* ctx) {
    const WORD out = static_cast<WORD>(GetFieldValue(ctx, kIdOutPaperSize));
    if (out == 1024) return static_cast<WORD>(GetFieldValue(ctx, kIdPaperSize));
    if (out >= 1025 && out <= 1028) return IsInchRegion(ctx) ? 3 : 8;
    return out;
}

void ApplyDevmodePaperDimensions(SettingsContext* /*ctx*/) {}
void ApplySourcePaper(SettingsContext* /*ctx*/, WORD /*paper*/) {}
void ApplyOutputPaper(SettingsContext* /*ctx*/, WORD /*paper*/) {}
