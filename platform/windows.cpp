// The window table and classes: windows that live only in memory, with the
// Windows conventions for creation and destruction messages, z-order, window
// longs, texts and the default window procedure. Handles are never reused, so a
// destroyed window's handle keeps answering ERROR_INVALID_WINDOW_HANDLE.

#include <algorithm>
#include <cstring>
#include <unordered_map>

#include "platform/allocation_scope.h"
#include "platform/gdi_internal.h"
#include "platform/unicode.h"
#include "platform/user_script.h"
#include "platform/wide_text.h"
#include "platform/window_table.h"

namespace {

// Holds the desktop's record as well as each created window's. Records are shared, so code that
// looked one up can go on using it after the entry is erased, though the handle no longer
// resolves.
std::unordered_map<HWND, std::shared_ptr<WindowRecord>> windows;
// Kept in registration order, system classes first. Windows hold their class by shared pointer, so
// clearing this list does not free a class that a surviving record still uses.
std::vector<std::shared_ptr<WindowClass>> classes;
// Advanced before use, so the first handle handed out is 0x10004. QvexResetUser leaves it running
// on, which keeps handles from before a reset unknown afterwards.
ULONG_PTR nextHandle = 0x10000;
// Atoms fit in 16 bits, so a class atom passed in place of a name pointer passes the
// IS_INTRESOURCE test and is compared as a number, not read as a string.
ATOM nextAtom = 0xC000;
// Null means the table has not been started. EnsureStarted tests only this, and QvexResetUser sets
// it back to null to force a fresh start.
HWND desktop = nullptr;

// One row of the table below, turned into a WindowClass by EnsureStarted. The cursor is a resource
// identifier here and becomes a handle only when LoadCursorW runs at start.
struct SystemClass {
    const WCHAR* name;
    UINT style;
    WNDPROC proc;
    LPCWSTR cursor;
};
// The standard controls, registered for every process with a null instance.
const SystemClass kSystemClasses[] = {
    {u"BUTTON", CS_DBLCLKS | CS_PARENTDC, QvexButtonProc, IDC_ARROW},
    {u"STATIC", CS_DBLCLKS | CS_PARENTDC, QvexStaticProc, IDC_ARROW},
    {u"EDIT", CS_DBLCLKS | CS_PARENTDC, QvexEditProc, IDC_IBEAM},
    {u"LISTBOX", CS_DBLCLKS | CS_PARENTDC, QvexListBoxProc, IDC_ARROW},
    {u"COMBOBOX", CS_DBLCLKS | CS_PARENTDC, QvexComboBoxProc, IDC_ARROW},
    {u"SCROLLBAR", CS_DBLCLKS | CS_PARENTDC, QvexScrollBarProc, IDC_ARROW},
    {u"msctls_trackbar32", CS_GLOBALCLASS, QvexTrackbarProc, IDC_ARROW},
    {u"SysTabControl32", CS_DBLCLKS | CS_GLOBALCLASS, QvexTabControlProc, IDC_ARROW},
    {u"SysTreeView32", CS_DBLCLKS | CS_GLOBALCLASS, QvexTreeViewProc, IDC_ARROW},
    {u"SysListView32", CS_DBLCLKS | CS_GLOBALCLASS, QvexListViewProc, IDC_ARROW},
};

// Callers hold the user lock, since the counter has no protection of its own.
HWND NewHandle() {
    nextHandle += 4;
    return reinterpret_cast<HWND>(nextHandle);
}

// Creates the desktop window and the system classes on first use.
void EnsureStarted() {
    // Runs with the user lock held. Lookups call this first, so no explicit initialisation is
    // needed, and later calls return here at once.
    if (desktop != nullptr) return;
    for (const SystemClass& row : kSystemClasses) {
        auto windowClass = std::make_shared<WindowClass>();
        windowClass->name = row.name;
        windowClass->style = row.style;
        windowClass->proc = row.proc;
        windowClass->cursor = LoadCursorW(nullptr, row.cursor);
        windowClass->atom = nextAtom++;
        classes.push_back(windowClass);
    }
    // The desktop record has neither a class nor a parent. Code that reaches it through the table
    // must allow for a null windowClass, as GetClassNameW does.
    auto record = std::make_shared<WindowRecord>();
    record->handle = NewHandle();
    // IsWindowVisible requires this bit on each record up to and including the desktop. Without it
    // no window would count as visible.
    record->style = WS_VISIBLE;
    // The screen size is read once, at start. A later change of the metrics does not resize an
    // existing desktop; QvexResetUser sets the size and then drops the desktop, so the next start
    // picks it up.
    record->rect = {0, 0, GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN)};
    record->thread = std::this_thread::get_id();
    record->proc = DefWindowProcW;
    desktop = record->handle;
    windows[desktop] = record;
}

// Takes a real string only. Callers rule out null and atoms first, because the pointer is read
// here up to its terminator.
bool SameName(LPCWSTR given, const std::u16string& name) {
    return QvexNamesEqual(std::u16string(given), name);
}

// The class a name or atom refers to for `instance`: the instance's own class,
// else a system class, else any global class.
std::shared_ptr<WindowClass> FindClass(LPCWSTR name, HINSTANCE instance) {
    EnsureStarted();
    if (name == nullptr) return nullptr;
    std::shared_ptr<WindowClass> system, global;
    for (const auto& windowClass : classes) {
        bool matches = IS_INTRESOURCE(name) ? windowClass->atom == static_cast<ATOM>(reinterpret_cast<ULONG_PTR>(name))
                                            : SameName(name, windowClass->name);
        if (!matches) continue;
        // An exact instance match ends the search at once. For a null instance that match is a
        // system class, as those are registered with a null instance.
        if (windowClass->instance == instance) return windowClass;
        // A system match is remembered, not returned, because a class of the caller's own instance
        // may come later in the list and must win over it.
        if (windowClass->instance == nullptr) system = windowClass;
        else if (windowClass->style & CS_GLOBALCLASS) global = windowClass;
        else if (!global) global = windowClass;
    }
    return system ? system : global;
}

