// TEMPORARY: the help-file language and the message boxes, still to come with the
// resource strings. Until then every printer counts as having no help file and a box
// shows no text: the scripted responder answers it with its default button.

#include "platform/dialogs.h"
#include "ui64/messages/help_language.h"
#include "ui64/messages/message_boxes.h"
#include "ui64/messages/resource_strings.h"

WORD GetHelpLanguageIndex(SettingsContext* /*ctx*/) { return 1; }

const WCHAR* GetHelpLanguageCode(SettingsContext* /*ctx*/) { return u"us"; }

int ShowMessageBox(SettingsContext* /*ctx*/, const MessageBoxRequest* request, HWND owner) {
    if (request == nullptr) return 0;
    return MessageBoxW(owner, u"", u"", static_cast<UINT>(request->style | request->extraStyle));
}

int ShowWarningBox(SettingsContext* ctx, HWND owner, WORD messageId) {
    return ShowWarningWithButtons(ctx, owner, messageId, 0);
}

int ShowWarningOkCancel(SettingsContext* ctx, HWND owner, WORD messageId) {
    return ShowWarningWithButtons(ctx, owner, messageId, MB_OKCANCEL);
}

int ShowWarningWithButtons(SettingsContext* ctx, HWND owner, WORD messageId, UINT extraStyle) {
    return ShowMessageWithStyle(ctx, owner, messageId, MB_ICONWARNING, extraStyle);
}

int ShowWarningWithText(SettingsContext* ctx, HWND owner, WORD messageId, const WCHAR* /*text*/) {
    return ShowWarningBox(ctx, owner, messageId);
}

int ShowMessageWithStyle(SettingsContext* ctx, HWND owner, WORD messageId, UINT style, UINT extraStyle) {
    MessageBoxRequest request = {};
    request.messageId = messageId;
    request.style = static_cast<WORD>(style);
    request.extraStyle = static_cast<WORD>(extraStyle);
    return ShowMessageBox(ctx, &request, owner);
}

int ShowSystemErrorBox(SettingsContext* /*ctx*/, DWORD /*errorCode*/, HWND /*owner*/) { return 1; }

HWND CreateProgressWindow(SettingsContext* /*ctx*/, HWND /*owner*/, WORD /*messageId*/) { return nullptr; }

BOOL DestroyProgressWindow(HWND /*owner*/, HWND /*window*/) { return TRUE; }

HMODULE GetCommonResourceModule(SettingsContext* /*ctx*/) { return nullptr; }
