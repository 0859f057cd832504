// The message boxes of the printer-interface library. The library holds no wording:
// a box's message and caption are strings of the resource library, formatted with
// the caller's arguments through the core's checked formatter, since a replaced
// resource library must never make a template read what it was not given.

#include "ui64/messages/message_boxes.h"

#include <iterator>

#include "core/settings/dialog_id_names.h"
#include "core/settings/settings_context.h"
#include "core/settings/text_buffers.h"
#include "core/settings/wide_text_ops.h"
#include "core/store/message_texts.h"
#include "core/store/printer_sections.h"
#include "platform/dialogs.h"
#include "platform/error_text.h"
#include "platform/heap.h"
#include "platform/local_memory.h"
#include "platform/winuser.h"

namespace {

// Characters of a loaded message template and of a loaded caption, terminators included.
constexpr int kTemplateChars = 1024;
constexpr int kCaptionChars = 261;
// Numbers a kind-2 request passes; a larger count passes only the first.
constexpr int kMaxNumberArgs = 8;
// Room one number may take in the formatted message.
constexpr int kCharsPerNumber = 32;
// The platform's language id for "the user's default language".
constexpr DWORD kUserDefaultLanguage = 0x0400;

constexpr WCHAR kParagraphBreak[] = u"\r\n\r\n";
constexpr int kParagraphBreakChars = 4;

// The caption of a box: string `captionId`, or the context's printer name for 0.
void LoadCaption(SettingsContext* ctx, WORD captionId, WCHAR* caption, int size) {
    caption[0] = 0;
    if (captionId != 0) {
        LoadMessageText(ctx, captionId, caption, size, TRUE);
        return;
    }
    if (ctx != nullptr) wtext::CopyCut(caption, size, GetPrinterSectionName(ctx));
}

// Characters the formatted message may need beyond the template: the text argument
// or room for the numbers passed.
int ArgumentChars(const MessageBoxRequest* request) {
    if (request->args == nullptr) return 0;
    if (request->argKind == 1) return wtext::Length(static_cast<const WCHAR*>(request->args)) + 1;
    if (request->argKind == 2) return kCharsPerNumber * kMaxNumberArgs;
    return 0;
}

// Writes the message into `message`: the template itself without arguments, else
// the template formatted with the text or the numbers of the request.
void FormatMessageText(const MessageBoxRequest* request, const WCHAR* format, WCHAR* message, int size) {
    if (request->args == nullptr || (request->argKind != 1 && request->argKind != 2)) {
        wtext::CopyCut(message, size, format);
        return;
    }
    if (request->argKind == 1) {
        FormatArg text = {0, static_cast<const WCHAR*>(request->args)};
        FormatText(message, size, format, &text, 1);
        return;
    }
    const auto* numbers = static_cast<const WORD*>(request->args);
    const int count = request->argCount <= kMaxNumberArgs ? request->argCount : 1;
    FormatArg passed[kMaxNumberArgs] = {};
    for (int i = 0; i < count; ++i) passed[i] = {static_cast<LONGLONG>(static_cast<DWORD>(numbers[i])), nullptr};
    FormatText(message, size, format, passed, count);
}

// Appends `text` to the assembled text, which was sized to hold everything.
void Append(WCHAR* assembled, int size, const WCHAR* text) {
    const int used = wtext::Length(assembled);
    wtext::CopyCut(assembled + used, size - used, text);
}

}  // namespace

