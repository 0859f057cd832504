// Settings files on the dialog side. The reader and the item loop are the core's; the
// dialog side gives them its own steps: checks that tell the user why a file does not
// fit, a job-control refresh before the intake so that the job-control library holds
// what the file brought, the dialog side's intake, and a stamp transfer that takes
// only the stamp members the catalogue already names.

#include "ui64/intake/settings_file_import.h"

#include "core/settings/setting_id_ranges.h"
#include "core/settings/settings_context.h"
#include "core/settings/text_buffers.h"
#include "core/settings/wide_text_ops.h"
#include "core/store/ini_files.h"
#include "core/store/ini_key_names.h"
#include "core/store/job_control.h"
#include "core/store/paths.h"
#include "core/store/printer_sections.h"
#include "core/store/settings_files.h"
#include "platform/heap.h"
#include "ui64/base/interface_paths.h"
#include "ui64/intake/devmode_intake.h"
#include "ui64/intake/job_control_calls.h"
#include "ui64/intake/job_control_side.h"
#include "ui64/messages/message_boxes.h"

namespace {

// The driver INI key, in the language-code section, naming the default settings package.

// After an import the job-control library holds the file's personal values and the
// settings hold the library's user code.
void RefreshJobControlValues(SettingsContext* ctx) {
    OpenJobControl(ctx);
    LoadJobControlValues(ctx, kJobMask_UserCode);
    SaveJobControlValues(ctx, kJobControlPersonalItems);
    CloseJobControl(ctx);
}

int CheckHeaderStep(LPCWSTR path, LPCWSTR section, DWORD flags, SettingsContext* ctx, const char* sectionText,
                    IniTextBuffer* output, DWORD* length, BOOL lenient) {
    const BOOL showMessage = (flags & kQstNotPlain) == 0 ? TRUE : FALSE;
    return dialog_side::CheckSettingsFileHeader(path, section, flags, showMessage, ctx, sectionText, output, length,
                                                lenient);
}

const SettingsFileSteps kDialogSettingsFileSteps = {
    &CheckHeaderStep, &CheckLockedSettingsInFile, &RefreshJobControlValues, &AdoptIncomingDevmode, FALSE, FALSE,
};

// Writes the text copy "ZQ00C172.txt" of the data folder; 0 when the folder cannot be had.
int WriteTextCopy(HANDLE printer, DWORD flags, SettingsContext* ctx) {
    WCHAR path[MAX_PATH] = {};
    if (MakeDataFolderPath(path, MAX_PATH, kDeviceSectionTextFile, ctx)[0] == 0) return 0;
    return TransferSettingsFileItems(printer, path, flags | kQstReservedSection | kQstWrite, ctx);
}

}  // namespace

int ImportSettingsFile(HANDLE printer, const WCHAR* path, DWORD flags, SettingsContext* ctx) {
    return LoadSettingsFileWithSteps(printer, path, flags, ctx, &kDialogSettingsFileSteps);
}

int TransferSettingsFileItems(HANDLE printer, const WCHAR* path, DWORD flags, SettingsContext* ctx) {
    return TransferSettingsSectionWithSteps(printer, path, flags, ctx, &kDialogSettingsFileSteps);
}

int dialog_side::CheckSettingsFileHeader(const WCHAR* path, const WCHAR* section, DWORD flags, BOOL showMessage,
                                         SettingsContext* ctx, const char* sectionText, IniTextBuffer* output,
                                         DWORD* length, BOOL lenient) {
    if (::CheckSettingsFileHeader(path, section, flags, ctx, sectionText, output, length, lenient)) return 1;
    // A quality list's file is rebuilt from its shared copy without asking the user.
    if (showMessage && (flags & kQstQualityList) == 0) ShowWarningWithText(ctx, nullptr, kMessageFileDoesNotFit, path);
    return 0;
}

int CheckLockedSettingsInFile(SettingsContext* ctx, const WCHAR* path, const WCHAR* section, DWORD flags) {
    if (CheckLockedFieldsInFile(ctx, path, section, flags)) return 1;
    ShowWarningWithText(ctx, nullptr, kMessageLockedSettingDiffers, path);
    return 0;
}

int ExportSettingsTextCopy(HANDLE printer, const WCHAR* /*path*/, DWORD flags, SettingsContext* ctx) {
    if (ctx == nullptr || ctx->working == nullptr) return 0;
    if ((flags & ~(kQstNotPlain | kQstWrite)) != 0) return WriteTextCopy(printer, flags, ctx);
    // A plain export is the driver's: its copy is written under the driver name, and
    // the printer's own name comes back afterwards.
    WCHAR printerName[MAX_PATH] = {};
    WCHAR driverName[MAX_PATH] = {};
    wtext::CopyCut(printerName, MAX_PATH, GetPrinterSectionName(ctx));
    wtext::CopyCut(driverName, MAX_PATH, GetDriverSectionName(ctx));
    wtext::CopyCut(ctx->working->printerName, MAX_PATH, driverName);
    const int written = WriteTextCopy(printer, flags, ctx);
    wtext::CopyCut(ctx->working->printerName, MAX_PATH, printerName);
    return written;
}

int SaveDeviceSetupToDefaultQst(SettingsContext* ctx) {
    if (ctx == nullptr) return 1;
    auto* package = static_cast<WCHAR*>(AllocZeroedBuffer(MAX_PATH * sizeof(WCHAR)));
    if (package == nullptr) return 0;
    WCHAR section[kSectionNameLength + 1] = {};
    wtext::CopyCut(section, kSectionNameLength + 1, StoreSettingsLanguageCode(ctx));
    ReadIniString(section, kDefaultPackageKey, u"", package, MAX_PATH, GetDriverIniPath(ctx));
    if (package[0] != 0) {
        ResolveDriverRelativePath(package, MAX_PATH, ctx);
        WriteSettingsFileHeader(package, nullptr, ctx, section, nullptr, FALSE);
        TransferItemRange(package, kQstWrite | kQstDeviceVariant, ctx, section, kIds_High.first, kIds_High.last);
        TransferItemRange(package, kQstWrite | kQstDeviceVariant, ctx, section, kIds_ExtensionLow.first, kIds_ExtensionLow.last);
    }
    GlobalFree(package);
    return 1;
}

int ReadPackageDeviceItems(const WCHAR* path, DWORD flags, SettingsContext* ctx) {
    if (ctx == nullptr) return 1;
    WCHAR section[kSectionNameLength + 1] = {};
    wtext::CopyCut(section, kSectionNameLength + 1,
                   (flags & kQstDeviceVariant) ? StoreSettingsLanguageCode(ctx) : kDeviceSectionName);
    const DWORD read = (flags | kQstRead) & ~kQstWrite;
    TransferItemRange(path, read, ctx, section, kIds_High.first, kIds_High.last);
    TransferItemRange(path, read, ctx, section, kIds_ExtensionLow.first, kIds_ExtensionLow.last);
    return 1;
}
