// Dialogs of the stand-in: the dialog class and its default procedure, dialogs made
// from templates in the Windows creation order, dialog units from the built-in
// font, dialog items, keyboard handling and the modal loop that the responder
// answers when it would wait.

#include "platform/dialogs.h"

#include <map>
#include <string>
#include <string_view>

#include "platform/allocation_scope.h"
#include "platform/builtin_font.h"
#include "platform/dialog_internal.h"
#include "platform/gdi_internal.h"
#include "platform/resources.h"
#include "platform/system.h"
#include "platform/unicode.h"
#include "platform/user_script.h"
#include "platform/window_table.h"

namespace {

// Creates dialogs from templates and runs them, with one state per dialog in a map guarded by the
// user lock. Creation makes the window and its controls, then sends WM_INITDIALOG; a modal run
// then pumps messages until EndDialog has marked the state ended or the window is gone. Messages
// reach DefDlgProcW, which asks the dialog's own procedure first, while IsDialogMessageW turns
// Enter, Escape and Tab into commands and focus moves. When a modal loop would wait, RespondToLoop
// presses a control in the user's place.
struct DialogState {
    bool modal = false;
    bool ended = false;
    INT_PTR code = 0;
    // Pixels to four horizontal dialog units, and baseY to eight vertical ones. Kept from creation
    // so that MapDialogRect scales just as the controls were scaled.
    LONG baseX = 0;
    LONG baseY = 0;
};

// An entry appears when a dialog is created or run modally, and goes with the default handling of
// WM_NCDESTROY or the reset. EndDialog and MapDialogRect refuse a window that has none.
std::map<HWND, DialogState> dialogs;
// The modal dialogs running, innermost last, with their threads.
std::vector<std::pair<HWND, std::thread::id>> modalStack;

// The system font's size in pixels.
constexpr LONG kSystemFontHeight = 16;

// Pixel height of a font of `points` at 96 dots per inch.
LONG PixelHeight(WORD points) {
    // A point is 1/72 inch. MulDiv rounds to the nearest: 8 points are 10.67 and so give 11
    // pixels.
    return MulDiv(points, 96, 72);
}


// Registers the dialog class when the window table does not have it (the table
// forgets callers' classes at each reset).
void EnsureDialogClass() {
    WNDCLASSEXW existing{};
    if (GetClassInfoExW(nullptr, WC_DIALOGW, &existing)) return;
    WNDCLASSEXW dialogClass{};
    dialogClass.cbSize = sizeof(dialogClass);
    dialogClass.style = CS_DBLCLKS | CS_GLOBALCLASS;
    dialogClass.lpfnWndProc = DefDlgProcW;
    // Room for the DWLP_ values: DefDlgProcW keeps the procedure and the message result in these
    // extra bytes.
    dialogClass.cbWndExtra = DLGWINDOWEXTRA;
    dialogClass.hCursor = LoadCursorW(nullptr, IDC_ARROW);
    dialogClass.lpszClassName = WC_DIALOGW;
    RegisterClassExW(&dialogClass);
}

bool IsDialogState(HWND dialog, DialogState* out) {
    std::lock_guard<std::recursive_mutex> guard(QvexUserLock());
    auto it = dialogs.find(dialog);
    if (it == dialogs.end()) return false;
    // Copied out, so that the caller holds no reference into the map once the lock is released.
    if (out) *out = it->second;
    return true;
}

bool IsCtlColor(UINT message) {
    // Relies on the WM_CTLCOLOR messages from EDIT to STATIC having consecutive numbers.
    return message >= WM_CTLCOLOREDIT && message <= WM_CTLCOLORSTATIC;
}

bool ClassIs(HWND window, const char16_t* name) {
    WCHAR found[32];
    return GetClassNameW(window, found, 32) > 0 && QvexNamesEqual(found, name);
}

// The control id Enter presses: the default button, else IDOK.
INT DefaultButton(HWND dialog) {
    LRESULT answer = SendMessageW(dialog, DM_GETDEFID, 0, 0);
    // The answer packs the id in the low word and DC_HASDEFID in the high one. A dialog without a
    // default button answers 0, which fails the test and yields IDOK.
    return HIWORD(static_cast<ULONG_PTR>(answer)) == DC_HASDEFID ? LOWORD(static_cast<ULONG_PTR>(answer)) : IDOK;
}

struct LoopContext {
    HWND dialog;
    QvexModalKind kind;
    QvexApplyAnswer apply;
    // Default answers given in a row; a queued answer sets it back to 0.
    int defaults;
};

// The modal loop's responder: the next answer of its kind, else the default button.
// A default that leaves the dialog open three times running gives up, so that a
// test whose dialog refuses to close stops with the loop's name instead of hanging.
BOOL RespondToLoop(void* context) {
    const QvexPlatformScope platformScope;
    auto* loop = static_cast<LoopContext*>(context);
    INT_PTR code;
    // A dialog that has ended or is gone gets no further press, only the wake-up message below.
    if (IsWindow(loop->dialog) && !QvexDialogEnded(loop->dialog, &code)) {
        QvexAnswer answer;
        if (QvexTakeAnswer(loop->kind, &answer)) {
            loop->defaults = 0;
            // An answer's own action comes first, then the caller's `apply`. Without an `apply`,
            // or when it returns false, the answer's value is taken as the id of the control to
            // press.
            if (answer.action) answer.action(loop->dialog);
            else if (loop->apply == nullptr || !loop->apply(loop->dialog, answer)) QvexPressControl(loop->dialog, answer.value);
        } else {
            // Counted before the test: the first three defaults in a row press a button, the
            // fourth returns FALSE.
            if (++loop->defaults > 3) return FALSE;
            QvexPressControl(loop->dialog, loop->kind == QvexModalKind::FileDialog ? IDCANCEL : IDOK);
        }
    }
    // Something to take off the queue, so that the loop looks at the dialog again.
    PostMessageW(nullptr, WM_NULL, 0, 0);
    return TRUE;
}

}  // namespace

