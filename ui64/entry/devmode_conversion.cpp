// The spooler's settings-record conversions: a record into the current or the older
// layout, and the driver's default record. Asking for either is also how the spooler
// first meets a printer after installing or upgrading the driver, so the same body
// sets up the printer's stored settings or upgrades them on the way.

#include "ui64/entry/devmode_conversion.h"

#include <cstring>
#include <string_view>

#include "core/model/node_queries.h"
#include "core/settings/build_switches.h"
#include "core/settings/core_locks.h"
#include "core/settings/field_access.h"
#include "core/settings/field_helpers.h"
#include "core/settings/intake/admin_default_sync.h"
#include "core/settings/intake/default_settings.h"
#include "core/settings/intake/public_fields.h"
#include "core/settings/modules/chapters_module.h"
#include "core/settings/printer_info.h"
#include "core/settings/setting_id_names.h"
#include "core/settings/settings_context.h"
#include "core/settings/settings_record.h"
#include "core/settings/text_buffers.h"
#include "core/store/field_persistence.h"
#include "core/store/ini_files.h"
#include "core/store/locale_probes.h"
#include "platform/files.h"
#include "platform/heap.h"
#include "platform/system.h"
#include "ui64/base/driver_values.h"
#include "ui64/base/printer_checks.h"
#include "ui64/base/ui_switches.h"
#include "ui64/entry/entry_bodies.h"
#include "ui64/install/batch_install.h"
#include "ui64/install/data_folders.h"
#include "ui64/install/first_use.h"
#include "ui64/install/model_database.h"
#include "ui64/install/package_files.h"
#include "ui64/install/printer_keys.h"
#include "ui64/install/printer_setup.h"
#include "ui64/install/setup_scenarios.h"
#include "ui64/intake/devmode_intake.h"
#include "ui64/intake/environment_bytes.h"
#include "ui64/intake/job_control_side.h"
#include "ui64/intake/settings_contexts.h"
#include "ui64/sync/server_sync.h"

namespace {

constexpr DWORD kPrinterAllAccess = PRINTER_ALL_ACCESS;
constexpr WORD kSetupBuildWord = 0x300;
constexpr WORD kRemoteDefaultBuildWord = 0x1B00;
constexpr DWORD kSetupContextMode = kModeOtherEntryPoints;
constexpr DWORD kInstallFilesFlags = 4096;
constexpr DWORD kSaveSetupFlags = 0x80000004;
constexpr DWORD kServerTypeClient = 17;

// Setup kinds of SetUpPrinter and install kinds of the install stamp.
enum : int { kSetUpDefault = 0, kSetUpInitialise = 1, kSetUpBatch = 5 };
enum : int { kStampInitialised = 1, kStampUpgraded = 2, kStampBatch = 3 };

// What a body holds until it returns: every path lets go of it the same way.
struct ConversionHold {
    HANDLE printer = nullptr;
    SettingsContext* ctx = nullptr;
    BYTE* buffer = nullptr;
    WCHAR* path = nullptr;

