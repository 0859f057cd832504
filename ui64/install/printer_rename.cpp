// The rename of a local printer: everything the driver files per printer in INI
// files is filed under the printer's name, so when the name stored at setup differs
// from the current one the stored state is carried over to the new name. The old
// name's section of the per-printer INI is kept: another printer may still be known
// by it, and the copy must never lose what the old section held.

#include "core/settings/printer_info.h"
#include "core/settings/settings_context.h"
#include "core/settings/wide_text_ops.h"
#include "core/store/ini_files.h"
#include "core/store/paths.h"
#include "core/store/registry_data.h"
#include "platform/heap.h"
#include "ui64/base/driver_values.h"
#include "ui64/base/printer_checks.h"
#include "ui64/install/batch_install.h"
#include "ui64/install/first_use.h"
#include "ui64/install/install_options.h"
#include "ui64/install/printer_keys.h"
#include "ui64/install/printer_rename.h"
#include "ui64/install/setup_holds.h"
#include "ui64/install/setup_scenarios.h"
#include "ui64/sync/server_sync.h"

namespace {

inline constexpr WCHAR kClientNameValue[] = u"ClientName";
// Bytes "ClientName" is read through (a terminator beyond them is kept).
constexpr DWORD kClientNameBytes = 520;
// The first read of the per-printer INI's section that is copied to the new name.
constexpr DWORD kDeviceSectionChars = 30720;
// Package defaults of a rename: all lists, for no particular setup kind.
constexpr DWORD kRenameDefaultsFlags = 16;
constexpr int kRenameSetupKind = -1;

// Carries the printer's stored state from `oldName` (empty: never stored) to the
// current name, with the conversion bit set in the context's mode meanwhile.
void CarryOverToNewName(SettingsContext* ctx, const WCHAR* oldName, const WCHAR* newName) {
    const DWORD savedMode = ctx->working->modeWord;
    ctx->working->modeWord = savedMode | kModeConversionBit;
    WritePrinterPathKeys(ctx, 0, nullptr);
    WCHAR deviceIni[MAX_PATH] = {};
    MakeDataFolderPath(deviceIni, MAX_PATH, kDeviceConfigIniName, ctx);
    if (oldName[0] != 0 && deviceIni[0] != 0)
        CopyWholeIniSection(deviceIni, oldName, deviceIni, newName, kDeviceSectionChars);
    InstallPackageDefaults(kRenameDefaultsFlags, kRenameSetupKind, ctx);
    RepairUserLists(ctx);
    RewriteInstallOptions(newName, ctx);
    ctx->working->modeWord = savedMode;
}

}  // namespace

bool HasClientNameData(HANDLE printer) {
    WCHAR name[kClientNameBytes / sizeof(WCHAR) + 1] = {};
    return ReadPrinterDataValue(printer, name, kClientNameBytes, kClientNameValue) != 0 && name[0] != 0;
}

int ContextHasClientNameData(SettingsContext* ctx) {
    return ctx != nullptr && HasClientNameData(ctx->printer) ? 1 : 0;
}

bool ReportsServerType17(HANDLE printer, const WCHAR* printerName) {
    DWORD type = 0;
    return GetServerTypeOfPrinter(printer, printerName, &type) == 1 && type == kServerTypeFiles;
}

int HandlePrinterRename(SettingsContext* ctx) {
    if (ctx == nullptr || ctx->working == nullptr || IsRemotePrinter(ctx) || ContextHasClientNameData(ctx)) return 0;
    HANDLE printer = ctx->printer;
    WCHAR current[MAX_PATH] = {};
    {
        PrinterInfoHold info(printer, nullptr);
        if (info.name() == nullptr) return 0;
        wtext::CopyCut(current, MAX_PATH, info.name());
    }
    if (ReportsServerType17(printer, current)) return 0;
    // One character more than the read fills keeps the stored name terminated.
    WCHAR stored[kOriginalPrinterNameBytes / sizeof(WCHAR) + 1] = {};
    const bool known = ReadOriginalPrinterNameInto(printer, stored, ctx) != 0;
    if (known && wtext::EqualNoCase(stored, current)) return 0;
    CarryOverToNewName(ctx, known ? stored : u"", current);
    if (WriteInstallStamp(printer, 1, kStampSharedFirst) == 0) return 0;
    StoreOriginalPrinterName(printer);
    StoreDriverName(printer);
    return 1;
}

bool WasPrinterRenamed(HANDLE printer, const PRINTER_INFO_2W* info) {
    if (info == nullptr || IsServerPrinterInfo(info)) return false;
    if (HasClientNameData(printer) || ReportsServerType17(printer, info->pPrinterName)) return false;
    // One more character than the read fills keeps the stored name terminated even
    // when the value fills the whole buffer.
    WCHAR stored[kOriginalPrinterNameBytes / sizeof(WCHAR) + 1] = {};
    if (!ReadOriginalPrinterName(printer, stored)) return true;
    return !wtext::EqualNoCase(stored, info->pPrinterName != nullptr ? info->pPrinterName : u"");
}