void QvexDialogBaseUnits(WORD points, LONG* x, LONG* y) {
    const QvexPlatformScope platformScope;
    // A size of 0 points stands for a template without a font and measures the system font
    // instead.
    BuiltinFontMetrics metrics = QvexBuiltinFontMetrics(points ? PixelHeight(points) : kSystemFontHeight);
    *x = metrics.advance;
    *y = metrics.height;
}

void QvexResetDialogs() {
    const QvexPlatformScope platformScope;
    std::lock_guard<std::recursive_mutex> guard(QvexUserLock());
    dialogs.clear();
    modalStack.clear();
}

bool QvexDialogPreDispatch(MSG* message) {
    const QvexPlatformScope platformScope;
    HWND top = nullptr;
    {
        std::lock_guard<std::recursive_mutex> guard(QvexUserLock());
        // Goes from the innermost dialog outwards and takes the first that belongs to this thread,
        // so that a nested dialog gets the message before the one that opened it. The lock is
        // released before IsDialogMessageW, which runs window procedures.
        for (auto it = modalStack.rbegin(); it != modalStack.rend() && top == nullptr; ++it)
            if (it->second == std::this_thread::get_id()) top = it->first;
    }
    return top != nullptr && IsDialogMessageW(top, message);
}

HFONT QvexDialogFont(WORD pointSize, LPCWSTR face) {
    const QvexPlatformScope platformScope;
    // Null tells QvexCreateDialogFromTemplate to send no WM_SETFONT.
    if (pointSize == 0) return nullptr;
    LOGFONTW font{};
    // A negative height asks for the height of the characters rather than of the whole cell, so 8
    // points become -11.
    font.lfHeight = -PixelHeight(pointSize);
    font.lfWeight = FW_NORMAL;
    font.lfCharSet = DEFAULT_CHARSET;
    // Copies at most LF_FACESIZE - 1 characters; the zeroed structure supplies the terminator.
    if (face != nullptr) std::u16string_view(face).copy(font.lfFaceName, LF_FACESIZE - 1);
    return QvexSharedFont(font);
}

void QvexSetClientSize(HWND window, INT width, INT height) {
    const QvexPlatformScope platformScope;
    // Measured on a window larger than any frame, so that the client area is not
    // clamped to nothing while the frame is worked out.
    constexpr INT kRoom = 256;
    UINT flags = SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE | SWP_NOREDRAW;
    SetWindowPos(window, nullptr, 0, 0, width + kRoom, height + kRoom, flags);
    RECT client;
    GetClientRect(window, &client);
    // The frame is what the first size has over its client area. For a width of 200 the window is
    // first 456 wide; if its client area is then 450, the frame takes 6 and the final width is
    // 206.
    SetWindowPos(window, nullptr, 0, 0, width + (width + kRoom - client.right), height + (height + kRoom - client.bottom),
                 flags);
}

