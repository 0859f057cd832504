// Menus: a table of menus by handle, each a list of items; popups are menus of the
// same table. A tracked menu is never shown: the responder picks the command.

#include "platform/menus.h"

#include <map>
#include <string>
#include <vector>

#include "platform/allocation_scope.h"
#include "platform/dialog_internal.h"
#include "platform/resources.h"
#include "platform/responder.h"
#include "platform/window_table.h"

namespace {

// Keeps menus in a table from handle to item list, where a popup is one more entry of the table
// that its parent's item points to by handle. Items read from a resource template go through the
// same AppendMenuW as those added by code. Lookups by command id descend into popups, while those
// by position stay in the menu given. TrackPopupMenuEx takes a scripted choice, checks it against
// the items' current state, then returns or posts it. The table is shared by all threads under
// QvexUserLock.
struct MenuItem {
    UINT flags = 0;
    UINT id = 0;
    HMENU popup = nullptr;
    std::u16string text;
};
struct Menu {
    std::vector<MenuItem> items;
};

// A map leaves its nodes in place, so a Menu pointer from Find outlives the adding of other menus,
// but not the erasing of its own.
std::map<HMENU, Menu> menus;
// Raised by 0x10 before each use, so the first handle is 0x3C0000010 and the next 0x3C0000020.
// Neither DestroyMenu nor a reset sets it back, which keeps a stale handle from naming a later
// menu.
uintptr_t nextMenu = 0x3C0000000;

// Takes no lock itself: the caller holds QvexUserLock for the look and for as long as it uses the
// pointer. A null or unknown handle sets the last error here, so callers only pass the failure on.
Menu* Find(HMENU menu) {
    auto it = menus.find(menu);
    if (it == menus.end()) {
        SetLastError(ERROR_INVALID_MENU_HANDLE);
        return nullptr;
    }
    return &it->second;
}

HMENU NewMenu() {
    std::lock_guard<std::recursive_mutex> guard(QvexUserLock());
    nextMenu += 0x10;
    HMENU handle = reinterpret_cast<HMENU>(nextMenu);
    menus[handle] = Menu{};
    return handle;
}

// Works depth first: a popup's own menu is complete before its handle is appended, since
// AppendMenuW refuses a popup that is not in the table.
HMENU Build(const std::vector<MenuTemplateItem>& items, bool popup) {
    HMENU menu = popup ? CreatePopupMenu() : CreateMenu();
    for (const MenuTemplateItem& item : items) {
        if (item.separator) AppendMenuW(menu, MF_SEPARATOR, 0, nullptr);
        else if (item.popup) AppendMenuW(menu, MF_POPUP, reinterpret_cast<UINT_PTR>(Build(item.items, true)), item.text.c_str());
        else AppendMenuW(menu, MF_STRING, item.id, item.text.c_str());
    }
    return menu;
}

// The item `item` names (a command id anywhere in the menu, or a position).
MenuItem* ItemOf(HMENU menu, UINT item, UINT flags) {
    Menu* found = Find(menu);
    if (found == nullptr) return nullptr;
    // A position counts this menu's own items, popups and separators included. As `item` is
    // unsigned, a position of -1 arrives as a huge number and fails the size check.
    if (flags & MF_BYPOSITION) return item < found->items.size() ? &found->items[item] : nullptr;
    for (MenuItem& each : found->items) {
        // By command, a popup item is searched but never answered itself. When an id occurs twice,
        // the first in depth-first order wins.
        if (each.popup != nullptr) {
            if (MenuItem* inner = ItemOf(each.popup, item, flags)) return inner;
        } else if (!(each.flags & MF_SEPARATOR) && each.id == item) {
            return &each;
        }
    }
    return nullptr;
}

// Whether `command` is an enabled command item of the menu or its popups.
bool Offers(HMENU menu, UINT command) {
    std::lock_guard<std::recursive_mutex> guard(QvexUserLock());
    MenuItem* item = ItemOf(menu, command, MF_BYCOMMAND);
    return item != nullptr && !(item->flags & (MF_GRAYED | MF_DISABLED));
}

}  // namespace

void QvexResetMenus() {
    const QvexPlatformScope platformScope;
    std::lock_guard<std::recursive_mutex> guard(QvexUserLock());
    menus.clear();
}

HMENU CreateMenu() {
    const QvexPlatformScope platformScope;
    return NewMenu();
}

HMENU CreatePopupMenu() {
    const QvexPlatformScope platformScope;
    return NewMenu();
}

BOOL AppendMenuW(HMENU menu, UINT flags, UINT_PTR item, LPCWSTR text) {
    const QvexPlatformScope platformScope;
    std::lock_guard<std::recursive_mutex> guard(QvexUserLock());
    Menu* found = Find(menu);
    if (found == nullptr) return FALSE;
    MenuItem entry;
    entry.flags = flags;
    if (flags & MF_POPUP) {
        // A popup handle missing from the table leaves the menu unchanged, with the last error
        // already set by Find.
        if (Find(reinterpret_cast<HMENU>(item)) == nullptr) return FALSE;
        entry.popup = reinterpret_cast<HMENU>(item);
    } else {
        entry.id = static_cast<UINT>(item);
    }
    if (!(flags & MF_SEPARATOR) && text != nullptr) entry.text = text;
    found = Find(menu);
    found->items.push_back(entry);
    return TRUE;
}

