// The advanced module of the interface library (row 9 of its module table): the
// dialog procedure its hook hands every message to, and the entry checks of the
// boxes that take user ids, names, passwords, merge files, billing codes and
// authentication data, which the same procedure runs for the job-type,
// authentication and print-time dialogs.
#pragma once

#include "platform/winuser.h"

struct SettingsContext;
struct DialogPage;
struct DialogControlRow;

// The module's dialog procedure: 1 when it consumed the message (a refused keystroke
// or paste, a dialog or page that stays open), 0 to let the engine go on. A null
// control means a dialog-level message.
int AdvancedDialogProc(SettingsContext* ctx, HWND dialog, void* control, UINT message, WPARAM wParam, LPARAM lParam);

// --- Entry checks -----------------------------------------------------------

// Keystroke and paste rules of an entry box (entry_boxes.tsv says what each allows).
enum EntryKeyRule : BYTE {
    kKeyAny,
    kKeyNoQuote,
    kKeyClass1,
    kKeyClass2,
    kKeyPrintable,
    kKeyBilling,
    kKeyBillingSwitch,
};
enum EntryPasteRule : BYTE {
    kPasteAny,
    kPasteAlnum,
    kPasteNoQuote,
    kPasteNever,
    kPasteClass1,
    kPasteBilling,
    kPasteBillingSwitch,
};

// One entry box: its control, its text setting, the setting's width in characters
// with the terminator, and what it takes typed and pasted.
struct EntryBox {
    WORD controlId;
    WORD settingId;
    WORD width;
    EntryKeyRule keys;
    EntryPasteRule paste;
    WORD pasteBytes;  // bytes of clipboard text a paste is judged on
};

constexpr int kEntryBoxCount = 20;
constexpr DWORD kUpdateJobPasswordEdited = 0x8000000;  // a job password was edited

// The row of box `controlId`, or null.
const EntryBox* FindEntryBox(WORD controlId);
// True when the box refuses UTF-16 code unit `character` typed into it.
bool IsKeystrokeRefused(const EntryBox* box, WORD character);
// True when the box refuses the clipboard's ANSI text; a paste with no text to judge
// (no clipboard, no text, no memory) is allowed, except where the box never takes one.
bool IsPasteRefused(const EntryBox* box, HWND owner);

// True for the job-type, authentication and print-time dialogs (those of
// authentication only with that feature); HandleEntryChecks serves their messages.
bool IsEntryCheckDialog(const SettingsContext* ctx, WORD dialogId);
int HandleEntryChecks(SettingsContext* ctx, DialogPage* page, DialogControlRow* control, UINT message,
                      WPARAM wParam, LPARAM lParam);
// The focus after a rule alert whose message definition has symbol key `key`; 1.
int FocusAfterRuleAlert(SettingsContext* ctx, DialogPage* page, WORD key);

// Asks for a secret a second time: empties setting `confirmId`, opens `dialogId` over
// `owner` and compares what was typed there with setting `secretId`. True when they
// are equal or the secret is empty. Otherwise the secret is emptied and, when the two
// differ (not when the confirmation was cancelled), message `mismatchId` is shown.
// Both texts are only compared here, never copied anywhere else.
bool ConfirmSecretText(SettingsContext* ctx, HWND owner, WORD secretId, WORD confirmId, WORD dialogId,
                       WORD mismatchId);
// Reads text setting `id` into `text` (kEntryTextChars characters); empty when it
// cannot be read.
constexpr DWORD kEntryTextChars = 1025;
void ReadSettingText(const SettingsContext* ctx, WORD id, WCHAR* text);
// Puts the keyboard focus on control `id` of `window`.
void FocusDialogControl(HWND window, WORD id);
