// Printer setup: the one routine that brings a printer's stored state up to what the
// installed driver expects (folders, package files, install options, printer
// information, per-printer keys, model database, device settings, driver values,
// rights and, for a connection, the server registration and the administrator's
// locks). Every step does what it can; only a context that cannot be built fails it.

#include "ui64/install/printer_setup.h"

#include <cstring>

#include "core/model/node_queries.h"
#include "core/settings/build_switches.h"
#include "core/settings/context_events.h"
#include "core/settings/feature_modules.h"
#include "core/settings/field_access.h"
#include "core/settings/field_catalogue.h"
#include "core/settings/field_helpers.h"
#include "core/settings/platform_checks.h"
#include "core/settings/printer_info.h"
#include "core/settings/setting_id_names.h"
#include "core/settings/settings_context.h"
#include "core/settings/settings_record.h"
#include "core/settings/wide_text_ops.h"
#include "core/store/admin_locks.h"
#include "core/store/device_config.h"
#include "core/store/field_persistence.h"
#include "core/store/file_helpers.h"
#include "core/store/ini_files.h"
#include "core/store/job_control.h"
#include "core/store/locale_probes.h"
#include "core/store/printer_sections.h"
#include "core/store/registry_data.h"
#include "core/store/server_sync.h"
#include "ui64/base/driver_values.h"
#include "ui64/base/lock_data.h"
#include "ui64/base/ui_switches.h"
#include "ui64/install/batch_install.h"
#include "ui64/install/data_folders.h"
#include "ui64/install/expand_programs.h"
#include "ui64/install/install_options.h"
#include "ui64/install/model_database.h"
#include "ui64/install/package_files.h"
#include "ui64/install/printer_keys.h"
#include "ui64/install/setup_versions.h"
#include "ui64/intake/font_table_store.h"
#include "ui64/intake/interface_variants.h"
#include "ui64/intake/job_control_calls.h"
#include "ui64/intake/job_control_side.h"
#include "ui64/intake/settings_contexts.h"
#include "ui64/intake/user_code_side.h"
#include "ui64/intake/write_back.h"
#include "ui64/sync/server_sync.h"

