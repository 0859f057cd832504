// The companion tables of the field catalogue and their lookups. Name lookups
// compare bytes exactly and the first match in row order wins; the symbol and
// value-symbol names are found through indexes built once, as the model reader asks
// for them for every word of a description.
#include "core/settings/companion_tables.h"

#include <cstring>
#include <unordered_map>

#include "core/settings/companion_data.h"
#include "core/settings/control_fields.h"
#include "core/settings/name_index.h"
#include "core/settings/settings_context.h"

namespace {

// The arguments fill ValueSymbolRow by position, and the literal 0 goes into its `zero` member.
// Both data files below expand through this one macro, so it may be undefined only after the
// second.
#define VALUE_SYMBOL_ROW(field, key, option, kind, name, value) \
    ValueSymbolRow{field, key, option, 0, kind, name, value},
const ValueSymbolRow kValueSymbolRows1[] = {
#include "core/settings/value_symbols_record.inc"
};
// Searched after part 1, so a name or a setting and option pair that stands in both parts answers
// with the part 1 row.
const ValueSymbolRow kValueSymbolRows2[] = {
#include "core/settings/value_symbols_extended.inc"
};
#undef VALUE_SYMBOL_ROW

// The control lists, one array per page (dialog_controls.inc is generated from
// dialog_controls.tsv by dialog_controls.py). Rows are built at load time, as they
// hold the addresses of their extra records.
#define CONTROL_LIST(id) DialogControlRow kControls##id[] = {
#define CONTROL_ROW(key, id, kind, help, tip, note, linked, action, extra, flags, lockNote, lockField) \
    MakeControlRow({key, id, kind, help, tip, note, linked, action, extra, flags, lockNote, lockField}),
// Closes the array that CONTROL_LIST opens, so the data file has to pair the two around each
// page's rows.
#define END_CONTROL_LIST };
#include "core/settings/dialog_controls.inc"
#undef CONTROL_LIST
#undef CONTROL_ROW
#undef END_CONTROL_LIST

template <size_t N>
constexpr SHORT ControlCountOf(const DialogControlRow (&)[N]) {
    return static_cast<SHORT>(N);
}

// The template's pages: a context copies them, so the run-time fields of the
// engine are never written here.
#define DIALOG_PAGE(id, key, flags, help, name) \
    DialogPage{id, key, flags, name, kControls##id, ControlCountOf(kControls##id), help, nullptr, {}},
// Not const, because DialogPageTable holds a plain DialogPage pointer that contexts also use for
// their own copies. Each window starts out null.
DialogPage kDialogPages[] = {
#include "core/settings/dialog_pages.inc"
};
#undef DIALOG_PAGE

#define MESSAGE_DEF(key, name, text, caption) MessageDefRow{key, name, text, caption},
const MessageDefRow kMessageDefRows[] = {
#include "core/settings/message_defs.inc"
};
#undef MESSAGE_DEF

// Rejects a table that the SHORT count can't hold. A table of 40000 rows would otherwise get the
// count -25536, and every loop of the form `i < count` would end at once and find nothing.
template <typename T, size_t N>
constexpr SHORT CountOf(const T (&)[N]) {
    static_assert(N <= 0x7FFF, "the table counts are 16-bit");
    return static_cast<SHORT>(N);
}

}  // namespace

const SymbolTable kSymbolTable = {CountOf(kSymbolRows), kSymbolRows};
const ValueSymbolTable kValueSymbolTable1 = {CountOf(kValueSymbolRows1), kValueSymbolRows1};
const ValueSymbolTable kValueSymbolTable2 = {CountOf(kValueSymbolRows2), kValueSymbolRows2};
// The fixUps member is left out here and so keeps its default of null.
const DialogPageTable kDialogPageTable = {CountOf(kDialogPages), kDialogPages};
const MessageDefTable kMessageDefTable = {CountOf(kMessageDefRows), kMessageDefRows};

// Adds up the counts the pages carry, so a control list that no page refers to is not included.
int CountTemplateControlRows() {
    int rows = 0;
    for (const DialogPage& page : kDialogPages) rows += page.controlCount;
    return rows;
}
// Checks the generated count against the number stated here while compiling; the sum over the
// pages above takes no part in it.
static_assert(QVEX_CONTROL_ROW_COUNT == 1291, "dialog_controls.tsv changed: run dialog_controls.py and update the count");

// A linear search by setting id. The caller's count is written on a miss too, as 0, so it is
// defined on either path; passing null for it is allowed.
const ValueMapEntry* FindConstantValueMap(WORD id, UINT* count) {
    for (const ValueMapIndexRow& row : kValueMapIndex) {
        if (row.fieldId != id) continue;
        if (count) *count = row.entryCount;
        return row.map;
    }
    if (count) *count = 0;
    return nullptr;
}

namespace {

// Null equals nothing, not even another null, so a null name never finds a row without a name.
bool SameName(LPCSTR a, LPCSTR b) { return a && b && std::strcmp(a, b) == 0; }

// Only a missing context leads to the template. A context whose dialogPages is null gives null,
// which callers must test before they walk the pages.
const DialogPageTable* PagesOf(const SettingsContext* ctx) {
    return ctx ? ctx->dialogPages : &kDialogPageTable;
}

// The message rows a context sees: its own when it has them, else the template's.
const MessageDefRow* MessageRowsOf(const SettingsContext* ctx) {
    return ctx && ctx->messageDefs ? ctx->messageDefs : kMessageDefTable.rows;
}

// The shared walk behind the control lookups; `match` is the test for one row. When a page is
// given it is the only one searched, and a miss there does not go on to the others.
template <typename Match>
DialogControlRow* FindControl(const SettingsContext* ctx, DialogPage* page, Match match) {
    // The return type is spelled out because the two returns, a row pointer and nullptr, would not
    // deduce to one type.
    auto inPage = [&](DialogPage* p) -> DialogControlRow* {
        for (int i = 0; i < p->controlCount; ++i)
            if (match(p->controls[i])) return &p->controls[i];
        return nullptr;
    };
    if (page) return inPage(page);
    const DialogPageTable* pages = PagesOf(ctx);
    if (!pages) return nullptr;
    for (int i = 0; i < pages->count; ++i)
        if (DialogControlRow* row = inPage(&pages->pages[i])) return row;
    return nullptr;
}

}  // namespace

const SymbolRow* FindSymbolByKey(WORD key) {
    // The key is stored signed but asked for unsigned. A stored -25536 must match 40000, and
    // without the cast both would widen to int and differ.
    for (int i = 0; i < kSymbolTable.count; ++i)
        if (static_cast<WORD>(kSymbolTable.rows[i].symbolKey) == key) return &kSymbolTable.rows[i];
    return nullptr;
}

namespace {

[[gnu::always_inline]] inline const NameIndex<SymbolRow>& SymbolNames() {
    // Built on the first call, and the language makes concurrent first calls wait until it is
    // complete.
    static const NameIndex<SymbolRow> index(kSymbolTable);
    return index;
}

[[gnu::always_inline]] inline const NameIndex<ValueSymbolRow, 2>& ValueSymbolNames() {
    static const NameIndex<ValueSymbolRow, 2> index(kValueSymbolTable1, kValueSymbolTable2);
    return index;
}

}  // namespace

const SymbolRow* FindSymbolByName(LPCSTR name) {
    return SymbolNames().Find(name);
}

const SymbolRow* FindSymbolByName(LPCSTR name, size_t length) {
    return SymbolNames().Find(name, length);
}

const SymbolRow* FindSymbolByNameHash(LPCSTR name, size_t length, ULONGLONG hash) {
    return SymbolNames().Find(name, length, hash);
}

const ValueSymbolRow* FindValueSymbolByOption(WORD fieldId, WORD optionId) {
    // Setting and option to the first row of the pair, over both tables in order.
    static const auto index = [] {
        // emplace leaves an existing entry alone, so the first row of a repeated pair stays;
        // assigning through operator[] would let the last one win. The key holds the setting in
        // the upper half and the option in the lower: setting 5 with option 3 is 0x00050003. The
        // lookup below must pack it the same way.
        std::unordered_map<DWORD, const ValueSymbolRow*> made;
        for (const ValueSymbolTable* t : {&kValueSymbolTable1, &kValueSymbolTable2})
            for (int i = 0; i < t->count; ++i)
                made.emplace(static_cast<DWORD>(static_cast<WORD>(t->rows[i].fieldId)) << 16 | t->rows[i].optionId,
                             &t->rows[i]);
        return made;
    }();
    auto found = index.find(static_cast<DWORD>(fieldId) << 16 | optionId);
    return found != index.end() ? found->second : nullptr;
}

const ValueSymbolRow* FindValueSymbolByName(LPCSTR name) {
    return ValueSymbolNames().Find(name);
}

const ValueSymbolRow* FindValueSymbolByName(LPCSTR name, size_t length) {
    return ValueSymbolNames().Find(name, length);
}

const ValueSymbolRow* FindValueSymbolByNameHash(LPCSTR name, size_t length, ULONGLONG hash) {
    return ValueSymbolNames().Find(name, length, hash);
}

DialogPage* FindDialogPage(const SettingsContext* ctx, WORD dialogId) {
    const DialogPageTable* pages = PagesOf(ctx);
    if (!pages) return nullptr;
    for (int i = 0; i < pages->count; ++i)
        if (static_cast<WORD>(pages->pages[i].dialogId) == dialogId) return &pages->pages[i];
    return nullptr;
}

DialogPage* FindDialogPageByName(const SettingsContext* ctx, LPCSTR name) {
    const DialogPageTable* pages = PagesOf(ctx);
    if (!pages) return nullptr;
    // True without a context, and also for a context that refers to the template's table. A
    // context's own copy is walked instead, since a static index would keep pointing into one
    // context's pages after they are freed.
    if (pages == &kDialogPageTable) {
        // The template's names never change: name to first page of that name.
        struct TemplatePages {
            // Presents the pages under the member names count and rows, as the symbol tables have
            // them, because DialogPageTable calls its rows `pages`.
            SHORT count;
            const DialogPage* rows;
        };
        static const NameIndex<DialogPage> index(TemplatePages{kDialogPageTable.count, kDialogPageTable.pages});
        const DialogPage* found = index.Find(name);
        // The index answers a const row. Its distance from the table's start picks the same page
        // through the non-const pointer: a hit on the third page gives 2 and so pages[2].
        return found != nullptr ? &kDialogPageTable.pages[found - kDialogPageTable.pages] : nullptr;
    }
    for (int i = 0; i < pages->count; ++i)
        if (SameName(pages->pages[i].name, name)) return &pages->pages[i];
    return nullptr;
}

DialogControlRow* GetPageControl(DialogPage* page, int i) {
    if (!page || i < 0 || i >= page->controlCount) return nullptr;
    return &page->controls[i];
}

DialogControlRow* FindControlById(const SettingsContext* ctx, DialogPage* page, WORD controlId) {
    return FindControl(ctx, page, [&](const DialogControlRow& r) {
        return static_cast<WORD>(r.controlId) == controlId;
    });
}

DialogControlRow* FindControlByKey(const SettingsContext* ctx, DialogPage* page, WORD key) {
    return FindControl(ctx, page, [&](const DialogControlRow& r) {
        return static_cast<WORD>(r.symbolKey) == key;
    });
}

// Without a context the answer is null, not a template page. A null window is turned away first,
// as it would equal the window member of the first page that isn't open.
DialogPage* FindDialogByWindow(const SettingsContext* ctx, HWND window) {
    const DialogPageTable* pages = ctx ? ctx->dialogPages : nullptr;
    if (!pages || window == nullptr) return nullptr;
    for (int i = 0; i < pages->count; ++i)
        if (pages->pages[i].window == window) return &pages->pages[i];
    return nullptr;
}

DialogPage* FindHookPage(const SettingsContext* ctx, HWND window) {
    if (ctx == nullptr) return nullptr;
    DialogPage* page = FindDialogByWindow(ctx, window);
    // The fallback by dialog id also serves a null window, and it can itself answer null when the
    // context has no page of that id.
    return page != nullptr ? page : FindDialogPage(ctx, ctx->currentDialogId);
}

DialogControlRow* FindControlByWindow(const SettingsContext* ctx, DialogPage* page, HWND window) {
    // A null window would match a control for which GetControlWindow answers null. With neither
    // page nor context, FindControl would go on to search the template's pages.
    if (window == nullptr || (page == nullptr && ctx == nullptr)) return nullptr;
    return FindControl(ctx, page, [&](const DialogControlRow& r) { return GetControlWindow(&r) == window; });
}

// Goes from name to symbol key to control, so null means either an unknown name or a known symbol
// that no searched control carries.
DialogControlRow* FindControlBySymbolName(const SettingsContext* ctx, DialogPage* page, LPCSTR name) {
    const SymbolRow* symbol = FindSymbolByName(name);
    return symbol ? FindControlByKey(ctx, page, static_cast<WORD>(symbol->symbolKey)) : nullptr;
}

// The count is the template's even for a context with its own message rows, so such an array must
// hold at least that many rows or the lookups below read past its end.
int GetMessageDefCount(const SettingsContext*) { return kMessageDefTable.count; }

const MessageDefRow* GetMessageDef(const SettingsContext* ctx, int i) {
    if (i < 0 || i >= GetMessageDefCount(ctx)) return nullptr;
    return &MessageRowsOf(ctx)[i];
}

const MessageDefRow* FindMessageDef(const SettingsContext* ctx, WORD key) {
    for (int i = 0; i < GetMessageDefCount(ctx); ++i)
        if (MessageRowsOf(ctx)[i].symbolKey == key) return &MessageRowsOf(ctx)[i];
    return nullptr;
}

// Compares row by row, as the rows depend on the context; the first match wins.
const MessageDefRow* FindMessageDefByName(const SettingsContext* ctx, LPCSTR name) {
    for (int i = 0; i < GetMessageDefCount(ctx); ++i)
        if (SameName(MessageRowsOf(ctx)[i].name, name)) return &MessageRowsOf(ctx)[i];
    return nullptr;
}
