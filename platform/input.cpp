// Scripted input, focus and capture: tests queue timed mouse and keyboard events
// that become input messages when the clock reaches them, routed as Windows
// routes them (capture, hit test from the top, disabled windows left out, double
// clicks), and "act as the user would" calls built on that queue.

#include <algorithm>
#include <array>
#include <cstdlib>

#include "platform/allocation_scope.h"
#include "platform/commctrl.h"
#include "platform/resources.h"
#include "platform/system.h"
#include "platform/user_script.h"
#include "platform/window_table.h"

namespace {

// The front is the next event due. QvexQueueInput keeps the order and QvexDeliverDueInput takes
// from the front.
std::vector<QvexInputEvent> script;  // in time order
// Set while QvexDeliverDueInput runs, so a nested call from a message handler returns at once and
// cannot overtake the event being delivered.
bool delivering = false;
// Indexed by virtual key code. Mouse buttons live here too, under VK_LBUTTON and VK_RBUTTON.
std::array<bool, 256> keysDown{};
POINT cursorPos{0, 0};
HCURSOR currentCursor = nullptr;
HWND focusWindow = nullptr;
HWND captureWindow = nullptr;
HWND activeWindow = nullptr;
// Every type passed to MessageBeep, in call order, until QvexResetInput clears it.
std::vector<UINT> beeps;

// The last button press, for double-click detection.
struct LastPress {
    HWND window = nullptr;
    UINT message = 0;
    ULONGLONG at = 0;
    POINT point{};
    // Cleared after a double click and when the window is forgotten, so the other fields count
    // only while it is true.
    bool valid = false;
} lastPress;

// The system cursors: distinct, stable handles.
BYTE systemCursors[4];

// Reads the state that DeliverMouse has just updated, so a press carries its own button and a
// release does not. A left press with Shift held gives 1 | 4 = 5.
WPARAM MouseKeys() {
    WPARAM keys = 0;
    if (keysDown[VK_LBUTTON]) keys |= MK_LBUTTON;
    if (keysDown[VK_RBUTTON]) keys |= MK_RBUTTON;
    if (keysDown[VK_SHIFT]) keys |= MK_SHIFT;
    if (keysDown[VK_CONTROL]) keys |= MK_CONTROL;
    return keys;
}

// Finds the window under `point` among the children of `parent` and below, from
// the top, asking each candidate's hit test; HTTRANSPARENT passes to the next
// window down. Only the calling thread's windows take part.
HWND Probe(HWND parent, POINT point, LRESULT* hit) {
    std::vector<HWND> children;
    {
        std::lock_guard<std::recursive_mutex> guard(QvexUserLock());
        std::shared_ptr<WindowRecord> record = QvexFindWindow(parent);
        if (!record) return nullptr;
        // The list is copied so that the lock is free during the hit tests below, whose handlers
        // may change the window tree.
        children = record->children;
    }
    for (HWND child : children) {
        std::shared_ptr<WindowRecord> record = QvexFindWindow(child);
        // A child destroyed since the copy has no record and is skipped. Skipping a hidden window
        // also skips everything inside it.
        if (!record || !(record->style & WS_VISIBLE) || record->thread != std::this_thread::get_id()) continue;
        RECT bounds;
        GetWindowRect(child, &bounds);
        // Descendants are reached only through this rectangle, so the part of a child that sticks
        // out of its parent is not hit.
        if (!PtInRect(&bounds, point)) continue;
        // Inner windows are asked first; a parent answers only when none of its descendants takes
        // the point.
        if (HWND inner = Probe(child, point, hit)) return inner;
        LRESULT answer = SendMessageW(child, WM_NCHITTEST, 0, MAKELPARAM(point.x, point.y));
        if (answer == HTTRANSPARENT) continue;
        *hit = answer;
        return child;
    }
    return nullptr;
}

UINT MessageOf(QvexInputKind kind) {
    switch (kind) {
    case QvexInputKind::LeftDown: return WM_LBUTTONDOWN;
    case QvexInputKind::LeftUp: return WM_LBUTTONUP;
    case QvexInputKind::RightDown: return WM_RBUTTONDOWN;
    case QvexInputKind::RightUp: return WM_RBUTTONUP;
    default: return WM_MOUSEMOVE;
    }
}

// Turns a press into a double click when it repeats the last press on a
// CS_DBLCLKS window within the double-click time and distance.
UINT DoubleClickOf(HWND window, UINT message, POINT point, ULONGLONG at) {
    // Moves and releases leave `lastPress` alone, so the release between two presses does not
    // break the pair.
    if (message != WM_LBUTTONDOWN && message != WM_RBUTTONDOWN) return message;
    std::shared_ptr<WindowRecord> record = QvexFindWindow(window);
    // Times come from the events, not from the clock at delivery. The distance allowed is half the
    // system metric to each side: a metric of 4 accepts a press up to 2 pixels away, inclusive.
    bool repeats = lastPress.valid && lastPress.window == window && lastPress.message == message &&
                   at - lastPress.at <= GetDoubleClickTime() &&
                   std::abs(point.x - lastPress.point.x) <= GetSystemMetrics(SM_CXDOUBLECLK) / 2 &&
                   std::abs(point.y - lastPress.point.y) <= GetSystemMetrics(SM_CYDOUBLECLK) / 2;
    if (repeats && record && record->windowClass && (record->windowClass->style & CS_DBLCLKS)) {
        lastPress.valid = false;  // a third press starts again
        // The double-click message lies two above its press message: 0x201 becomes 0x203 and 0x204
        // becomes 0x206.
        return message + 2;       // WM_LBUTTONDBLCLK, WM_RBUTTONDBLCLK
    }
    // A press that does not complete a pair becomes the possible first half of the next one.
    lastPress = {window, message, at, point, true};
    return message;
}

void DeliverMouse(const QvexInputEvent& event) {
    // Cursor position and button state are updated before routing, so they change even when the
    // event then reaches no window.
    UINT message = MessageOf(event.kind);
    {
        std::lock_guard<std::recursive_mutex> guard(QvexUserLock());
        cursorPos = event.point;
        if (event.kind == QvexInputKind::LeftDown) keysDown[VK_LBUTTON] = true;
        if (event.kind == QvexInputKind::LeftUp) keysDown[VK_LBUTTON] = false;
        if (event.kind == QvexInputKind::RightDown) keysDown[VK_RBUTTON] = true;
        if (event.kind == QvexInputKind::RightUp) keysDown[VK_RBUTTON] = false;
    }
    // A capturing window gets the event wherever the pointer is, with no hit test, no WM_SETCURSOR
    // and no check that it is enabled.
    HWND target = GetCapture();
    if (target == nullptr) {
        LRESULT hit = HTNOWHERE;
        target = Probe(GetDesktopWindow(), event.point, &hit);
        if (target == nullptr || !IsWindowEnabled(target)) return;
        bool press = message == WM_LBUTTONDOWN || message == WM_RBUTTONDOWN;
        // An HTERROR answer ends the event here. A press beeps once; moves and releases are
        // silent.
        if (hit == HTERROR) {
            if (press) MessageBeep(0);
            return;
        }
        // This is sent, not posted, so its handler runs now and may destroy the target. That is
        // why IsWindow is asked again below.
        SendMessageW(target, WM_SETCURSOR, reinterpret_cast<WPARAM>(target),
                     MAKELPARAM(static_cast<WORD>(hit), static_cast<WORD>(message)));
        // A press on a window's own scroll bar goes to it as a non-client press;
        // other non-client presses (frames) go nowhere.
        if ((hit == HTVSCROLL || hit == HTHSCROLL) && message == WM_LBUTTONDOWN && IsWindow(target)) {
            // The non-client press carries the hit code and screen coordinates, where the client
            // messages below carry key flags and client coordinates.
            QvexPostInputMessage(target, WM_NCLBUTTONDOWN, static_cast<WPARAM>(hit),
                                 MAKELPARAM(static_cast<WORD>(event.point.x), static_cast<WORD>(event.point.y)));
            return;
        }
        if (hit != HTCLIENT || !IsWindow(target)) return;
    }
    message = DoubleClickOf(target, message, event.point, event.at);
    // Under capture the point may lie outside the client area. The casts keep the low 16 bits, so
    // x = -5 travels as 0xFFFB and has to be read back as a signed value.
    POINT client = event.point;
    ScreenToClient(target, &client);
    QvexPostInputMessage(target, message, MouseKeys(), MAKELPARAM(static_cast<WORD>(client.x), static_cast<WORD>(client.y)));
}

void DeliverKey(const QvexInputEvent& event) {
    bool down = event.kind == QvexInputKind::KeyDown;
    // A character event changes no key state; only presses and releases do. The mask keeps the
    // index within the 256 entries.
    if (event.kind != QvexInputKind::Char) {
        std::lock_guard<std::recursive_mutex> guard(QvexUserLock());
        keysDown[event.virtualKey & 0xFF] = down;
    }
    // Keys go to the focus window, or failing that to the active window. With neither, the event
    // is dropped, though the key state has already changed.
    HWND target = GetFocus();
    if (target == nullptr) target = GetActiveWindow();
    if (target == nullptr) return;
    if (event.kind == QvexInputKind::Char) {
        QvexPostInputMessage(target, WM_CHAR, event.character, 1);
        return;
    }
    // Bit 0 is a repeat count of 1. A release also sets bits 30 and 31, for a key that was down
    // and is now going up.
    LPARAM flags = down ? 1 : static_cast<LPARAM>(0xC0000001u);
    QvexPostInputMessage(target, down ? WM_KEYDOWN : WM_KEYUP, event.virtualKey, flags);
}

// Input not taken yet: keys, mouse messages, and a press on a window's own scroll
// bar, whose tracking loop must see the release that follows it.
bool InputWaiting() {
    // PM_NOREMOVE only looks, leaving the messages for the program's own loop. The first range
    // covers WM_KEYDOWN, WM_KEYUP and WM_CHAR.
    MSG message;
    return PeekMessageW(&message, nullptr, WM_KEYDOWN, WM_CHAR, PM_NOREMOVE) ||
           PeekMessageW(&message, nullptr, WM_MOUSEFIRST, WM_MOUSELAST, PM_NOREMOVE) ||
           PeekMessageW(&message, nullptr, WM_NCLBUTTONDOWN, WM_NCLBUTTONDOWN, PM_NOREMOVE);
}

// Pumps until the events due now are delivered and nothing is ready.
void RunDueInput() {
    // Both conditions are needed to stop, because a dispatched message may queue more input.
    // Events due later are not waited for and stay in the script.
    for (;;) {
        int dispatched = QvexPumpMessages();
        ULONGLONG at;
        bool due = QvexNextInputTime(&at) && at <= GetTickCount64();
        if (dispatched == 0 && !due) break;
    }
}

POINT ScreenPointOf(HWND window, INT x, INT y) {
    RECT client{};
    GetClientRect(window, &client);
    // A negative coordinate picks the middle on that axis alone: in a client area 100 wide and 40
    // high, (-1, 5) becomes (50, 5).
    POINT point{x < 0 ? client.right / 2 : x, y < 0 ? client.bottom / 2 : y};
    ClientToScreen(window, &point);
    return point;
}

void ClickAt(POINT point, QvexInputKind down, QvexInputKind up) {
    // The move comes first, so the window sees the pointer arrive before the press. Events with
    // the same time keep their queuing order, so the three cannot swap.
    QvexQueueMouse(QvexInputKind::Move, point.x, point.y);
    QvexQueueMouse(down, point.x, point.y);
    QvexQueueMouse(up, point.x, point.y);
    RunDueInput();
}

}  // namespace

