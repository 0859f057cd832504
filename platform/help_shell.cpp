// The recorders of help, shell execution and themes.

#include "platform/help_shell.h"

#include "platform/dialog_internal.h"
#include "platform/window_table.h"

namespace {

std::vector<QvexHelpCall> helpCalls;
std::vector<QvexShellCall> shellCalls;
std::vector<QvexThemeCall> themeCalls;

// The help pairs stop at a 0 control id; a list without one is cut at this many pairs.
constexpr size_t kMaxHelpPairs = 1024;

std::u16string TextOf(LPCWSTR text) {
    return text != nullptr && !IS_INTRESOURCE(text) ? std::u16string(text) : std::u16string();
}

}  // namespace

void QvexResetHelpAndShell() {
    std::lock_guard<std::recursive_mutex> guard(QvexUserLock());
    helpCalls.clear();
    shellCalls.clear();
    themeCalls.clear();
}

BOOL WinHelpW(HWND window, LPCWSTR file, UINT command, ULONG_PTR data) {
    QvexHelpCall call;
    call.window = window;
    call.file = TextOf(file);
    call.command = command;
    call.data = data;
    if ((command == HELP_WM_HELP || command == HELP_CONTEXTMENU) && data != 0) {
        const DWORD* pairs = reinterpret_cast<const DWORD*>(data);
        for (size_t i = 0; i < kMaxHelpPairs && pairs[2 * i] != 0; ++i) {
            call.ids.push_back(pairs[2 * i]);
            call.ids.push_back(pairs[2 * i + 1]);
        }
    }
    std::lock_guard<std::recursive_mutex> guard(QvexUserLock());
    helpCalls.push_back(call);
    return TRUE;
}

HWND HtmlHelpW(HWND window, LPCWSTR file, UINT command, DWORD_PTR data) {
    QvexHelpCall call;
    call.html = true;
    call.window = window;
    call.file = TextOf(file);
    call.command = command;
    call.data = data;
    if (command == HH_DISPLAY_TOPIC) call.topic = TextOf(reinterpret_cast<LPCWSTR>(data));
    {
        std::lock_guard<std::recursive_mutex> guard(QvexUserLock());
        helpCalls.push_back(call);
    }
    return GetDesktopWindow();
}

HINSTANCE ShellExecuteW(HWND window, LPCWSTR verb, LPCWSTR file, LPCWSTR parameters, LPCWSTR folder, INT show) {
    QvexShellCall call{window, TextOf(verb), TextOf(file), TextOf(parameters), TextOf(folder), show};
    std::lock_guard<std::recursive_mutex> guard(QvexUserLock());
    shellCalls.push_back(call);
    return reinterpret_cast<HINSTANCE>(static_cast<uintptr_t>(42));
}

HRESULT QvexSetWindowTheme(HWND window, LPCWSTR subApp, LPCWSTR idList) {
    std::lock_guard<std::recursive_mutex> guard(QvexUserLock());
    themeCalls.push_back({window, TextOf(subApp), TextOf(idList)});
    return S_OK;
}

std::vector<QvexHelpCall> QvexHelpCalls() {
    std::lock_guard<std::recursive_mutex> guard(QvexUserLock());
    return helpCalls;
}
std::vector<QvexShellCall> QvexShellCalls() {
    std::lock_guard<std::recursive_mutex> guard(QvexUserLock());
    return shellCalls;
}
std::vector<QvexThemeCall> QvexThemeCalls() {
    std::lock_guard<std::recursive_mutex> guard(QvexUserLock());
    return themeCalls;
}
