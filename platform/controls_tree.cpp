// The tree view common control's items: texts, item data, images and states in
// a tree, inserted at the end (or first, or after a given item) under the root
// or an item, walked by relation, read and written by mask. Expanding, editing
// labels and the looks are not stood in.

#include <algorithm>
#include <cstring>
#include <set>

#include "platform/commctrl.h"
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

    bool Has(HTREEITEM item) const {
        return std::any_of(items.begin(), items.end(), [item](const auto& owned) { return owned.get() == item; });
    }
    std::vector<TreeItem*>& SiblingsOf(TreeItem* item) { return item->parent ? item->parent->kids : roots; }
};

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

}  // namespace

LRESULT QvexTreeViewProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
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
        return TRUE;
    }
    case TVM_GETCOUNT: return static_cast<LRESULT>(state->items.size());
    case TVM_GETNEXTITEM:
        return reinterpret_cast<LRESULT>(Next(state, static_cast<UINT>(wParam), reinterpret_cast<HTREEITEM>(lParam)));
    case TVM_SELECTITEM: {
        auto item = reinterpret_cast<HTREEITEM>(lParam);
        if (wParam != TVGN_CARET || (item != nullptr && !state->Has(item))) return FALSE;
        state->selected = item;
        InvalidateRect(window, nullptr, TRUE);
        return TRUE;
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