// Gives the parent's own child list by reference, so edits change the z-order directly. The
// reference holds only while the lock is held and the parent stays in the table. When the parent
// is gone, or for the desktop, the answer is a shared empty list, in which searches and removals
// find nothing.
std::vector<HWND>& SiblingsOf(const WindowRecord& record) {
    static std::vector<HWND> none;
    auto parent = windows.find(record.parent);
    return parent == windows.end() ? none : parent->second->children;
}

// Copies `text` into a caller's buffer of `size` units with its terminator;
// answers the units copied.
INT CopyText(const std::u16string& text, LPWSTR buffer, INT size) {
    // With no usable buffer nothing is written, not even a terminator.
    if (buffer == nullptr || size <= 0) return 0;
    // One unit is kept back for the terminator: "BUTTON" into a buffer of 4 copies "BUT", writes
    // the zero at index 3 and answers 3.
    INT count = std::min<INT>(static_cast<INT>(text.size()), size - 1);
    std::memcpy(buffer, text.data(), count * sizeof(WCHAR));
    buffer[count] = 0;
    return count;
}

// Walks depth first and adds each child before that child's own descendants, which gives the
// parents-before-children order. The starting window is not added, so callers that need it put it
// in the list themselves. An unknown handle adds nothing. The lock must be held throughout.
void CollectDescendants(HWND window, std::vector<HWND>* out) {
    auto found = windows.find(window);
    if (found == windows.end()) return;
    for (HWND child : found->second->children) {
        out->push_back(child);
        CollectDescendants(child, out);
    }
}

// Sends WM_DESTROY from the top down. The child list is read after the window has handled its own
// message, so changes its handler made to the children are seen, and it is copied so that no lock
// or live vector is in use while the children's procedures run.
void SendDestroy(HWND window) {
    SendMessageW(window, WM_DESTROY, 0, 0);
    std::vector<HWND> children;
    {
        std::lock_guard<std::recursive_mutex> guard(QvexUserLock());
        auto record = QvexFindWindow(window);
        if (record) children = record->children;
    }
    for (HWND child : children) SendDestroy(child);
}

// Sends WM_NCDESTROY children first and removes each window from the table.
void FinishDestroy(HWND window) {
    std::vector<HWND> children;
    {
        std::lock_guard<std::recursive_mutex> guard(QvexUserLock());
        auto record = QvexFindWindow(window);
        // A handler or an earlier step may already have removed the window; then there is nothing
        // left to finish.
        if (!record) return;
        children = record->children;
    }
    // Works on the copy because each call removes its window from the parent's real child list.
    for (HWND child : children) FinishDestroy(child);
    // The record is still in the table here, so the procedure can use its handle, window longs and
    // control state one last time. Timers and input state are dropped only after this message,
    // which also clears what the handler set up during it.
    SendMessageW(window, WM_NCDESTROY, 0, 0);
    QvexDropWindowTimers(window);
    QvexForgetWindowInput(window);
    std::lock_guard<std::recursive_mutex> guard(QvexUserLock());
    // Looked up afresh, because the message above ran without the lock and the table may have
    // changed.
    auto found = windows.find(window);
    if (found == windows.end()) return;
    // The parent's list must lose the handle before the record is erased: the record is what names
    // the parent, and code that walks child lists expects each entry to be in the table.
    std::vector<HWND>& siblings = SiblingsOf(*found->second);
    siblings.erase(std::remove(siblings.begin(), siblings.end(), window), siblings.end());
    windows.erase(found);
}

// Offset of a long index in the window bytes, or -1 when it does not fit.
INT ExtraOffset(const WindowRecord& record, INT index, INT width) {
    // The whole value must fit. With 16 window bytes and a width of 8, index 8 is accepted since 8
    // + 8 is 16, while index 12 would end at 20 and gives -1. Negative indexes that are not one of
    // the named GWL values also end here.
    if (index < 0 || static_cast<size_t>(index) + width > record.extra.size()) return -1;
    return index;
}

}  // namespace

void QvexNotifyParent(HWND window, WORD code) {
    const QvexPlatformScope platformScope;
    // GetParent answers the owner for a popup, so a popup control notifies its owner. With neither
    // a parent nor an owner the notification is dropped.
    HWND parent = GetParent(window);
    if (parent == nullptr) return;
    // The low word carries the control's id and the high word the code: id 5 with code 1 gives
    // 0x00010005.
    SendMessageW(parent, WM_COMMAND, MAKEWPARAM(static_cast<WORD>(GetDlgCtrlID(window)), code),
                 reinterpret_cast<LPARAM>(window));
}

void QvexNotifyScroll(HWND window, bool vertical, UINT code, INT pos) {
    const QvexPlatformScope platformScope;
    HWND parent = GetParent(window);
    if (parent == nullptr) return;
    // The position travels in the high word, so only its low 16 bits arrive. A receiver that needs
    // a larger range has to ask the control for its position.
    SendMessageW(parent, vertical ? WM_VSCROLL : WM_HSCROLL, MAKEWPARAM(static_cast<WORD>(code), static_cast<WORD>(pos)),
                 reinterpret_cast<LPARAM>(window));
}

std::recursive_mutex& QvexUserLock() {
    const QvexPlatformScope platformScope;
    // Built on first use, so it is ready whatever the order in which static objects start. It is
    // recursive because functions that hold it call others that take it again, as GetWindow does
    // through QvexCheckWindow and QvexFindWindow.
    static std::recursive_mutex lock;
    return lock;
}

std::shared_ptr<WindowRecord> QvexFindWindow(HWND window) {
    const QvexPlatformScope platformScope;
    std::lock_guard<std::recursive_mutex> guard(QvexUserLock());
    EnsureStarted();
    auto found = windows.find(window);
    // The returned pointer keeps the record alive after the lock is released, but it does not keep
    // the window in the table. Code that sends messages in between must look the handle up again
    // if it needs to know that the window still exists.
    return found == windows.end() ? nullptr : found->second;
}

