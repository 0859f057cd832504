// The tree view common control's items: texts, item data, images and states in
// a tree, inserted at the end (or first, or after a given item) under the root
// or an item, walked by relation, read and written by mask. Every item shows, one
// row each, children below their parent; when the rows do not all fit the tree
// shows its scroll bar (it sets WS_VSCROLL on itself, as Windows' does, unless
// TVS_NOSCROLL) and scrolls by it, by the wheel and to the item it selects.
// Expanding and editing labels are not stood in.

#include <algorithm>
#include <cstring>
#include <set>

#include "platform/allocation_scope.h"
#include "platform/commctrl.h"
#include "platform/controls_frame_bar.h"
#include "platform/gdi_internal.h"
#include "platform/window_table.h"

struct TreeItem {
    std::u16string text;
    LPARAM param = 0;
    INT image = 0;
    INT selectedImage = 0;
    INT children = 0;
    UINT state = 0;
    TreeItem* parent = nullptr;  // null: under the root
    std::vector<TreeItem*> kids;
};

namespace {

struct TreeState : ControlState {
    std::vector<std::unique_ptr<TreeItem>> items;
    std::vector<TreeItem*> roots;
    TreeItem* selected = nullptr;
    INT top = 0;  // the row shown first

    bool Has(HTREEITEM item) const {
        return std::any_of(items.begin(), items.end(), [item](const auto& owned) { return owned.get() == item; });
    }
    std::vector<TreeItem*>& SiblingsOf(TreeItem* item) { return item->parent ? item->parent->kids : roots; }
};

// The items in the order their rows show: each followed by its children.
void AppendRows(const std::vector<TreeItem*>& items, std::vector<TreeItem*>* rows) {
    for (TreeItem* item : items) {
        rows->push_back(item);
        AppendRows(item->kids, rows);
    }
}

std::vector<TreeItem*> RowsOf(const TreeState& state) {
    std::vector<TreeItem*> rows;
    AppendRows(state.roots, &rows);
    return rows;
}

// The row after (or before) `item` in the order rows show, or null.
HTREEITEM NextRow(const TreeState& state, HTREEITEM item, INT step) {
    std::vector<TreeItem*> rows = RowsOf(state);
    auto at = std::find(rows.begin(), rows.end(), item);
    if (at == rows.end()) return nullptr;
    INT index = static_cast<INT>(at - rows.begin()) + step;
    return index >= 0 && index < static_cast<INT>(rows.size()) ? rows[static_cast<size_t>(index)] : nullptr;
}

void Collect(TreeItem* item, std::set<TreeItem*>* out) {
    out->insert(item);
    for (TreeItem* kid : item->kids) Collect(kid, out);
}

// Removes `item` and everything under it.
void Delete(TreeState* state, TreeItem* item) {
    std::set<TreeItem*> gone;
    Collect(item, &gone);
    std::vector<TreeItem*>& siblings = state->SiblingsOf(item);
    siblings.erase(std::remove(siblings.begin(), siblings.end(), item), siblings.end());
    if (gone.count(state->selected)) state->selected = nullptr;
    state->items.erase(std::remove_if(state->items.begin(), state->items.end(),
                                      [&gone](const auto& owned) { return gone.count(owned.get()) != 0; }),
                       state->items.end());
}

HTREEITEM Insert(TreeState* state, const TVINSERTSTRUCTW& insert) {
    TreeItem* parent = nullptr;
    if (insert.hParent != nullptr && insert.hParent != TVI_ROOT) {
        if (!state->Has(insert.hParent)) return nullptr;
        parent = insert.hParent;
    }
    auto item = std::make_unique<TreeItem>();
    const TVITEMW& fields = insert.item;
    if (fields.mask & TVIF_TEXT) item->text = fields.pszText ? std::u16string(fields.pszText) : std::u16string();
    if (fields.mask & TVIF_PARAM) item->param = fields.lParam;
    if (fields.mask & TVIF_IMAGE) item->image = fields.iImage;
    if (fields.mask & TVIF_SELECTEDIMAGE) item->selectedImage = fields.iSelectedImage;
    if (fields.mask & TVIF_CHILDREN) item->children = fields.cChildren;
    if (fields.mask & TVIF_STATE) item->state = fields.state & fields.stateMask;
    item->parent = parent;
    std::vector<TreeItem*>& siblings = parent ? parent->kids : state->roots;
    auto at = siblings.end();
    if (insert.hInsertAfter == TVI_FIRST) {
        at = siblings.begin();
    } else if (insert.hInsertAfter != TVI_LAST && insert.hInsertAfter != nullptr) {
        auto after = std::find(siblings.begin(), siblings.end(), insert.hInsertAfter);
        if (after != siblings.end()) at = after + 1;  // anything else (TVI_SORT too) goes last
    }
    HTREEITEM handle = item.get();
    siblings.insert(at, handle);
    state->items.push_back(std::move(item));
    return handle;
}

HTREEITEM Next(TreeState* state, UINT relation, HTREEITEM item) {
    if (relation == TVGN_ROOT) return state->roots.empty() ? nullptr : state->roots.front();
    if (relation == TVGN_CARET) return state->selected;
    if (relation == TVGN_FIRSTVISIBLE) {
        std::vector<TreeItem*> rows = RowsOf(*state);
        return state->top < static_cast<INT>(rows.size()) ? rows[static_cast<size_t>(state->top)] : nullptr;
    }
    if (relation == TVGN_NEXTVISIBLE || relation == TVGN_PREVIOUSVISIBLE)
        return state->Has(item) ? NextRow(*state, item, relation == TVGN_NEXTVISIBLE ? 1 : -1) : nullptr;
    if (relation == TVGN_CHILD && (item == nullptr || item == TVI_ROOT))
        return state->roots.empty() ? nullptr : state->roots.front();
    if (!state->Has(item)) return nullptr;
    std::vector<TreeItem*>& siblings = state->SiblingsOf(item);
    auto at = std::find(siblings.begin(), siblings.end(), item);
    switch (relation) {
    case TVGN_NEXT: return at + 1 == siblings.end() ? nullptr : *(at + 1);
    case TVGN_PREVIOUS: return at == siblings.begin() ? nullptr : *(at - 1);
    case TVGN_PARENT: return item->parent;
    case TVGN_CHILD: return item->kids.empty() ? nullptr : item->kids.front();
    default: return nullptr;
    }
}

// The rows and how many whole ones fit: a row is a line of the tree's font and two
// pixels, below a pixel of margin.
FrameScroll ViewOf(HWND window, const TreeState& state) {
    FrameScroll view;
    view.count = static_cast<INT>(state.items.size());
    view.top = state.top;
    HDC dc = GetDC(window);
    if (dc == nullptr) return view;
    HGDIOBJ old = SelectObject(dc, QvexWindowFont(window));
    TEXTMETRICW metrics{};
    GetTextMetricsW(dc, &metrics);
    SelectObject(dc, old);
    ReleaseDC(window, dc);
    RECT client;
    GetClientRect(window, &client);
    view.visible = std::max<INT>((client.bottom - 1) / std::max<INT>(metrics.tmHeight + 2, 1), 1);
    return view;
}

// What the tree's scroll bar scrolls now, for its tracking loop.
FrameScroll ScrolledRows(HWND window) {
    const QvexPlatformScope platformScope;
    const TreeState* state = QvexControlState<TreeState>(window);
    return state != nullptr ? ViewOf(window, *state) : FrameScroll{};
}

// Shows the scroll bar exactly while some rows are out of view, and keeps the first
// row shown where the last page stays full.
void UpdateScrollBar(HWND window, TreeState* state) {
    const DWORD style = static_cast<DWORD>(GetWindowLongPtrW(window, GWL_STYLE));
    FrameScroll view = ViewOf(window, *state);
    const bool wanted = view.count > view.visible && !(style & TVS_NOSCROLL);
    if (wanted != ((style & WS_VSCROLL) != 0)) {
        SetWindowLongPtrW(window, GWL_STYLE, wanted ? (style | WS_VSCROLL) : (style & ~WS_VSCROLL));
        InvalidateRect(window, nullptr, TRUE);
    }
    INT top = QvexFrameScrollClamp(view, state->top);
    if (top != state->top) {
        state->top = top;
        InvalidateRect(window, nullptr, TRUE);
    }
}

void ScrollTo(HWND window, TreeState* state, INT top) {
    if (top == state->top) return;
    state->top = top;
    InvalidateRect(window, nullptr, TRUE);
}

// Scrolls the least that brings `item`'s row into view; answers whether it scrolled.
bool EnsureVisible(HWND window, TreeState* state, TreeItem* item) {
    std::vector<TreeItem*> rows = RowsOf(*state);
    auto at = std::find(rows.begin(), rows.end(), item);
    if (at == rows.end()) return false;
    const INT row = static_cast<INT>(at - rows.begin());
    FrameScroll view = ViewOf(window, *state);
    INT top = state->top;
    if (row < top) top = row;
    else if (row >= top + view.visible) top = row - view.visible + 1;
    top = QvexFrameScrollClamp(view, top);
    if (top == state->top) return false;
    ScrollTo(window, state, top);
    return true;
}

}  // namespace

