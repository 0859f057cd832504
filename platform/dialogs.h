// The dialog area of the stand-in: dialogs built from the resource libraries'
// templates (modal, modeless and as property pages), the default dialog procedure
// with the Windows answer rules, dialog units, dialog items and message boxes.
// Every modal step is answered by the scripted responder (platform/responder.h).
#pragma once

#include "platform/resource_script.h"
#include "platform/responder.h"
#include "platform/winuser.h"

using DLGPROC = INT_PTR (*)(HWND, UINT, WPARAM, LPARAM);

// Button ids of dialogs and message boxes.
inline constexpr INT IDOK = 1;
inline constexpr INT IDCANCEL = 2;
inline constexpr INT IDABORT = 3;
inline constexpr INT IDRETRY = 4;
inline constexpr INT IDIGNORE = 5;
inline constexpr INT IDYES = 6;
inline constexpr INT IDNO = 7;
inline constexpr INT IDCLOSE = 8;
inline constexpr INT IDHELP = 9;
inline constexpr INT IDTRYAGAIN = 10;
inline constexpr INT IDCONTINUE = 11;

// Dialog styles.
inline constexpr DWORD DS_SETFONT = 0x0040;
inline constexpr DWORD DS_MODALFRAME = 0x0080;
inline constexpr DWORD DS_CONTROL = 0x0400;
inline constexpr DWORD DS_CENTER = 0x0800;

// Dialog messages and answers.
inline constexpr UINT DM_GETDEFID = WM_USER + 0;
inline constexpr UINT DM_SETDEFID = WM_USER + 1;
inline constexpr LRESULT DC_HASDEFID = 0x534B;
inline constexpr UINT WM_NEXTDLGCTL = 0x0028;

// The dialog window class.
#define WC_DIALOGW u"#32770"

// CreateDialogParamW: a modeless dialog from template `name` of `instance`, owned by
// `owner`. The window comes first, then each control of the template in order (an
// owner-drawn list or combo box sends WM_MEASUREITEM while it is made), then
// WM_SETFONT and WM_INITDIALOG with `param`; a TRUE answer puts the focus on the
// first tab stop. A null procedure is allowed (the window then only has the default
// answers). Null with ERROR_RESOURCE_NAME_NOT_FOUND for a missing template, or the
// creation error of a control whose class is unknown.
HWND CreateDialogParamW(HINSTANCE instance, LPCWSTR name, HWND owner, DLGPROC procedure, LPARAM param);
// DialogBoxParamW: the modal form: disables the owner, runs a modal loop until
// EndDialog, enables the owner again and answers the end code; -1 when the dialog
// cannot be made. Enter and Escape in the loop give IDOK (or the default button)
// and IDCANCEL; when the loop is idle the responder answers (its default: OK).
INT_PTR DialogBoxParamW(HINSTANCE instance, LPCWSTR name, HWND owner, DLGPROC procedure, LPARAM param);
// EndDialog: ends a modal dialog with `result` once its procedure returns; for a
// modeless one only hides it.
BOOL EndDialog(HWND dialog, INT_PTR result);
// DefDlgProcW: the dialog class's window procedure. Calls the dialog procedure
// first; when it answers TRUE the result is its DWLP_MSGRESULT, except for
// WM_INITDIALOG and the WM_CTLCOLOR... messages, whose result is the procedure's
// answer itself (the brush). WM_CLOSE gives WM_COMMAND IDCANCEL.
LRESULT DefDlgProcW(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);
// IsDialogMessageW: handles Enter, Escape and Tab for `dialog` when the message is
// for it or one of its controls; answers TRUE when it took the message.
BOOL IsDialogMessageW(HWND dialog, MSG* message);

BOOL SetDlgItemTextW(HWND dialog, INT id, LPCWSTR text);
UINT GetDlgItemTextW(HWND dialog, INT id, LPWSTR text, INT size);
LRESULT SendDlgItemMessageW(HWND dialog, INT id, UINT message, WPARAM wParam, LPARAM lParam);
// GetNextDlgTabItem: the next (or previous) visible, enabled WS_TABSTOP control after `control`.
HWND GetNextDlgTabItem(HWND dialog, HWND control, BOOL previous);