    ~ConversionHold() {
        // The context was created on the printer handle, so it is released before that handle is
        // closed.
        if (ctx != nullptr) ReleaseSettingsContextKind(ctx, kReleaseDestroy);
        if (printer != nullptr) ClosePrinter(printer);
        EndDevmodeConversion();
        if (buffer != nullptr) GlobalFree(buffer);
        if (path != nullptr) GlobalFree(path);
    }
};

// Returns null when the printer can't be opened with the requested access. The caller owns the
// handle and normally stores it in the hold, which closes it.
HANDLE OpenWithAccess(const WCHAR* name, DWORD access) {
    PRINTER_DEFAULTSW defaults{nullptr, nullptr, access};
    HANDLE printer = nullptr;
    return OpenPrinterW(name, &printer, &defaults) ? printer : nullptr;
}

// A caller's record as a whole settings buffer: as many of its stated bytes as fit,
// zeros behind, so the version and upgrade steps, which read at fixed places of a
// whole buffer, read nothing outside what the caller gave. Null without memory.
BYTE* PaddedCopy(const DEVMODEW* record) {
    auto* copy = static_cast<BYTE*>(AllocZeroedBuffer(GetSettingsBufferSize()));
    if (copy == nullptr || record == nullptr) return copy;
    // Both sizes are 16-bit, so their sum fits a UINT. If the total size were 2000, a record
    // stating 220 + 1000 would have 1220 bytes copied, and one stating 220 + 5000 would be cut to
    // 2000.
    UINT bytes = static_cast<UINT>(record->dmSize) + record->dmDriverExtra;
    if (bytes > GetDevmodeTotalSize()) bytes = GetDevmodeTotalSize();
    std::memcpy(copy, record, bytes);
    return copy;
}

// The context's record into the caller's output of its own sizes.
void CopyContextRecordOut(const SettingsContext* ctx, DEVMODEW* out) {
    CopyDevmodeLegacy(reinterpret_cast<const DEVMODEW*>(ctx->settings), out);
}

void ResetCustomFunction1(SettingsContext* ctx) {
    SetFieldFromModelValue(ctx, kId_wdmCustomFunc1, static_cast<DWORD>(GetItemDefault(kId_wdmCustomFunc1, ctx)));
}

// The driver's default record for a printer already set up (or on a server).
BOOL WriteDefaultRecord(ConversionHold& hold, DEVMODEW* out) {
    hold.ctx = CreateSettingsContextLevel(hold.printer, hold.printer, nullptr, kRemoteDefaultBuildWord,
                                          kSetupContextMode);
    if (hold.ctx == nullptr) return FALSE;
    BuildDefaultSettings(hold.ctx);
    // Copies the full total size without looking at the sizes stated in the output.
    // ConvertDevmodeCore has already refused a buffer smaller than that total for this mode.
    std::memcpy(out, hold.ctx->settings, GetDevmodeTotalSize());
    return TRUE;
}

// The server's record for a new connection, taken into the output by its version.
BOOL TakeServerRecord(ConversionHold& hold, const WCHAR* name, DEVMODEW* out, DWORD* serverType) {
    hold.buffer = static_cast<BYTE*>(AllocZeroedBuffer(GetSettingsBufferSize()));
    if (hold.buffer == nullptr) return FALSE;
    hold.ctx = CreateSettingsContextLevel(hold.printer, hold.printer, nullptr, kSetupBuildWord, kSetupContextMode);
    if (hold.ctx == nullptr) return FALSE;
    // A failed fetch is not an error: the output keeps what SetUpPrinter left in it, and the
    // function still returns TRUE. FALSE comes only from missing memory or a missing context.
    if (FetchServerDevmode(hold.ctx, hold.buffer, serverType)) {
        // Version 1 is converted and upgraded before it reaches the output, version 2 is ignored
        // so the output stays as it was, and any other answer is copied as it stands.
        switch (CheckDevmodeVersion(hold.buffer)) {
            case 1: {
                LONG size = static_cast<LONG>(GetDevmodeTotalSize());
                auto* record = reinterpret_cast<DEVMODEW*>(hold.ctx->settings);
                // The context's own record is the target, so its stated sizes decide the layout,
                // and size only has to be at least their sum.
                if (ConvertDevmodeCore(name, reinterpret_cast<const DEVMODEW*>(hold.buffer), record, &size,
                                       kConvertCurrent) == 1) {
                    // The order matters: the area offsets are written once the converted record is
                    // in place, then the upgrade reads the old bytes from the buffer, and only the
                    // adopted result is copied out. UpgradeFromOlderRecord keeps the same order.
                    WriteAreaOffsets(hold.ctx->settings);
                    UpgradeOldDevmode(hold.buffer, hold.ctx);
                    AdoptIncomingDevmode(hold.ctx, nullptr, kAdoptAfterSetup);
                    std::memcpy(out, hold.ctx->settings, GetDevmodeTotalSize());
                }
                break;
            }
            case 2: break;
            default: std::memcpy(out, hold.buffer, GetDevmodeTotalSize()); break;
        }
    }
    ReleaseSettingsContextKind(hold.ctx, kReleaseDestroy);
    // Null stops the hold's destructor from releasing the context a second time.
    hold.ctx = nullptr;
    return TRUE;
}

// Mode 4 with room for the record: the driver's default record, setting the
// printer up first when it is local and has not been.
BOOL DriverDefaultRecord(ConversionHold& hold, LPWSTR name, DEVMODEW* out) {
    hold.printer = OpenWithAccess(name, kPrinterReadAccess);
    // The first handle has read access only, which is enough to learn whether the printer is
    // remote. A local printer is reopened with full access because it may have to be set up; if
    // that fails, the hold has null and the conversion returns FALSE.
    if (hold.printer != nullptr && !IsRemotePrinterHandle(hold.printer)) {
        ClosePrinter(hold.printer);
        hold.printer = OpenWithAccess(name, kPrinterAllAccess);
    }
    if (hold.printer == nullptr) return FALSE;
    BeginDevmodeConversion();
    const bool remote = IsRemotePrinterHandle(hold.printer) != 0;
    // A remote printer is never set up from here. A local one skips the setup only when both signs
    // are present: the batch-install mark and a default record in the spooler. If either is
    // missing, the setup below runs.
    if (remote || (IsBatchInstallDoneSet(hold.printer, nullptr) && HasPrinterDefaultDevmode(hold.printer)))
        return WriteDefaultRecord(hold, out);

    AcquireSettingsMutex(nullptr);
    BeginDevmodeConversion();
    const int setUp = SetUpPrinter(hold.printer, out, kSetUpDefault);
    // The mutex covers only SetUpPrinter and is released before its result is tested, so a failed
    // setup doesn't leave it held.
    ReleaseSettingsMutex(nullptr);
    if (!setUp) return FALSE;
    // Pairs with the second BeginDevmodeConversion above; the one made before the remote test is
    // ended by the hold's destructor.
    EndDevmodeConversion();
    DWORD serverType = 0;
    // With the switch off, the server is not asked and serverType stays 0, so the scope below
    // depends on the name alone.
    if (IsBuildSwitchOn(kSwitchHxService) && !TakeServerRecord(hold, name, out, &serverType)) return FALSE;
    const bool client = std::u16string_view(name).find(u"\\Client") != std::u16string_view::npos;
    // Scope 0 applies when the name contains \Client or the server reported type 17; every other
    // printer is stamped with scope 2.
    const int scope = client || serverType == kServerTypeClient ? 0 : 2;
    return WriteInstallStamp(hold.printer, kStampInitialised, scope) ? TRUE : FALSE;
}

// The upgrade of an older record's printer: package files, stored settings and the
// record converted to this version.
void UpgradeFromOlderRecord(SettingsContext* ctx, HANDLE printer, const BYTE* input, DEVMODEW* out, bool remote) {
    // Remote printers skip the model reload, here and in the plain refresh branch of
    // SetUpAfterConversion.
    if (!remote) ReloadModelIfDatabaseChanged(ctx);
    if (out != nullptr) {
        // By now ConvertDevmodeCore has filled the caller's output, so that converted record
        // becomes the context's starting settings.
        CopyDevmodeLegacy(out, reinterpret_cast<DEVMODEW*>(ctx->settings));
        WriteAreaOffsets(ctx->settings);
    }
    InstallPackageFiles(ctx, kInstallFilesFlags);
    EnsureChapterSettingsLoaded(ctx);
    // The model's default for this field goes in before SaveStoredFields, so the default is what
    // gets stored and not a value carried over from the older record.
    ResetCustomFunction1(ctx);
    SaveStoredFields(printer, ctx, 2, kSaveSetupFlags);
    // Reads the padded copy of the caller's original record, not the converted one, because the
    // upgrade needs the old layout.
    UpgradeOldDevmode(input, ctx);
    if (IsFeatureCompiledIn(ctx, kFeaturePrintNotification)) ReadPrintNotificationSupport(ctx, 1);
    AdoptIncomingDevmode(ctx, nullptr, kAdoptAfterSetup);
    RefreshListsAfterInstall(printer, ctx);
    // The output is written a second time, now with the upgraded and adopted settings in place of
    // the plain conversion.
    if (out != nullptr) CopyContextRecordOut(ctx, out);
    WritePrinterInformation(printer, 0, 1, ctx);
    SecureSharedDataFolder(ctx);
    // The administrator defaults are synchronised last, when the upgraded settings are complete,
    // and only if admin locks are compiled in, lock information is present and the default is
    // locked.
    if (IsFeatureCompiledIn(ctx, kFeatureAdminLocks) && GetLockInfoValue(ctx) != 0 && IsDefaultLocked(ctx))
        SyncAdminDefaults(ctx);
}

// Mode 1 after the record was converted: the setup or upgrade work the record's
// version calls for, on a printer this user has set up.
BOOL SetUpAfterConversion(ConversionHold& hold, LPWSTR name, const DEVMODEW* in, DEVMODEW* out) {
    BYTE* input = PaddedCopy(in);
    if (input == nullptr) return FALSE;
    hold.buffer = input;
    // The version is taken from the caller's input, since the output has already been converted
    // and no longer shows how old the record was. It picks the branch below unless batch settings
    // exist.
    const int version = CheckDevmodeVersion(input);
    // No handle exists yet, so the name decides whether the printer is remote, and a remote one is
    // asked only for read access.
    hold.printer = OpenWithAccess(name, IsRemotePrinterName(name) ? kPrinterReadAccess : kPrinterAllAccess);
    if (hold.printer == nullptr) return FALSE;
    hold.path = static_cast<WCHAR*>(AllocZeroedBuffer(MAX_PATH * sizeof(WCHAR)));
    // When the printer's INI file name is known but the file does not exist, the work ends with
    // TRUE, because the record itself is already converted. If the path buffer or the name can't
    // be had, the setup goes on.
    if (hold.path != nullptr && GetIniFileNameForPrinter(hold.path, nullptr, 1, hold.printer) &&
        GetFileAttributesW(hold.path) == INVALID_FILE_ATTRIBUTES)
        return TRUE;

    BeginDevmodeConversion();
    hold.ctx = CreateSettingsContextLevel(hold.printer, hold.printer, nullptr, kSetupBuildWord, kSetupContextMode);
    if (hold.ctx == nullptr) return FALSE;
    SettingsContext* ctx = hold.ctx;
    SyncJobControlAfterInstall(ctx);
    StoreOriginalPrinterName(hold.printer);
    const bool remote = IsRemotePrinterHandle(hold.printer) != 0;
    int kind;
    // Batch settings, found by printer name or in the package, take precedence over the record's
    // version: even a version 1 record then goes through the batch setup instead of the upgrade.
    if (HasBatchSettingsForName(name) || HasPackageBatchSettings(name, hold.printer)) {
        if (!SetUpPrinter(hold.printer, out, kSetUpBatch)) return FALSE;
        kind = kStampBatch;
    } else if (version == 1) {
        UpgradeFromOlderRecord(ctx, hold.printer, input, out, remote);
        kind = kStampUpgraded;
    } else if (version == 2) {
        if (!SetUpPrinter(hold.printer, out, kSetUpInitialise)) return FALSE;
        if (out != nullptr) {
            // For a version 2 record the converted content is replaced: the context is rebuilt
            // from the defaults after the setup, and these go to the caller.
            BuildDefaultSettings(ctx);
            if (IsFeatureCompiledIn(ctx, kFeaturePrintNotification)) ReadPrintNotificationSupport(ctx, 0);
            CopyContextRecordOut(ctx, out);
        }
        kind = kStampInitialised;
    } else {
        // For any other version the caller's output stays as ConvertDevmodeCore wrote it; only
        // package files, printer information and stored fields are refreshed.
        if (!remote) ReloadModelIfDatabaseChanged(ctx);
        InstallPackageFiles(ctx, kInstallFilesFlags);
        WritePrinterInformation(hold.printer, 0, 1, ctx);
        ResetCustomFunction1(ctx);
        SaveStoredFields(hold.printer, ctx, 2, kSaveSetupFlags);
        SecureSharedDataFolder(ctx);
        kind = kStampUpgraded;
    }
    EndDevmodeConversion();
    // The stamp comes last, so a setup that failed earlier leaves none, and its own success is the
    // result of the whole conversion.
    return WriteInstallStamp(hold.printer, kind, 0) ? TRUE : FALSE;
}

}  // namespace

