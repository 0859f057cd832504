// The settings record export: each mode leaves the handle's context in the state it
// hands out, so the status calls that follow on the handle see the same settings.
// qdmUIModeChange is the same after every call as before it.

#include "exclude/drv/exports/devmode_export.h"

#include <cstring>
#include <iterator>

#include "core/settings/bit_word_names.h"
#include "core/settings/build_switches.h"
#include "core/settings/field_access.h"
#include "core/settings/field_helpers.h"
#include "core/settings/intake/admin_default_sync.h"
#include "core/settings/intake/default_settings.h"
#include "core/settings/intake/paper_layout.h"
#include "core/settings/intake/public_fields.h"
#include "core/settings/platform_checks.h"
#include "core/settings/setting_id_names.h"
#include "core/settings/settings_context.h"
#include "core/settings/settings_record.h"
#include "core/settings/snapshot_stack.h"
#include "core/settings/value_names.h"
#include "core/store/bidi_query.h"
#include "core/store/bidi_switches.h"
#include "core/store/default_presets.h"
#include "core/store/device_config.h"
#include "core/store/field_persistence.h"
#include "core/store/font_lists.h"
#include "core/store/job_control.h"
#include "core/store/locale_probes.h"
#include "core/store/message_texts.h"
#include "core/store/paths.h"
#include "core/store/preset_lists.h"
#include "core/store/user_lists.h"
#include "exclude/drv/support/api_job_control.h"
#include "exclude/drv/support/devmode_merge_api.h"
#include "exclude/drv/support/settings_fixups.h"
#include "platform/devmode.h"
#include "platform/heap.h"

namespace {

constexpr int kNotificationFromVersion = 10;
constexpr int kPresetsFromVersion = 11;
constexpr int kPlanesBelowVersion = 6;
constexpr int kInterfaceQualityEntry = 128;
constexpr ULONGLONG kFallbackDpi = 600;
constexpr ULONGLONG kFallbackResolution = 3;

constexpr WORD kPlaneSettings[] = {kId_qdmPlaneUseCMYKCyan, kId_qdmPlaneUseCMYKMagenta, kId_qdmPlaneUseCMYKYellow,
                                   kId_qdmPlaneUseCMYKBlack};

// The refreshes a mode's flags ask for; the device refresh only where `withDevice`.
void RunRequestedRefreshes(SettingsContext* ctx, int flags, bool withDevice) {
    if (withDevice && (flags & kExportRefreshDevice)) {
        if (IsBidiConfigured(ctx)) LoadBidiSettingsFile(ctx);
        if (QueryDeviceConfiguration(ctx, nullptr, kBidiSilent)) ApplyDeviceDefaultTrays(ctx);
    }
    if ((flags & kExportRefreshNotification) && GetCurrentApiVersion() >= kNotificationFromVersion)
        ReadPrintNotificationSupport(ctx, 1);
    if ((flags & kExportRefreshPresets) && GetCurrentApiVersion() >= kPresetsFromVersion)
        RevalidateStoredPresets(ctx, nullptr);
}

// Replaces the context's settings buffer with a freshly built one; the old one stays
// when no new one can be had.
void RebuildSettingsBuffer(SettingsContext* ctx) {
    BYTE* fresh = CreateDefaultSettingsBuffer(ctx, 0);
    if (fresh == nullptr) return;
    if (ctx->settings != nullptr && ctx->settings != GetSettingsContextTemplate().settings) GlobalFree(ctx->settings);
    ctx->settings = fresh;
}

DEVMODEW* PublicRecord(SettingsContext* ctx) { return reinterpret_cast<DEVMODEW*>(GetSettingsBuffer(ctx)); }

// The frame both exports share: the printer opened, the chapters marked for a
// reload, the mode run; the record size and the record copied out, or -1.
int RunExport(SettingsContext* ctx, int flags, void* out, const void* callerRecord, bool extended) {
    // Building the defaults loads the model's texts from the resource library one by
    // one, many of them again and again; the library stays as it is over one export.
    const MessageTextScope texts(ctx);
    // The export's stored-settings loads, presets and lists each ask for the user
    // INI's folder, which reads the registry; it stays as it is over one export.
    const SettingsDataFolderScope dataFolder(ctx);
    HANDLE printer = nullptr;
    if (!OpenApiPrinter(ctx, &printer, nullptr)) {
        SetApiLastError(ctx, kApiErrorGeneral);
        return -1;
    }
    // Each walk of the export asks for the printer's driver folder; the driver stays
    // as it is over one export.
    const DriverFolderScope driverFolder(printer);
    const bool plainMode = (flags & (kExportDefaults | kExportStored | kExportCurrent)) != 0;
    const ULONGLONG uiModeChange = GetFieldValue(ctx, kId_qdmUIModeChange);
    ctx->working->chapters.rowsLoaded = 0;
    bool done = true;
    if (flags & kExportDefaults) {
        ExportDefaultSettings(ctx, flags);
    } else if (flags & kExportStored) {
        ExportStoredSettings(ctx, flags);
    } else if (flags & kExportCurrent) {
        ExportCurrentSettings(ctx, flags);
    } else if (extended && flags == kExportMerge) {
        done = ExportMergedSettings(ctx, static_cast<const DEVMODEW*>(callerRecord));
    } else {
        SetApiLastError(ctx, kApiErrorNoModeFlag);
        done = false;
    }
    int answer = -1;
    if (done) {
        if (plainMode) SetFieldValue(ctx, kId_qdmUIModeChange, uiModeChange);
        answer = static_cast<int>(GetDevmodeTotalSize());
        if (out != nullptr) std::memcpy(out, GetSettingsBuffer(ctx), GetDevmodeTotalSize());
    }
    CloseApiPrinter(printer);
    return answer;
}

}  // namespace