bool QvexNextInputTime(ULONGLONG* at) {
    const QvexPlatformScope platformScope;
    std::lock_guard<std::recursive_mutex> guard(QvexUserLock());
    // With an empty script `at` is left unset, so callers must test the result before reading it.
    if (script.empty()) return false;
    *at = script.front().at;
    return true;
}

bool QvexDeliverDueInput() {
    const QvexPlatformScope platformScope;
    {
        std::lock_guard<std::recursive_mutex> guard(QvexUserLock());
        if (delivering) return false;
        delivering = true;
    }
    bool any = false;
    // One event at a time, and only once earlier input has been taken, so each
    // event is routed with the capture and focus its predecessors left behind.
    while (!InputWaiting()) {
        QvexInputEvent event;
        {
            std::lock_guard<std::recursive_mutex> guard(QvexUserLock());
            // The front event is the earliest, so if it is not due yet, nothing behind it is
            // either.
            if (script.empty() || script.front().at > GetTickCount64()) break;
            // The event is copied and removed under the lock, then delivered without it, so
            // handlers that run during delivery can queue further input.
            event = script.front();
            script.erase(script.begin());
        }
        if (event.kind == QvexInputKind::KeyDown || event.kind == QvexInputKind::KeyUp ||
            event.kind == QvexInputKind::Char)
            DeliverKey(event);
        else
            DeliverMouse(event);
        // Counts an event as delivered once it has left the script, even if routing found no
        // window for it.
        any = true;
    }
    std::lock_guard<std::recursive_mutex> guard(QvexUserLock());
    delivering = false;
    return any;
}