HWND QvexTopLevelOf(HWND window) {
    const QvexPlatformScope platformScope;
    while (window != nullptr && (GetWindowLongPtrW(window, GWL_STYLE) & WS_CHILD)) window = GetParent(window);
    // The climb stops at the first window without WS_CHILD, so a popup is answered itself and not
    // its owner. Null gives null.
    return window;
}

bool QvexDialogEnded(HWND dialog, INT_PTR* code) {
    const QvexPlatformScope platformScope;
    DialogState state;
    // `code` stays untouched on false, so a caller that reads it afterwards has to set it first.
    if (!IsDialogState(dialog, &state) || !state.ended) return false;
    if (code) *code = state.code;
    return true;
}

HWND QvexCreateDialogFromTemplate(HINSTANCE instance, const DialogTemplate& dialogTemplate, HWND parent,
                                  DLGPROC procedure, LPARAM param) {
    const QvexPlatformScope platformScope;
    EnsureDialogClass();
    LONG baseX, baseY;
    // The point size counts only with DS_SETFONT. Otherwise 0 selects the system font for the
    // units and, further down, no font for the controls.
    WORD points = (dialogTemplate.style & DS_SETFONT) ? dialogTemplate.pointSize : 0;
    QvexDialogBaseUnits(points, &baseX, &baseY);
    bool child = (dialogTemplate.style & WS_CHILD) != 0;
    // Position and size are mapped each on its own, as Windows does.
    RECT rect{MulDiv(dialogTemplate.x, baseX, 4), MulDiv(dialogTemplate.y, baseY, 8), 0, 0};
    // Adding two rounded values can differ by a pixel from rounding the sum. With baseX 7, x and
    // cx of 50 are 87.5 each, round to 88 and put the right edge at 176, where mapping 100 at once
    // would give 175.
    rect.right = rect.left + MulDiv(dialogTemplate.cx, baseX, 4);
    rect.bottom = rect.top + MulDiv(dialogTemplate.cy, baseY, 8);
    if (!child && parent != nullptr) {
        // A popup's position counts from its owner's client area.
        POINT origin{0, 0};
        ClientToScreen(parent, &origin);
        OffsetRect(&rect, origin.x, origin.y);
    }
    if (!child && (dialogTemplate.style & DS_CENTER)) {
        // The size has to be read before SetRect overwrites the right and bottom edges. Centring
        // replaces the position worked out above, the owner's offset included.
        INT width = rect.right - rect.left, height = rect.bottom - rect.top;
        SetRect(&rect, (GetSystemMetrics(SM_CXSCREEN) - width) / 2, (GetSystemMetrics(SM_CYSCREEN) - height) / 2, 0, 0);
        rect.right = rect.left + width;
        rect.bottom = rect.top + height;
    }
    // Created hidden even when the template asks for WS_VISIBLE; it is shown at the end, once
    // controls, font and WM_INITDIALOG are done.
    HWND dialog = CreateWindowExW(dialogTemplate.exStyle, WC_DIALOGW, dialogTemplate.caption.c_str(),
                                  dialogTemplate.style & ~WS_VISIBLE, rect.left, rect.top, rect.right - rect.left,
                                  rect.bottom - rect.top, parent, nullptr, instance, nullptr);
    if (dialog == nullptr) return nullptr;
    // The template gives the client area; the frame and caption come on top.
    if (!child) QvexSetClientSize(dialog, rect.right - rect.left, rect.bottom - rect.top);
    {
        std::lock_guard<std::recursive_mutex> guard(QvexUserLock());
        DialogState& state = dialogs[dialog];
        state.baseX = baseX;
        state.baseY = baseY;
    }
    // From here on DefDlgProcW passes messages to the caller's procedure. Those sent while the
    // window was created and sized got the default handling only.
    SetWindowLongPtrW(dialog, DWLP_DLGPROC, reinterpret_cast<LONG_PTR>(procedure));
    std::vector<HWND> controls;
    for (const DialogControlTemplate& control : dialogTemplate.controls) {
        HWND made = CreateWindowExW(control.exStyle, control.className.c_str(), control.text.c_str(),
                                    control.style | WS_CHILD, MulDiv(control.x, baseX, 4), MulDiv(control.y, baseY, 8),
                                    MulDiv(control.cx, baseX, 4), MulDiv(control.cy, baseY, 8), dialog,
                                    reinterpret_cast<HMENU>(static_cast<ULONG_PTR>(control.id)), instance, nullptr);
        if (made == nullptr) {
            // Saved first because DestroyWindow may change the last error.
            DWORD error = GetLastError();
            DestroyWindow(dialog);
            SetLastError(error ? error : ERROR_CANNOT_FIND_WND_CLASS);
            return nullptr;
        }
        controls.push_back(made);
    }
    // A template with a font gives it to the dialog and to every control; without
    // one, they all draw with the System font and WM_GETFONT answers null.
    if (HFONT font = QvexDialogFont(points, dialogTemplate.fontFace.c_str())) {
        SendMessageW(dialog, WM_SETFONT, reinterpret_cast<WPARAM>(font), FALSE);
        // Setting a font runs window procedures, which may destroy a control, so each handle is
        // checked again.
        for (HWND control : controls)
            if (IsWindow(control)) SendMessageW(control, WM_SETFONT, reinterpret_cast<WPARAM>(font), FALSE);
    }
    HWND first = GetNextDlgTabItem(dialog, nullptr, FALSE);
    // wParam offers the control that would get the focus. A nonzero answer accepts a default
    // focus; zero means that the procedure has dealt with the focus itself.
    LRESULT focus = SendMessageW(dialog, WM_INITDIALOG, reinterpret_cast<WPARAM>(first), param);
    // The procedure may have destroyed the dialog while it handled WM_INITDIALOG.
    if (!IsWindow(dialog)) return nullptr;
    // Looked up again, as the procedure may have hidden, disabled or destroyed the first choice.
    first = GetNextDlgTabItem(dialog, nullptr, FALSE);
    if (focus && first != nullptr) SetFocus(first);
    if (dialogTemplate.style & WS_VISIBLE) ShowWindow(dialog, SW_SHOWNORMAL);
    return dialog;
}

