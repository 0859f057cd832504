// The clipboard: one process-wide set of blocks by format, opened by one window
// (or task) at a time. Enough for text: CF_UNICODETEXT blocks from GlobalAlloc,
// which the clipboard owns once set and frees when emptied.

#include <map>

#include "platform/heap.h"
#include "platform/window_table.h"

namespace {

bool open = false;
std::thread::id openedBy;
std::map<UINT, HANDLE> blocks;

bool OpenedHere() {
    return open && openedBy == std::this_thread::get_id();
}

void FreeBlocks() {
    for (auto& entry : blocks) GlobalFree(entry.second);
    blocks.clear();
}

}  // namespace

void QvexResetClipboard() {
    std::lock_guard<std::recursive_mutex> guard(QvexUserLock());
    FreeBlocks();
    open = false;
}

BOOL OpenClipboard(HWND owner) {
    std::lock_guard<std::recursive_mutex> guard(QvexUserLock());
    if (owner != nullptr && !QvexCheckWindow(owner)) return FALSE;
    if (open) {
        SetLastError(ERROR_ACCESS_DENIED);
        return FALSE;
    }
    open = true;
    openedBy = std::this_thread::get_id();
    return TRUE;
}

BOOL CloseClipboard() {
    std::lock_guard<std::recursive_mutex> guard(QvexUserLock());
    if (!OpenedHere()) {
        SetLastError(ERROR_CLIPBOARD_NOT_OPEN);
        return FALSE;
    }
    open = false;
    return TRUE;
}

BOOL EmptyClipboard() {
    std::lock_guard<std::recursive_mutex> guard(QvexUserLock());
    if (!OpenedHere()) {
        SetLastError(ERROR_CLIPBOARD_NOT_OPEN);
        return FALSE;
    }
    FreeBlocks();
    return TRUE;
}

HANDLE SetClipboardData(UINT format, HANDLE data) {
    std::lock_guard<std::recursive_mutex> guard(QvexUserLock());
    if (!OpenedHere()) {
        SetLastError(ERROR_CLIPBOARD_NOT_OPEN);
        return nullptr;
    }
    if (data == nullptr) {
        // Delayed rendering is not stood in.
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    auto existing = blocks.find(format);
    if (existing != blocks.end() && existing->second != data) GlobalFree(existing->second);
    blocks[format] = data;
    return data;
}

HANDLE GetClipboardData(UINT format) {
    std::lock_guard<std::recursive_mutex> guard(QvexUserLock());
    if (!OpenedHere()) {
        SetLastError(ERROR_CLIPBOARD_NOT_OPEN);
        return nullptr;
    }
    auto found = blocks.find(format);
    return found == blocks.end() ? nullptr : found->second;
}

BOOL IsClipboardFormatAvailable(UINT format) {
    std::lock_guard<std::recursive_mutex> guard(QvexUserLock());
    return blocks.count(format) != 0;
}