void QvexForgetWindowInput(HWND window) {
    const QvexPlatformScope platformScope;
    std::lock_guard<std::recursive_mutex> guard(QvexUserLock());
    // No WM_KILLFOCUS or WM_CAPTURECHANGED is sent. Queued events need no cleaning, since they
    // hold a screen point and not a window.
    if (focusWindow == window) focusWindow = nullptr;
    if (captureWindow == window) captureWindow = nullptr;
    if (activeWindow == window) activeWindow = nullptr;
    if (lastPress.window == window) lastPress.valid = false;
}

void QvexResetInput() {
    const QvexPlatformScope platformScope;
    std::lock_guard<std::recursive_mutex> guard(QvexUserLock());
    // `delivering` is not touched here: a delivery under way clears it when it ends.
    script.clear();
    keysDown.fill(false);
    cursorPos = {0, 0};
    currentCursor = nullptr;
    focusWindow = captureWindow = activeWindow = nullptr;
    beeps.clear();
    lastPress = {};
}

void QvexQueueInput(const QvexInputEvent& event) {
    const QvexPlatformScope platformScope;
    std::lock_guard<std::recursive_mutex> guard(QvexUserLock());
    // upper_bound places the new event after those with an equal time, so ties run in queuing
    // order. With times 10, 20, 20, a new 20 goes last.
    auto at = std::upper_bound(script.begin(), script.end(), event,
                               [](const QvexInputEvent& a, const QvexInputEvent& b) { return a.at < b.at; });
    script.insert(at, event);
}

