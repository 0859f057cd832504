// Message queues, timers and the virtual clock: one queue per thread, posted
// messages before input, WM_PAINT only when nothing else waits and WM_TIMER last,
// as on Windows. Waiting never sleeps on an injected tick count: it moves the
// count to the next due timer or scripted event, and a wait with nothing due asks
// the innermost modal loop's responder or stops the test with the loop's name.

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <deque>
#include <map>

#include "platform/allocation_scope.h"
#include "platform/system.h"
#include "platform/user_script.h"
#include "platform/window_table.h"

namespace {

// Gives each thread its message queue and drives timers and modal waits from the tick count.
// PeekReady picks the next message: posted ones, the quit flag, input, then paints and timers,
// which are made into messages only when looked for. GetMessageW and WaitMessage repeat that look,
// and between looks WaitForSomething sleeps to the next due time or asks a responder. Dispatching
// leads through SendMessageW to the window's procedure. Queues, timers and the stack of modal
// loops are shared state under QvexUserLock.
struct ThreadQueue {
    std::deque<MSG> posted;
    std::deque<MSG> input;
    bool quit = false;
    INT exitCode = 0;
    DWORD lastTime = 0;
};

// `due` is an absolute GetTickCount64 value. A window and id together name a timer, and only the
// thread that set it gets its messages.
struct Timer {
    HWND window;
    UINT_PTR id;
    UINT period;
    ULONGLONG due;
    TIMERPROC procedure;
    std::thread::id thread;
};

// One stack serves all threads, so each entry notes its thread and searches skip the entries of
// others.
struct ModalLoop {
    std::string name;
    QvexResponder responder;
    void* context;
    std::thread::id thread;
};

std::map<std::thread::id, ThreadQueue> queues;
std::vector<Timer> timers;
std::vector<ModalLoop> modalLoops;
// Raised before use, so the first timer without a window gets 0x7FF1.
UINT_PTR nextThreadTimerId = 0x7FF0;

// Makes an empty queue on a thread's first use. The caller holds QvexUserLock; the reference stays
// good when other threads' queues are added, as map nodes do not move.
ThreadQueue& QueueOf(std::thread::id thread) {
    return queues[thread];
}

// The thread a message for `window` goes to; the caller's for a null window.
bool ThreadOf(HWND window, std::thread::id* thread) {
    if (window == nullptr) {
        *thread = std::this_thread::get_id();
        return true;
    }
    std::shared_ptr<WindowRecord> record = QvexFindWindow(window);
    if (!record) return false;
    *thread = record->thread;
    return true;
}

// The time and cursor position are those of this call: for a posted message the moment of posting,
// for a paint or timer the moment it is looked for.
MSG MakeMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    MSG msg{};
    msg.hwnd = window;
    msg.message = message;
    msg.wParam = wParam;
    msg.lParam = lParam;
    msg.time = GetTickCount();
    GetCursorPos(&msg.pt);
    return msg;
}

bool WindowMatches(HWND filter, HWND window) {
    if (filter == nullptr) return true;
    // A filter of -1 asks for messages that belong to no window, such as those posted with a null
    // window.
    if (filter == reinterpret_cast<HWND>(static_cast<intptr_t>(-1))) return window == nullptr;
    return filter == window;
}

bool RangeMatches(UINT first, UINT last, UINT message) {
    // Both bounds 0 mean no filter; a `last` of 0 with any other `first` matches nothing.
    if (first == 0 && last == 0) return true;
    return message >= first && message <= last;
}

// Answers the oldest message that passes the filter. Those passed over stay queued in their order.
bool TakeFrom(std::deque<MSG>& queue, MSG* msg, HWND window, UINT first, UINT last, bool remove) {
    for (auto it = queue.begin(); it != queue.end(); ++it) {
        if (!WindowMatches(window, it->hwnd) || !RangeMatches(first, last, it->message)) continue;
        *msg = *it;
        if (remove) queue.erase(it);
        return true;
    }
    return false;
}

