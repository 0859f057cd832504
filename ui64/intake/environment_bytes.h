// Setters of the environment bytes of the private part that only the interface
// library changes (the user-code, property-type and companion-program flags), and
// the process-wide conversion flag the library raises while it sets up or converts
// a settings record.
#pragma once

#include "platform/wintypes.h"

struct SettingsContext;

// qdmUserCodeGet := 0 / 1.
void ClearUserCodeGetFlag(SettingsContext* ctx);
void SetUserCodeGetFlag(SettingsContext* ctx);
// The PageWeaver installed flag (740) := 0 / 1.
void ClearPageWeaverInstalledFlag(SettingsContext* ctx);
void SetPageWeaverInstalledFlag(SettingsContext* ctx);
// qdmPLInstalled (728) := 0 / 1.
void ClearPreviewInstalledFlag(SettingsContext* ctx);
void SetPreviewInstalledFlag(SettingsContext* ctx);
// qdmPropertyType := 0 (document sheets) / 1 (device sheets).
void ClearPropertyType(SettingsContext* ctx);
void SetPropertyTypeDevice(SettingsContext* ctx);
// qdmUserCodeDLL := 0 / 1.
void ClearUserCodeDllFlag(SettingsContext* ctx);
void SetUserCodeDllFlag(SettingsContext* ctx);

// Raises and lowers the core's conversion flag (setup or conversion of a settings
// record in progress). Every path that raises it lowers it again.
void BeginDevmodeConversion();
void EndDevmodeConversion();
