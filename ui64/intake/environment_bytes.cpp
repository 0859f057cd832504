// The interface library's setters of single environment bytes and of the core's
// process-wide conversion flag, which the core reads but never sets.

#include "ui64/intake/environment_bytes.h"

#include "core/settings/settings_context.h"
#include "core/settings/settings_record.h"

void ClearUserCodeGetFlag(SettingsContext* ctx) { SetUserCodeGet(ctx, 0); }
void SetUserCodeGetFlag(SettingsContext* ctx) { SetUserCodeGet(ctx, 1); }
void ClearPageWeaverInstalledFlag(SettingsContext* ctx) { SetPWInstalled(ctx, 0); }
void SetPageWeaverInstalledFlag(SettingsContext* ctx) { SetPWInstalled(ctx, 1); }
void ClearPreviewInstalledFlag(SettingsContext* ctx) { SetPLInstalled(ctx, 0); }
void SetPreviewInstalledFlag(SettingsContext* ctx) { SetPLInstalled(ctx, 1); }
void ClearPropertyType(SettingsContext* ctx) { SetPropertyType(ctx, 0); }
void SetPropertyTypeDevice(SettingsContext* ctx) { SetPropertyType(ctx, 1); }
void ClearUserCodeDllFlag(SettingsContext* ctx) { SetUserCodeDLL(ctx, 0); }
void SetUserCodeDllFlag(SettingsContext* ctx) { SetUserCodeDLL(ctx, 1); }

void BeginDevmodeConversion() { DevmodeConversionActive = 1; }
void EndDevmodeConversion() { DevmodeConversionActive = 0; }
