// The STATIC class: a text or picture that lets the mouse through to the window
// below unless it has SS_NOTIFY, in which case it takes clicks and tells its
// parent (STN_CLICKED, STN_DBLCLK). Keeps the picture of SS_BITMAP and SS_ICON.

#include "platform/allocation_scope.h"
#include "platform/window_table.h"

namespace {

struct StaticState : ControlState {
    HANDLE image = nullptr;
};

}  // namespace

LRESULT QvexStaticProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    const QvexPlatformScope platformScope;
    if (message == WM_NCCREATE) {
        QvexAttachControl<StaticState>(window);
        // A picture static's name names a resource picture, which the dialog
        // area loads; it is not the window's text.
        auto* create = reinterpret_cast<const CREATESTRUCTW*>(lParam);
        DWORD type = create ? static_cast<DWORD>(create->style) & SS_TYPEMASK : SS_LEFT;
        if (type == SS_BITMAP || type == SS_ICON) return TRUE;
        return DefWindowProcW(window, message, wParam, lParam);
    }
    StaticState* state = QvexControlState<StaticState>(window);
    if (state == nullptr) return DefWindowProcW(window, message, wParam, lParam);
    bool notify = (GetWindowLongPtrW(window, GWL_STYLE) & SS_NOTIFY) != 0;
    switch (message) {
    case WM_NCHITTEST:
        if (!notify) return HTTRANSPARENT;
        return DefWindowProcW(window, message, wParam, lParam);
    case WM_LBUTTONDOWN:
        if (notify) QvexNotifyParent(window, STN_CLICKED);
        return 0;
    case WM_LBUTTONDBLCLK:
        if (notify) QvexNotifyParent(window, STN_DBLCLK);
        return 0;
    case STM_SETIMAGE: {
        HANDLE old = state->image;
        state->image = reinterpret_cast<HANDLE>(lParam);
        InvalidateRect(window, nullptr, TRUE);
        return reinterpret_cast<LRESULT>(old);
    }
    case STM_GETIMAGE: return reinterpret_cast<LRESULT>(state->image);
    case WM_ENABLE: InvalidateRect(window, nullptr, TRUE); return 0;
    default:
        // WM_PAINT included: the drawing area paints the text or picture there.
        return DefWindowProcW(window, message, wParam, lParam);
    }
}
