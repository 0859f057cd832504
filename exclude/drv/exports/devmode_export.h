// The settings record export of the driver interface: a handle's settings brought
// into its defaults, its stored settings, its current settings made consistent, or
// merged with a caller's record, and the record handed out.
#pragma once

#include "exclude/drv/frame/api_frame.h"
#include "platform/wintypes.h"

struct SettingsContext;
struct DEVMODEW;

// Mode and refresh flags of the export.
enum : int {
    kExportDefaults = 0x1,
    kExportStored = 0x2,
    kExportCurrent = 0x4,
    kExportMerge = 0x8,
    kExportRefreshDevice = 0x10,
    kExportRefreshNotification = 0x20,
    kExportRefreshPresets = 0x40,
};

// The bodies of the two exports on an open handle's context: the record size with
// the record copied into `out` (may be null), or -1 with the last error set.
int GetApiDevmode(SettingsContext* ctx, int flags, void* out);
int GetApiDevmodeEx(SettingsContext* ctx, int flags, void* out, const void* callerRecord);

// The modes, each on the context with its printer open: the printer's defaults,
// its stored settings, the current settings made consistent, a caller's record
// merged (false without one or with one too short to hold its field bits, with
// last error 5).
void ExportDefaultSettings(SettingsContext* ctx, int flags);
void ExportStoredSettings(SettingsContext* ctx, int flags);
void ExportCurrentSettings(SettingsContext* ctx, int flags);
bool ExportMergedSettings(SettingsContext* ctx, const DEVMODEW* callerRecord);

// The pass before each mode: the UI-mode marks cleared, the user macro reset
// (defaults) or its colour planes applied (stored, below version 6), the paper
// fields re-derived.
void PrepareApiRecordPass(SettingsContext* ctx, int flags);
// The four CMYK plane switches of the user macro's quality list (macros 32-39).
void ApplyUserMacroPlanes(SettingsContext* ctx);
// The platform's marks in the record: the environment's OS kind.
void StampPlatformInfo(SettingsContext* ctx);