HWND CreateDialogParamW(HINSTANCE instance, LPCWSTR name, HWND owner, DLGPROC procedure, LPARAM param) {
    const QvexPlatformScope platformScope;
    DialogTemplate dialogTemplate;
    if (!QvexFindDialogTemplate(instance, name, &dialogTemplate)) return nullptr;
    if (owner != nullptr && !IsWindow(owner)) {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return nullptr;
    }
    return QvexCreateDialogFromTemplate(instance, dialogTemplate, owner, procedure, param);
}

// Takes over `dialog` and `record`: the window is destroyed and the run closed with the code
// before this returns, so the caller must not use the dialog afterwards.
INT_PTR QvexRunModalDialog(HWND dialog, HWND owner, QvexModalKind kind, size_t record, QvexApplyAnswer apply) {
    const QvexPlatformScope platformScope;
    {
        std::lock_guard<std::recursive_mutex> guard(QvexUserLock());
        // Tells EndDialog to leave the window to this function instead of hiding it.
        dialogs[dialog].modal = true;
    }
    // Only an owner that this call disabled is enabled again. One that was disabled before, by an
    // outer dialog for instance, stays so.
    bool disabled = owner != nullptr && IsWindowEnabled(owner);
    if (disabled) EnableWindow(owner, FALSE);
    // EndDialog may already have been called during WM_INITDIALOG. The dialog is then never shown
    // here and the loop below does not run.
    if (!QvexDialogEnded(dialog, nullptr)) {
        ShowWindow(dialog, SW_SHOWNORMAL);
        SetActiveWindow(dialog);
    }
    WCHAR caption[64];
    GetWindowTextW(dialog, caption, 64);
    std::string name = "the modal loop of dialog \"";
    // Characters outside ASCII become '?', and the caption is cut at 63 characters, so the name is
    // a plain char string.
    for (const WCHAR* c = caption; *c; ++c) name += *c < 0x80 ? static_cast<char>(*c) : '?';
    name += "\"";
    // Lives in this stack frame and is handed over by address, so the loop has to be left before
    // this function returns.
    LoopContext context{dialog, kind, apply, 0};
    QvexEnterModalLoop(name.c_str(), RespondToLoop, &context);
    {
        std::lock_guard<std::recursive_mutex> guard(QvexUserLock());
        modalStack.emplace_back(dialog, std::this_thread::get_id());
    }
    while (IsWindow(dialog) && !QvexDialogEnded(dialog, nullptr)) {
        MSG message;
        // No window filter: the thread's other windows go on getting their messages while the
        // dialog runs.
        BOOL got = GetMessageW(&message, nullptr, 0, 0);
        if (got == 0) {
            PostQuitMessage(static_cast<INT>(message.wParam));  // the caller's loop sees the quit too
            break;
        }
        if (got < 0) break;
        // False for messages that belong to neither the dialog nor its children, the wake-up
        // WM_NULL among them; those are dispatched here.
        if (!IsDialogMessageW(dialog, &message)) {
            TranslateMessage(&message);
            DispatchMessageW(&message);
        }
    }
    {
        std::lock_guard<std::recursive_mutex> guard(QvexUserLock());
        for (auto it = modalStack.rbegin(); it != modalStack.rend(); ++it) {
            if (it->first == dialog) {
                // base() of a reverse iterator points one past its element, so the base of the
                // next one is the forward iterator that erase needs for this element.
                modalStack.erase(std::next(it).base());
                break;
            }
        }
    }
    QvexLeaveModalLoop();
    INT_PTR code = 0;
    // Has to come before DestroyWindow, as WM_NCDESTROY erases the state. A dialog already gone
    // leaves the code at 0.
    QvexDialogEnded(dialog, &code);
    // The owner is enabled and activated before the dialog is destroyed, so that the activation
    // need not pass to some other window.
    if (disabled && IsWindow(owner)) {
        EnableWindow(owner, TRUE);
        SetActiveWindow(owner);
    }
    if (IsWindow(dialog)) DestroyWindow(dialog);
    QvexEndModalRun(record, code);
    return code;
}

