// Driver values in printer data and the registry. The graphics library reads the log
// and help file names back, the core takes the resources' language from the help
// file name and the rename check compares the stored printer name; the other values
// are written for tools outside the driver and never read here.

#include "ui64/base/driver_values.h"

#include "core/settings/printer_info.h"
#include "core/settings/settings_context.h"
#include "core/settings/text_buffers.h"
#include "core/settings/wide_text_ops.h"
#include "core/store/ini_files.h"
#include "core/store/paths.h"
#include "core/store/registry_data.h"
#include "platform/heap.h"
#include "platform/registry.h"
#include "platform/spooler.h"

namespace {

// Bytes of "LogFileDirectory" read to learn whether it is set.
constexpr DWORD kLogFolderReadBytes = 520;

// Byte size of a terminated wide text.
DWORD TerminatedBytes(const WCHAR* text) { return static_cast<DWORD>(wtext::Length(text) + 1) * sizeof(WCHAR); }

const WCHAR* ModelText(const SettingsContext* ctx, int slot) {
    return ctx != nullptr && ctx->modelRecord != nullptr ? ctx->modelRecord->slots[slot].text : nullptr;
}

// The file-name part of the driver information's driver path (`help` false) or help
// file into `buffer`; false without information, without a backslash or when it
// does not fit.
bool CopyDriverFileBaseName(SettingsContext* ctx, bool help, WCHAR* buffer, DWORD size) {
    if (ctx == nullptr || buffer == nullptr || size == 0) return false;
    auto* info = static_cast<DRIVER_INFO_3W*>(AllocPrinterDriverInfo(ctx->printer, 3));
    if (info == nullptr) return false;
    const WCHAR* path = help ? info->pHelpFile : info->pDriverPath;
    const WCHAR* slash = nullptr;
    for (const WCHAR* c = path; c != nullptr && *c != 0; ++c)
        if (*c == u'\\') slash = c;
    const bool copied = slash != nullptr && wtext::Copy(buffer, static_cast<int>(size), slash + 1) != 0;
    GlobalFree(info);
    return copied;
}

// Writes the file-name part of the driver path or help file as `valueName`.
int WriteDriverFileBaseName(SettingsContext* ctx, bool help, const WCHAR* valueName) {
    WCHAR name[MAX_PATH] = {};
    if (!CopyDriverFileBaseName(ctx, help, name, MAX_PATH)) return 0;
    WritePrinterDataString(ctx->printer, name, TerminatedBytes(name), valueName);
    return 1;
}

// Writes the printer's name or driver name of its level-2 information with its zero.
bool StorePrinterInfoText(HANDLE printer, bool driverName, const WCHAR* valueName) {
    auto* info = static_cast<PRINTER_INFO_2W*>(AllocPrinterInfo(printer, 2));
    if (info == nullptr) return false;
    const WCHAR* text = driverName ? info->pDriverName : info->pPrinterName;
    const bool written = text != nullptr && WritePrinterDataString(printer, text, TerminatedBytes(text), valueName);
    GlobalFree(info);
    return written;
}

}  // namespace

// "SPLUserModePrinterDriver" and "DriverIniFileName" from the model's output-module and
// user-INI names; 1 when both were written. The other two file names follow and do
// not count.
int WriteDriverFileNames(HANDLE printer, SettingsContext* ctx) {
    const WCHAR* outputModule = ModelText(ctx, 3);
    const WCHAR* userIni = ModelText(ctx, kSlotUserIniName);
    // These two are read by tools that take the bytes as they are: no terminating zero.
    const bool first = outputModule != nullptr &&
                       WritePrinterDataString(printer, outputModule,
                                              static_cast<DWORD>(wtext::Length(outputModule)) * sizeof(WCHAR),
                                              kOutputModuleFileValue);
    const bool second = userIni != nullptr &&
                        WritePrinterDataString(printer, userIni,
                                               static_cast<DWORD>(wtext::Length(userIni)) * sizeof(WCHAR),
                                               kDriverIniFileValue);
    WriteGraphicsFileName(ctx);
    WriteConstraintFileName(ctx);
    return first && second ? 1 : 0;
}

int WriteGraphicsFileName(SettingsContext* ctx) { return WriteDriverFileBaseName(ctx, false, kGraphicsFileValue); }

int WriteHelpFileName(SettingsContext* ctx) { return WriteDriverFileBaseName(ctx, true, kHelpFileNameValue); }

int WriteConstraintFileName(SettingsContext* ctx) {
    if (ctx == nullptr) return 0;
    WCHAR name[kConstraintFileNameLength + 1] = {};
    ReadIniString(kDriversFileNameSection, kConstraintFileValue, u"", name, kConstraintFileNameLength + 1,
                  GetDriverIniPath(ctx));
    return WritePrinterDataString(ctx->printer, name, TerminatedBytes(name), kConstraintFileValue) ? 1 : 0;
}

bool WriteLogSettings(bool writeLogName, SettingsContext* ctx) {
    EnsurePrintLogDefaults(ctx);
    if (!writeLogName) return true;
    WCHAR driverFile[MAX_PATH] = {};
    WCHAR logName[MAX_PATH] = {};
    if (!CopyDriverFileBaseName(ctx, false, driverFile, MAX_PATH) ||
        !ReplaceFileExtension(logName, MAX_PATH, driverFile, u"log"))
        return false;
    WritePrinterDataString(ctx->printer, logName, TerminatedBytes(logName), kLogFileNameValue);
    return true;
}

