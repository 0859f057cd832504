// Font-list handle table: one process-wide map from handle to heap block and row
// count, guarded by a lock. Handles count up from 1 and are never handed out twice.

#include "core/settings/font_list_handles.h"

#include <mutex>
#include <new>
#include <unordered_map>

#include "platform/heap.h"

namespace {

struct FontListEntry {
    HGLOBAL block;
    DWORD rowCount;
};

struct FontListTable {
    std::mutex lock;
    std::unordered_map<DWORD, FontListEntry> lists;
};

// The table lives until the library that carries the core detaches with no list left
// in it: a list still held when the process ends is reachable through it, no thread
// can meet a table already destroyed during exit, and a library unloaded before the
// process ends leaves nothing behind.
std::mutex tableCreation;
FontListTable* tableInstance = nullptr;
// Outside the table, so that handles stay unique when a table is made again.
DWORD lastHandle = kNoFontList;

FontListTable& Table() {
    std::lock_guard<std::mutex> guard(tableCreation);
    if (tableInstance == nullptr) tableInstance = new FontListTable;
    return *tableInstance;
}

// Next unused handle, or kNoFontList once all 2^32 - 1 have been given out; the
// caller holds the table's lock.
DWORD TakeHandle(FontListTable& /*table*/) {
    if (lastHandle == 0xFFFFFFFFu) return kNoFontList;
    return ++lastHandle;
}

}  // namespace

DWORD AllocateFontList(DWORD rowCount, DWORD rowBytes) {
    const ULONGLONG bytes = ULONGLONG{rowCount} * rowBytes;
    if (bytes == 0 || bytes > 0xFFFFFFFFu) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return kNoFontList;
    }
    HGLOBAL block = GlobalAlloc(GPTR, static_cast<SIZE_T>(bytes));
    if (block == nullptr) return kNoFontList;
    const DWORD handle = ReplaceFontList(kNoFontList, block, rowCount);
    if (handle == kNoFontList) GlobalFree(block);
    return handle;
}

BYTE* ResolveFontList(DWORD handle, DWORD* rowCount) {
    FontListTable& table = Table();
    std::lock_guard<std::mutex> guard(table.lock);
    auto it = handle == kNoFontList ? table.lists.end() : table.lists.find(handle);
    if (it == table.lists.end()) {
        if (rowCount) *rowCount = 0;
        return nullptr;
    }
    if (rowCount) *rowCount = it->second.rowCount;
    return reinterpret_cast<BYTE*>(it->second.block);
}

DWORD ReplaceFontList(DWORD handle, HGLOBAL block, DWORD rowCount) {
    if (block == nullptr || rowCount == 0) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return kNoFontList;
    }
    HGLOBAL old = nullptr;
    DWORD fresh;
    {
        FontListTable& table = Table();
        std::lock_guard<std::mutex> guard(table.lock);
        fresh = TakeHandle(table);
        if (fresh == kNoFontList) {
            SetLastError(ERROR_NOT_ENOUGH_MEMORY);
            return kNoFontList;
        }
        // Memory running out is answered as the system's allocators answer it, with
        // nothing changed: the new row goes in before the old one is taken out.
        try {
            table.lists.emplace(fresh, FontListEntry{block, rowCount});
        } catch (const std::bad_alloc&) {
            SetLastError(ERROR_NOT_ENOUGH_MEMORY);
            return kNoFontList;
        }
        auto it = handle == kNoFontList ? table.lists.end() : table.lists.find(handle);
        if (it != table.lists.end()) {
            old = it->second.block;
            table.lists.erase(it);
        }
    }
    if (old != nullptr) GlobalFree(old);
    return fresh;
}

BOOL FreeFontList(DWORD handle) {
    HGLOBAL block = nullptr;
    {
        FontListTable& table = Table();
        std::lock_guard<std::mutex> guard(table.lock);
        auto it = handle == kNoFontList ? table.lists.end() : table.lists.find(handle);
        if (it == table.lists.end()) return FALSE;
        block = it->second.block;
        table.lists.erase(it);
    }
    GlobalFree(block);
    return TRUE;
}

size_t QvexFontListCount() {
    FontListTable& table = Table();
    std::lock_guard<std::mutex> guard(table.lock);
    return table.lists.size();
}

void ReleaseEmptyFontListTable() {
    std::lock_guard<std::mutex> guard(tableCreation);
    if (tableInstance == nullptr || !tableInstance->lists.empty()) return;
    delete tableInstance;
    tableInstance = nullptr;
}