void QvexQueueMouse(QvexInputKind kind, INT x, INT y, DWORD delay) {
    const QvexPlatformScope platformScope;
    // The delay counts from this call, not from the event queued before. Two calls in a row with a
    // delay of 100 fall due at about the same time.
    QvexQueueInput({kind, GetTickCount64() + delay, {x, y}, 0, 0});
}

void QvexQueueKey(QvexInputKind kind, UINT virtualKey, DWORD delay) {
    const QvexPlatformScope platformScope;
    QvexQueueInput({kind, GetTickCount64() + delay, {}, virtualKey, 0});
}

void QvexQueueChar(WCHAR character, DWORD delay) {
    const QvexPlatformScope platformScope;
    QvexQueueInput({QvexInputKind::Char, GetTickCount64() + delay, {}, 0, character});
}

size_t QvexPendingInput() {
    const QvexPlatformScope platformScope;
    std::lock_guard<std::recursive_mutex> guard(QvexUserLock());
    // Counts only events still in the script, not those already posted as messages.
    return script.size();
}

void QvexClick(HWND window, INT x, INT y) {
    const QvexPlatformScope platformScope;
    if (!IsWindow(window)) return;
    // The click is routed by screen position, so a window lying over that point receives it
    // instead of `window`.
    ClickAt(ScreenPointOf(window, x, y), QvexInputKind::LeftDown, QvexInputKind::LeftUp);
}

void QvexRightClick(HWND window, INT x, INT y) {
    const QvexPlatformScope platformScope;
    if (!IsWindow(window)) return;
    ClickAt(ScreenPointOf(window, x, y), QvexInputKind::RightDown, QvexInputKind::RightUp);
}

void QvexPressKey(UINT virtualKey) {
    const QvexPlatformScope platformScope;
    // Both events are queued before pumping, but the release is routed only after the press
    // message has been taken. If handling the press moves the focus, the release goes to the new
    // focus window.
    QvexQueueKey(QvexInputKind::KeyDown, virtualKey);
    QvexQueueKey(QvexInputKind::KeyUp, virtualKey);
    RunDueInput();
}

void QvexTypeText(LPCWSTR text) {
    const QvexPlatformScope platformScope;
    // Each UTF-16 unit becomes one WM_CHAR, without key presses around it. Null or empty text
    // queues nothing, yet input already due is still run.
    for (; text != nullptr && *text; ++text) QvexQueueChar(*text);
    RunDueInput();
}

void QvexSelectListEntry(HWND listBox, INT index) {
    const QvexPlatformScope platformScope;
    RECT item;
    if (SendMessageW(listBox, LB_GETITEMRECT, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(&item)) == LB_ERR)
        return;
    RECT client;
    GetClientRect(listBox, &client);
    // An entry only partly in view counts as out of view: in a list 100 high, one from 96 to 112
    // is scrolled first.
    if (item.top < 0 || item.bottom > client.bottom || item.left < 0 || item.right > client.right) {
        // The user scrolls the entry into view first.
        SendMessageW(listBox, LB_SETTOPINDEX, static_cast<WPARAM>(index), 0);
        // Scrolling moved the entry, so its rectangle has to be read again before the click point
        // is worked out.
        SendMessageW(listBox, LB_GETITEMRECT, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(&item));
    }
    QvexClick(listBox, (item.left + item.right) / 2, (item.top + item.bottom) / 2);
}

