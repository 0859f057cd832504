// The EDIT class: a text with a selection, a limit on what the user may enter,
// a password character and the multi-line form. Typing, deleting and pasting by
// the user notify EN_UPDATE then EN_CHANGE; WM_SETTEXT notifies too on a
// single-line edit (not on a multi-line one), as Windows does, so a control that
// rewrites its own text sees the rewrite. Other programmatic changes are silent.
// A multi-line edit breaks its text into lines at its width and scrolls them: by
// its scroll bar (WS_VSCROLL), the wheel, the page keys, EM_LINESCROLL and EM_SCROLL,
// and with ES_AUTOVSCROLL to the caret as the user types. The caret keys move the
// caret (Shift extending the selection from its anchor), in a multi-line edit line
// by line, and the view follows the caret.

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "platform/allocation_scope.h"
#include "platform/controls_edit_lines.h"
#include "platform/controls_frame_bar.h"
#include "platform/gdi_internal.h"
#include "platform/heap.h"
#include "platform/window_table.h"

namespace {

constexpr UINT kDefaultLimit = 32767;
constexpr UINT kNoLimit = 0x7FFFFFFE;

struct EditState : ControlState {
    size_t selStart = 0;
    size_t selEnd = 0;
    UINT limit = kDefaultLimit;
    WCHAR passwordChar = 0;
    bool modified = false;
    INT firstLine = 0;  // a multi-line edit's first line in view
};

DWORD StyleOf(HWND window) {
    return static_cast<DWORD>(GetWindowLongPtrW(window, GWL_STYLE));
}

std::u16string TextOf(HWND window) {
    std::shared_ptr<WindowRecord> record = QvexFindWindow(window);
    if (!record) return {};
    std::lock_guard<std::recursive_mutex> guard(QvexUserLock());
    return record->text;
}

void StoreText(HWND window, const std::u16string& text) {
    std::shared_ptr<WindowRecord> record = QvexFindWindow(window);
    if (!record) return;
    std::lock_guard<std::recursive_mutex> guard(QvexUserLock());
    record->text = text;
}

bool IsMultiLine(HWND window) {
    return (StyleOf(window) & ES_MULTILINE) != 0;
}

// The metrics of the edit's font (zeros when no device context can be had).
TEXTMETRICW FontMetrics(HWND window) {
    TEXTMETRICW metrics{};
    if (HDC dc = GetDC(window)) {
        HGDIOBJ old = SelectObject(dc, QvexWindowFont(window));
        GetTextMetricsW(dc, &metrics);
        SelectObject(dc, old);
        ReleaseDC(window, dc);
    }
    return metrics;
}

// The height of a line of the edit's font (at least one pixel).
INT LineHeight(HWND window) {
    return std::max<INT>(FontMetrics(window).tmHeight, 1);
}

// The rectangle the text is laid out in: the client area less a small margin. A
// multi-line edit's rectangle holds whole lines only (at least one), as on Windows,
// so that no line shows cut through at the bottom.
RECT FormatRect(HWND window) {
    RECT inner;
    GetClientRect(window, &inner);
    InflateRect(&inner, -2, -1);
    if (inner.right < inner.left) inner.right = inner.left;
    if (inner.bottom < inner.top) inner.bottom = inner.top;
    if (IsMultiLine(window)) {
        const INT height = LineHeight(window);
        const INT lines = (inner.bottom - inner.top) / height;
        if (lines >= 1) inner.bottom = inner.top + lines * height;
    }
    return inner;
}

// The lines `text` shows in at the width of the format rectangle (at least one),
// broken as the painting breaks them, and how many whole lines fit.
struct LineView {
    std::vector<EditLine> lines;
    INT visible = 1;
};

LineView ViewOf(HWND window, const std::u16string& text) {
    LineView view;
    const TEXTMETRICW metrics = FontMetrics(window);
    const INT height = std::max<INT>(metrics.tmHeight, 1);
    const RECT format = FormatRect(window);
    view.lines = QvexEditLines(text, (format.right - format.left) / std::max<INT>(metrics.tmAveCharWidth, 1));
    view.visible = std::max<INT>((format.bottom - format.top) / height, 1);
    return view;
}

FrameScroll LinesOf(HWND window, const std::u16string& text, INT firstLine) {
    const LineView view = ViewOf(window, text);
    FrameScroll lines;
    lines.top = firstLine;
    lines.count = static_cast<INT>(view.lines.size());
    lines.visible = view.visible;
    return lines;
}

FrameScroll LinesOf(HWND window, const EditState& state) {
    return LinesOf(window, TextOf(window), state.firstLine);
}

// Shows line `first` at the top; answers whether the view moved.
bool ScrollTo(HWND window, EditState* state, INT first) {
    if (first == state->firstLine) return false;
    state->firstLine = first;
    InvalidateRect(window, nullptr, TRUE);
    return true;
}

// The line the caret stands on.
INT CaretLine(HWND window, const EditState& state) {
    const std::u16string text = TextOf(window);
    return static_cast<INT>(QvexEditLineOf(ViewOf(window, text).lines, std::min(state.selEnd, text.size())));
}

// Scrolls a multi-line edit so that the caret's line is in view.
void ScrollToCaret(HWND window, EditState* state) {
    if (!IsMultiLine(window)) return;
    FrameScroll lines = LinesOf(window, *state);
    INT caret = CaretLine(window, *state);
    INT first = state->firstLine;
    if (caret < first) first = caret;
    else if (caret >= first + lines.visible) first = caret - lines.visible + 1;
    ScrollTo(window, state, std::max(first, 0));
}

void NotifyChange(HWND window) {
    QvexNotifyParent(window, EN_UPDATE);
    QvexNotifyParent(window, EN_CHANGE);
    InvalidateRect(window, nullptr, TRUE);
}

// Replaces the selection with `insert`, cut to what the limit leaves room for
// when `limited`; the caret ends after the insertion. Answers whether the text
// changed; *cut tells whether the limit cut anything.
bool Replace(HWND window, EditState* state, std::u16string insert, bool limited, bool* cut) {
    std::u16string text = TextOf(window);
    size_t start = std::min(state->selStart, text.size());
    size_t end = std::min(state->selEnd, text.size());
    if (start > end) std::swap(start, end);
    *cut = false;
    if (limited) {
        size_t kept = text.size() - (end - start);
        size_t room = kept >= state->limit ? 0 : state->limit - kept;
        if (insert.size() > room) {
            insert.resize(room);
            *cut = true;
        }
    }
    if (insert.empty() && start == end) return false;
    text.replace(start, end - start, insert);
    StoreText(window, text);
    state->selStart = state->selEnd = start + insert.size();
    state->modified = true;
    return true;
}

// A user's insertion: limited, notifying; EN_MAXTEXT when the limit cut it.
void UserInsert(HWND window, EditState* state, const std::u16string& insert) {
    bool cut = false;
    bool changed = Replace(window, state, insert, true, &cut);
    if (cut) QvexNotifyParent(window, EN_MAXTEXT);
    if (changed && (StyleOf(window) & ES_AUTOVSCROLL)) ScrollToCaret(window, state);
    if (changed) NotifyChange(window);
}

// The text to paste: the clipboard's Unicode text, up to the first line break
// in a single-line edit.
bool ClipboardText(HWND window, std::u16string* text) {
    if (!IsClipboardFormatAvailable(CF_UNICODETEXT) || !OpenClipboard(window)) return false;
    HANDLE block = GetClipboardData(CF_UNICODETEXT);
    if (block != nullptr) {
        const auto* chars = static_cast<const WCHAR*>(GlobalLock(block));
        size_t max = GlobalSize(block) / sizeof(WCHAR);
        size_t length = 0;
        while (length < max && chars[length] != 0) ++length;
        text->assign(chars, length);
        GlobalUnlock(block);
    }
    CloseClipboard();
    if (!(StyleOf(window) & ES_MULTILINE)) {
        size_t stop = text->find_first_of(u"\r\n");
        if (stop != std::u16string::npos) text->resize(stop);
    }
    return block != nullptr;
}

void CopySelection(HWND window, EditState* state) {
    if (state->passwordChar != 0) return;  // a password is never copied out
    std::u16string text = TextOf(window);
    size_t start = std::min({state->selStart, state->selEnd, text.size()});
    size_t end = std::min(std::max(state->selStart, state->selEnd), text.size());
    if (start == end || !OpenClipboard(window)) return;
    HGLOBAL block = GlobalAlloc(GMEM_FIXED, (end - start + 1) * sizeof(WCHAR));
    if (block != nullptr) {
        auto* chars = static_cast<WCHAR*>(GlobalLock(block));
        std::memcpy(chars, text.data() + start, (end - start) * sizeof(WCHAR));
        chars[end - start] = 0;
        GlobalUnlock(block);
        EmptyClipboard();
        SetClipboardData(CF_UNICODETEXT, block);
    }
    CloseClipboard();
}

void DeleteSelection(HWND window, EditState* state, bool notify) {
    bool cut = false;
    if (!Replace(window, state, u"", false, &cut) || !notify) return;
    if (StyleOf(window) & ES_AUTOVSCROLL) ScrollToCaret(window, state);
    NotifyChange(window);
}

// The first line in view, brought back to the text's last line when the text has
// shrunk since it was scrolled.
INT FirstVisibleLine(HWND window, EditState* state) {
    FrameScroll lines = LinesOf(window, *state);
    state->firstLine = std::clamp(state->firstLine, 0, lines.count - 1);
    return state->firstLine;
}

// What the scroll bar of a multi-line edit scrolls now: its lines, from the first in view.
FrameScroll ScrolledLines(HWND window) {
    const QvexPlatformScope platformScope;
    EditState* state = QvexControlState<EditState>(window);
    if (state == nullptr) return FrameScroll{};
    FrameScroll lines = LinesOf(window, *state);
    lines.top = std::clamp(state->firstLine, 0, lines.count - 1);
    return lines;
}

// The scroll messages of a multi-line edit; false for any other message.
bool Scroll(HWND window, EditState* state, UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result) {
    *result = 0;
    switch (message) {
    case EM_LINESCROLL:
    case EM_SCROLL:
    case WM_VSCROLL:
    case WM_MOUSEWHEEL:
    case WM_NCPAINT:
    case WM_NCLBUTTONDOWN: break;
    case WM_NCHITTEST: *result = QvexFrameScrollHitTest(window, FrameScroll{}, wParam, lParam); return true;
    case WM_KEYDOWN:
        if (wParam == VK_PRIOR || wParam == VK_NEXT) break;
        return false;
    default: return false;
    }
    FrameScroll lines = LinesOf(window, *state);
    lines.top = std::clamp(state->firstLine, 0, lines.count - 1);
    switch (message) {
    case EM_LINESCROLL:
        // Lines may scroll until the last one stands at the top, no further.
        ScrollTo(window, state, std::clamp(lines.top + static_cast<INT>(lParam), 0, lines.count - 1));
        *result = TRUE;
        return true;
    case EM_SCROLL: {
        UINT request = LOWORD(wParam);
        if (request != SB_LINEUP && request != SB_LINEDOWN && request != SB_PAGEUP && request != SB_PAGEDOWN) {
            *result = FALSE;
            return true;
        }
        INT first = QvexFrameScrollTop(lines, request);
        ScrollTo(window, state, first);
        *result = MAKELONG(static_cast<WORD>(first - lines.top), TRUE);
        return true;
    }
    case WM_VSCROLL: ScrollTo(window, state, QvexFrameScrollTop(lines, wParam)); return true;
    case WM_MOUSEWHEEL:
        ScrollTo(window, state, QvexFrameScrollWheel(lines, GET_WHEEL_DELTA_WPARAM(wParam)));
        return true;
    case WM_NCPAINT:
        if (StyleOf(window) & WS_VSCROLL) QvexPaintFrameScrollBar(window, lines);
        else *result = DefWindowProcW(window, message, wParam, lParam);
        return true;
    case WM_NCLBUTTONDOWN: QvexTrackFrameScroll(window, wParam, lParam, ScrolledLines); return true;
    case WM_KEYDOWN:
        ScrollTo(window, state, QvexFrameScrollTop(lines, wParam == VK_PRIOR ? SB_PAGEUP : SB_PAGEDOWN));
        return true;
    default: return false;
    }
}

// A character typed by the user.
void TypeCharacter(HWND window, EditState* state, WCHAR character) {
    DWORD style = StyleOf(window);
    switch (character) {
    case 0x01:  // Ctrl+A
        state->selStart = 0;
        state->selEnd = TextOf(window).size();
        return;
    case 0x03: SendMessageW(window, WM_COPY, 0, 0); return;   // Ctrl+C
    case 0x16: SendMessageW(window, WM_PASTE, 0, 0); return;  // Ctrl+V
    case 0x18: SendMessageW(window, WM_CUT, 0, 0); return;    // Ctrl+X
    default: break;
    }
    if (style & ES_READONLY) return;
    if (character == VK_BACK) {
        if (state->selStart == state->selEnd && state->selStart > 0) {
            size_t at = std::min(state->selStart, TextOf(window).size());
            state->selStart = at - 1;
            state->selEnd = at;
        }
        DeleteSelection(window, state, true);
        return;
    }
    if (character == VK_RETURN) {
        if (style & ES_MULTILINE) UserInsert(window, state, u"\r\n");
        return;
    }
    if (character < 0x20) return;
    if ((style & ES_NUMBER) && (character < u'0' || character > u'9')) {
        MessageBeep(0xFFFFFFFFu);
        return;
    }
    if ((style & ES_UPPERCASE) && character >= u'a' && character <= u'z') character = character - u'a' + u'A';
    if ((style & ES_LOWERCASE) && character >= u'A' && character <= u'Z') character = character - u'A' + u'a';
    UserInsert(window, state, std::u16string(1, character));
}

}  // namespace