BOOL DestroyMenu(HMENU menu) {
    const QvexPlatformScope platformScope;
    // The handles are copied out because erasing the menu frees its items. The menu leaves the
    // table before its popups are destroyed, so a chain of popups that leads back to it ends at a
    // failed Find.
    std::vector<HMENU> popups;
    {
        std::lock_guard<std::recursive_mutex> guard(QvexUserLock());
        Menu* found = Find(menu);
        if (found == nullptr) return FALSE;
        for (const MenuItem& item : found->items)
            if (item.popup != nullptr) popups.push_back(item.popup);
        menus.erase(menu);
    }
    for (HMENU popup : popups) DestroyMenu(popup);
    return TRUE;
}

HMENU LoadMenuW(HINSTANCE instance, LPCWSTR name) {
    const QvexPlatformScope platformScope;
    std::vector<MenuTemplateItem> items;
    if (!QvexFindMenuTemplate(instance, name, &items)) return nullptr;
    return Build(items, false);
}

HMENU GetSubMenu(HMENU menu, INT position) {
    const QvexPlatformScope platformScope;
    std::lock_guard<std::recursive_mutex> guard(QvexUserLock());
    Menu* found = Find(menu);
    if (found == nullptr || position < 0 || static_cast<size_t>(position) >= found->items.size()) return nullptr;
    return found->items[static_cast<size_t>(position)].popup;
}

INT GetMenuItemCount(HMENU menu) {
    const QvexPlatformScope platformScope;
    std::lock_guard<std::recursive_mutex> guard(QvexUserLock());
    Menu* found = Find(menu);
    // -1 tells an unknown handle from an empty menu, which answers 0.
    return found == nullptr ? -1 : static_cast<INT>(found->items.size());
}

UINT GetMenuItemID(HMENU menu, INT position) {
    const QvexPlatformScope platformScope;
    std::lock_guard<std::recursive_mutex> guard(QvexUserLock());
    Menu* found = Find(menu);
    if (found == nullptr || position < 0 || static_cast<size_t>(position) >= found->items.size()) return UINT(-1);
    const MenuItem& item = found->items[static_cast<size_t>(position)];
    return item.popup != nullptr ? UINT(-1) : item.id;
}

DWORD EnableMenuItem(HMENU menu, UINT item, UINT flags) {
    const QvexPlatformScope platformScope;
    std::lock_guard<std::recursive_mutex> guard(QvexUserLock());
    MenuItem* found = ItemOf(menu, item, flags);
    if (found == nullptr) return DWORD(-1);
    DWORD old = found->flags & (MF_GRAYED | MF_DISABLED);
    // Only the two state bits are taken from `flags`, so MF_BYPOSITION is not stored. An item at
    // 0x0001 (greyed) given 0x0402 becomes 0x0002 (disabled), and the answer is 0x0001.
    found->flags = (found->flags & ~(MF_GRAYED | MF_DISABLED)) | (flags & (MF_GRAYED | MF_DISABLED));
    return old;
}

DWORD CheckMenuItem(HMENU menu, UINT item, UINT flags) {
    const QvexPlatformScope platformScope;
    std::lock_guard<std::recursive_mutex> guard(QvexUserLock());
    MenuItem* found = ItemOf(menu, item, flags);
    if (found == nullptr) return DWORD(-1);
    DWORD old = found->flags & MF_CHECKED;
    found->flags = (found->flags & ~MF_CHECKED) | (flags & MF_CHECKED);
    return old;
}

BOOL TrackPopupMenuEx(HMENU menu, UINT flags, INT, INT, HWND window, TPMPARAMS*) {
    const QvexPlatformScope platformScope;
    {
        std::lock_guard<std::recursive_mutex> guard(QvexUserLock());
        // The lock covers this check alone: a scripted action below may run code that uses menus
        // or windows, so it must not run under the lock.
        if (Find(menu) == nullptr) return FALSE;
    }
    if (!IsWindow(window)) {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return FALSE;
    }
    QvexModalRun run;
    run.kind = QvexModalKind::Menu;
    run.owner = window;
    run.style = flags;
    size_t record = QvexBeginModalRun(run);
    UINT command = 0;
    QvexAnswer answer;
    if (QvexTakeAnswer(QvexModalKind::Menu, &answer)) {
        // An action runs in place of a choice and leaves the command at 0, so nothing is posted
        // afterwards.
        if (answer.action) answer.action(nullptr);
        else command = static_cast<UINT>(answer.value);
    }
    // A choice the menu does not offer (greyed, or no such item) chooses nothing.
    if (command != 0 && !Offers(menu, command)) command = 0;
    QvexEndModalRun(record, command);
    // With TPM_RETURNCMD, 0 means that nothing was chosen. Without it the answer is TRUE even
    // then, and the choice shows only as a posted WM_COMMAND.
    if (flags & TPM_RETURNCMD) return static_cast<BOOL>(command);
    if (command != 0) PostMessageW(window, WM_COMMAND, MAKEWPARAM(static_cast<WORD>(command), 0), 0);
    return TRUE;
}

BOOL TrackPopupMenu(HMENU menu, UINT flags, INT x, INT y, INT, HWND window, const RECT*) {
    const QvexPlatformScope platformScope;
    return TrackPopupMenuEx(menu, flags, x, y, window, nullptr);
}
