// The advanced module of the interface library (row 9 of its module table): the
// dialog procedure its hook hands every message to. The entry checks of the boxes
// that take user ids, names, passwords, merge files, billing codes and
// authentication data, which the same procedure runs for the job-type,
// authentication and print-time dialogs, are entry_checks.h's.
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

// Reads text setting `id` into `text` (kEntryTextChars characters); empty when it
// cannot be read.
constexpr DWORD kEntryTextChars = 1025;