// Returns 1 when a record was written, 0 on failure with the last error set, and 2 when no record
// was written and the caller has to supply it. ConvertDevModeBody acts on 2 only for the driver
// default, so an unknown mode ends as FALSE.
int ConvertDevmodeCore(const WCHAR* /*printerName*/, const DEVMODEW* in, DEVMODEW* out, LONG* size, DWORD mode) {
    if (size == nullptr) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    const auto total = static_cast<LONG>(GetDevmodeTotalSize());
    switch (mode) {
        case kConvertCurrent: {
            if (out != nullptr) {
                // In this mode the caller chooses the layout: dmSize and dmDriverExtra of the
                // output must be filled in beforehand. With 220 + 1000 stated there, *size must be
                // at least 1220, and 1220 is reported back.
                const LONG outBytes = static_cast<LONG>(out->dmSize) + out->dmDriverExtra;
                if (*size >= outBytes && CopyDevmodeLegacy(in, out) > 0) {
                    *size = outBytes;
                    return 1;
                }
            }
            SetLastError(ERROR_INVALID_PARAMETER);
            return 0;
        }
        case kConvert351: {
            const LONG needed = kLegacyPublicSize + static_cast<LONG>(GetDevmodePrivateSize());
            // A null or short output is the usual size query: the needed byte count goes into
            // *size, and the caller can try again with a large enough buffer.
            if (out == nullptr || *size < needed) {
                *size = needed;
                SetLastError(ERROR_INSUFFICIENT_BUFFER);
                return 0;
            }
            // The header of the output is written before the copy because CopyDevmodeLegacy works
            // to the sizes stated in its target.
            out->dmSpecVersion = kLegacySpecVersion;
            out->dmSize = kLegacyPublicSize;
            out->dmDriverVersion = kLegacyDriverVersion;
            out->dmDriverExtra = static_cast<WORD>(GetDevmodePrivateSize());
            if (CopyDevmodeLegacy(in, out) > 0) {
                *size = needed;
                return 1;
            }
            SetLastError(ERROR_INVALID_PARAMETER);
            return 0;
        }
        case kConvertDriverDefault:
            if (out == nullptr || *size < total) {
                *size = total;
                SetLastError(ERROR_INSUFFICIENT_BUFFER);
                return 0;
            }
            *size = total;
            return 2;
        default: return 2;
    }
}