bool TimerMatches(const Timer& timer, HWND window, UINT first, UINT last) {
    return timer.thread == std::this_thread::get_id() && WindowMatches(window, timer.window) &&
           RangeMatches(first, last, WM_TIMER);
}

// The next ready message of the calling thread, in Windows' order. Never moves the clock.
bool PeekReady(MSG* msg, HWND window, UINT first, UINT last, bool remove) {
    // Runs before the queues are read, so that input it adds is seen by this same look.
    QvexDeliverDueInput();
    std::lock_guard<std::recursive_mutex> guard(QvexUserLock());
    ThreadQueue& queue = QueueOf(std::this_thread::get_id());
    bool found = TakeFrom(queue.posted, msg, window, first, last, remove);
    // Quit is a flag and not a queued message, so posted messages that pass the filter go first,
    // even those posted after PostQuitMessage. A look without removal leaves the flag set. The
    // window filter does not apply to it.
    if (!found && queue.quit && RangeMatches(first, last, WM_QUIT)) {
        *msg = MakeMessage(nullptr, WM_QUIT, static_cast<WPARAM>(queue.exitCode), 0);
        if (remove) queue.quit = false;
        found = true;
    }
    if (!found) found = TakeFrom(queue.input, msg, window, first, last, remove);
    if (!found && RangeMatches(first, last, WM_PAINT)) {
        for (HWND each : QvexAllWindows()) {
            std::shared_ptr<WindowRecord> record = QvexFindWindow(each);
            // Nothing here clears hasUpdate, even with `remove`, so the same window's WM_PAINT is
            // found again until its update is cleared elsewhere.
            if (record->hasUpdate && record->thread == std::this_thread::get_id() && WindowMatches(window, each)) {
                *msg = MakeMessage(each, WM_PAINT, 0, 0);
                found = true;
                break;
            }
        }
    }
    if (!found) {
        ULONGLONG now = GetTickCount64();
        for (Timer& timer : timers) {
            if (!TimerMatches(timer, window, first, last) || timer.due > now) continue;
            *msg = MakeMessage(timer.window, WM_TIMER, timer.id, reinterpret_cast<LPARAM>(timer.procedure));
            // Counts from now and not from the old due time, so missed periods give one message. A
            // timer of period 10 due at 100 and taken at 135 is next due at 145, not at 110.
            if (remove) timer.due = now + timer.period;
            found = true;
            break;
        }
    }
    // GetMessageTime answers this, so a message that was only looked at must not change it.
    if (found && remove) queue.lastTime = msg->time;
    return found;
}

// The next moment something may become ready for the filter: a timer or a
// scripted input event.
bool NextDue(HWND window, UINT first, UINT last, ULONGLONG* at) {
    bool any = QvexNextInputTime(at);
    std::lock_guard<std::recursive_mutex> guard(QvexUserLock());
    for (const Timer& timer : timers) {
        if (!TimerMatches(timer, window, first, last)) continue;
        // `any` is tested first because `*at` may hold no value until an input time or a timer has
        // set it.
        if (!any || timer.due < *at) *at = timer.due;
        any = true;
    }
    return any;
}

// Makes something ready by moving the clock, or by asking the innermost modal
// loop's responder; stops the process, naming the loop, when nothing can.
void WaitForSomething(const char* caller, HWND window, UINT first, UINT last) {
    ULONGLONG at;
    if (NextDue(window, first, last, &at)) {
        ULONGLONG now = GetTickCount64();
        // Sleep takes 32 bits and reads 0xFFFFFFFF as endless, so a longer wait is cut just below
        // that. The callers look again after each return, so a wait cut short simply goes on.
        if (at > now) Sleep(static_cast<DWORD>(std::min<ULONGLONG>(at - now, 0xFFFFFFF0u)));
        return;
    }
    // Stands in when the thread has entered no modal loop; with no responder it leads to the abort
    // below.
    ModalLoop loop{"the thread's message loop", nullptr, nullptr, std::this_thread::get_id()};
    {
        std::lock_guard<std::recursive_mutex> guard(QvexUserLock());
        for (auto it = modalLoops.rbegin(); it != modalLoops.rend(); ++it) {
            if (it->thread == std::this_thread::get_id()) {
                // Copied so that the responder runs after the lock is released and may itself
                // enter or leave loops.
                loop = *it;
                break;
            }
        }
    }
    // True means that the responder did something, and the caller looks for a message again. False
    // ends the process, as nothing would ever wake the wait.
    if (loop.responder != nullptr && loop.responder(loop.context)) return;
    std::fprintf(stderr,
                 "%s in %s would wait forever: no posted message, paint, timer or scripted input is due%s\n",
                 caller, loop.name.c_str(), loop.responder ? " and the responder did nothing" : " and no responder is set");
    std::fflush(stderr);
    std::abort();
}

}  // namespace

void QvexPostInputMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    const QvexPlatformScope platformScope;
    std::thread::id thread;
    // Input for a window that no longer exists is dropped without an error.
    if (!ThreadOf(window, &thread)) return;
    std::lock_guard<std::recursive_mutex> guard(QvexUserLock());
    QueueOf(thread).input.push_back(MakeMessage(window, message, wParam, lParam));
}

void QvexDropWindowTimers(HWND window) {
    const QvexPlatformScope platformScope;
    std::lock_guard<std::recursive_mutex> guard(QvexUserLock());
    // Timers without a window keep a null one, so a null argument would drop those of every
    // thread.
    timers.erase(std::remove_if(timers.begin(), timers.end(), [window](const Timer& t) { return t.window == window; }),
                 timers.end());
}

void QvexResetMessages() {
    const QvexPlatformScope platformScope;
    std::lock_guard<std::recursive_mutex> guard(QvexUserLock());
    queues.clear();
    timers.clear();
    modalLoops.clear();
}

void QvexEnterModalLoop(const char* name, QvexResponder responder, void* context) {
    const QvexPlatformScope platformScope;
    std::lock_guard<std::recursive_mutex> guard(QvexUserLock());
    // `context` is kept as a bare pointer and must stay valid until the same thread calls
    // QvexLeaveModalLoop.
    modalLoops.push_back({name ? name : "an unnamed loop", responder, context, std::this_thread::get_id()});
}

void QvexLeaveModalLoop() {
    const QvexPlatformScope platformScope;
    std::lock_guard<std::recursive_mutex> guard(QvexUserLock());
    for (auto it = modalLoops.rbegin(); it != modalLoops.rend(); ++it) {
        if (it->thread == std::this_thread::get_id()) {
            // A reverse iterator's base is one place past its element, so the next one's base is
            // the element itself. Of three entries, a match on the last erases index 2.
            modalLoops.erase(std::next(it).base());
            return;
        }
    }
}

LRESULT SendMessageW(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    const QvexPlatformScope platformScope;
    // Holding the record keeps it alive even if the procedure destroys the window.
    std::shared_ptr<WindowRecord> record = QvexCheckWindow(window);
    if (!record) return 0;
    if (record->thread != std::this_thread::get_id()) {
        // Cross-thread sends would need the other thread to pump; the driver never
        // makes one, so one made here is a fault to see at once.
        std::fprintf(stderr, "SendMessageW: message 0x%04X to window %p of another thread\n", message, window);
        std::fflush(stderr);
        std::abort();
    }
    WNDPROC procedure;
    {
        std::lock_guard<std::recursive_mutex> guard(QvexUserLock());
        // Read under the lock but called after its release, so a long-running procedure does not
        // keep other threads from the shared tables.
        procedure = record->proc;
    }
    return CallWindowProcW(procedure, window, message, wParam, lParam);
}

BOOL PostMessageW(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    const QvexPlatformScope platformScope;
    std::thread::id thread;
    if (!ThreadOf(window, &thread)) {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return FALSE;
    }
    std::lock_guard<std::recursive_mutex> guard(QvexUserLock());
    // A null window puts the message in the caller's own queue, where DispatchMessageW later
    // ignores it.
    QueueOf(thread).posted.push_back(MakeMessage(window, message, wParam, lParam));
    return TRUE;
}

