// Shared pieces of the user-interface tests: a fixture that starts each test on a
// fixed virtual clock with no windows, and a window class whose procedure
// records every message it is given before the default procedure answers.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/machine.h"
#include "platform/system.h"
#include "platform/user_script.h"
#include "platform/winuser.h"

struct SeenMessage {
    HWND window;
    UINT message;
    WPARAM wParam;
    LPARAM lParam;
};

// Every message the recording procedure saw, in order.
inline std::vector<SeenMessage>& Seen() {
    static std::vector<SeenMessage> seen;
    return seen;
}

// Answers one message the recording procedure handles itself, else -1 to pass on.
inline LRESULT& HitTestAnswer() {
    static LRESULT answer = -100;  // none: the default procedure decides
    return answer;
}

inline LRESULT RecordingProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    Seen().push_back({window, message, wParam, lParam});
    if (message == WM_NCHITTEST && HitTestAnswer() != -100) return HitTestAnswer();
    return DefWindowProcW(window, message, wParam, lParam);
}

// The WM_COMMAND notification codes `parent` received from control `id`.
inline std::vector<WORD> Notifications(HWND parent, INT id) {
    std::vector<WORD> codes;
    for (const SeenMessage& m : Seen()) {
        if (m.window == parent && m.message == WM_COMMAND && LOWORD(m.wParam) == id) codes.push_back(HIWORD(m.wParam));
    }
    return codes;
}

inline size_t CountSeen(HWND window, UINT message) {
    size_t count = 0;
    for (const SeenMessage& m : Seen()) count += m.window == window && m.message == message;
    return count;
}

class UserTest : public ::testing::Test {
protected:
    void SetUp() override {
        QvexResetPlatform();
        QvexSetTickCount(10000);
        Seen().clear();
        HitTestAnswer() = -100;
        WNDCLASSEXW windowClass{};
        windowClass.cbSize = sizeof(windowClass);
        windowClass.style = CS_DBLCLKS;
        windowClass.lpfnWndProc = RecordingProc;
        windowClass.cbWndExtra = DLGWINDOWEXTRA;
        windowClass.hInstance = Instance();
        windowClass.hCursor = LoadCursorW(nullptr, IDC_ARROW);
        windowClass.lpszClassName = u"Recorder";
        ASSERT_NE(RegisterClassExW(&windowClass), 0);
    }
    void TearDown() override { QvexResetPlatform(); }

    static HINSTANCE Instance() { return reinterpret_cast<HINSTANCE>(static_cast<uintptr_t>(0x400000)); }

    // A visible top-level recording window with a caption at (100, 100), 400 x 300.
    HWND MakeDialog() {
        return CreateWindowExW(0, u"Recorder", u"Dialog", WS_POPUP | WS_CAPTION | WS_VISIBLE, 100, 100, 400, 300,
                               nullptr, nullptr, Instance(), nullptr);
    }
    // A visible child control of class `className` in `parent`.
    HWND MakeControl(HWND parent, LPCWSTR className, DWORD style, INT id, RECT at, LPCWSTR text = u"") {
        return CreateWindowExW(0, className, text, WS_CHILD | WS_VISIBLE | style, at.left, at.top, at.right - at.left,
                               at.bottom - at.top, parent, reinterpret_cast<HMENU>(static_cast<intptr_t>(id)),
                               Instance(), nullptr);
    }
};