int GetApiDevmode(SettingsContext* ctx, int flags, void* out) {
    if (ctx == nullptr || ctx->working == nullptr || GetSettingsBuffer(ctx) == nullptr) return -1;
    return RunExport(ctx, flags, out, nullptr, false);
}

int GetApiDevmodeEx(SettingsContext* ctx, int flags, void* out, const void* callerRecord) {
    if (ctx == nullptr || ctx->working == nullptr || GetSettingsBuffer(ctx) == nullptr) return -1;
    return RunExport(ctx, flags, out, callerRecord, true);
}

void ExportDefaultSettings(SettingsContext* ctx, int flags) {
    SetApiLastError(ctx, kApiErrorNone);
    const bool adminDefaults = IsFeatureCompiledIn(ctx, kFeatureAdminLocks) && IsDefaultLocked(ctx);
    if (adminDefaults) {
        SyncAdminDefaults(ctx);
    } else {
        BuildDefaultSettings(ctx);
        StampPlatformInfo(ctx);
        PrepareApiRecordPass(ctx, flags);
        FreeFontListFields(ctx);
        ApplyStoredBidiSettings(ctx);
    }
    RunRequestedRefreshes(ctx, flags, true);
    if (adminDefaults) return;
    LoadStoredSettings(ctx->printer, 1, ctx);
    ImportApiJobControlItems(ctx, kJobControlRecordItems);
    ApplyCountryDefaults(ctx);
    // Models of this driver type start on the country's paper, not the record's.
    if (ctx->modelRecord != nullptr && ctx->modelRecord->slots[kSlotDriverType].number == 1)
        SetFieldValue(ctx, kId_dmPaperSize, ctx->working->defaultPaper);
    ReconcileDevmodeRoundTrip(ctx, nullptr);
}

void ExportStoredSettings(SettingsContext* ctx, int flags) {
    SetApiLastError(ctx, kApiErrorNone);
    FreeFontListFields(ctx);
    RebuildSettingsBuffer(ctx);
    ApplyStoredBidiSettings(ctx);
    PrepareApiRecordPass(ctx, flags);
    RunRequestedRefreshes(ctx, flags, true);
    ResetShiftWhenUnsupported(ctx);
    ClearMarginsIfSwitchedOff(ctx);
    ImportApiJobControlItems(ctx, kJobControlRecordItems);
    SetTSEFlag(ctx, IsTerminalServicesPrinter(ctx->printer) ? 1 : 0);
    SetAdminFlag(ctx, CheckAdministratorAccess() ? 1 : 0);
    ReconcileDevmodeRoundTrip(ctx, nullptr);
}