void PostQuitMessage(INT exitCode) {
    const QvexPlatformScope platformScope;
    std::lock_guard<std::recursive_mutex> guard(QvexUserLock());
    ThreadQueue& queue = QueueOf(std::this_thread::get_id());
    // Calls made before the quit is taken give a single WM_QUIT, with the last exit code.
    queue.quit = true;
    queue.exitCode = exitCode;
}

BOOL PeekMessageW(MSG* message, HWND window, UINT first, UINT last, UINT remove) {
    const QvexPlatformScope platformScope;
    if (message == nullptr) return FALSE;
    return PeekReady(message, window, first, last, (remove & PM_REMOVE) != 0) ? TRUE : FALSE;
}

BOOL GetMessageW(MSG* message, HWND window, UINT first, UINT last) {
    const QvexPlatformScope platformScope;
    if (message == nullptr) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return -1;
    }
    // An unknown window is refused before the loop, as no message for it could end the wait. A
    // null window and -1 are filters, not handles, and skip the check.
    if (window != nullptr && window != reinterpret_cast<HWND>(static_cast<intptr_t>(-1)) && !QvexCheckWindow(window))
        return -1;
    while (!PeekReady(message, window, first, last, true)) WaitForSomething("GetMessageW", window, first, last);
    // A loop that tests only for nonzero goes on after an error, because -1 also counts as true.
    return message->message == WM_QUIT ? FALSE : TRUE;
}

BOOL WaitMessage() {
    const QvexPlatformScope platformScope;
    MSG message;
    while (!PeekReady(&message, nullptr, 0, 0, false)) WaitForSomething("WaitMessage", nullptr, 0, 0);
    return TRUE;
}

BOOL TranslateMessage(const MSG* message) {
    const QvexPlatformScope platformScope;
    if (message == nullptr || message->message != WM_KEYDOWN) return FALSE;
    UINT key = static_cast<UINT>(message->wParam);
    bool shift = GetKeyState(VK_SHIFT) < 0;
    WCHAR character = 0;
    // Key codes of letters and digits equal their ASCII capitals and digits. 'A' without shift
    // gives 0x41 - 0x41 + 0x61 = 0x61, 'a'. A digit with shift gives no character, as its sign
    // depends on the keyboard layout.
    if (key >= 'A' && key <= 'Z') character = static_cast<WCHAR>(shift ? key : key - 'A' + 'a');
    else if (key >= '0' && key <= '9' && !shift) character = static_cast<WCHAR>(key);
    else if (key == VK_SPACE || key == VK_RETURN || key == VK_BACK || key == VK_TAB || key == VK_ESCAPE)
        character = static_cast<WCHAR>(key);
    if (character == 0) return FALSE;
    std::thread::id thread;
    if (!ThreadOf(message->hwnd, &thread)) return FALSE;
    // The character comes next, before anything else waiting.
    std::lock_guard<std::recursive_mutex> guard(QvexUserLock());
    // The copy keeps the key message's window, time, position and lParam; only the message and
    // wParam change.
    MSG typed = *message;
    typed.message = WM_CHAR;
    typed.wParam = character;
    QueueOf(thread).posted.push_front(typed);
    return TRUE;
}

LRESULT DispatchMessageW(const MSG* message) {
    const QvexPlatformScope platformScope;
    if (message == nullptr || message->hwnd == nullptr) return 0;
    // A window timer with a procedure goes straight to it, and the window procedure never sees
    // that WM_TIMER.
    if (message->message == WM_TIMER && message->lParam != 0) {
        QvexCallOut(reinterpret_cast<TIMERPROC>(message->lParam), message->hwnd, WM_TIMER, message->wParam,
                    GetTickCount());
        return 0;
    }
    // The window may have been destroyed since the message was taken, and its message is then
    // dropped.
    if (!IsWindow(message->hwnd)) return 0;
    return SendMessageW(message->hwnd, message->message, message->wParam, message->lParam);
}

