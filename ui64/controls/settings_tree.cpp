// The default fill of a view that no feature module fills: a tree of the context's
// dialogs, each with its controls' symbol names and values, for looking at what a
// context holds.

#include "core/settings/companion_tables.h"
#include "core/settings/settings_context.h"
#include "core/settings/text_buffers.h"
#include "core/store/message_texts.h"
#include "platform/commctrl.h"
#include "ui64/controls/control_kinds.h"
#include "ui64/controls/kind_support.h"
#include "ui64/dialog/control_values.h"

namespace {

// Rebuilds a tree view from the context's dialog pages. FillSettingsTree empties the tree, inserts
// one root item per page, and uses the handle that InsertTreeItem returns as the parent for that
// page's control rows. One text buffer serves both the page and its rows, because the tree view
// copies the string during the insert message. Every item carries the context pointer as its item
// data.
HTREEITEM InsertTreeItem(HWND tree, HTREEITEM parent, WCHAR* text, SettingsContext* ctx) {
    TVINSERTSTRUCTW insert{};
    insert.hParent = parent;
    insert.hInsertAfter = TVI_LAST;
    insert.item.mask = TVIF_TEXT | TVIF_PARAM;
    insert.item.pszText = text;
    insert.item.lParam = reinterpret_cast<LPARAM>(ctx);
    return reinterpret_cast<HTREEITEM>(SendMessageW(tree, TVM_INSERTITEMW, 0, reinterpret_cast<LPARAM>(&insert)));
}

// The 8-bit name widened into `out` (`capacity` characters, always terminated).
void WidenName(LPCSTR name, WCHAR* out, int capacity) {
    // Terminating first means a null name leaves an empty string instead of stale text.
    out[0] = 0;
    if (name != nullptr) AnsiToWide(out, name, capacity);
}

}  // namespace

LRESULT FillSettingsTree(SettingsContext* ctx, DialogPage*, DialogControlRow* control, UINT, WPARAM, LPARAM) {
    HWND tree = GetControlWindow(control);
    if (tree == nullptr || ctx == nullptr || ctx->dialogPages == nullptr) return 0;
    // Deleting TVI_ROOT removes all items, so a repeated fill does not list the pages twice.
    SendMessageW(tree, TVM_DELETEITEM, 0, reinterpret_cast<LPARAM>(TVI_ROOT));
    for (SHORT d = 0; d < ctx->dialogPages->count; ++d) {
        DialogPage& page = ctx->dialogPages->pages[d];
        WCHAR text[kScratchChars] = {};
        WidenName(page.name, text, kScratchChars);
        HTREEITEM parent = InsertTreeItem(tree, TVI_ROOT, text, ctx);
        for (SHORT c = 0; c < page.controlCount && page.controls != nullptr; ++c) {
            const DialogControlRow* row = &page.controls[c];
            // Key 0 means the row has no symbol, so the lookup is skipped and the row appears as
            // "none".
            const SymbolRow* symbol = row->symbolKey != 0 ? FindSymbolByKey(static_cast<WORD>(row->symbolKey)) : nullptr;
            if (symbol == nullptr || symbol->name == nullptr) {
                FormatText(text, kScratchChars, u"none", nullptr, 0);
            } else {
                WCHAR name[kScratchChars] = {};
                WidenName(symbol->name, name, kScratchChars);
                // The separator is a full-width colon: a symbol "Copies" with value 2 gives
                // "Copies：2".
                FormatText(text, kScratchChars, u"%s\uFF1A%d",
                           {FormatArg{0, name}, FormatArg{static_cast<LONGLONG>(GetControlValue(ctx, row)), nullptr}});
            }
            InsertTreeItem(tree, parent, text, ctx);
        }
    }
    return 0;
}

LRESULT OnSettingsTreeMessage(SettingsContext*, DialogPage*, DialogControlRow*, UINT, WPARAM, LPARAM) { return 0; }
