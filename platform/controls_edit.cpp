// The EDIT class: a text with a selection, a limit on what the user may enter,
// a password character and the multi-line form. Typing, deleting and pasting by
// the user notify EN_UPDATE then EN_CHANGE; WM_SETTEXT notifies too on a
// single-line edit (not on a multi-line one), as Windows does, so a control that
// rewrites its own text sees the rewrite. Other programmatic changes are silent.

#include <algorithm>
#include <cstring>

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
    if (Replace(window, state, u"", false, &cut) && notify) NotifyChange(window);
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
    switch (message) {
    case WM_SETTEXT: {
        DefWindowProcW(window, message, wParam, lParam);
        state->selStart = state->selEnd = 0;
        state->modified = false;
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
        size_t length = TextOf(window).size();
        size_t caret = std::min(state->selEnd, length);
        switch (wParam) {
        case VK_LEFT: caret = caret > 0 ? caret - 1 : 0; break;
        case VK_RIGHT: caret = std::min(caret + 1, length); break;
        case VK_HOME: caret = 0; break;
        case VK_END: caret = length; break;
        case VK_DELETE:
            if (StyleOf(window) & ES_READONLY) return 0;
            if (state->selStart == state->selEnd && state->selStart < length) state->selEnd = state->selStart + 1;
            DeleteSelection(window, state, true);
            return 0;
        default: return DefWindowProcW(window, message, wParam, lParam);
        }
        state->selStart = state->selEnd = caret;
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
