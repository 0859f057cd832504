// Tables that accompany the field catalogue: the SymbolTable (the model's "QPD_"
// names of settings, computed items, dialogs, controls and messages), the two parts
// of the ValueSymbolTable (option names and ids), the DialogPageTable with its
// control rows and the MessageDefTable, and their lookups. The template's tables
// are constant and shared; a context refers to them or to its own copy of the pages.
// Their rows are the data files beside this one; the control lists are generated
// from dialog_controls.tsv.
#pragma once

#include <cstddef>

#include "core/settings/field_catalogue.h"
#include "platform/wintypes.h"

struct SettingsContext;

struct SymbolRow {
    SHORT fieldId;  // 0 when the symbol names no setting
    SHORT symbolKey;
    LPCSTR name;
};
static_assert(sizeof(SymbolRow) == 16);
static_assert(offsetof(SymbolRow, symbolKey) == 2 && offsetof(SymbolRow, name) == 8);

struct SymbolTable {
    SHORT count;
    const SymbolRow* rows;
};

struct ValueSymbolRow {
    SHORT fieldId;
    SHORT symbolKey;
    WORD optionId;
    WORD zero;
    DWORD kind;
    LPCSTR name;
    DWORD fieldValue;
};
static_assert(sizeof(ValueSymbolRow) == 32);
static_assert(offsetof(ValueSymbolRow, optionId) == 4 && offsetof(ValueSymbolRow, kind) == 8);
static_assert(offsetof(ValueSymbolRow, name) == 16 && offsetof(ValueSymbolRow, fieldValue) == 24);

struct ValueSymbolTable {
    SHORT count;
    const ValueSymbolRow* rows;
};

// A control row of a dialog page; the bytes behind the key and id belong to the
// dialog engine.
struct DialogControlRow {
    SHORT symbolKey;
    SHORT controlId;
    BYTE engineData[76];
};
static_assert(sizeof(DialogControlRow) == 80);

// A dialog page; the bytes behind the window belong to the dialog engine.
struct DialogPage {
    SHORT dialogId;
    WORD symbolKey;  // key of the page's name in the SymbolTable
    DWORD flags;     // sheet membership and file-dialog kinds; the upper half is 0
    LPCSTR name;
    DialogControlRow* controls;
    SHORT controlCount;
    DWORD helpId;  // help context of the page, 0 none
    HWND window;   // the page's window while it exists
    BYTE engineData[16];
};
static_assert(sizeof(DialogPage) == 56);
static_assert(offsetof(DialogPage, symbolKey) == 2 && offsetof(DialogPage, flags) == 4);
static_assert(offsetof(DialogPage, name) == 8 && offsetof(DialogPage, controls) == 16);
static_assert(offsetof(DialogPage, controlCount) == 24 && offsetof(DialogPage, helpId) == 28);
static_assert(offsetof(DialogPage, window) == 32);

struct DialogPageTable {
    SHORT count;
    DialogPage* pages;
    // A context's block of the table fix-up (the private extra records), null until
    // the tables were fixed up; freed with the pages.
    BYTE* fixUps = nullptr;
};

// A message definition: the message box a rule alert shows.
struct MessageDefRow {
    WORD symbolKey;
    LPCSTR name;
    DWORD textStringId;
    DWORD captionStringId;  // 0: the printer name is the caption
};
static_assert(sizeof(MessageDefRow) == 24 && offsetof(MessageDefRow, name) == 8);
static_assert(offsetof(MessageDefRow, textStringId) == 16 && offsetof(MessageDefRow, captionStringId) == 20);

struct MessageDefTable {
    SHORT count;
    const MessageDefRow* rows;
};

// The template's tables.
extern const SymbolTable kSymbolTable;
extern const ValueSymbolTable kValueSymbolTable1;
extern const ValueSymbolTable kValueSymbolTable2;
extern const DialogPageTable kDialogPageTable;
extern const MessageDefTable kMessageDefTable;

// The SymbolTable row with key `key` (16-bit comparison), or null.
const SymbolRow* FindSymbolByKey(WORD key);
// The SymbolTable row whose name equals `name` exactly, or null.
const SymbolRow* FindSymbolByName(LPCSTR name);
// The same of the `length` bytes at `name` (no NUL among them), for callers that
// know the length.
const SymbolRow* FindSymbolByName(LPCSTR name, size_t length);
// The same with the name's HashNameBytes (name_index.h), for callers that look one
// name up in several tables.
const SymbolRow* FindSymbolByNameHash(LPCSTR name, size_t length, ULONGLONG hash);
// The first ValueSymbolTable row, part 1 before part 2, of field `fieldId` and option
// `optionId`, or null.
const ValueSymbolRow* FindValueSymbolByOption(WORD fieldId, WORD optionId);
// The first ValueSymbolTable row, part 1 before part 2, named `name`, or null.
const ValueSymbolRow* FindValueSymbolByName(LPCSTR name);
const ValueSymbolRow* FindValueSymbolByName(LPCSTR name, size_t length);
const ValueSymbolRow* FindValueSymbolByNameHash(LPCSTR name, size_t length, ULONGLONG hash);

// The context's page with dialog id `dialogId`, or null.
DialogPage* FindDialogPage(const SettingsContext* ctx, WORD dialogId);
// The page named `name`, in the context's pages, or the template's without context.
DialogPage* FindDialogPageByName(const SettingsContext* ctx, LPCSTR name);
// Control row `i` of `page`, or null when i is not below its control count.
DialogControlRow* GetPageControl(DialogPage* page, int i);
// The first control with that id, key or symbol name: in `page`, or without a page
// in all the context's pages in page order.
DialogControlRow* FindControlById(const SettingsContext* ctx, DialogPage* page, WORD controlId);
DialogControlRow* FindControlByKey(const SettingsContext* ctx, DialogPage* page, WORD key);
DialogControlRow* FindControlBySymbolName(const SettingsContext* ctx, DialogPage* page, LPCSTR name);
// The context's page whose window is `window`, or null.
DialogPage* FindDialogByWindow(const SettingsContext* ctx, HWND window);
// The page a dialog hook works on: the one whose window is `window`, else the page of
// the dialog in progress; null with neither.
DialogPage* FindHookPage(const SettingsContext* ctx, HWND window);
// The first control whose window is `window`: in `page`, or without a page in all the
// context's pages in page order; null with neither.
DialogControlRow* FindControlByWindow(const SettingsContext* ctx, DialogPage* page, HWND window);
// Number of control rows of the template's pages.
int CountTemplateControlRows();

// Message definitions; the template's table when no context is given.
int GetMessageDefCount(const SettingsContext* ctx);
const MessageDefRow* GetMessageDef(const SettingsContext* ctx, int i);
const MessageDefRow* FindMessageDef(const SettingsContext* ctx, WORD key);
const MessageDefRow* FindMessageDefByName(const SettingsContext* ctx, LPCSTR name);

// The constant value map of setting `id` with `count` entries, or null.
const ValueMapEntry* FindConstantValueMap(WORD id, UINT* count = nullptr);