std::shared_ptr<WindowRecord> QvexCheckWindow(HWND window) {
    const QvexPlatformScope platformScope;
    std::shared_ptr<WindowRecord> record = QvexFindWindow(window);
    // The last error is touched only on a miss, so a successful check keeps an error set earlier.
    if (!record) SetLastError(ERROR_INVALID_WINDOW_HANDLE);
    return record;
}

std::vector<HWND> QvexAllWindows() {
    const QvexPlatformScope platformScope;
    std::lock_guard<std::recursive_mutex> guard(QvexUserLock());
    EnsureStarted();
    std::vector<HWND> all;
    CollectDescendants(desktop, &all);
    return all;
}

size_t QvexWindowCount() {
    const QvexPlatformScope platformScope;
    std::lock_guard<std::recursive_mutex> guard(QvexUserLock());
    EnsureStarted();
    // Leaves out the desktop. EnsureStarted guarantees its entry, so the unsigned subtraction
    // cannot wrap.
    return windows.size() - 1;
}

void QvexResetUser() {
    const QvexPlatformScope platformScope;
    QvexSetScreenSize(1024, 768);
    // Windows go first so that their destruction messages find queues and
    // classes still standing; then the areas that outlive windows.
    for (;;) {
        // Takes one top-level window a round and reads the list again each time, since destroying
        // a window can also destroy its owned popups and run handlers that change the list.
        HWND top = nullptr;
        {
            std::lock_guard<std::recursive_mutex> guard(QvexUserLock());
            EnsureStarted();
            if (!windows[desktop]->children.empty()) top = windows[desktop]->children.front();
        }
        if (top == nullptr) break;
        // A window of another thread cannot take messages here: drop it quietly.
        std::shared_ptr<WindowRecord> record = QvexFindWindow(top);
        // DestroyWindow refuses a window of another thread. Calling it regardless would leave that
        // window at the front and this loop would not end.
        if (record && record->thread == std::this_thread::get_id()) {
            DestroyWindow(top);
        } else {
            std::lock_guard<std::recursive_mutex> guard(QvexUserLock());
            // The whole subtree is collected before any entry is erased, because the walk needs
            // the records. The desktop's child list is then mended by hand, as FinishDestroy is
            // not involved.
            std::vector<HWND> gone{top};
            CollectDescendants(top, &gone);
            for (HWND window : gone) windows.erase(window);
            auto& children = windows[desktop]->children;
            children.erase(std::remove(children.begin(), children.end(), top), children.end());
        }
    }
    QvexResetMessages();
    QvexResetInput();
    QvexResetClipboard();
    std::lock_guard<std::recursive_mutex> guard(QvexUserLock());
    // The desktop goes last, since the loop above works on its child list. The next lookup builds
    // a new desktop and registers the system classes again; classes registered by callers must be
    // registered anew.
    windows.erase(desktop);
    desktop = nullptr;
    classes.clear();
}

ATOM RegisterClassExW(const WNDCLASSEXW* windowClass) {
    const QvexPlatformScope platformScope;
    // A class needs a real, non-empty name, not an atom. A negative cbWndExtra is refused because
    // CreateWindowExW converts it to an unsigned size for the window bytes.
    if (windowClass == nullptr || windowClass->cbSize != sizeof(WNDCLASSEXW) || windowClass->lpszClassName == nullptr ||
        IS_INTRESOURCE(windowClass->lpszClassName) || windowClass->lpszClassName[0] == 0 ||
        windowClass->lpfnWndProc == nullptr || windowClass->cbWndExtra < 0) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    std::lock_guard<std::recursive_mutex> guard(QvexUserLock());
    EnsureStarted();
    for (const auto& existing : classes) {
        // Names need to be unique only within one instance. A caller may thus register its own
        // class under a system class's name, and FindClass will prefer it for that instance.
        if (existing->instance == windowClass->hInstance && SameName(windowClass->lpszClassName, existing->name)) {
            SetLastError(ERROR_CLASS_ALREADY_EXISTS);
            return 0;
        }
    }
    auto entry = std::make_shared<WindowClass>();
    // The name is copied, so the caller's string may go away after the call.
    entry->name = windowClass->lpszClassName;
    entry->style = windowClass->style;
    entry->proc = windowClass->lpfnWndProc;
    entry->cbWndExtra = windowClass->cbWndExtra;
    entry->instance = windowClass->hInstance;
    entry->cursor = windowClass->hCursor;
    entry->background = windowClass->hbrBackground;
    entry->atom = nextAtom++;
    classes.push_back(entry);
    return entry->atom;
}

BOOL UnregisterClassW(LPCWSTR className, HINSTANCE instance) {
    const QvexPlatformScope platformScope;
    std::lock_guard<std::recursive_mutex> guard(QvexUserLock());
    EnsureStarted();
    for (auto it = classes.begin(); it != classes.end(); ++it) {
        // A null instance never matches, which keeps the system classes from being unregistered.
        if ((*it)->instance != instance || instance == nullptr || className == nullptr) continue;
        if (IS_INTRESOURCE(className) ? (*it)->atom != reinterpret_cast<ULONG_PTR>(className)
                                      : !SameName(className, (*it)->name))
            continue;
        for (const auto& window : windows) {
            // Compares the class object itself, not its name, so a window of a like-named class
            // from another instance does not block the removal.
            if (window.second->windowClass == *it) {
                SetLastError(ERROR_CLASS_DOES_NOT_EXIST);  // still in use
                return FALSE;
            }
        }
        // Erasing invalidates the iterator, so the function has to return straight away.
        classes.erase(it);
        return TRUE;
    }
    SetLastError(ERROR_CLASS_DOES_NOT_EXIST);
    return FALSE;
}