INT_PTR DialogBoxParamW(HINSTANCE instance, LPCWSTR name, HWND owner, DLGPROC procedure, LPARAM param) {
    const QvexPlatformScope platformScope;
    DialogTemplate dialogTemplate;
    if (!QvexFindDialogTemplate(instance, name, &dialogTemplate)) return -1;
    if (owner != nullptr && !IsWindow(owner)) {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return -1;
    }
    // A control given as owner is replaced by its top-level window, so that the whole window is
    // disabled and not just the control.
    HWND top = QvexTopLevelOf(owner);
    QvexModalRun run;
    run.kind = QvexModalKind::Dialog;
    run.templateId = dialogTemplate.id;
    run.caption = dialogTemplate.caption;
    run.owner = top;
    // Opened before the dialog is created, so that a failed creation is recorded too, with -1.
    size_t record = QvexBeginModalRun(run);
    HWND dialog = QvexCreateDialogFromTemplate(instance, dialogTemplate, top, procedure, param);
    if (dialog == nullptr) {
        QvexEndModalRun(record, -1);
        return -1;
    }
    return QvexRunModalDialog(dialog, top, QvexModalKind::Dialog, record);
}

BOOL EndDialog(HWND dialog, INT_PTR result) {
    const QvexPlatformScope platformScope;
    bool modal;
    {
        std::lock_guard<std::recursive_mutex> guard(QvexUserLock());
        auto it = dialogs.find(dialog);
        if (it == dialogs.end()) {
            SetLastError(ERROR_INVALID_WINDOW_HANDLE);
            return FALSE;
        }
        it->second.ended = true;
        it->second.code = result;
        modal = it->second.modal;
    }
    // A modeless dialog has no loop that takes it down, so it is hidden here and stays in
    // existence until its owner destroys it.
    if (!modal) ShowWindow(dialog, SW_HIDE);
    // Wakes a modal loop waiting for its next message.
    PostMessageW(nullptr, WM_NULL, 0, 0);
    return TRUE;
}

