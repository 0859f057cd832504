// Tables that accompany the field catalogue: the SymbolTable (the model's "QPD_"
// names of settings), the two parts of the ValueSymbolTable (option names and ids),
// the DialogPageTable with its control rows and the MessageDefTable, and their
// lookups. The template's tables are constant and shared; a context refers to them
// or to its own copy of the pages. Their contents arrive with the model description
// and the dialog engine; until then every table is empty and every lookup answers
// none.
#pragma once

#include <cstddef>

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

// A dialog page; the bytes behind the control count belong to the dialog engine.
struct DialogPage {
    SHORT dialogId;
    LPCSTR name;
    DialogControlRow* controls;
    SHORT controlCount;
    BYTE engineData[30];
};
static_assert(sizeof(DialogPage) == 56);
static_assert(offsetof(DialogPage, name) == 8 && offsetof(DialogPage, controls) == 16);
static_assert(offsetof(DialogPage, controlCount) == 24);

struct DialogPageTable {
    SHORT count;
    DialogPage* pages;
};

// A message definition; the bytes behind the name belong to the message texts.
struct MessageDefRow {
    WORD symbolKey;
    LPCSTR name;
    BYTE messageData[8];
};
static_assert(sizeof(MessageDefRow) == 24 && offsetof(MessageDefRow, name) == 8);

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
// The first ValueSymbolTable row, part 1 before part 2, of field `fieldId` and option
// `optionId`, or null.
const ValueSymbolRow* FindValueSymbolByOption(WORD fieldId, WORD optionId);
// The first ValueSymbolTable row, part 1 before part 2, named `name`, or null.
const ValueSymbolRow* FindValueSymbolByName(LPCSTR name);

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

// Message definitions; the template's table when no context is given.
int GetMessageDefCount(const SettingsContext* ctx);
const MessageDefRow* GetMessageDef(const SettingsContext* ctx, int i);
const MessageDefRow* FindMessageDef(const SettingsContext* ctx, WORD key);
const MessageDefRow* FindMessageDefByName(const SettingsContext* ctx, LPCSTR name);