BOOL GetClassInfoExW(HINSTANCE instance, LPCWSTR className, WNDCLASSEXW* windowClass) {
    const QvexPlatformScope platformScope;
    if (windowClass == nullptr) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    std::lock_guard<std::recursive_mutex> guard(QvexUserLock());
    std::shared_ptr<WindowClass> found = FindClass(className, instance);
    if (!found) {
        SetLastError(ERROR_CLASS_DOES_NOT_EXIST);
        return FALSE;
    }
    *windowClass = {};
    // Only what the class record keeps is filled in; the remaining fields stay zero from the
    // clearing above.
    windowClass->cbSize = sizeof(WNDCLASSEXW);
    windowClass->style = found->style;
    windowClass->lpfnWndProc = found->proc;
    windowClass->cbWndExtra = found->cbWndExtra;
    windowClass->hInstance = found->instance;
    windowClass->hCursor = found->cursor;
    windowClass->hbrBackground = found->background;
    // Points into the class record's own string, not a copy, so it is good only for as long as
    // that record lives.
    windowClass->lpszClassName = found->name.c_str();
    // The atom serves as the true answer. Callers should test for nonzero, not compare with TRUE.
    return found->atom;
}

INT GetClassNameW(HWND window, LPWSTR name, INT size) {
    const QvexPlatformScope platformScope;
    std::lock_guard<std::recursive_mutex> guard(QvexUserLock());
    auto record = QvexCheckWindow(window);
    if (!record) return 0;
    // The desktop is the one record without a class; this is the class name Windows gives its
    // desktop window.
    if (!record->windowClass) return CopyText(u"#32769", name, size);
    return CopyText(record->windowClass->name, name, size);
}

HWND CreateWindowExW(DWORD exStyle, LPCWSTR className, LPCWSTR windowName, DWORD style, INT x, INT y, INT width,
                     INT height, HWND parent, HMENU menuOrId, HINSTANCE instance, LPVOID param) {
    const QvexPlatformScope platformScope;
    // Creation has two phases: the record is checked, filled and linked under the lock, then the
    // creation messages are sent without it. The checks come before a handle is taken, so a
    // refused call leaves nothing behind.
    auto record = std::make_shared<WindowRecord>();
    {
        std::lock_guard<std::recursive_mutex> guard(QvexUserLock());
        record->windowClass = FindClass(className, instance);
        if (!record->windowClass) {
            SetLastError(ERROR_CANNOT_FIND_WND_CLASS);
            return nullptr;
        }
        if (parent != nullptr && parent != HWND_MESSAGE && !QvexFindWindow(parent)) {
            SetLastError(ERROR_INVALID_WINDOW_HANDLE);
            return nullptr;
        }
        if ((style & WS_CHILD) && (parent == nullptr || parent == HWND_MESSAGE)) {
            SetLastError(ERROR_TLW_WITH_WSCHILD);
            return nullptr;
        }
        record->handle = NewHandle();
        record->style = style;
        record->exStyle = exStyle;
        // The menu argument is read as the control id for a child. For other windows the given
        // parent becomes the owner, and the desktop is the parent in the tree.
        if (style & WS_CHILD) {
            record->parent = parent;
            record->id = reinterpret_cast<LONG_PTR>(menuOrId);
        } else {
            record->parent = desktop;
            record->owner = parent == HWND_MESSAGE ? nullptr : parent;
        }
        // A default x also discards the given y, and a default width discards the given height: x
        // = CW_USEDEFAULT with y = 50 places the window at 0, 0.
        if (x == CW_USEDEFAULT) x = y = 0;
        if (width == CW_USEDEFAULT) width = height = 0;
        // Negative sizes count as zero, so right is never left of left: x = 10 with width = -5
        // gives left and right both 10.
        record->rect = {x, y, x + std::max(width, 0), y + std::max(height, 0)};
        record->proc = record->windowClass->proc;
        record->instance = instance;
        // Zero-filled, so a window long read before it was first set answers 0.
        record->extra.assign(static_cast<size_t>(record->windowClass->cbWndExtra), 0);
        // The creating thread owns the window; DestroyWindow refuses calls from others.
        record->thread = std::this_thread::get_id();
        // The entry must exist before WM_NCCREATE is sent, since handlers look the window up by
        // handle, for instance when QvexAttachControl gives a control its state.
        windows[record->handle] = record;
        std::vector<HWND>& siblings = SiblingsOf(*record);
        // Children stack in creation order (the first created stays on top, as a
        // dialog's controls do); a new top-level window comes to the front.
        if (style & WS_CHILD) siblings.push_back(record->handle);
        else siblings.insert(siblings.begin(), record->handle);
    }
    HWND window = record->handle;
    // Lives on this stack and borrows the caller's strings, so a procedure must copy what it wants
    // to keep beyond the two creation messages.
    CREATESTRUCTW create{};
    create.lpCreateParams = param;
    create.hInstance = instance;
    create.hMenu = menuOrId;
    create.hwndParent = parent;
    create.cx = width;
    create.cy = height;
    create.x = x;
    create.y = y;
    create.style = static_cast<LONG>(style);
    create.lpszName = windowName;
    create.lpszClass = className;
    create.dwExStyle = exStyle;
    // Cleared so that a failed creation reports the error set by the handler and not one left from
    // earlier work.
    SetLastError(ERROR_SUCCESS);
    // WM_CREATE is sent only when WM_NCCREATE answers nonzero. Zero from the first or -1 from the
    // second cancels the creation.
    if (!SendMessageW(window, WM_NCCREATE, 0, reinterpret_cast<LPARAM>(&create)) ||
        SendMessageW(window, WM_CREATE, 0, reinterpret_cast<LPARAM>(&create)) == -1) {
        // Saved before the clean-up, whose own messages may overwrite it. The window is checked
        // first because the handler may already have destroyed it.
        DWORD error = GetLastError();
        if (IsWindow(window)) DestroyWindow(window);
        SetLastError(error);
        return nullptr;
    }
    return window;
}