namespace {

// Build levels and skip bits of the setup context.
constexpr WORD kLevelInitialise = 3;
constexpr WORD kLevelOther = 1;
constexpr WORD kSetupSkipBits = 0x300;
constexpr WORD kBuildWithDefaults = 0x400;

// Job-control masks of setup: the identity texts stored once, the personal values a
// new connection starts without (with and without build feature 0; they look swapped,
// but without feature 0 the kinds 9-11 are taken out of every mask, so both name the
// same kinds), and the items a local printer starts empty.
constexpr DWORD kConnectionClearMask = 16542;
constexpr DWORD kConnectionClearMaskNoFeature0 = 30878;
constexpr DWORD kLocalClearMask = 30879;

// A printer connected through the terminal-services print service.
constexpr int kServerServiceConnected = 1;

// The record of context event 49: a module answers 1 to have the model registered.
struct ModelRegistrationEvent {
    ULONGLONG setupKind;
    ULONGLONG answer;
};
static_assert(sizeof(ModelRegistrationEvent) == 16);

// What the kind passed became.
struct SetupRun {
    int kind;           // 0, 1 or 2 after the mapping
    bool upgrade;       // kind 6 was passed
    bool noSync;        // kind 7 was passed
    bool defaults;      // kind 5: the context is built with defaults
};

SetupRun MapSetupKind(int passed) {
    switch (passed) {
        case kSetUpBatchDefault: return {kSetUpDefaultRecord, false, false, true};
        case kSetUpUpgrade: return {kSetUpConnection, true, false, false};
        case kSetUpConnectionNoSync: return {kSetUpConnection, false, true, false};
        default: return {passed, false, false, false};
    }
}

// wdmCustomFunc1 back to its model default, stored with the other custom functions.
void ResetCustomFunction(HANDLE printer, SettingsContext* ctx) {
    SetFieldValue(ctx, kId_wdmCustomFunc1, static_cast<ULONGLONG>(GetItemDefault(kId_wdmCustomFunc1, ctx)));
    SaveStoredFields(printer, ctx, 2, 4);
}

// The old default folder goes once an administrator's custom function asks for it and
// the printer's folder is known to lie elsewhere.
void RemoveOldFolderWhenMoved(HANDLE printer, SettingsContext* ctx, const SetupRun& run) {
    if (!IsNt5OrLater()) return;
    if (GetCustomFuncFlag(ctx, kId_wdmCustomFunc1) == 0 && GetSnapshotFieldValue(ctx, kId_qdmHidden2Func7) == 0)
        return;
    bool moved = false;
    if (run.kind == kSetUpConnection && !run.upgrade) {
        WCHAR folder[MAX_PATH] = {};
        moved = ResolveDataFolderFromPrinterData(printer, u"_QVEXDirectoryClient", folder, MAX_PATH) == 1;
    } else if (run.kind == kSetUpDefaultRecord) {
        WCHAR folder[MAX_PATH] = {};
        moved = ReadDriverRegistryValue(u"_QVEXDirectory", folder, sizeof folder) != 0;
    }
    if (moved) RemoveOldSharedFolder(printer);
}

// The printer's section of the user settings INI, or false without one.
bool UserIniSection(SettingsContext* ctx, const WCHAR** path, const WCHAR** section) {
    *path = GetUserIniPath(ctx);
    *section = GetPrinterSectionName(ctx);
    return *path != nullptr && (*path)[0] != 0 && *section != nullptr && (*section)[0] != 0;
}

// Limits of the chapter list for a model that offers chapters: the list is read with
// a capacity and a tray limit from the printer's section, and a section without them
// would leave the chapter dialog with no row to add. A printer's own values stay.
constexpr int kChapterRows = 100;
constexpr int kChapterTrays = 3;

void WriteChapterLimits(SettingsContext* ctx, const WCHAR* section, const WCHAR* iniPath) {
    if (ctx->modelImage == nullptr || FindItemNodeById(kId_qdmFuncSelectChapter, ctx) == 0) return;
    const struct {
        WORD id;
        int value;
    } limits[] = {{kId_wdmChapterMax, kChapterRows}, {kId_wdmChapterTrayMax, kChapterTrays}};
    for (const auto& limit : limits) {
        const FieldDescriptor* field = FindFieldDescriptor(ctx, limit.id);
        if (field == nullptr || field->valueName == nullptr || ReadIniInt(section, field->valueName, 0, iniPath) > 0)
            continue;
        WCHAR text[12] = {};
        wtext::FormatDecimal(text, 12, static_cast<ULONGLONG>(limit.value));
        WriteIniString(section, field->valueName, text, iniPath);
    }
}

// The package's files and what depends on them having been put in place.
void InstallPackageSteps(SettingsContext* ctx, const SetupRun& run, bool packInstall) {
    if (InstallPackageFiles(ctx, 0) == 0) return;  // no memory: none of the steps below
    ResetJobControlFlags(ctx);
    ExportJobControlItems(ctx, kJobControlIdentityMask);
    const bool newConnection = run.kind == kSetUpConnection && !run.upgrade;
    if (newConnection) {
        OpenJobControl(ctx);
        ClearAndSaveJobControlValues(ctx, IsFeatureCompiledIn(ctx, kFeatureAuthentication)
                                              ? kConnectionClearMask
                                              : kConnectionClearMaskNoFeature0);
        CloseJobControl(ctx);
    }
    const bool batchOpen = HasBatchSettingsForContext(ctx);
    if (batchOpen) OpenJobControl(ctx);
    if (!(PrepareBatchInstall(ctx) && RunBatchInstall(0, ctx, run.upgrade ? 1 : 0))) {
        InstallPackageDefaults(0, run.kind, ctx);
        packInstall = false;
    }
    ApplyInstallUserCodeGated(ctx);
    WritePrinterPathKeys(ctx, 0, nullptr);
    const WCHAR* iniPath = nullptr;
    const WCHAR* section = nullptr;
    if (UserIniSection(ctx, &iniPath, &section)) {
        if (packInstall) WriteIniString(section, u"PackInstallDone", u"1", iniPath);
        if (newConnection)
            WriteIniString(section, kInstallVersionKey, ctx->modelRecord->slots[kSlotModelFileVersion].text, iniPath);
        WriteChapterLimits(ctx, section, iniPath);
    }
    if (run.kind != kSetUpConnection) {
        if (!IsRemotePrinter(ctx)) RegisterModelInDatabase(ctx);
    } else {
        ModelRegistrationEvent asked{static_cast<ULONGLONG>(run.kind), 0};
        DispatchContextEvent(ctx, kEventPrinterSetup49, &asked);
        if (asked.answer == 1) RegisterModelInDatabase(ctx);
    }
    if (batchOpen) CloseJobControl(ctx);
}

// The steps only a local printer's setup takes (kinds 0 and 1).
void LocalPrinterSteps(HANDLE printer, SettingsContext* ctx) {
    if (IsFeatureCompiledIn(ctx, kFeaturePrintNotification)) ReadPrintNotificationSupport(ctx, 0);
    SetUserCodeProviderModeGated(ctx);
    ClearJobControlItems(ctx, kLocalClearMask);
    if (GetServerServiceConnectionState(ctx) == kServerServiceConnected) {
        SaveDefaultFontLists(printer, ctx);
    } else {
        SaveDeviceSettingsWithDefaultFonts(printer, ctx);
    }
    if (IsFeatureCompiledIn(ctx, kFeatureAdminLocks) && GetLockInfoValue(ctx) != 0 && IsDefaultLocked(ctx) &&
        ctx->working != nullptr && ctx->working->lockDefaults != nullptr) {
        std::memcpy(ctx->working->lockDefaults, ctx->settings, GetSettingsBufferSize());
        SaveLockDefaultData(printer, ctx);
    }
    WriteDriverFileNames(printer, ctx);
    WriteBidiFlagPrinterData(printer, 0, ctx);
    WriteBidiExFlagPrinterData(printer, 0);
    WriteBidiFuncPrinterData(printer, 0, ctx);
}

// The administrator's locks a new connection takes from its printer data.
void LoadConnectionLocks(HANDLE printer, SettingsContext* ctx) {
    LoadPackedLockGroup(printer, ctx, kId_qdmLock000InfoBitDefault);
    LoadPackedLockGroup(printer, ctx, kId_qdmLock001InfoBitColor);
    if (FieldDescriptor* field = FindFieldDescriptor(ctx, kId_qdmLockDstResolutionBoth))
        LoadFieldFromPrinterData(printer, ctx, field, kLoadPlain, nullptr);
    ApplyLockedValues(printer, ctx);
    DispatchContextEvent(ctx, kEventResolutionLockToQualityLists, nullptr);
    DispatchContextEvent(ctx, kEventLocksToPresets, nullptr);
}

}  // namespace