BOOL ConvertDevModeBody(LPWSTR printerName, DEVMODEW* in, DEVMODEW* out, LONG* outSize, DWORD mode) {
    ConversionHold hold;
    const int result = ConvertDevmodeCore(printerName, in, out, outSize, mode);
    if (mode == kConvertDriverDefault && result == 2) return DriverDefaultRecord(hold, printerName, out);
    // The setup work follows only a successful conversion to the current layout; a conversion to
    // the older layout returns its result directly and touches no printer.
    if (mode == kConvertCurrent && result == 1) return SetUpAfterConversion(hold, printerName, in, out);
    return result == 1 ? TRUE : FALSE;
}

// Returns -1 without an output, 0 without a record or when the copy fails, and 1 when the output
// was written.
int CopyDevmodeForOutput(const DEVMODEW* record, const DEVMODEW* in, DEVMODEW* out) {
    if (out == nullptr) return -1;
    if (record == nullptr) return 0;
    if (in == nullptr) {
        // Without an input record there is no caller layout to respect, so the record goes out at
        // its full stated size, and the output must have room for that.
        std::memcpy(out, record, static_cast<size_t>(record->dmSize) + record->dmDriverExtra);
        return 1;
    }
    // Public and private parts are judged separately, each taking the smaller size together with
    // the version that belongs to it. With an input of 156 + 2000 and a record of 220 + 1000, the
    // output gets 156 with the input's spec version and 1000 with the record's driver version.
    const bool smallerPublic = in->dmSize < record->dmSize;
    out->dmSpecVersion = smallerPublic ? in->dmSpecVersion : record->dmSpecVersion;
    out->dmSize = smallerPublic ? in->dmSize : record->dmSize;
    const bool smallerPrivate = in->dmDriverExtra < record->dmDriverExtra;
    out->dmDriverVersion = smallerPrivate ? in->dmDriverVersion : record->dmDriverVersion;
    out->dmDriverExtra = smallerPrivate ? in->dmDriverExtra : record->dmDriverExtra;
    return CopyDevmodeLegacy(record, out) > 0 ? 1 : 0;
}

bool HasPrinterDefaultDevmode(HANDLE printer) {
    auto* info = static_cast<PRINTER_INFO_2W*>(AllocPrinterInfo(printer, 2));
    if (info == nullptr) return false;
    // The answer is taken before the block is freed, because pDevMode is a field of that block. A
    // failed query counts as having no default record, which sends DriverDefaultRecord into the
    // setup for a local printer.
    const bool has = info->pDevMode != nullptr;
    GlobalFree(info);
    return has;
}