BOOL DestroyWindow(HWND window) {
    const QvexPlatformScope platformScope;
    // The order is owned popups, hiding, WM_DESTROY from the top down, then WM_NCDESTROY from the
    // bottom up with removal. For a window A with child B the messages are WM_DESTROY to A and B,
    // then WM_NCDESTROY to B and A.
    std::vector<HWND> owned;
    {
        std::lock_guard<std::recursive_mutex> guard(QvexUserLock());
        auto record = QvexCheckWindow(window);
        if (!record || window == desktop) {
            if (record) SetLastError(ERROR_ACCESS_DENIED);
            return FALSE;
        }
        if (record->thread != std::this_thread::get_id()) {
            SetLastError(ERROR_ACCESS_DENIED);
            return FALSE;
        }
        // A handler that calls DestroyWindow again during destruction gets TRUE and nothing more
        // happens, which stops the recursion and keeps the messages from being sent twice.
        if (record->destroying) return TRUE;
        std::vector<HWND> all{window};
        CollectDescendants(window, &all);
        // The whole subtree is marked, so a handler destroying one of the children is covered too.
        // The indexing relies on child lists naming only windows in the table, as it would insert
        // an empty entry for an unknown handle.
        for (HWND member : all) windows[member]->destroying = true;
        // Owned windows are gathered first and destroyed after the lock is released, because
        // destroying one erases from the map being walked here.
        for (const auto& entry : windows) {
            if (entry.second->owner == window) owned.push_back(entry.first);
        }
    }
    for (HWND popup : owned) DestroyWindow(popup);
    ShowWindow(window, SW_HIDE);
    SendDestroy(window);
    FinishDestroy(window);
    return TRUE;
}

BOOL IsWindow(HWND window) {
    const QvexPlatformScope platformScope;
    // Stays true while destruction messages run, until FinishDestroy erases the entry. A miss does
    // not set the last error.
    return QvexFindWindow(window) != nullptr;
}

HWND GetParent(HWND window) {
    const QvexPlatformScope platformScope;
    std::lock_guard<std::recursive_mutex> guard(QvexUserLock());
    auto record = QvexCheckWindow(window);
    if (!record) return nullptr;
    // The style bits decide which link is reported: a child gives its parent, a popup its owner.
    // An overlapped window gives null even when it has an owner.
    if (record->style & WS_CHILD) return record->parent;
    return (record->style & WS_POPUP) ? record->owner : nullptr;
}

HWND SetParent(HWND window, HWND newParent) {
    const QvexPlatformScope platformScope;
    std::lock_guard<std::recursive_mutex> guard(QvexUserLock());
    auto record = QvexCheckWindow(window);
    if (!record) return nullptr;
    if (newParent == nullptr) newParent = desktop;
    auto parent = QvexCheckWindow(newParent);
    if (!parent) return nullptr;
    HWND old = record->parent;
    // The window must leave its old list before record->parent changes, because SiblingsOf follows
    // that field. When the new parent equals the old one, this order simply moves the window to
    // the top.
    std::vector<HWND>& siblings = SiblingsOf(*record);
    siblings.erase(std::remove(siblings.begin(), siblings.end(), window), siblings.end());
    record->parent = newParent;
    parent->children.insert(parent->children.begin(), window);
    return old;
}

HWND GetWindow(HWND window, UINT relation) {
    const QvexPlatformScope platformScope;
    std::lock_guard<std::recursive_mutex> guard(QvexUserLock());
    auto record = QvexCheckWindow(window);
    if (!record) return nullptr;
    // Children and owner do not depend on the sibling list, so they are answered before the search
    // and work for the desktop as well.
    if (relation == GW_CHILD) return record->children.empty() ? nullptr : record->children.front();
    if (relation == GW_OWNER) return record->owner;
    const std::vector<HWND>& siblings = SiblingsOf(*record);
    auto at = std::find(siblings.begin(), siblings.end(), window);
    if (at == siblings.end()) return nullptr;
    switch (relation) {
    case GW_HWNDFIRST: return siblings.front();
    case GW_HWNDLAST: return siblings.back();
    // Next means one step down in z-order, as the topmost window stands first. The ends of the
    // list answer null without setting an error.
    case GW_HWNDNEXT: return at + 1 == siblings.end() ? nullptr : *(at + 1);
    case GW_HWNDPREV: return at == siblings.begin() ? nullptr : *(at - 1);
    default: SetLastError(ERROR_INVALID_PARAMETER); return nullptr;
    }
}

BOOL EnumChildWindows(HWND parent, WNDENUMPROC callback, LPARAM param) {
    const QvexPlatformScope platformScope;
    std::vector<HWND> all;
    {
        std::lock_guard<std::recursive_mutex> guard(QvexUserLock());
        EnsureStarted();
        // Takes a snapshot of all descendants, not just direct children, so the callback can run
        // without the lock and may create or destroy windows.
        CollectDescendants(parent == nullptr ? desktop : parent, &all);
    }
    for (HWND child : all) {
        // Windows destroyed by an earlier callback are skipped. A callback answering zero ends the
        // walk, and the function still answers TRUE.
        if (IsWindow(child) && !QvexCallOut(callback, child, param)) break;
    }
    return TRUE;
}

HWND FindWindowW(LPCWSTR className, LPCWSTR windowName) {
    const QvexPlatformScope platformScope;
    std::lock_guard<std::recursive_mutex> guard(QvexUserLock());
    EnsureStarted();
    // Only the desktop's direct children are searched, topmost first, so of several matches the
    // one highest in z-order wins.
    for (HWND top : windows[desktop]->children) {
        const WindowRecord& record = *windows[top];
        if (className != nullptr) {
            bool matches = IS_INTRESOURCE(className)
                               ? record.windowClass->atom == static_cast<ATOM>(reinterpret_cast<ULONG_PTR>(className))
                               : SameName(className, record.windowClass->name);
            if (!matches) continue;
        }
        // A null title accepts any window. The comparison is exact and uses the stored text
        // without sending WM_GETTEXT.
        if (windowName != nullptr && record.text != windowName) continue;
        return top;
    }
    SetLastError(ERROR_FILE_NOT_FOUND);
    return nullptr;
}

HWND GetDesktopWindow() {
    const QvexPlatformScope platformScope;
    std::lock_guard<std::recursive_mutex> guard(QvexUserLock());
    EnsureStarted();
    return desktop;
}

HWND GetDlgItem(HWND dialog, INT id) {
    const QvexPlatformScope platformScope;
    std::lock_guard<std::recursive_mutex> guard(QvexUserLock());
    auto record = QvexCheckWindow(dialog);
    if (!record) return nullptr;
    for (HWND child : record->children) {
        // Looks at direct children only. When ids repeat, the highest in z-order is found, which
        // for controls left in creation order is the one created first.
        if (windows[child]->id == id) return child;
    }
    SetLastError(ERROR_CONTROL_ID_NOT_FOUND);
    return nullptr;
}

