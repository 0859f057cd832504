// The message boxes of the printer-interface library: every text it shows comes from
// the resource library by string id, assembled here from a request record, and a
// modeless progress window for long device work.
//
// A feature dialog that shows a box itself follows the same rules: the text loaded
// with LoadMessageText and completed, the printer's name as caption, the dialog as
// owner; errors and refusals MB_ICONWARNING alone, questions MB_ICONWARNING with
// MB_YESNO or MB_OKCANCEL, or MB_OKCANCEL alone.
#pragma once

#include "platform/wintypes.h"

struct SettingsContext;

// One box as a caller asks for it; lives only for the call.
struct MessageBoxRequest {
    WORD messageId;            // string id of the message template
    WORD captionId;            // string id of the caption; 0 = the printer's name
    WORD style;                // message-box style bits (icon, buttons)
    WORD extraStyle;           // further style bits, ORed into style
    const WCHAR* leadingText;  // text before the message, or null
    WORD argKind;              // 0 none, 1 one text, 2 numbers
    WORD argCount;             // numbers passed (kind 2)
    const void* args;          // kind 1: the text; kind 2: argCount WORDs
    const WCHAR* trailingText; // text after the message, or null
};

// Shows the box the request describes; the button pressed, 0 when no box was shown.
int ShowMessageBox(SettingsContext* ctx, const MessageBoxRequest* request, HWND owner);
// A warning with OK only.
int ShowWarningBox(SettingsContext* ctx, HWND owner, WORD messageId);
// A warning with OK and Cancel.
int ShowWarningOkCancel(SettingsContext* ctx, HWND owner, WORD messageId);
// A warning with the caller's buttons.
int ShowWarningWithButtons(SettingsContext* ctx, HWND owner, WORD messageId, UINT extraStyle);
// A warning whose template receives one text.
int ShowWarningWithText(SettingsContext* ctx, HWND owner, WORD messageId, const WCHAR* text);
// A box with the caller's style and extra style.
int ShowMessageWithStyle(SettingsContext* ctx, HWND owner, WORD messageId, UINT style, UINT extraStyle);
// A warning with the system's text for an error code; 1 always.
int ShowSystemErrorBox(SettingsContext* ctx, DWORD errorCode, HWND owner);
// Creates the modeless progress window showing the message; its handle.
HWND CreateProgressWindow(SettingsContext* ctx, HWND owner, WORD messageId);
// Destroys the progress window; the platform's result.
BOOL DestroyProgressWindow(HWND owner, HWND window);