void QvexSelectComboEntry(HWND comboBox, INT index) {
    const QvexPlatformScope platformScope;
    if (!IsWindow(comboBox)) return;
    // The list has to be open before an entry is clicked. One already open is left alone, since
    // another click on the box would close it.
    if (!SendMessageW(comboBox, CB_GETDROPPEDSTATE, 0, 0)) QvexClick(comboBox);
    POINT point;
    if (!QvexComboItemPoint(comboBox, index, &point)) return;
    // The point is already in screen coordinates, so it goes straight to ClickAt without the
    // conversion QvexClick makes.
    ClickAt(point, QvexInputKind::LeftDown, QvexInputKind::LeftUp);
}

void QvexPickTab(HWND tabControl, INT index) {
    const QvexPlatformScope platformScope;
    RECT item;
    // An index without a tab gets zero back, and nothing is clicked.
    if (!SendMessageW(tabControl, TCM_GETITEMRECT, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(&item))) return;
    QvexClick(tabControl, (item.left + item.right) / 2, (item.top + item.bottom) / 2);
}

std::vector<UINT> QvexBeeps() {
    const QvexPlatformScope platformScope;
    std::lock_guard<std::recursive_mutex> guard(QvexUserLock());
    return beeps;
}

HWND WindowFromPoint(POINT point) {
    const QvexPlatformScope platformScope;
    LRESULT hit = HTNOWHERE;
    // This is the search used for mouse events, so it sends WM_NCHITTEST to windows on the way.
    // The hit code itself is dropped.
    HWND found = Probe(GetDesktopWindow(), point, &hit);
    return found ? found : GetDesktopWindow();
}

HWND SetFocus(HWND window) {
    const QvexPlatformScope platformScope;
    // Null is allowed and takes the focus away from whichever window has it.
    if (window != nullptr && !QvexCheckWindow(window)) return nullptr;
    // A disabled window takes no focus, nor does a child of a disabled window (a
    // dialog that keeps itself disabled while it fills its controls): the call fails
    // and the focus stays where it was.
    for (auto record = QvexFindWindow(window); record; record = QvexFindWindow(record->parent)) {
        if (record->style & WS_DISABLED) return nullptr;
        // The climb ends at the first window that is not a child, so a disabled owner of a
        // top-level window does not block the focus.
        if (!(record->style & WS_CHILD)) break;
    }
    HWND old = GetFocus();
    if (old == window) return old;
    if (old != nullptr) SendMessageW(old, WM_KILLFOCUS, reinterpret_cast<WPARAM>(window), 0);
    // The WM_KILLFOCUS handler may have destroyed the new window; the focus is then not given to
    // it.
    if (window != nullptr && !IsWindow(window)) return old;
    {
        std::lock_guard<std::recursive_mutex> guard(QvexUserLock());
        focusWindow = window;
        // The focus window's top-level ancestor becomes the active window.
        for (auto record = QvexFindWindow(window); record; record = QvexFindWindow(record->parent)) {
            if (!(record->style & WS_CHILD)) {
                activeWindow = record->handle;
                break;
            }
        }
    }
    // Sent after `focusWindow` is stored and the lock released, so GetFocus in the handler already
    // gives the new window. An old window that is gone is passed as null.
    if (window != nullptr) SendMessageW(window, WM_SETFOCUS, reinterpret_cast<WPARAM>(IsWindow(old) ? old : nullptr), 0);
    return old;
}

HWND GetFocus() {
    const QvexPlatformScope platformScope;
    std::lock_guard<std::recursive_mutex> guard(QvexUserLock());
    return focusWindow;
}

void QvexTakeFocus(HWND window) {
    const QvexPlatformScope platformScope;
    if (GetFocus() != window) SetFocus(window);
}

HWND SetActiveWindow(HWND window) {
    const QvexPlatformScope platformScope;
    if (window != nullptr && !QvexCheckWindow(window)) return nullptr;
    std::lock_guard<std::recursive_mutex> guard(QvexUserLock());
    HWND old = activeWindow;
    // Only the record changes: no activation message is sent and the focus stays put.
    activeWindow = window;
    return old;
}