INT GetDlgCtrlID(HWND window) {
    const QvexPlatformScope platformScope;
    std::lock_guard<std::recursive_mutex> guard(QvexUserLock());
    auto record = QvexCheckWindow(window);
    // The id field means something only for child windows; others answer 0, the same as an invalid
    // handle.
    return record && (record->style & WS_CHILD) ? static_cast<INT>(record->id) : 0;
}

LONG_PTR GetWindowLongPtrW(HWND window, INT index) {
    const QvexPlatformScope platformScope;
    std::lock_guard<std::recursive_mutex> guard(QvexUserLock());
    auto record = QvexCheckWindow(window);
    if (!record) return 0;
    switch (index) {
    case GWLP_WNDPROC: return reinterpret_cast<LONG_PTR>(record->proc);
    case GWLP_HINSTANCE: return reinterpret_cast<LONG_PTR>(record->instance);
    // Answers the owner, not the parent in the tree.
    case GWLP_HWNDPARENT: return reinterpret_cast<LONG_PTR>(record->owner);
    case GWLP_ID: return record->id;
    // The style passes through a signed 32-bit value, so WS_POPUP's top bit is extended:
    // 0x80000000 reads back as 0xFFFFFFFF80000000. Mask it to 32 bits before comparing.
    case GWL_STYLE: return static_cast<LONG>(record->style);
    case GWL_EXSTYLE: return static_cast<LONG>(record->exStyle);
    case GWLP_USERDATA: return record->userData;
    default: break;
    }
    INT offset = ExtraOffset(*record, index, sizeof(LONG_PTR));
    if (offset < 0) {
        SetLastError(ERROR_INVALID_INDEX);
        return 0;
    }
    LONG_PTR value;
    // Copied bytewise because an offset into the window bytes need not be aligned for a LONG_PTR.
    std::memcpy(&value, record->extra.data() + offset, sizeof(value));
    return value;
}

LONG_PTR SetWindowLongPtrW(HWND window, INT index, LONG_PTR value) {
    const QvexPlatformScope platformScope;
    std::lock_guard<std::recursive_mutex> guard(QvexUserLock());
    auto record = QvexCheckWindow(window);
    if (!record) return 0;
    // The old value is read before the error is cleared, so a caller that gets 0 can tell a
    // previous value of zero from a failure by checking the last error.
    LONG_PTR old = GetWindowLongPtrW(window, index);
    SetLastError(ERROR_SUCCESS);
    switch (index) {
    // The next message goes to the new procedure; the caller keeps the returned one to chain to it
    // through CallWindowProcW.
    case GWLP_WNDPROC: record->proc = reinterpret_cast<WNDPROC>(value); return old;
    case GWLP_HINSTANCE: record->instance = reinterpret_cast<HINSTANCE>(value); return old;
    case GWLP_HWNDPARENT: record->owner = reinterpret_cast<HWND>(value); return old;
    case GWLP_ID: record->id = value; return old;
    // Only the stored bits change: no message is sent and nothing is repainted, unlike ShowWindow
    // and EnableWindow.
    case GWL_STYLE: record->style = static_cast<DWORD>(value); return old;
    case GWL_EXSTYLE: record->exStyle = static_cast<DWORD>(value); return old;
    case GWLP_USERDATA: record->userData = value; return old;
    default: break;
    }
    INT offset = ExtraOffset(*record, index, sizeof(LONG_PTR));
    if (offset < 0) {
        SetLastError(ERROR_INVALID_INDEX);
        return 0;
    }
    std::memcpy(record->extra.data() + offset, &value, sizeof(value));
    return old;
}

LONG GetWindowLongW(HWND window, INT index) {
    const QvexPlatformScope platformScope;
    // Keeps the low 32 bits only, so pointers and procedures have to be read with
    // GetWindowLongPtrW.
    return static_cast<LONG>(GetWindowLongPtrW(window, index));
}

LONG SetWindowLongW(HWND window, INT index, LONG value) {
    const QvexPlatformScope platformScope;
    return static_cast<LONG>(SetWindowLongPtrW(window, index, value));
}

LRESULT CallWindowProcW(WNDPROC procedure, HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    const QvexPlatformScope platformScope;
    if (procedure == nullptr) return 0;
    return QvexCallOut(procedure, window, message, wParam, lParam);
}