LRESULT DefDlgProcW(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
    const QvexPlatformScope platformScope;
    auto procedure = reinterpret_cast<DLGPROC>(GetWindowLongPtrW(dialog, DWLP_DLGPROC));
    if (procedure != nullptr) {
        // Cleared for each message, so that a result left by an earlier one is not returned for
        // this one.
        SetWindowLongPtrW(dialog, DWLP_MSGRESULT, 0);
        INT_PTR handled = QvexCallOut(procedure, dialog, message, wParam, lParam);
        if (handled) {
            // These messages take the procedure's answer itself (a brush, a focus
            // choice); every other one the DWLP_MSGRESULT it left.
            if (IsCtlColor(message) || message == WM_INITDIALOG) return handled;
            // The procedure may have destroyed the dialog, and its extra bytes can no longer be
            // read then.
            return IsWindow(dialog) ? GetWindowLongPtrW(dialog, DWLP_MSGRESULT) : 0;
        }
        if (!IsWindow(dialog)) return 0;
    }
    switch (message) {
    case WM_INITDIALOG: return 0;
    case WM_CLOSE:
        // Closing is turned into a press of Cancel, so that the dialog's procedure decides what
        // happens. It is posted and therefore handled after WM_CLOSE has returned.
        PostMessageW(dialog, WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED), reinterpret_cast<LPARAM>(GetDlgItem(dialog, IDCANCEL)));
        return 0;
    case DM_GETDEFID: {
        for (HWND child = GetWindow(dialog, GW_CHILD); child != nullptr; child = GetWindow(child, GW_HWNDNEXT)) {
            // The button type is a number in the low style bits, not a flag, so it is masked and
            // compared as a whole.
            if (ClassIs(child, u"BUTTON") && (GetWindowLongPtrW(child, GWL_STYLE) & BS_TYPEMASK) == BS_DEFPUSHBUTTON)
                return MAKELONG(static_cast<WORD>(GetDlgCtrlID(child)), static_cast<WORD>(DC_HASDEFID));
        }
        return 0;
    }
    case WM_NEXTDLGCTL: {
        // A nonzero low word of lParam makes wParam the window to focus. Otherwise wParam is a
        // direction: nonzero goes back, zero forward.
        HWND next = LOWORD(static_cast<ULONG_PTR>(lParam)) ? reinterpret_cast<HWND>(wParam)
                                                          : GetNextDlgTabItem(dialog, GetFocus(), wParam != 0);
        if (next != nullptr) SetFocus(next);
        return 0;
    }
    case WM_CTLCOLOREDIT:
    case WM_CTLCOLORLISTBOX: return reinterpret_cast<LRESULT>(GetSysColorBrush(COLOR_WINDOW));
    case WM_CTLCOLORBTN:
    case WM_CTLCOLORDLG:
    case WM_CTLCOLORSCROLLBAR:
    case WM_CTLCOLORSTATIC: return reinterpret_cast<LRESULT>(GetSysColorBrush(COLOR_BTNFACE));
    case WM_NCDESTROY: {
        {
            std::lock_guard<std::recursive_mutex> guard(QvexUserLock());
            dialogs.erase(dialog);
        }
        return DefWindowProcW(dialog, message, wParam, lParam);
    }
    default: return DefWindowProcW(dialog, message, wParam, lParam);
    }
}

BOOL IsDialogMessageW(HWND dialog, MSG* message) {
    const QvexPlatformScope platformScope;
    if (message == nullptr || !IsWindow(dialog)) return FALSE;
    // TRUE from this function means that the message has been dealt with, dispatch included, and
    // must not be dispatched again. FALSE leaves it to the caller.
    if (message->hwnd != dialog && !IsChild(dialog, message->hwnd)) return FALSE;
    if (message->message == WM_KEYDOWN) {
        HWND focus = GetFocus();
        switch (message->wParam) {
        case VK_RETURN: {
            DWORD style = focus ? static_cast<DWORD>(GetWindowLongPtrW(focus, GWL_STYLE)) : 0;
            // Such an edit control takes Enter as a line break, so the key goes on to the ordinary
            // dispatch below.
            if (focus && ClassIs(focus, u"EDIT") && (style & ES_MULTILINE) && (style & ES_WANTRETURN)) break;
            INT id = DefaultButton(dialog);
            // A push button with the focus wins over the default button. The type test keeps check
            // boxes and radio buttons out, so Enter on those presses the default.
            if (focus && IsChild(dialog, focus) && ClassIs(focus, u"BUTTON") &&
                ((style & BS_TYPEMASK) == BS_PUSHBUTTON || (style & BS_TYPEMASK) == BS_DEFPUSHBUTTON))
                id = GetDlgCtrlID(focus);
            SendMessageW(dialog, WM_COMMAND, MAKEWPARAM(static_cast<WORD>(id), BN_CLICKED),
                         reinterpret_cast<LPARAM>(GetDlgItem(dialog, id)));
            return TRUE;
        }
        case VK_ESCAPE:
            SendMessageW(dialog, WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED),
                         reinterpret_cast<LPARAM>(GetDlgItem(dialog, IDCANCEL)));
            return TRUE;
        case VK_TAB: {
            // GetKeyState is negative while the key is down, so Shift+Tab goes back.
            HWND next = GetNextDlgTabItem(dialog, focus, GetKeyState(VK_SHIFT) < 0);
            if (next != nullptr) SetFocus(next);
            return TRUE;
        }
        default: break;
        }
    }
    TranslateMessage(message);
    DispatchMessageW(message);
    return TRUE;
}

