// Folders and file paths of the driver.

#include "core/store/paths.h"

#include "core/settings/system_services.h"
#include "platform/heap.h"
#include "platform/spooler.h"
#include "platform/system.h"

namespace {

// Copies `source` into `buffer` as far as it fits with its terminator.
void CopyBounded(WCHAR* buffer, int capacity, const WCHAR* source, int length) {
    if (capacity <= 0) return;
    int n = length < capacity - 1 ? length : capacity - 1;
    for (int i = 0; i < n; ++i) buffer[i] = source[i];
    buffer[n] = 0;
}

}  // namespace

WCHAR* GetDriverDirectoryOfPrinter(WCHAR* buffer, int capacity, HANDLE printer) {
    if (buffer == nullptr || capacity <= 0) return buffer;
    auto* info = static_cast<DRIVER_INFO_3W*>(AllocPrinterDriverInfo(printer, 3));
    if (info != nullptr && info->pDriverPath != nullptr) {
        int cut = 0;
        for (int i = 0; info->pDriverPath[i] != 0; ++i) {
            if (info->pDriverPath[i] == u'\\') cut = i + 1;
        }
        CopyBounded(buffer, capacity, info->pDriverPath, cut);
        GlobalFree(info);
        return buffer;
    }
    if (info != nullptr) GlobalFree(info);
    // Without driver information the folder of the oldest layout stands in; the
    // 64-bit build keeps its name.
    WCHAR system[MAX_PATH];
    UINT length = GetSystemDirectoryW(system, MAX_PATH);
    if (length == 0 || length >= MAX_PATH) {
        buffer[0] = 0;
        return buffer;
    }
    const WCHAR tail[] = u"\\spool\\drivers\\w32x86\\2\\";
    WCHAR joined[MAX_PATH + 32];
    for (UINT i = 0; i < length; ++i) joined[i] = system[i];
    for (size_t i = 0; i < std::size(tail); ++i) joined[length + i] = tail[i];
    CopyBounded(buffer, capacity, joined, static_cast<int>(length + std::size(tail) - 1));
    return buffer;
}