LRESULT DefWindowProcW(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    const QvexPlatformScope platformScope;
    std::shared_ptr<WindowRecord> record = QvexFindWindow(window);
    if (!record) return 0;
    // Null for windows without WS_CHILD, which is where the messages that are passed up the tree
    // below come to a stop.
    HWND parent = (record->style & WS_CHILD) ? record->parent : nullptr;
    switch (message) {
    case WM_NCCREATE: {
        auto* create = reinterpret_cast<const CREATESTRUCTW*>(lParam);
        // A name that is really a resource number is not a string and leaves the text empty. The
        // answer is TRUE either way, as zero would cancel the creation.
        if (create && create->lpszName && !IS_INTRESOURCE(create->lpszName)) {
            std::lock_guard<std::recursive_mutex> guard(QvexUserLock());
            record->text = create->lpszName;
        }
        return TRUE;
    }
    case WM_SETTEXT: {
        {
            std::lock_guard<std::recursive_mutex> guard(QvexUserLock());
            record->text = lParam ? std::u16string(reinterpret_cast<LPCWSTR>(lParam)) : std::u16string();
        }
        InvalidateRect(window, nullptr, TRUE);  // the new text needs painting
        return TRUE;
    }
    case WM_GETTEXT: {
        std::lock_guard<std::recursive_mutex> guard(QvexUserLock());
        // Answers the units copied without the terminator, and may cut the text to fit.
        return CopyText(record->text, reinterpret_cast<LPWSTR>(lParam), static_cast<INT>(wParam));
    }
    case WM_GETTEXTLENGTH: {
        std::lock_guard<std::recursive_mutex> guard(QvexUserLock());
        return static_cast<LRESULT>(record->text.size());
    }
    case WM_SETFONT:
        record->font = reinterpret_cast<HFONT>(wParam);
        // The low word of lParam is the caller's redraw flag.
        if (LOWORD(static_cast<ULONG_PTR>(lParam))) InvalidateRect(window, nullptr, TRUE);
        return 0;
    case WM_GETFONT: return reinterpret_cast<LRESULT>(record->font);
    case WM_SETCURSOR:
        // The parent may claim the cursor first, as on Windows.
        if (parent != nullptr && SendMessageW(parent, WM_SETCURSOR, wParam, lParam)) return TRUE;
        // The cursor is the class cursor of the window under the pointer (wParam),
        // whichever window in the chain answers.
        if (static_cast<SHORT>(LOWORD(static_cast<ULONG_PTR>(lParam))) == HTCLIENT) {
            // Each default handler asks its parent before acting, so the outermost window gets the
            // first say. As wParam is passed up unchanged, even a parent's default handler sets
            // the cursor of the window under the pointer.
            std::shared_ptr<WindowRecord> under = QvexFindWindow(reinterpret_cast<HWND>(wParam));
            if (!under) under = record;
            if (under->windowClass && under->windowClass->cursor != nullptr) {
                SetCursor(under->windowClass->cursor);
                return TRUE;
            }
        }
        return FALSE;
    case WM_NCHITTEST: {
        // The point is in screen coordinates and is read as signed, so positions left of or above
        // the origin work.
        POINT point{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
        RECT bounds;
        GetWindowRect(window, &bounds);
        if (!PtInRect(&bounds, point)) return HTNOWHERE;
        RECT client;
        GetClientRect(window, &client);
        POINT inside = point;
        ScreenToClient(window, &inside);
        if (PtInRect(&client, inside)) return HTCLIENT;
        // WS_CAPTION is made of two bits, one of them WS_BORDER, so the whole mask is compared;
        // testing for any bit would give a merely bordered window a caption. A negative y lies
        // above the client area.
        if ((record->style & WS_CAPTION) == WS_CAPTION && inside.y < 0) return HTCAPTION;
        return HTBORDER;
    }
    case WM_RBUTTONUP: {
        POINT point{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
        // Mouse messages carry client coordinates, but WM_CONTEXTMENU expects screen coordinates.
        ClientToScreen(window, &point);
        SendMessageW(window, WM_CONTEXTMENU, reinterpret_cast<WPARAM>(window), MAKELPARAM(point.x, point.y));
        return 0;
    }
    case WM_CONTEXTMENU:
        // wParam is passed on unchanged, so an ancestor that handles the message still sees which
        // window was clicked.
        if (parent != nullptr) SendMessageW(parent, WM_CONTEXTMENU, wParam, lParam);
        return 0;
    case WM_HELP:
        if (parent != nullptr) return SendMessageW(parent, WM_HELP, wParam, lParam);
        return TRUE;
    case WM_KEYDOWN:
        if (wParam == VK_F1) {
            HWND focus = GetFocus();
            HELPINFO help{};
            help.cbSize = sizeof(HELPINFO);
            help.iContextType = HELPINFO_WINDOW;
            // The help request names the focused control, which may differ from the window that
            // got the key. It is sent to this window first and climbs through the WM_HELP case
            // above until an ancestor handles it.
            help.iCtrlId = focus ? GetDlgCtrlID(focus) : 0;
            help.hItemHandle = focus;
            GetCursorPos(&help.MousePos);
            SendMessageW(window, WM_HELP, 0, reinterpret_cast<LPARAM>(&help));
        }
        return 0;
    case WM_PAINT:
    case WM_NCPAINT:
    case WM_ERASEBKGND:
    case WM_CTLCOLOREDIT:
    case WM_CTLCOLORLISTBOX:
    case WM_CTLCOLORBTN:
    case WM_CTLCOLORDLG:
    case WM_CTLCOLORSCROLLBAR:
    case WM_CTLCOLORSTATIC: return QvexDefaultPaintMessage(window, message, wParam, lParam);
    // Closing destroys the window by default; a procedure that wants to ask first or refuse must
    // handle WM_CLOSE itself.
    case WM_CLOSE: DestroyWindow(window); return 0;
    default: return 0;
    }
}

BOOL SetWindowTextW(HWND window, LPCWSTR text) {
    const QvexPlatformScope platformScope;
    if (!QvexCheckWindow(window)) return FALSE;
    // Goes through the window's procedure instead of writing the record, so a procedure that
    // handles WM_SETTEXT itself can react to or refuse the new text.
    return SendMessageW(window, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(text)) ? TRUE : FALSE;
}

INT GetWindowTextW(HWND window, LPWSTR text, INT size) {
    const QvexPlatformScope platformScope;
    // Emptied before the check, so the caller has a terminated string even when the handle is
    // invalid or the procedure ignores WM_GETTEXT.
    if (text != nullptr && size > 0) text[0] = 0;
    if (!QvexCheckWindow(window)) return 0;
    return static_cast<INT>(SendMessageW(window, WM_GETTEXT, static_cast<WPARAM>(size), reinterpret_cast<LPARAM>(text)));
}

INT GetWindowTextLengthW(HWND window) {
    const QvexPlatformScope platformScope;
    if (!QvexCheckWindow(window)) return 0;
    return static_cast<INT>(SendMessageW(window, WM_GETTEXTLENGTH, 0, 0));
}

BOOL ShowWindow(HWND window, INT command) {
    const QvexPlatformScope platformScope;
    std::shared_ptr<WindowRecord> record = QvexCheckWindow(window);
    if (!record) return FALSE;
    // The answer is the previous visibility, not success. Each command other than SW_HIDE just
    // shows the window.
    bool was = (record->style & WS_VISIBLE) != 0;
    bool show = command != SW_HIDE;
    if (was != show) {
        // Sent before the bit changes and without the lock, so the handler still sees the old
        // state in the style.
        SendMessageW(window, WM_SHOWWINDOW, show, 0);
        std::lock_guard<std::recursive_mutex> guard(QvexUserLock());
        if (show) record->style |= WS_VISIBLE;
        else record->style &= ~static_cast<DWORD>(WS_VISIBLE);
    }
    if (show && !was) InvalidateRect(window, nullptr, TRUE);
    return was;
}

BOOL IsWindowVisible(HWND window) {
    const QvexPlatformScope platformScope;
    std::lock_guard<std::recursive_mutex> guard(QvexUserLock());
    // The window and each of its ancestors must have the visible bit, and the chain must reach the
    // desktop. One hidden parent is enough for FALSE.
    for (auto record = QvexFindWindow(window); record; record = QvexFindWindow(record->parent)) {
        if (!(record->style & WS_VISIBLE)) return FALSE;
        if (record->handle == desktop) return TRUE;
    }
    return FALSE;
}

BOOL EnableWindow(HWND window, BOOL enable) {
    const QvexPlatformScope platformScope;
    std::shared_ptr<WindowRecord> record = QvexCheckWindow(window);
    if (!record) return FALSE;
    bool wasDisabled = (record->style & WS_DISABLED) != 0;
    // Nothing to do when the state already fits: a disabled window asked to be disabled compares
    // true with true and returns without a message. The answer tells whether the window was
    // disabled before, not whether the call worked.
    if (wasDisabled == !enable) return wasDisabled;
    {
        std::lock_guard<std::recursive_mutex> guard(QvexUserLock());
        if (enable) record->style &= ~static_cast<DWORD>(WS_DISABLED);
        else record->style |= WS_DISABLED;
    }
    // A window that loses its enabled state gives up the focus, as on Windows.
    if (!enable && GetFocus() == window) SetFocus(nullptr);
    // Sent after the bit has changed, so the handler reads the new state.
    SendMessageW(window, WM_ENABLE, enable ? TRUE : FALSE, 0);
    return wasDisabled;
}

BOOL IsWindowEnabled(HWND window) {
    const QvexPlatformScope platformScope;
    std::shared_ptr<WindowRecord> record = QvexFindWindow(window);
    // Looks at the window's own bit only; a disabled parent does not count.
    return record && !(record->style & WS_DISABLED);
}

BOOL IsChild(HWND parent, HWND window) {
    const QvexPlatformScope platformScope;
    std::lock_guard<std::recursive_mutex> guard(QvexUserLock());
    // Climbs only through windows with WS_CHILD, so a top-level window ends the search and owners
    // do not count. A window is not its own child.
    for (auto record = QvexFindWindow(window); record && (record->style & WS_CHILD);
         record = QvexFindWindow(record->parent)) {
        if (record->parent == parent) return TRUE;
    }
    return FALSE;
}

BOOL MoveWindow(HWND window, INT x, INT y, INT width, INT height, BOOL repaint) {
    const QvexPlatformScope platformScope;
    // SWP_NOZORDER makes the null insertAfter ignored; without it null would mean HWND_TOP and
    // raise the window.
    return SetWindowPos(window, nullptr, x, y, width, height, SWP_NOZORDER | SWP_NOACTIVATE | (repaint ? 0u : UINT{SWP_NOREDRAW}));
}

BOOL SetWindowPos(HWND window, HWND insertAfter, INT x, INT y, INT width, INT height, UINT flags) {
    const QvexPlatformScope platformScope;
    std::shared_ptr<WindowRecord> record = QvexCheckWindow(window);
    if (!record) return FALSE;
    bool sized = false, moved = false;
    {
        std::lock_guard<std::recursive_mutex> guard(QvexUserLock());
        RECT rect = record->rect;
        if (!(flags & SWP_NOMOVE)) {
            moved = rect.left != x || rect.top != y;
            // Moves all four edges so that the size is kept, and the size step then works from the
            // new corner: {10, 10, 110, 60} moved to 30, 40 is {30, 40, 130, 90}, and sized to 50
            // by 20 it is {30, 40, 80, 60}.
            OffsetRect(&rect, x - rect.left, y - rect.top);
        }
        if (!(flags & SWP_NOSIZE)) {
            sized = rect.right - rect.left != width || rect.bottom - rect.top != height;
            rect.right = rect.left + std::max(width, 0);
            rect.bottom = rect.top + std::max(height, 0);
        }
        record->rect = rect;
        if (!(flags & SWP_NOZORDER)) {
            std::vector<HWND>& siblings = SiblingsOf(*record);
            if (insertAfter != window) {
                auto at = std::find(siblings.begin(), siblings.end(), window);
                // Taken out before insertAfter is looked up, so the position found is right for
                // the shortened list: in A, B, C, placing C after A gives A, C, B.
                if (at != siblings.end()) siblings.erase(at);
                // There is no separate topmost layer here: all three values put the window at the
                // front of its siblings.
                if (insertAfter == HWND_TOP || insertAfter == HWND_TOPMOST || insertAfter == HWND_NOTOPMOST) {
                    siblings.insert(siblings.begin(), window);
                } else if (insertAfter == HWND_BOTTOM) {
                    siblings.push_back(window);
                } else {
                    auto after = std::find(siblings.begin(), siblings.end(), insertAfter);
                    // An insertAfter that is not a sibling puts the window at the bottom.
                    siblings.insert(after == siblings.end() ? siblings.end() : after + 1, window);
                }
            }
        }
    }
    // From here on messages are sent, so the lock is already released and the record holds the new
    // rectangle for handlers to read.
    if (flags & SWP_SHOWWINDOW) ShowWindow(window, SW_SHOWNOACTIVATE);
    if (flags & SWP_HIDEWINDOW) ShowWindow(window, SW_HIDE);
    if (moved) SendMessageW(window, WM_MOVE, 0, 0);
    if (sized) {
        RECT client;
        GetClientRect(window, &client);
        // The message carries the client size, not the window size. The client rectangle starts at
        // 0, 0, so right and bottom are its width and height.
        SendMessageW(window, WM_SIZE, 0, MAKELPARAM(client.right, client.bottom));
    }
    if ((moved || sized) && !(flags & SWP_NOREDRAW)) InvalidateRect(window, nullptr, TRUE);
    return TRUE;
}
