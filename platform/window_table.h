// The stand-in's window table, shared by the files of the user-interface area:
// window records and classes, the one lock over them, and the helpers the
// message, input and control files use. Nothing outside platform/ includes it.
#pragma once

#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "platform/winuser.h"

struct WindowClass {
    std::u16string name;
    UINT style = 0;
    WNDPROC proc = nullptr;
    INT cbWndExtra = 0;
    HINSTANCE instance = nullptr;  // null: a system class
    HCURSOR cursor = nullptr;
    HBRUSH background = nullptr;
    ATOM atom = 0;
};

// The state a standard control keeps; each control family derives its own.
struct ControlState {
    virtual ~ControlState() = default;
};

struct WindowRecord {
    HWND handle = nullptr;
    std::shared_ptr<WindowClass> windowClass;
    std::u16string text;
    DWORD style = 0;
    DWORD exStyle = 0;
    LONG_PTR id = 0;
    HWND parent = nullptr;  // the desktop for top-level windows
    HWND owner = nullptr;
    std::vector<HWND> children;  // z-order, topmost first
    RECT rect{};                 // in the parent's client coordinates
    WNDPROC proc = nullptr;
    LONG_PTR userData = 0;
    std::vector<BYTE> extra;  // the class's window bytes; a dialog's slots live here
    HINSTANCE instance = nullptr;
    HFONT font = nullptr;
    RECT update{};  // client coordinates; meaningful while hasUpdate
    bool hasUpdate = false;
    bool erase = false;
    bool destroying = false;
    std::thread::id thread;
    std::unique_ptr<ControlState> control;
};

// The one lock over the window table, the classes, queues, timers, focus,
// capture, the input script and the clipboard. Never held while a window
// procedure runs.
std::recursive_mutex& QvexUserLock();

// The live window record of `window`, or null (unknown or destroyed).
std::shared_ptr<WindowRecord> QvexFindWindow(HWND window);
// Like QvexFindWindow; sets ERROR_INVALID_WINDOW_HANDLE when there is none.
std::shared_ptr<WindowRecord> QvexCheckWindow(HWND window);
// The window's control state as kind T, or null.
template <typename T>
T* QvexControlState(HWND window) {
    std::shared_ptr<WindowRecord> record = QvexFindWindow(window);
    return record ? dynamic_cast<T*>(record->control.get()) : nullptr;
}
// Gives a window being created (WM_NCCREATE) its control state of kind T.
template <typename T>
void QvexAttachControl(HWND window) {
    if (std::shared_ptr<WindowRecord> record = QvexFindWindow(window)) record->control = std::make_unique<T>();
}
// Every live window (not the desktop), parents before children.
std::vector<HWND> QvexAllWindows();
// Top-left of the window's client area in screen coordinates.
POINT QvexClientOrigin(HWND window);
// The window's client rectangle size after its frame, caption and scroll bars.
RECT QvexClientRectOf(const WindowRecord& record);

// Sends WM_COMMAND with `code` from control `window` to its parent.
void QvexNotifyParent(HWND window, WORD code);
// Sends WM_VSCROLL (vertical) or WM_HSCROLL with `code` and `pos` from control
// `window` to its parent.
void QvexNotifyScroll(HWND window, bool vertical, UINT code, INT pos);
// Sends the user-input part of focus movement: SetFocus unless the window has it.
void QvexTakeFocus(HWND window);

// Queues an input message (mouse or keyboard) for the window's thread, after
// the input already waiting.
void QvexPostInputMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
// Turns the scripted events that are due into input messages; answers whether any were.
bool QvexDeliverDueInput();
// The time of the next scripted event, when there is one.
bool QvexNextInputTime(ULONGLONG* at);

// The screen point of entry `index` in an open drop-down list, for the
// scripted user; false when the list is not open or has no such entry.
bool QvexComboItemPoint(HWND comboBox, INT index, POINT* point);

// Gives a message to the innermost modal dialog of the thread (keyboard handling as
// IsDialogMessageW); answers true when the dialog took and dispatched it.
bool QvexDialogPreDispatch(MSG* message);

// Per-area resets that the user-interface reset calls.
void QvexResetMessages();
void QvexResetInput();
void QvexResetClipboard();
// Drops the timers of a window being destroyed.
void QvexDropWindowTimers(HWND window);
// Forgets focus, capture and active state held by a window being destroyed.
void QvexForgetWindowInput(HWND window);

// The window procedures of the standard controls.
LRESULT QvexButtonProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
LRESULT QvexStaticProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
LRESULT QvexEditProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
LRESULT QvexListBoxProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
LRESULT QvexComboBoxProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
LRESULT QvexScrollBarProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
LRESULT QvexTrackbarProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
LRESULT QvexTabControlProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
LRESULT QvexTreeViewProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
LRESULT QvexListViewProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
// Sends WM_MEASUREITEM for `item` of an owner-drawn control of `type` to its parent;
// answers the height the parent gives (`height` when it gives none) and, through
// `width` when given, the item width it gives (the control's client width when the
// parent leaves it).
UINT QvexMeasureItem(HWND window, UINT type, UINT item, UINT height, UINT* width = nullptr);