int ShowMessageBox(SettingsContext* ctx, const MessageBoxRequest* request, HWND owner) {
    if (request == nullptr) return 0;
    if (request->args != nullptr && request->argKind == 0) return 0;
    if (request->argKind == 2 && request->argCount == 0) return 0;

    const int messageChars = kTemplateChars + ArgumentChars(request);
    auto* format = static_cast<WCHAR*>(AllocZeroedBuffer(kTemplateChars * sizeof(WCHAR)));
    auto* message = static_cast<WCHAR*>(AllocZeroedBuffer(static_cast<SIZE_T>(messageChars) * sizeof(WCHAR)));
    if (format == nullptr || message == nullptr) {
        if (format != nullptr) GlobalFree(format);
        if (message != nullptr) GlobalFree(message);
        return 0;
    }
    WCHAR caption[kCaptionChars];
    LoadCaption(ctx, request->captionId, caption, kCaptionChars);
    LoadMessageText(ctx, request->messageId, format, kTemplateChars, TRUE);
    FormatMessageText(request, format, message, messageChars);

    // The assembled text is sized from what it will hold, so nothing is ever cut.
    const WCHAR* leading = request->leadingText;
    const WCHAR* trailing = request->trailingText;
    int assembledChars = wtext::Length(message) + 1;
    if (leading != nullptr) assembledChars += wtext::Length(leading) + kParagraphBreakChars;
    if (trailing != nullptr) assembledChars += wtext::Length(trailing) + 2 * kParagraphBreakChars;
    auto* assembled = static_cast<WCHAR*>(AllocZeroedBuffer(static_cast<SIZE_T>(assembledChars) * sizeof(WCHAR)));
    if (assembled == nullptr) {
        GlobalFree(format);
        GlobalFree(message);
        return 0;
    }
    if (leading != nullptr) {
        Append(assembled, assembledChars, leading);
        Append(assembled, assembledChars, kParagraphBreak);
    }
    Append(assembled, assembledChars, message);
    if (trailing != nullptr) {
        Append(assembled, assembledChars, kParagraphBreak);
        Append(assembled, assembledChars, trailing);
        Append(assembled, assembledChars, kParagraphBreak);
    }
    if (owner == nullptr) owner = GetActiveWindow();
    const int answer = MessageBoxW(owner, assembled, caption, static_cast<UINT>(request->style | request->extraStyle));
    GlobalFree(assembled);
    GlobalFree(message);
    GlobalFree(format);
    return answer;
}

int ShowWarningBox(SettingsContext* ctx, HWND owner, WORD messageId) {
    return ShowMessageWithStyle(ctx, owner, messageId, MB_ICONWARNING, 0);
}

int ShowWarningOkCancel(SettingsContext* ctx, HWND owner, WORD messageId) {
    return ShowMessageWithStyle(ctx, owner, messageId, MB_ICONWARNING, MB_OKCANCEL);
}

int ShowWarningWithButtons(SettingsContext* ctx, HWND owner, WORD messageId, UINT extraStyle) {
    return ShowMessageWithStyle(ctx, owner, messageId, MB_ICONWARNING, extraStyle);
}

int ShowWarningWithText(SettingsContext* ctx, HWND owner, WORD messageId, const WCHAR* text) {
    MessageBoxRequest request = {};
    request.messageId = messageId;
    request.style = static_cast<WORD>(MB_ICONWARNING);
    request.argKind = 1;
    request.args = text;
    return ShowMessageBox(ctx, &request, owner);
}

int ShowMessageWithStyle(SettingsContext* ctx, HWND owner, WORD messageId, UINT style, UINT extraStyle) {
    MessageBoxRequest request = {};
    request.messageId = messageId;
    request.style = static_cast<WORD>(style);
    request.extraStyle = static_cast<WORD>(extraStyle);
    return ShowMessageBox(ctx, &request, owner);
}

int ShowSystemErrorBox(SettingsContext* ctx, DWORD errorCode, HWND owner) {
    LPWSTR text = nullptr;
    const DWORD length = FormatMessageW(FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM |
                                            FORMAT_MESSAGE_IGNORE_INSERTS,
                                        nullptr, errorCode, kUserDefaultLanguage, reinterpret_cast<LPWSTR>(&text), 0,
                                        nullptr);
    if (length == 0 || text == nullptr) return 1;
    WCHAR caption[kCaptionChars];
    LoadCaption(ctx, 0, caption, kCaptionChars);
    MessageBoxW(owner != nullptr ? owner : GetActiveWindow(), text, caption, MB_ICONWARNING);
    LocalFree(text);
    return 1;
}

HWND CreateProgressWindow(SettingsContext* ctx, HWND /*owner*/, WORD messageId) {
    if (ctx == nullptr || ctx->working == nullptr) return nullptr;
    HMODULE library = LoadResourceLibrary(ctx);
    if (library == nullptr) return nullptr;
    // The window hangs on the active window whatever the caller names, and has no
    // procedure of its own: it only shows a text while the device works.
    HWND window = CreateDialogParamW(library, MAKEINTRESOURCEW(kIdd_DLG_STATUS), GetActiveWindow(), nullptr, 0);
    if (window == nullptr) return nullptr;
    WCHAR* text = ctx->working->textScratch;
    LoadMessageText(ctx, messageId, text, static_cast<int>(std::size(ctx->working->textScratch)), TRUE);
    SetWindowTextW(window, GetPrinterSectionName(ctx));
    SetDlgItemTextW(window, kIdc_DLG_STATUS_STATIC_5005, text);
    return window;
}

BOOL DestroyProgressWindow(HWND /*owner*/, HWND window) {
    return DestroyWindow(window);
}
