// Registry and printer-data helpers of the core.

#include "core/store/registry_data.h"

#include <cstddef>
#include <cstring>

#include "core/settings/intake/public_fields.h"
#include "core/settings/printer_info.h"
#include "core/settings/settings_context.h"
#include "core/settings/settings_record.h"
#include "core/settings/text_buffers.h"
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

namespace {

// The printer's level-2 information in a block from the global heap, with the
// block's size in *size; null when the spooler gives none.
PRINTER_INFO_2W* FetchPrinterInfo(HANDLE printer, DWORD* size) {
    DWORD needed = 0;
    if (GetPrinterW(printer, 2, nullptr, 0, &needed) || GetLastError() != ERROR_INSUFFICIENT_BUFFER ||
        needed < sizeof(PRINTER_INFO_2W))
        return nullptr;
    void* block = AllocZeroedBuffer(needed);
    if (block == nullptr) return nullptr;
    if (!GetPrinterW(printer, 2, static_cast<BYTE*>(block), needed, size) || *size > needed) {
        GlobalFree(block);
        return nullptr;
    }
    *size = needed;
    return static_cast<PRINTER_INFO_2W*>(block);
}

// True when the stored record at `devmode` lies whole inside the `size` bytes at
// `block`, by the sizes it claims, and they are this driver's.
bool IsAdoptableRecord(const void* block, DWORD size, const DEVMODEW* devmode) {
    const auto* start = static_cast<const BYTE*>(block);
    const auto* at = reinterpret_cast<const BYTE*>(devmode);
    if (at < start || at > start + size) return false;
    const size_t room = static_cast<size_t>(start + size - at);
    const size_t sizeFields = offsetof(DEVMODEW, dmDriverExtra) + sizeof(devmode->dmDriverExtra);
    if (room < sizeFields || devmode->dmSize != GetDevmodePublicSize() ||
        devmode->dmDriverExtra != GetDevmodePrivateSize())
        return false;
    return room >= GetDevmodeTotalSize() && GetDevmodeSpecVersion(devmode) != 0;
}

}  // namespace

int LoadPrinterDefaultDevmode(SettingsContext* ctx) {
    if (ctx == nullptr || ctx->settings == nullptr) return 0;
    // A context still naming the template's shared zero buffer owns no record to fill.
    if (ctx->settings == GetSettingsContextTemplate().settings) return 0;
    DWORD size = 0;
    PRINTER_INFO_2W* info = FetchPrinterInfo(ctx->printer, &size);
    if (info == nullptr) return 0;
    int adopted = 0;
    // The record is read by the sizes it claims only once they are known to lie
    // inside what the spooler gave: a damaged record is not adopted.
    const DEVMODEW* devmode = info->pDevMode;
    if (devmode != nullptr && IsAdoptableRecord(info, size, devmode)) {
        std::memcpy(ctx->settings, devmode, GetDevmodeTotalSize());
        // The area words came from outside with the record; addresses inside the
        // context's buffer always go through the driver's own.
        WriteAreaOffsets(ctx->settings);
        adopted = 1;
    }
    GlobalFree(info);
    return adopted;
}