int SetUpPrinter(HANDLE printer, DEVMODEW* record, int kind) {
    const SetupRun run = MapSetupKind(kind);
    WORD buildWord = static_cast<WORD>((kind == kSetUpInitialise ? kLevelInitialise : kLevelOther) | kSetupSkipBits);
    if (run.defaults) buildWord |= kBuildWithDefaults;
    SettingsContext* ctx = CreateSettingsContextLevel(printer, printer, nullptr, buildWord, kModeOtherEntryPoints);
    if (ctx == nullptr) return 0;
    // The spooler asks for the default record of a printer that may long have been
    // configured: the device configuration its printer data holds (the output tray
    // names, the installed units) is the base this setup saves back, so building the
    // default never replaces it with defaults. A batch setup (kind 5) starts from
    // defaults on purpose.
    if (run.kind == kSetUpDefaultRecord && !run.defaults) LoadStoredFields(printer, ctx, 2, kLoadPlain);

    ApplyDataFolderSettingsFromDriverIni(printer, ctx);
    ApplyDataFolderSettingsFromBatchIni(printer, ctx);
    if (IsNt5OrLater()) CreateSharedDataFolder(printer);
    ResetCustomFunction(printer, ctx);
    RemoveOldFolderWhenMoved(printer, ctx, run);
    const WCHAR* section = GetPrinterSectionName(ctx);
    const bool packInstall = HasBatchSettingsForName(section);
    RunExpandPrograms(ctx);
    SetOSKind(ctx, IsNt5OrLater() ? 2 : 1);
    if (run.kind != kSetUpConnection) WriteHelpFileName(ctx);
    ApplyInstallOptions(section, ctx);
    WritePrinterInformation(printer, 0, 0, ctx);
    if (run.kind != kSetUpConnection) {
        StoreOriginalPrinterName(printer);
        StoreDriverName(printer);
        EnsureDefaultFontTable(printer, ctx);
    }
    DeleteBidiSettingsSection(ctx);
    InstallPackageSteps(ctx, run, packInstall);
    RepairUserLists(ctx);
    DispatchContextEvent(ctx, kEventPrinterSetup48, nullptr);
    if (run.kind == kSetUpDefaultRecord || run.kind == kSetUpInitialise) LocalPrinterSteps(printer, ctx);
    if (!run.upgrade) WriteLogSettings(run.kind != kSetUpConnection, ctx);
    if (run.kind == kSetUpDefaultRecord && record != nullptr) {
        InitEnvironmentFlags(ctx);
        std::memcpy(record, ctx->settings, GetDevmodeTotalSize());
    }
    SecureSharedDataFolder(ctx);
    if (!run.upgrade && IsBuildSwitchOn(kSwitchHxService)) {
        if (run.kind == kSetUpInitialise) {
            SyncWithPrintServer(kSwitchHxService, ctx);
        } else if (run.kind == kSetUpConnection && !run.noSync &&
                   GetServerServiceConnectionState(ctx) == kServerServiceConnected) {
            ClearServerRegistration(ctx);
        }
    }
    if (IsFeatureCompiledIn(ctx, kFeatureAdminLocks) && run.kind == kSetUpConnection && !run.upgrade &&
        IsRemotePrinter(ctx))
        LoadConnectionLocks(printer, ctx);
    ReleaseSettingsContextKind(ctx, 1);
    return 1;
}
