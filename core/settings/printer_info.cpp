// Printer information: the spooler's level blocks sized by its needed-size answer,
// and the context's cache of the printer's remote flag, names and attributes.

#include "core/settings/printer_info.h"

#include <iterator>

#include "core/settings/settings_context.h"
#include "core/settings/text_buffers.h"
#include "platform/heap.h"
#include "platform/spooler.h"

namespace {

// Fetches spooler information blocks and keeps what the core needs of them in the context's
// working record. Both allocating functions call the spooler twice, first for the size and then
// for the data. The cached fields are filled either from a level-2 block the caller already has
// or, on first use, from one fetched, read and freed on the spot. The remote flag is 0 while
// unknown, 1 for remote and 2 for local. Names are copied with truncation to capacity - 1
// characters and a terminator, so the capacity must be at least 1.
void CopyBoundedName(WCHAR* destination, size_t capacity, LPCWSTR source) {
    size_t n = 0;
    for (; n + 1 < capacity && source[n] != 0; ++n) destination[n] = source[n];
    destination[n] = 0;
}

bool HasServerName(const PRINTER_INFO_2W* info) {
    return info->pServerName != nullptr && info->pServerName[0] != 0;
}

}  // namespace

void* AllocPrinterInfo(HANDLE printer, DWORD level) {
    DWORD needed = 0;
    // The size query is expected to fail with ERROR_INSUFFICIENT_BUFFER. Success or another error
    // gives no size to allocate, so the result is null.
    if (GetPrinterW(printer, level, nullptr, 0, &needed) || GetLastError() != ERROR_INSUFFICIENT_BUFFER ||
        needed == 0) {
        return nullptr;
    }
    void* block = AllocZeroedBuffer(needed);
    if (block == nullptr) return nullptr;
    // The strings the structure points to lie in this same block, so they are valid only until it
    // is freed. The call can still fail, for instance when the data has grown since the size was
    // asked.
    if (!GetPrinterW(printer, level, static_cast<BYTE*>(block), needed, &needed)) {
        GlobalFree(block);
        return nullptr;
    }
    return block;
}

void* AllocPrinterDriverInfo(HANDLE printer, DWORD level) {
    DWORD needed = 0;
    if (GetPrinterDriverW(printer, nullptr, level, nullptr, 0, &needed) ||
        GetLastError() != ERROR_INSUFFICIENT_BUFFER || needed == 0) {
        return nullptr;
    }
    void* block = AllocZeroedBuffer(needed);
    if (block == nullptr) return nullptr;
    // A driver change between the two calls can make the size too small; the block is then freed
    // and the caller gets null, not a half-filled structure.
    if (!GetPrinterDriverW(printer, nullptr, level, static_cast<BYTE*>(block), needed, &needed)) {
        GlobalFree(block);
        return nullptr;
    }
    return block;
}

void CachePrinterInfo2(const PRINTER_INFO_2W* info, SettingsContext* ctx) {
    if (info == nullptr || ctx == nullptr || ctx->working == nullptr) return;
    WorkingRecord* w = ctx->working;
    // Each value has its own "unknown" mark (remote 0, an empty name, attributesKnown 0), so a
    // partly filled record gets only what it lacks and known values stay.
    if (w->printerInfo.remote == 0) w->printerInfo.remote = HasServerName(info) ? 1 : 2;
    if (w->printerName[0] == 0 && info->pPrinterName != nullptr) {
        CopyBoundedName(w->printerName, std::size(w->printerName), info->pPrinterName);
    }
    if (w->driverName[0] == 0 && info->pDriverName != nullptr) {
        CopyBoundedName(w->driverName, std::size(w->driverName), info->pDriverName);
    }
    if (!w->printerInfo.attributesKnown) {
        w->printerInfo.attributes = info->Attributes;
        w->printerInfo.attributesKnown = 1;
    }
}

DWORD TestPrinterAttributes(DWORD mask, SettingsContext* ctx) {
    if (ctx == nullptr || ctx->working == nullptr) return 0;
    WorkingRecord* w = ctx->working;
    if (!w->printerInfo.attributesKnown) {
        auto* info = static_cast<PRINTER_INFO_2W*>(AllocPrinterInfo(ctx->printer, 2));
        // Nothing is marked as known on failure, so the next call asks the spooler again.
        if (info == nullptr) return 0;
        w->printerInfo.attributes = info->Attributes;
        w->printerInfo.attributesKnown = 1;
        GlobalFree(info);
    }
    return w->printerInfo.attributes & mask;
}

DWORD IsBidiEnabled(SettingsContext* ctx) {
    return TestPrinterAttributes(PRINTER_ATTRIBUTE_ENABLE_BIDI, ctx);
}

int QueryRemotePrinter(SettingsContext* ctx) {
    auto* info = static_cast<PRINTER_INFO_2W*>(AllocPrinterInfo(ctx->printer, 2));
    if (info == nullptr) return 0;
    // `ctx` is used without a null test here; IsRemotePrinter tests it before calling.
    int answer = HasServerName(info) ? 1 : 2;
    GlobalFree(info);
    return answer;
}

int IsRemotePrinter(SettingsContext* ctx) {
    if (ctx == nullptr || ctx->working == nullptr) return 0;
    WorkingRecord* w = ctx->working;
    // A query answer of 0 (spooler failure) is stored as 2, so the printer then counts as local
    // without being asked again, unlike the attributes, which are retried.
    if (w->printerInfo.remote == 0) w->printerInfo.remote = QueryRemotePrinter(ctx) == 1 ? 1 : 2;
    return w->printerInfo.remote == 1 ? 1 : 0;
}

int IsRemotePrinterHandle(HANDLE printer) {
    auto* info = static_cast<PRINTER_INFO_2W*>(AllocPrinterInfo(printer, 2));
    if (info == nullptr) return 0;
    int answer = HasServerName(info) ? 1 : 0;
    GlobalFree(info);
    return answer;
}