LRESULT QvexEditProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    const QvexPlatformScope platformScope;
    if (message == WM_NCCREATE) {
        auto record = QvexFindWindow(window);
        if (record) {
            auto state = std::make_unique<EditState>();
            if (record->style & ES_PASSWORD) state->passwordChar = u'*';
            record->control = std::move(state);
        }
        return DefWindowProcW(window, message, wParam, lParam);
    }
    EditState* state = QvexControlState<EditState>(window);
    if (state == nullptr) return DefWindowProcW(window, message, wParam, lParam);
    if (IsMultiLine(window)) {
        LRESULT result = 0;
        if (Scroll(window, state, message, wParam, lParam, &result)) return result;
    }
    switch (message) {
    case WM_SETTEXT: {
        DefWindowProcW(window, message, wParam, lParam);
        state->selStart = state->selEnd = 0;
        state->modified = false;
        state->firstLine = 0;
        if (StyleOf(window) & ES_MULTILINE) InvalidateRect(window, nullptr, TRUE);
        else NotifyChange(window);
        return TRUE;
    }
    case EM_GETSEL: {
        size_t start = std::min(state->selStart, state->selEnd);
        size_t end = std::max(state->selStart, state->selEnd);
        if (wParam) *reinterpret_cast<DWORD*>(wParam) = static_cast<DWORD>(start);
        if (lParam) *reinterpret_cast<DWORD*>(lParam) = static_cast<DWORD>(end);
        return start > 0xFFFF || end > 0xFFFF ? -1 : MAKELONG(static_cast<WORD>(start), static_cast<WORD>(end));
    }
    case EM_SETSEL: {
        size_t length = TextOf(window).size();
        INT start = static_cast<INT>(wParam);
        INT end = static_cast<INT>(lParam);
        if (start == -1) {
            state->selEnd = state->selStart;  // deselect, keeping the caret
        } else {
            state->selStart = std::min<size_t>(start < 0 ? length : static_cast<size_t>(start), length);
            state->selEnd = std::min<size_t>(end < 0 ? length : static_cast<size_t>(end), length);
        }
        InvalidateRect(window, nullptr, FALSE);
        return 0;
    }
    case EM_REPLACESEL: {
        bool cut = false;
        LPCWSTR text = reinterpret_cast<LPCWSTR>(lParam);
        Replace(window, state, text ? std::u16string(text) : std::u16string(), true, &cut);
        InvalidateRect(window, nullptr, TRUE);
        return 0;
    }
    case EM_GETRECT:
        if (lParam) *reinterpret_cast<RECT*>(lParam) = FormatRect(window);
        return 0;
    case EM_GETLINECOUNT: return IsMultiLine(window) ? LinesOf(window, *state).count : 1;
    // A single-line edit answers its first visible character, here always the first.
    case EM_GETFIRSTVISIBLELINE: return IsMultiLine(window) ? FirstVisibleLine(window, state) : 0;
    case EM_SCROLLCARET: ScrollToCaret(window, state); return TRUE;
    case EM_LINESCROLL:
    case EM_SCROLL: return FALSE;  // a single-line edit does not scroll lines
    case EM_LIMITTEXT:
        state->limit = wParam == 0 ? kNoLimit : static_cast<UINT>(wParam);
        return 0;
    case EM_GETLIMITTEXT: return state->limit;
    case EM_SETPASSWORDCHAR:
        state->passwordChar = static_cast<WCHAR>(wParam);
        InvalidateRect(window, nullptr, TRUE);
        return 0;
    case EM_GETPASSWORDCHAR: return state->passwordChar;
    case EM_GETMODIFY: return state->modified;
    case EM_SETMODIFY: state->modified = wParam != 0; return 0;
    case EM_SETREADONLY: {
        DWORD style = StyleOf(window);
        SetWindowLongPtrW(window, GWL_STYLE, wParam ? (style | ES_READONLY) : (style & ~static_cast<DWORD>(ES_READONLY)));
        return TRUE;
    }
    case WM_CHAR: TypeCharacter(window, state, static_cast<WCHAR>(wParam)); return 0;
    case WM_KEYDOWN: {
        const std::u16string text = TextOf(window);
        if (wParam == VK_DELETE) {
            if (StyleOf(window) & ES_READONLY) return 0;
            if (state->selStart == state->selEnd && state->selStart < text.size()) state->selEnd = state->selStart + 1;
            DeleteSelection(window, state, true);
            return 0;
        }
        const bool multiLine = IsMultiLine(window);
        const bool caretKey = wParam == VK_LEFT || wParam == VK_RIGHT || wParam == VK_HOME || wParam == VK_END ||
                              (multiLine && (wParam == VK_UP || wParam == VK_DOWN));
        if (!caretKey) return DefWindowProcW(window, message, wParam, lParam);
        std::vector<EditLine> lines;
        if (multiLine) {
            lines = ViewOf(window, text).lines;
        } else {
            lines.resize(1);
            lines[0].length = text.size();
            lines[0].column.assign(text.size() + 1, 0);
        }
        const size_t caret = QvexEditCaretAfterKey(text, lines, state->selEnd, static_cast<UINT>(wParam),
                                                   GetKeyState(VK_CONTROL) < 0);
        // Shift moves the caret end of the selection and keeps its anchor.
        state->selEnd = caret;
        if (GetKeyState(VK_SHIFT) >= 0) state->selStart = caret;
        ScrollToCaret(window, state);
        InvalidateRect(window, nullptr, FALSE);
        return 0;
    }
    case WM_PASTE: {
        std::u16string text;
        if ((StyleOf(window) & ES_READONLY) || !ClipboardText(window, &text)) return 0;
        UserInsert(window, state, text);
        return 0;
    }
    case WM_COPY: CopySelection(window, state); return 0;
    case WM_CUT:
        if (StyleOf(window) & ES_READONLY) return 0;
        CopySelection(window, state);
        DeleteSelection(window, state, true);
        return 0;
    case WM_CLEAR:
        if (!(StyleOf(window) & ES_READONLY)) DeleteSelection(window, state, true);
        return 0;
    case WM_LBUTTONDOWN:
    case WM_LBUTTONDBLCLK:
        // Without text metrics a click puts the caret at the end of the text.
        QvexTakeFocus(window);
        if ((state = QvexControlState<EditState>(window)) != nullptr)
            state->selStart = state->selEnd = TextOf(window).size();
        return 0;
    case WM_SETFOCUS:
        InvalidateRect(window, nullptr, FALSE);
        QvexNotifyParent(window, EN_SETFOCUS);
        return 0;
    case WM_KILLFOCUS:
        InvalidateRect(window, nullptr, FALSE);
        QvexNotifyParent(window, EN_KILLFOCUS);
        return 0;
    case WM_ENABLE: InvalidateRect(window, nullptr, TRUE); return 0;
    default:
        // WM_PAINT included: the drawing area paints the text there.
        return DefWindowProcW(window, message, wParam, lParam);
    }
}