HWND GetActiveWindow() {
    const QvexPlatformScope platformScope;
    std::lock_guard<std::recursive_mutex> guard(QvexUserLock());
    return activeWindow;
}

HWND SetCapture(HWND window) {
    const QvexPlatformScope platformScope;
    if (!QvexCheckWindow(window)) return nullptr;
    HWND old;
    {
        std::lock_guard<std::recursive_mutex> guard(QvexUserLock());
        old = captureWindow;
        captureWindow = window;
    }
    // The old window hears of the loss after the new capture is stored. Capturing again with the
    // same window sends nothing.
    if (old != nullptr && old != window) SendMessageW(old, WM_CAPTURECHANGED, 0, reinterpret_cast<LPARAM>(window));
    return old;
}

BOOL ReleaseCapture() {
    const QvexPlatformScope platformScope;
    HWND old;
    {
        std::lock_guard<std::recursive_mutex> guard(QvexUserLock());
        old = captureWindow;
        captureWindow = nullptr;
    }
    // Capture is cleared before the message goes out, so a handler that calls ReleaseCapture again
    // finds none and the calls do not loop.
    if (old != nullptr) SendMessageW(old, WM_CAPTURECHANGED, 0, 0);
    return TRUE;
}

HWND GetCapture() {
    const QvexPlatformScope platformScope;
    std::lock_guard<std::recursive_mutex> guard(QvexUserLock());
    return captureWindow;
}

BOOL GetCursorPos(POINT* point) {
    const QvexPlatformScope platformScope;
    if (point == nullptr) return FALSE;
    std::lock_guard<std::recursive_mutex> guard(QvexUserLock());
    *point = cursorPos;
    return TRUE;
}

BOOL SetCursorPos(INT x, INT y) {
    const QvexPlatformScope platformScope;
    std::lock_guard<std::recursive_mutex> guard(QvexUserLock());
    // Keeps the cursor on the screen: at a width of 1920, x = 5000 becomes 1919. No mouse move is
    // queued for the change.
    cursorPos = {std::clamp(x, 0, GetSystemMetrics(SM_CXSCREEN) - 1), std::clamp(y, 0, GetSystemMetrics(SM_CYSCREEN) - 1)};
    return TRUE;
}

HCURSOR SetCursor(HCURSOR cursor) {
    const QvexPlatformScope platformScope;
    std::lock_guard<std::recursive_mutex> guard(QvexUserLock());
    HCURSOR old = currentCursor;
    currentCursor = cursor;
    return old;
}

HCURSOR GetCursor() {
    const QvexPlatformScope platformScope;
    std::lock_guard<std::recursive_mutex> guard(QvexUserLock());
    return currentCursor;
}

HCURSOR LoadCursorW(HINSTANCE instance, LPCWSTR name) {
    const QvexPlatformScope platformScope;
    const LPCWSTR kNames[] = {IDC_ARROW, IDC_IBEAM, IDC_WAIT, IDC_HAND};
    if (instance == nullptr) {
        for (size_t i = 0; i < 4; ++i) {
            // Pointers are compared, not text, because the IDC_ names are small integers cast to
            // pointers. Each name gives the address of its own byte, the same on every call.
            if (name == kNames[i]) return static_cast<HCURSOR>(&systemCursors[i]);
        }
    }
    // Cursors of a module's resources are served by the resource area.
    if (instance != nullptr) return QvexLoadResourceCursor(instance, name);
    SetLastError(ERROR_RESOURCE_NAME_NOT_FOUND);
    return nullptr;
}

SHORT GetKeyState(INT virtualKey) {
    const QvexPlatformScope platformScope;
    std::lock_guard<std::recursive_mutex> guard(QvexUserLock());
    // Only the top bit is reported, which makes the SHORT negative while the key is down. The
    // toggle bit is never set.
    return keysDown[static_cast<size_t>(virtualKey) & 0xFF] ? static_cast<SHORT>(0x8000) : 0;
}

SHORT GetAsyncKeyState(INT virtualKey) {
    const QvexPlatformScope platformScope;
    // Both functions read the one key table, so they agree at all times.
    return GetKeyState(virtualKey);
}

BOOL MessageBeep(UINT type) {
    const QvexPlatformScope platformScope;
    std::lock_guard<std::recursive_mutex> guard(QvexUserLock());
    beeps.push_back(type);
    return TRUE;
}