BOOL SetDlgItemTextW(HWND dialog, INT id, LPCWSTR text) {
    const QvexPlatformScope platformScope;
    HWND item = GetDlgItem(dialog, id);
    return item != nullptr && SetWindowTextW(item, text);
}

UINT GetDlgItemTextW(HWND dialog, INT id, LPWSTR text, INT size) {
    const QvexPlatformScope platformScope;
    // Emptied first, so that a missing item leaves an empty string rather than old contents.
    if (text != nullptr && size > 0) text[0] = 0;
    HWND item = GetDlgItem(dialog, id);
    return item == nullptr ? 0 : static_cast<UINT>(GetWindowTextW(item, text, size));
}

LRESULT SendDlgItemMessageW(HWND dialog, INT id, UINT message, WPARAM wParam, LPARAM lParam) {
    const QvexPlatformScope platformScope;
    HWND item = GetDlgItem(dialog, id);
    return item == nullptr ? 0 : SendMessageW(item, message, wParam, lParam);
}

HWND GetNextDlgTabItem(HWND dialog, HWND control, BOOL previous) {
    const QvexPlatformScope platformScope;
    std::vector<HWND> children;
    for (HWND child = GetWindow(dialog, GW_CHILD); child != nullptr; child = GetWindow(child, GW_HWNDNEXT))
        children.push_back(child);
    if (children.empty()) return nullptr;
    size_t count = children.size();
    size_t start = count;  // none: begin at the first (or the last going back)
    for (size_t i = 0; i < count; ++i)
        if (children[i] == control) start = i;
    for (size_t step = 1; step <= count; ++step) {
        // With four children and the start at 1, going forward tries 2, 3, 0, 1 and going back 0,
        // 3, 2, 1. Without a start it is 0 to 3, or 3 to 0. The last step returns to the control
        // itself, so a lone tab stop is its own successor.
        size_t index = start == count ? (previous ? count - step : step - 1)
                                      : (previous ? (start + count - step) % count : (start + step) % count);
        HWND child = children[index];
        DWORD style = static_cast<DWORD>(GetWindowLongPtrW(child, GWL_STYLE));
        if ((style & WS_TABSTOP) && (style & WS_VISIBLE) && !(style & WS_DISABLED)) return child;
    }
    return nullptr;
}

BOOL MapDialogRect(HWND dialog, RECT* rect) {
    const QvexPlatformScope platformScope;
    if (rect == nullptr) return FALSE;
    DialogState state;
    if (!IsDialogState(dialog, &state)) {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return FALSE;
    }
    // With a baseX of 8, 10 units become 20 pixels; with a baseY of 16, 10 vertical units become
    // 20 as well.
    rect->left = MulDiv(rect->left, state.baseX, 4);
    rect->right = MulDiv(rect->right, state.baseX, 4);
    rect->top = MulDiv(rect->top, state.baseY, 8);
    rect->bottom = MulDiv(rect->bottom, state.baseY, 8);
    return TRUE;
}

LONG GetDialogBaseUnits() {
    const QvexPlatformScope platformScope;
    LONG x, y;
    QvexDialogBaseUnits(0, &x, &y);
    // The horizontal unit goes into the low word and the vertical one into the high word, both for
    // the system font.
    return MAKELONG(static_cast<WORD>(x), static_cast<WORD>(y));
}