void ExportCurrentSettings(SettingsContext* ctx, int flags) {
    PrepareApiRecordPass(ctx, flags);
    RunRequestedRefreshes(ctx, flags, false);
    if (GetResolutionMode(ctx) == 1) RunResolutionTransact(ctx);
    if (NeedsResolutionFallback(ctx)) {
        SetFieldValue(ctx, kId_qdmDstResolutionW, kFallbackDpi);
        SetFieldValue(ctx, kId_qdmDstResolutionH, kFallbackDpi);
        SetFieldValue(ctx, kId_qdmDstResolutionBoth, kFallbackResolution);
        SyncDevmodeFromSettings(PublicRecord(ctx), ctx, 3);
    }
    ReconcileDevmodeRoundTrip(ctx, nullptr);
    if (GetFieldValue(ctx, kId_qdmUseUserMacro) == 1 && GetFieldValue(ctx, kId_qdmUserPrintMacro) == kVal_USERMACRO128)
        SaveQualityList(ctx, kInterfaceQualityEntry);
}

bool ExportMergedSettings(SettingsContext* ctx, const DEVMODEW* callerRecord) {
    // A record too short to hold its own field bits has nothing the merge could
    // read: it is as missing as no record.
    if (callerRecord == nullptr || callerRecord->dmSize < kDevmodeHeaderSize) {
        SetApiLastError(ctx, kApiErrorRecordMissing);
        return false;
    }
    ReconcileDevmodeRoundTrip(ctx, callerRecord);
    const ULONGLONG uiModeChange = GetFieldValue(ctx, kId_qdmUIModeChange);
    PrepareApiRecordPass(ctx, kExportMerge);
    ResetShiftWhenUnsupported(ctx);
    ClearMarginsIfSwitchedOff(ctx);
    ImportApiJobControlItems(ctx, kJobControlRecordItems);
    ReconcileDevmodeRoundTrip(ctx, nullptr);
    SetFieldValue(ctx, kId_qdmUIModeChange, uiModeChange);
    return true;
}

void PrepareApiRecordPass(SettingsContext* ctx, int flags) {
    SetFieldValue(ctx, kId_qdmUIModeChange, 0);
    SetPresentUIMode(ctx, 0);
    ClearUpdateFlags(ctx, kUpdateCustomSizesLoaded);
    if (!(flags & kExportCurrent)) {
        if (flags & kExportDefaults) {
            SetFieldValue(ctx, kId_qdmUseUserMacro, 0);
            SetFieldValue(ctx, kId_qdmUserPrintMacro, 0);
        } else if ((flags & kExportStored) && GetCurrentApiVersion() < kPlanesBelowVersion) {
            ApplyUserMacroPlanes(ctx);
        }
    }
    RecomputePaperLayout(ctx, 1);
}

void ApplyUserMacroPlanes(SettingsContext* ctx) {
    if (GetFieldValue(ctx, kId_qdmUseUserMacro) != 1) return;
    const ULONGLONG macro = GetFieldValue(ctx, kId_qdmUserPrintMacro);
    if (macro < kVal_USERMACRO0 || macro > kVal_USERMACRO7) return;
    ULONGLONG planes[std::size(kPlaneSettings)];
    PushSettingsSnapshot(ctx);
    LoadQualityList(ctx, static_cast<int>(macro - kVal_USERMACRO0));
    for (size_t i = 0; i < std::size(kPlaneSettings); ++i) planes[i] = GetFieldValue(ctx, kPlaneSettings[i]);
    PopSettingsSnapshot(ctx, TRUE);
    for (size_t i = 0; i < std::size(kPlaneSettings); ++i) SetFieldValue(ctx, kPlaneSettings[i], planes[i]);
}

void StampPlatformInfo(SettingsContext* ctx) { SetOsKindByPlatform(ctx); }