// MapDialogRect: dialog units of `dialog`'s font to pixels (x by the average
// character width / 4, y by the character height / 8).
BOOL MapDialogRect(HWND dialog, RECT* rect);
// GetDialogBaseUnits: the system font's average character width (low word) and height.
LONG GetDialogBaseUnits();

// Message box styles.
inline constexpr UINT MB_OK = 0x0;
inline constexpr UINT MB_OKCANCEL = 0x1;
inline constexpr UINT MB_ABORTRETRYIGNORE = 0x2;
inline constexpr UINT MB_YESNOCANCEL = 0x3;
inline constexpr UINT MB_YESNO = 0x4;
inline constexpr UINT MB_RETRYCANCEL = 0x5;
inline constexpr UINT MB_CANCELTRYCONTINUE = 0x6;
inline constexpr UINT MB_TYPEMASK = 0xF;
inline constexpr UINT MB_ICONERROR = 0x10;
inline constexpr UINT MB_ICONQUESTION = 0x20;
inline constexpr UINT MB_ICONWARNING = 0x30;
inline constexpr UINT MB_ICONINFORMATION = 0x40;
inline constexpr UINT MB_DEFBUTTON1 = 0x000;
inline constexpr UINT MB_DEFBUTTON2 = 0x100;
inline constexpr UINT MB_DEFBUTTON3 = 0x200;
inline constexpr UINT MB_DEFMASK = 0xF00;
inline constexpr UINT MB_APPLMODAL = 0x0000;
inline constexpr UINT MB_SYSTEMMODAL = 0x1000;
inline constexpr UINT MB_TASKMODAL = 0x2000;
inline constexpr UINT MB_SETFOREGROUND = 0x10000;
inline constexpr UINT MB_TOPMOST = 0x40000;

// MessageBoxW: recorded (owner, text, caption, style) and answered by the responder,
// by default with the style's default button. The messages already posted to the
// thread are dispatched first, as the box's modal loop would. A null owner means
// the active window.
INT MessageBoxW(HWND owner, LPCWSTR text, LPCWSTR caption, UINT style);

// The dialog units of a font of `pointSize` (0: the system font), in pixels: the
// average character width and the character height of the built-in font.
void QvexDialogBaseUnits(WORD pointSize, LONG* x, LONG* y);
// The font of a template's FONT line: `face` at `pointSize` points (96 dots per
// inch), a font object of the drawing area that the system owns; null for 0 (no
// FONT line: the System font).
HFONT QvexDialogFont(WORD pointSize, LPCWSTR face);
// Makes a dialog from a template already in memory (the property sheet uses it for
// its own frame and its pages). `parent` is the owner of a popup or the parent of a
// child template.
HWND QvexCreateDialogFromTemplate(HINSTANCE instance, const DialogTemplate& dialogTemplate, HWND parent,
                                  DLGPROC procedure, LPARAM param);
// Runs the modal loop of `dialog` until EndDialog, with the responder's answers of
// `kind` (an answer's value clicks that control; `apply`, when given, carries out
// answers itself and answers false to fall back). Without answers the loop presses
// IDCANCEL for a file dialog and IDOK otherwise. Disables and enables `owner`
// around it, destroys the dialog, ends run `record` and answers the end code.
using QvexApplyAnswer = bool (*)(HWND dialog, const QvexAnswer& answer);
INT_PTR QvexRunModalDialog(HWND dialog, HWND owner, QvexModalKind kind, size_t record, QvexApplyAnswer apply = nullptr);
// Sizes `window` so that its client area is `width` x `height`.
void QvexSetClientSize(HWND window, INT width, INT height);
// The top-level window that owns `window` (itself when it is not a child).
HWND QvexTopLevelOf(HWND window);
// Whether EndDialog was called for `dialog`, and its code.
bool QvexDialogEnded(HWND dialog, INT_PTR* code);
