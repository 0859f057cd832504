// Resolution settings: dmPrintQuality, dmYResolution, qdmDstResolutionW and
// qdmDstResolutionH, and the two directions in which they are brought into step.

#include "core/settings/intake/resolution_fields.h"

#include "core/settings/field_access.h"
#include "core/settings/setting_id_names.h"

namespace {

}  // namespace

LONG GetPrintQualityField(const SettingsContext* ctx) {
    return static_cast<LONG>(static_cast<DWORD>(GetFieldValue(ctx, kId_dmPrintQuality)));
}

DWORD GetDstResolutionW(const SettingsContext* ctx) { return static_cast<DWORD>(GetFieldValue(ctx, kId_qdmDstResolutionW)); }

DWORD GetDstResolutionH(const SettingsContext* ctx) { return static_cast<DWORD>(GetFieldValue(ctx, kId_qdmDstResolutionH)); }

void SetPrintQualityField(LONG value, SettingsContext* ctx) {
    SetFieldValue(ctx, kId_dmPrintQuality, static_cast<DWORD>(value));
}

void SetYResolutionField(LONG value, SettingsContext* ctx) {
    SetFieldValue(ctx, kId_dmYResolution, static_cast<DWORD>(value));
}

void SetDstResolutionW(DWORD value, SettingsContext* ctx) { SetFieldValue(ctx, kId_qdmDstResolutionW, value); }

void SetDstResolutionH(DWORD value, SettingsContext* ctx) { SetFieldValue(ctx, kId_qdmDstResolutionH, value); }

void ResolutionChangedHook(DWORD /*value*/, SettingsContext* /*ctx*/) {}

// No model of this family forces a resolution on its jobs.
DWORD GetForcedResolution(SettingsContext* /*ctx*/) { return 0; }

// The print quality is the resolution a caller asked for: the y resolution and the
// destination resolution follow it.
void SyncResolutionFromPrintQuality(SettingsContext* ctx) {
    const LONG quality = GetPrintQualityField(ctx);
    SetYResolutionField(quality, ctx);
    SetDstResolutionW(static_cast<DWORD>(quality), ctx);
    SetDstResolutionH(static_cast<DWORD>(quality), ctx);
    ResolutionChangedHook(static_cast<DWORD>(quality), ctx);
}

// The destination resolution is the one the driver chose: the public fields follow it.
void SyncResolutionFromDestination(SettingsContext* ctx) {
    const DWORD width = GetDstResolutionW(ctx);
    SetDstResolutionH(width, ctx);
    SetPrintQualityField(static_cast<LONG>(width), ctx);
    SetYResolutionField(static_cast<LONG>(width), ctx);
}
