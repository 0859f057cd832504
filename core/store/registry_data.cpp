// Registry and printer-data helpers of the core.

#include "core/store/registry_data.h"

#include <cstring>

#include "core/settings/intake/public_fields.h"
#include "core/settings/printer_info.h"
#include "core/settings/settings_context.h"
#include "core/settings/settings_record.h"
#include "platform/devmode.h"
#include "platform/heap.h"
#include "platform/registry.h"
#include "platform/spooler.h"

int ReadMachineRegistryValue(LPCWSTR keyPath, LPCWSTR valueName, void* buffer, DWORD size) {
    if (keyPath == nullptr || buffer == nullptr) return 0;
    // Read access in the native view is all the core ever needs.
    HKEY key = nullptr;
    if (RegOpenKeyExW(HKEY_LOCAL_MACHINE, keyPath, 0, KEY_QUERY_VALUE | KEY_WOW64_64KEY, &key) != ERROR_SUCCESS)
        return 0;
    DWORD read = size;
    LONG status = RegQueryValueExW(key, valueName, nullptr, nullptr, static_cast<BYTE*>(buffer), &read);
    RegCloseKey(key);
    return status == ERROR_SUCCESS ? 1 : 0;
}

int ReadDriverRegistryValue(LPCWSTR valueName, void* buffer, DWORD size) {
    return ReadMachineRegistryValue(kDriverRegistryKey, valueName, buffer, size);
}

int IsCompanionProgramInstalled(int kind, const SettingsContext* /*ctx*/) {
    LPCWSTR key = nullptr, value = nullptr;
    if (kind == kCompanionPageWeaver) {
        key = kPageWeaverRegistryKey;
        value = kPageWeaverInstalledValue;
    } else if (kind == kCompanionPreview) {
        key = kPreviewRegistryKey;
        value = kPreviewInstalledValue;
    } else {
        return 0;
    }
    // Four bytes exactly: a longer value does not fit and counts as not installed.
    DWORD installed = 0;
    return ReadMachineRegistryValue(key, value, &installed, sizeof(installed)) && installed != 0 ? 1 : 0;
}

int ReadPrinterDataValue(HANDLE printer, void* buffer, DWORD size, LPCWSTR name) {
    if (buffer == nullptr || size == 0 || name == nullptr) return 0;
    DWORD type = 0, needed = 0;
    return GetPrinterDataW(printer, name, &type, static_cast<BYTE*>(buffer), size, &needed) == ERROR_SUCCESS ? 1 : 0;
}

int WritePrinterDataBinary(HANDLE printer, const void* data, DWORD size, LPCWSTR name) {
    return WritePrinterDataTyped(printer, data, size, REG_BINARY, name);
}

int WritePrinterDataTyped(HANDLE printer, const void* data, DWORD size, DWORD type, LPCWSTR name) {
    if (data == nullptr || size == 0 || name == nullptr) return 0;
    return SetPrinterDataW(printer, name, type, static_cast<const BYTE*>(data), size) == ERROR_SUCCESS ? 1 : 0;
}

int LoadPrinterDefaultDevmode(SettingsContext* ctx) {
    if (ctx == nullptr || ctx->settings == nullptr) return 0;
    // A context still naming the template's shared zero buffer owns no record to fill.
    if (ctx->settings == GetSettingsContextTemplate().settings) return 0;
    auto* info = static_cast<PRINTER_INFO_2W*>(AllocPrinterInfo(ctx->printer, 2));
    if (info == nullptr) return 0;
    int adopted = 0;
    const DEVMODEW* devmode = info->pDevMode;
    if (devmode != nullptr && GetDevmodeSpecVersion(devmode) != 0 && devmode->dmSize == GetDevmodePublicSize() &&
        devmode->dmDriverExtra == GetDevmodePrivateSize()) {
        std::memcpy(ctx->settings, devmode, GetDevmodeTotalSize());
        // The area words came from outside with the record; addresses inside the
        // context's buffer always go through the driver's own.
        WriteAreaOffsets(ctx->settings);
        adopted = 1;
    }
    GlobalFree(info);
    return adopted;
}