DWORD GetMessageTime() {
    const QvexPlatformScope platformScope;
    std::lock_guard<std::recursive_mutex> guard(QvexUserLock());
    return QueueOf(std::this_thread::get_id()).lastTime;
}

UINT_PTR SetTimer(HWND window, UINT_PTR id, UINT period, TIMERPROC procedure) {
    const QvexPlatformScope platformScope;
    std::lock_guard<std::recursive_mutex> guard(QvexUserLock());
    if (window != nullptr) {
        std::shared_ptr<WindowRecord> record = QvexCheckWindow(window);
        if (!record) return 0;
        if (record->thread != std::this_thread::get_id()) {
            SetLastError(ERROR_WINDOW_OF_OTHER_THREAD);
            return 0;
        }
    } else {
        // The caller's id is ignored without a window, so such a call always adds a new timer and
        // KillTimer needs the id returned here.
        id = ++nextThreadTimerId;
    }
    period = std::max<UINT>(period, 10);  // the system's minimum period
    ULONGLONG due = GetTickCount64() + period;
    for (Timer& timer : timers) {
        if (timer.window == window && timer.id == id) {
            // Setting a timer again restarts its wait and replaces its period and procedure, where
            // a second entry would fire twice.
            timer = {window, id, period, due, procedure, std::this_thread::get_id()};
            // 0 would read as failure, so a timer with id 0 answers 1. It is still stored under 0,
            // and KillTimer finds it by 0.
            return id ? id : 1;
        }
    }
    timers.push_back({window, id, period, due, procedure, std::this_thread::get_id()});
    return id ? id : 1;
}

BOOL KillTimer(HWND window, UINT_PTR id) {
    const QvexPlatformScope platformScope;
    std::lock_guard<std::recursive_mutex> guard(QvexUserLock());
    for (auto it = timers.begin(); it != timers.end(); ++it) {
        if (it->window == window && it->id == id) {
            timers.erase(it);
            // A WM_TIMER already taken off is delivered; none is queued, as timers
            // only become messages when looked for.
            return TRUE;
        }
    }
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
}

int QvexPumpMessages() {
    const QvexPlatformScope platformScope;
    int count = 0;
    MSG message;
    // Never waits or moves the clock, but messages that handlers post meanwhile are handled and
    // counted too.
    while (PeekReady(&message, nullptr, 0, 0, true)) {
        if (message.message == WM_QUIT) {
            // Taking WM_QUIT cleared the flag, so it is set again for the outer loop that must end
            // on it. The quit is not counted.
            PostQuitMessage(static_cast<INT>(message.wParam));
            break;
        }
        // Inside a modal dialog the pump stands for the dialog's own loop.
        if (!QvexDialogPreDispatch(&message)) {
            TranslateMessage(&message);
            DispatchMessageW(&message);
        }
        ++count;
    }
    return count;
}

void QvexAdvanceClock(DWORD milliseconds) {
    const QvexPlatformScope platformScope;
    ULONGLONG target = GetTickCount64() + milliseconds;
    // Stops at each due time instead of jumping to the target, so that each handler sees the tick
    // count it was due at. From 100, an advance of 50 with a timer of period 20 due at 120 stops
    // at 120 and 140, then ends at 150.
    for (;;) {
        QvexPumpMessages();
        ULONGLONG at;
        ULONGLONG now = GetTickCount64();
        // Something due now that the pump left (a quit stopped it) ends the advance.
        if (!NextDue(nullptr, 0, 0, &at) || at > target || at <= now) break;
        Sleep(static_cast<DWORD>(at - now));
    }
    ULONGLONG now = GetTickCount64();
    // Handlers may have moved the clock themselves, so only what is left is slept, and nothing
    // once the target is passed.
    if (target > now) Sleep(static_cast<DWORD>(target - now));
    QvexPumpMessages();
}
