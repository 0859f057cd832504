// The clipboard: one process-wide set of blocks by format, opened by one window
// (or task) at a time. Enough for text: CF_UNICODETEXT and CF_TEXT blocks from
// GlobalAlloc, which the clipboard owns once set and frees when emptied; either
// text form is made from the other when only one was put.

#include <map>

#include "platform/allocation_scope.h"
#include "platform/clipboard_text.h"
#include "platform/heap.h"
#include "platform/window_table.h"

namespace {

bool open = false;
std::thread::id openedBy;
std::map<UINT, HANDLE> blocks;
std::map<UINT, bool> synthesised;  // formats made from their partner on demand

bool OpenedHere() {
    return open && openedBy == std::this_thread::get_id();
}

void FreeBlocks() {
    for (auto& entry : blocks) GlobalFree(entry.second);
    blocks.clear();
    synthesised.clear();
}

}  // namespace

void QvexResetClipboard() {
    const QvexPlatformScope platformScope;
    std::lock_guard<std::recursive_mutex> guard(QvexUserLock());
    FreeBlocks();
    open = false;
}

BOOL OpenClipboard(HWND owner) {
    const QvexPlatformScope platformScope;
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
    const QvexPlatformScope platformScope;
    std::lock_guard<std::recursive_mutex> guard(QvexUserLock());
    if (!OpenedHere()) {
        SetLastError(ERROR_CLIPBOARD_NOT_OPEN);
        return FALSE;
    }
    open = false;
    return TRUE;
}

BOOL EmptyClipboard() {
    const QvexPlatformScope platformScope;
    std::lock_guard<std::recursive_mutex> guard(QvexUserLock());
    if (!OpenedHere()) {
        SetLastError(ERROR_CLIPBOARD_NOT_OPEN);
        return FALSE;
    }
    FreeBlocks();
    return TRUE;
}

HANDLE SetClipboardData(UINT format, HANDLE data) {
    const QvexPlatformScope platformScope;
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
    synthesised.erase(format);
    // A text form made from the text this replaces would no longer match it.
    UINT partner = QvexClipboardTextPartner(format);
    if (partner != 0 && synthesised.count(partner)) {
        GlobalFree(blocks[partner]);
        blocks.erase(partner);
        synthesised.erase(partner);
    }
    return data;
}

HANDLE GetClipboardData(UINT format) {
    const QvexPlatformScope platformScope;
    std::lock_guard<std::recursive_mutex> guard(QvexUserLock());
    if (!OpenedHere()) {
        SetLastError(ERROR_CLIPBOARD_NOT_OPEN);
        return nullptr;
    }
    auto found = blocks.find(format);
    if (found != blocks.end()) return found->second;
    UINT partner = QvexClipboardTextPartner(format);
    auto source = partner ? blocks.find(partner) : blocks.end();
    if (source == blocks.end()) return nullptr;
    HANDLE made = QvexSynthesiseClipboardText(format, source->second);
    if (made == nullptr) return nullptr;
    blocks[format] = made;
    synthesised[format] = true;
    return made;
}

BOOL IsClipboardFormatAvailable(UINT format) {
    const QvexPlatformScope platformScope;
    std::lock_guard<std::recursive_mutex> guard(QvexUserLock());
    UINT partner = QvexClipboardTextPartner(format);
    return blocks.count(format) != 0 || (partner != 0 && blocks.count(partner) != 0);
}