int EnsurePrintLogDefaults(SettingsContext* /*ctx*/) {
    auto* folder = static_cast<WCHAR*>(AllocZeroedBuffer(kLogFolderReadBytes + sizeof(WCHAR)));
    if (folder == nullptr) return 0;
    if (!ReadMachineRegistryValue(kPrintLogRegistryKey, kLogFileDirectoryValue, folder, kLogFolderReadBytes) ||
        folder[0] == 0) {
        WCHAR seeded[MAX_PATH] = {};
        if (BuildWindowsDirectoryPath(seeded, MAX_PATH, kDefaultLogFolder)[0] != 0)
            WriteMachineRegistryValue(kPrintLogRegistryKey, kLogFileDirectoryValue, seeded, TerminatedBytes(seeded),
                                      REG_SZ);
    }
    GlobalFree(folder);
    // Any size an administrator chose stands; only a missing one is seeded.
    DWORD size = 0;
    HKEY key = nullptr;
    bool present = false;
    if (RegOpenKeyExW(HKEY_LOCAL_MACHINE, kPrintLogRegistryKey, 0, KEY_QUERY_VALUE | KEY_WOW64_64KEY, &key) ==
        ERROR_SUCCESS) {
        DWORD bytes = 0;
        present = RegQueryValueExW(key, kMaxLogFileSizeValue, nullptr, nullptr, nullptr, &bytes) == ERROR_SUCCESS;
        RegCloseKey(key);
    }
    if (!present) {
        size = kDefaultMaxLogFileSize;
        WriteMachineRegistryValue(kPrintLogRegistryKey, kMaxLogFileSizeValue, &size, sizeof(size), REG_DWORD);
    }
    return 1;
}

int StoreOriginalPrinterName(HANDLE printer) {
    return StorePrinterInfoText(printer, false, kOriginalPrinterNameValue) ? 1 : 0;
}

bool StoreDriverName(HANDLE printer) { return StorePrinterInfoText(printer, true, kDriverNameValue); }

int ReadOriginalPrinterName(HANDLE printer, WCHAR* buffer) {
    if (buffer == nullptr) return 0;
    return ReadPrinterDataValue(printer, buffer, kOriginalPrinterNameBytes, kOriginalPrinterNameValue);
}

int ReadOriginalPrinterNameInto(HANDLE printer, WCHAR* buffer, SettingsContext* ctx) {
    if (buffer != nullptr) return ReadOriginalPrinterName(printer, buffer);
    if (ctx == nullptr || ctx->working == nullptr) return 0;
    WCHAR name[kOriginalPrinterNameBytes / sizeof(WCHAR)] = {};
    if (!ReadOriginalPrinterName(printer, name)) return 0;
    // The section name holds 260 characters: a longer stored name is cut, never run over.
    wtext::CopyCut(ctx->working->printerName, MAX_PATH, name);
    return 1;
}

int ReadHelpFileNameData(WCHAR* buffer, DWORD size, HANDLE printer) {
    if (buffer == nullptr || size == 0) return 0;
    return ReadPrinterDataValue(printer, buffer, size, kHelpFileNameValue);
}

int WritePermissionData(HANDLE printer, const void* value, DWORD size) {
    return WritePrinterDataTyped(printer, value, size, REG_DWORD, kPermissionValue);
}

bool WritePrinterDataString(HANDLE printer, const WCHAR* text, DWORD size, const WCHAR* valueName) {
    if (text == nullptr || size == 0 || valueName == nullptr) return false;
    return WritePrinterDataTyped(printer, text, size, REG_SZ, valueName) != 0;
}

int WriteMachineRegistryValue(const WCHAR* key, const WCHAR* valueName, const void* data, DWORD size, DWORD type) {
    if (key == nullptr || data == nullptr) return 0;
    HKEY opened = nullptr;
    if (RegCreateKeyExW(HKEY_LOCAL_MACHINE, key, 0, nullptr, 0, KEY_SET_VALUE | KEY_WOW64_64KEY, nullptr, &opened,
                        nullptr) != ERROR_SUCCESS)
        return 0;
    const LONG status = RegSetValueExW(opened, valueName, 0, type, static_cast<const BYTE*>(data), size);
    RegCloseKey(opened);
    return status == ERROR_SUCCESS ? 1 : 0;
}

int WriteDriverRegistryString(const WCHAR* valueName, const WCHAR* text, DWORD sizeBytes) {
    return WriteMachineRegistryValue(kDriverRegistryKey, valueName, text, sizeBytes, REG_SZ);
}

int IsSaveDeviceSetupEnabled(SettingsContext* /*ctx*/) {
    DWORD value = 0;
    if (!ReadMachineRegistryValue(kCustomSetupRegistryKey, kSaveDeviceSetupValue, &value, sizeof(value))) return 0;
    return (value & 0xFFFF) == 1 ? 1 : 0;
}

int GetDriverFileBaseName(WCHAR* buffer, DWORD size, SettingsContext* ctx) {
    return CopyDriverFileBaseName(ctx, false, buffer, size) ? 1 : 0;
}

int GetHelpFileBaseName(WCHAR* buffer, DWORD size, SettingsContext* ctx) {
    return CopyDriverFileBaseName(ctx, true, buffer, size) ? 1 : 0;
}