LRESULT QvexTreeViewProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    const QvexPlatformScope platformScope;
    if (message == WM_NCCREATE) {
        QvexAttachControl<TreeState>(window);
        return DefWindowProcW(window, message, wParam, lParam);
    }
    TreeState* state = QvexControlState<TreeState>(window);
    if (state == nullptr) return DefWindowProcW(window, message, wParam, lParam);
    switch (message) {
    case TVM_INSERTITEMW: {
        auto* insert = reinterpret_cast<const TVINSERTSTRUCTW*>(lParam);
        if (insert == nullptr) return 0;
        HTREEITEM item = Insert(state, *insert);
        InvalidateRect(window, nullptr, TRUE);
        UpdateScrollBar(window, state);
        return reinterpret_cast<LRESULT>(item);
    }
    case TVM_DELETEITEM: {
        auto item = reinterpret_cast<HTREEITEM>(lParam);
        if (item == nullptr || item == TVI_ROOT) {
            state->items.clear();
            state->roots.clear();
            state->selected = nullptr;
        } else if (state->Has(item)) {
            Delete(state, item);
        } else {
            return FALSE;
        }
        InvalidateRect(window, nullptr, TRUE);
        UpdateScrollBar(window, state);
        return TRUE;
    }
    case TVM_GETCOUNT: return static_cast<LRESULT>(state->items.size());
    case TVM_GETNEXTITEM:
        return reinterpret_cast<LRESULT>(Next(state, static_cast<UINT>(wParam), reinterpret_cast<HTREEITEM>(lParam)));
    case TVM_SELECTITEM: {
        auto item = reinterpret_cast<HTREEITEM>(lParam);
        if (item != nullptr && !state->Has(item)) return FALSE;
        if (wParam == TVGN_FIRSTVISIBLE) {
            // The item's row goes to the top, as far as the last page stays full.
            std::vector<TreeItem*> rows = RowsOf(*state);
            auto at = std::find(rows.begin(), rows.end(), item);
            if (at == rows.end()) return FALSE;
            ScrollTo(window, state, QvexFrameScrollClamp(ViewOf(window, *state), static_cast<INT>(at - rows.begin())));
            return TRUE;
        }
        if (wParam != TVGN_CARET) return FALSE;
        state->selected = item;
        InvalidateRect(window, nullptr, TRUE);
        if (item != nullptr) EnsureVisible(window, state, item);  // the selection is brought into view
        return TRUE;
    }
    case TVM_GETVISIBLECOUNT: return ViewOf(window, *state).visible;
    case TVM_ENSUREVISIBLE: {
        auto item = reinterpret_cast<HTREEITEM>(lParam);
        return state->Has(item) && EnsureVisible(window, state, item) ? TRUE : FALSE;
    }
    case WM_VSCROLL: ScrollTo(window, state, QvexFrameScrollTop(ViewOf(window, *state), wParam)); return 0;
    case WM_MOUSEWHEEL:
        ScrollTo(window, state, QvexFrameScrollWheel(ViewOf(window, *state), GET_WHEEL_DELTA_WPARAM(wParam)));
        return 0;
    case WM_NCPAINT:
        if (GetWindowLongPtrW(window, GWL_STYLE) & WS_VSCROLL) QvexPaintFrameScrollBar(window, ViewOf(window, *state));
        else DefWindowProcW(window, message, wParam, lParam);
        return 0;
    case WM_NCHITTEST: return QvexFrameScrollHitTest(window, FrameScroll{}, wParam, lParam);
    case WM_NCLBUTTONDOWN: QvexTrackFrameScroll(window, wParam, lParam, ScrolledRows); return 0;
    case WM_SETFONT:
    case WM_SIZE: {
        // Rows of another height, or another height of the tree: another number fits.
        LRESULT result = DefWindowProcW(window, message, wParam, lParam);
        if ((state = QvexControlState<TreeState>(window)) != nullptr) UpdateScrollBar(window, state);
        return result;
    }
    case TVM_GETITEMW: {
        auto* fields = reinterpret_cast<TVITEMW*>(lParam);
        if (fields == nullptr || !state->Has(fields->hItem)) return FALSE;
        const TreeItem& item = *fields->hItem;
        if ((fields->mask & TVIF_TEXT) && fields->pszText != nullptr && fields->cchTextMax > 0) {
            size_t count = std::min<size_t>(item.text.size(), static_cast<size_t>(fields->cchTextMax - 1));
            std::memcpy(fields->pszText, item.text.data(), count * sizeof(WCHAR));
            fields->pszText[count] = 0;
        }
        if (fields->mask & TVIF_PARAM) fields->lParam = item.param;
        if (fields->mask & TVIF_IMAGE) fields->iImage = item.image;
        if (fields->mask & TVIF_SELECTEDIMAGE) fields->iSelectedImage = item.selectedImage;
        if (fields->mask & TVIF_CHILDREN) fields->cChildren = item.children ? item.children : !item.kids.empty();
        if (fields->mask & TVIF_STATE) fields->state = item.state & fields->stateMask;
        return TRUE;
    }
    case TVM_SETITEMW: {
        auto* fields = reinterpret_cast<const TVITEMW*>(lParam);
        if (fields == nullptr || !state->Has(fields->hItem)) return FALSE;
        TreeItem& item = *fields->hItem;
        if (fields->mask & TVIF_TEXT) item.text = fields->pszText ? std::u16string(fields->pszText) : std::u16string();
        if (fields->mask & TVIF_PARAM) item.param = fields->lParam;
        if (fields->mask & TVIF_IMAGE) item.image = fields->iImage;
        if (fields->mask & TVIF_SELECTEDIMAGE) item.selectedImage = fields->iSelectedImage;
        if (fields->mask & TVIF_CHILDREN) item.children = fields->cChildren;
        if (fields->mask & TVIF_STATE) item.state = (item.state & ~fields->stateMask) | (fields->state & fields->stateMask);
        InvalidateRect(window, nullptr, TRUE);
        return TRUE;
    }
    default:
        // WM_PAINT included: the drawing area paints the items there.
        return DefWindowProcW(window, message, wParam, lParam);
    }
}
