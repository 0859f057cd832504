// The list view common control in its report form: columns with widths, items
// with a text, a parameter and a state, and the selection. Every change of an
// item's state, by a click or by LVM_SETITEMSTATE, is offered to the parent first
// (LVN_ITEMCHANGING, which may refuse) and then told (LVN_ITEMCHANGED), once per
// item whose state really changed. Owner-drawn lists get one WM_DRAWITEM per
// visible row, as owner-drawn list boxes do.

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "platform/allocation_scope.h"
#include "platform/commctrl.h"
#include "platform/controls_paint.h"
#include "platform/gdi_internal.h"
#include "platform/window_table.h"
#include "platform/wingdi.h"

namespace {

constexpr INT kHeaderHeight = 18;
constexpr UINT kDefaultRowHeight = 16;

struct Column {
    std::u16string text;
    // In pixels. Both LVM_INSERTCOLUMNW and LVM_SETCOLUMNWIDTH clamp it to 0 or more, so the
    // header cells laid out by adding widths never run backwards.
    INT width = 0;
};

struct Item {
    std::u16string text;
    // The application's own value, not interpreted here: it is handed back as lParam in the change
    // notifications and as itemData when an owner-drawn row is painted.
    LPARAM param = 0;
    // LVIS_ bits. An insertion stores them directly; later changes pass through ChangeState, so
    // that the parent is asked and told.
    UINT state = 0;
};

// One per window, attached at WM_NCCREATE. An item's place in `items` is its row number, with no
// scroll offset. A pointer to this state must be fetched again after a message to the parent,
// whose handler can call back into the list.
struct ListViewState : ControlState {
    std::vector<Column> columns;
    std::vector<Item> items;
    // One height for all rows; WM_CREATE replaces it with the measured height when the list is
    // owner-drawn.
    UINT rowHeight = kDefaultRowHeight;
};

DWORD StyleOf(HWND window) {
    return static_cast<DWORD>(GetWindowLongPtrW(window, GWL_STYLE));
}

bool HasHeader(HWND window) {
    DWORD style = StyleOf(window);
    return (style & LVS_REPORT) && !(style & LVS_NOCOLUMNHEADER);
}

// The rectangle of row `index` in client coordinates.
RECT RowRect(HWND window, const ListViewState& state, INT index) {
    RECT client;
    GetClientRect(window, &client);
    // With a header and 16-pixel rows, row 2 starts at 18 + 2 * 16 = 50 and ends at 66. The result
    // is not clipped, so a row can lie below the client area.
    INT top = (HasHeader(window) ? kHeaderHeight : 0) + index * static_cast<INT>(state.rowHeight);
    return {0, top, client.right, top + static_cast<INT>(state.rowHeight)};
}

// Sends the change notification `code` for item `index` to the parent; answers its answer.
LRESULT NotifyChange(HWND window, INT code, INT index, UINT oldState, UINT newState, LPARAM param) {
    HWND parent = GetParent(window);
    // Without a parent the answer is 0, which ChangeState reads as consent, so a parentless list
    // still changes its items.
    if (parent == nullptr) return 0;
    NMLISTVIEW change{};
    change.hdr = {window, static_cast<UINT_PTR>(GetDlgCtrlID(window)), static_cast<UINT>(code)};
    change.iItem = index;
    change.iSubItem = 0;
    change.uNewState = newState;
    change.uOldState = oldState;
    change.uChanged = LVIF_STATE;
    change.lParam = param;
    // The record lives on this stack frame; that is enough because SendMessageW returns only after
    // the parent has handled it.
    return SendMessageW(parent, WM_NOTIFY, change.hdr.idFrom, reinterpret_cast<LPARAM>(&change));
}

// Sets the bits `mask` of item `index`'s state to `value`, asking the parent first
// and telling it after; false when the parent refused or nothing changed.
bool ChangeState(HWND window, INT index, UINT mask, UINT value) {
    ListViewState* state = QvexControlState<ListViewState>(window);
    if (state == nullptr || index < 0 || static_cast<size_t>(index) >= state->items.size()) return false;
    UINT oldState = state->items[index].state;
    // Bits outside `mask` survive. With old state 3 (focused and selected), mask 2 and value 0,
    // the result is (3 & ~2) | 0 = 1: still focused, no longer selected.
    UINT newState = (oldState & ~mask) | (value & mask);
    if (newState == oldState) return false;
    // Copied out now, so that both notifications carry the same value even if the item is gone by
    // the second.
    LPARAM param = state->items[index].param;
    if (NotifyChange(window, LVN_ITEMCHANGING, index, oldState, newState, param)) return false;
    // The parent may have changed the list while it was asked.
    state = QvexControlState<ListViewState>(window);
    if (state == nullptr || static_cast<size_t>(index) >= state->items.size()) return false;
    // Stored before LVN_ITEMCHANGED goes out, so a parent that queries the item from its handler
    // already reads the new state. The pointer is not used after that send.
    state->items[index].state = newState;
    InvalidateRect(window, nullptr, TRUE);
    NotifyChange(window, LVN_ITEMCHANGED, index, oldState, newState, param);
    return true;
}

// LVM_SETITEMSTATE for one item; a single-selection list first clears the selection
// elsewhere, and only one item keeps the focus.
void SetItemState(HWND window, INT index, UINT mask, UINT value) {
    ListViewState* state = QvexControlState<ListViewState>(window);
    if (state == nullptr) return;
    // The bits that other items must give up. Only setting a bit fills this, never clearing one.
    // Selecting and focusing a row in a multiple-selection list yields LVIS_FOCUSED alone, so the
    // other rows stay selected.
    UINT others = 0;
    if ((mask & LVIS_SELECTED) && (value & LVIS_SELECTED) && (StyleOf(window) & LVS_SINGLESEL)) others |= LVIS_SELECTED;
    if ((mask & LVIS_FOCUSED) && (value & LVIS_FOCUSED)) others |= LVIS_FOCUSED;
    if (others != 0) {
        // Each ChangeState sends messages, so the state and the item count are read afresh every
        // round; the loop simply ends if the control's state is gone or the list has shrunk.
        for (size_t i = 0; (state = QvexControlState<ListViewState>(window)) != nullptr && i < state->items.size(); ++i)
            if (static_cast<INT>(i) != index && (state->items[i].state & others)) ChangeState(window, static_cast<INT>(i), others, 0);
    }
    // Comes last, so the parent hears of the items losing their bits before this one gains them. A
    // refusal for one of those does not stop this change.
    ChangeState(window, index, mask, value);
}

// A click: the row under the point becomes the one selected and focused item;
// a click below the rows clears the selection.
void Click(HWND window, POINT point) {
    ListViewState* state = QvexControlState<ListViewState>(window);
    if (state == nullptr) return;
    SetFocus(window);
    // Stays -1 when no row is hit; no item has that index, so the clearing loop below then covers
    // all selected items.
    INT hit = -1;
    for (size_t i = 0; i < state->items.size(); ++i) {
        RECT row = RowRect(window, *state, static_cast<INT>(i));
        // PtInRect leaves out the bottom edge, so neighbouring rows never both match: with a
        // header and 16-pixel rows, y = 34 belongs to row 1, not row 0.
        if (PtInRect(&row, point)) hit = static_cast<INT>(i);
    }
    // Needed besides SetItemState, which clears other selections only in a single-selection list.
    // Only LVIS_SELECTED is taken away here, so a click below the rows leaves the focused item as
    // it is.
    for (size_t i = 0; (state = QvexControlState<ListViewState>(window)) != nullptr && i < state->items.size(); ++i)
        if (static_cast<INT>(i) != hit && (state->items[i].state & LVIS_SELECTED)) ChangeState(window, static_cast<INT>(i), LVIS_SELECTED, 0);
    if (hit >= 0) SetItemState(window, hit, LVIS_SELECTED | LVIS_FOCUSED, LVIS_SELECTED | LVIS_FOCUSED);
}

// Paints the header and the visible rows: owner-drawn rows by WM_DRAWITEM to the
// parent, the others as the item's text with the selection's colours.
void Paint(HWND window) {
    PAINTSTRUCT paint;
    HDC dc = BeginPaint(window, &paint);
    if (dc == nullptr) return;
    RECT client;
    GetClientRect(window, &client);
    SelectObject(dc, QvexWindowFont(window));
    FillRect(dc, &client, QvexControlBrush(window, WM_CTLCOLORLISTBOX, dc, COLOR_WINDOW));
    ListViewState* state = QvexControlState<ListViewState>(window);
    // Copies, because the WM_DRAWITEM handler may change the list while the rows are being walked;
    // the loop goes on over the list as it was when painting began.
    std::vector<Column> columns = state ? state->columns : std::vector<Column>();
    std::vector<Item> items = state ? state->items : std::vector<Item>();
    UINT rowHeight = state ? state->rowHeight : kDefaultRowHeight;
    SetBkMode(dc, TRANSPARENT);
    if (HasHeader(window)) {
        INT x = 0;
        for (const Column& column : columns) {
            RECT cell{x, 0, x + column.width, kHeaderHeight};
            QvexDrawButtonFace(dc, cell, false);
            RECT text = cell;
            text.left += 4;
            DrawTextW(dc, column.text.c_str(), static_cast<INT>(column.text.size()), &text,
                      DT_LEFT | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX | DT_END_ELLIPSIS);
            x += column.width;
        }
    }
    bool ownerDrawn = (StyleOf(window) & LVS_OWNERDRAWFIXED) != 0;
    bool focused = GetFocus() == window;
    HWND parent = GetParent(window);
    for (size_t i = 0; i < items.size(); ++i) {
        // Same arithmetic as RowRect, but with the row height copied above, so all rows of one
        // paint use the same height.
        INT top = (HasHeader(window) ? kHeaderHeight : 0) + static_cast<INT>(i * rowHeight);
        if (top >= client.bottom) break;  // the rows below are not visible
        RECT row{0, top, client.right, top + static_cast<INT>(rowHeight)};
        bool selected = (items[i].state & LVIS_SELECTED) != 0;
        if (ownerDrawn) {
            // Nobody is there to draw the row, so it keeps the background filled in above.
            if (parent == nullptr) continue;
            DRAWITEMSTRUCT draw{};
            draw.CtlType = ODT_LISTVIEW;
            draw.CtlID = static_cast<UINT>(GetDlgCtrlID(window));
            draw.itemID = static_cast<UINT>(i);
            draw.itemAction = ODA_DRAWENTIRE;
            // ODS_SELECTED is reported whether or not the window has the focus, leaving the parent
            // to decide how to show it; ODS_FOCUS needs both the window's focus and the item's.
            draw.itemState = (selected ? ODS_SELECTED : 0) | (focused && (items[i].state & LVIS_FOCUSED) ? ODS_FOCUS : 0);
            draw.hwndItem = window;
            draw.hDC = dc;
            draw.rcItem = row;
            draw.itemData = static_cast<ULONG_PTR>(items[i].param);
            // Saved and restored around the parent's drawing, so that fonts, colours or clipping
            // it selects do not carry over into the next row.
            SaveDC(dc);
            SendMessageW(parent, WM_DRAWITEM, draw.CtlID, reinterpret_cast<LPARAM>(&draw));
            RestoreDC(dc, -1);
            continue;
        }
        // Without the window focus, a selected row looks like any other unless LVS_SHOWSELALWAYS
        // is set. Its state is not touched.
        bool shown = selected && (focused || (StyleOf(window) & LVS_SHOWSELALWAYS));
        if (shown) {
            HBRUSH highlight = GetSysColorBrush(COLOR_HIGHLIGHT);
            FillRect(dc, &row, highlight);
        }
        SetTextColor(dc, GetSysColor(shown ? COLOR_HIGHLIGHTTEXT : COLOR_WINDOWTEXT));
        RECT text = row;
        text.left += 4;
        // The item's text belongs to the first column: in a client area 300 wide with a first
        // column of 80, it is cut with an ellipsis at 80. With no columns it may use the whole
        // row.
        if (!columns.empty()) text.right = std::min<LONG>(text.right, columns[0].width);
        DrawTextW(dc, items[i].text.c_str(), static_cast<INT>(items[i].text.size()), &text,
                  DT_LEFT | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX | DT_END_ELLIPSIS);
        // Drawn last, so that neither the highlight nor the text covers it.
        if (focused && (items[i].state & LVIS_FOCUSED)) DrawFocusRect(dc, &row);
    }
    EndPaint(window, &paint);
}

// Copies an item's text into a caller's record; answers the characters copied.
INT CopyText(const std::u16string& text, LVITEMW* item) {
    if (item->pszText == nullptr || item->cchTextMax <= 0) return 0;
    // One character is kept for the terminator: "hello" into a buffer of 4 copies "hel" and
    // answers 3. The check above ensures the subtraction cannot go below 0.
    size_t count = std::min<size_t>(text.size(), static_cast<size_t>(item->cchTextMax - 1));
    std::memcpy(item->pszText, text.data(), count * sizeof(WCHAR));
    item->pszText[count] = 0;
    return static_cast<INT>(count);
}

}  // namespace

LRESULT QvexListViewProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    const QvexPlatformScope platformScope;
    // The state is attached before the default handling, so the messages that follow creation find
    // it.
    if (message == WM_NCCREATE) {
        QvexAttachControl<ListViewState>(window);
        return DefWindowProcW(window, message, wParam, lParam);
    }
    if (message == WM_CREATE) {
        // Only owner-drawn lists ask for a height, with the default as the starting value; others
        // keep kDefaultRowHeight.
        if (StyleOf(window) & LVS_OWNERDRAWFIXED) {
            UINT height = QvexMeasureItem(window, ODT_LISTVIEW, 0, kDefaultRowHeight);
            if (ListViewState* state = QvexControlState<ListViewState>(window)) state->rowHeight = height;
        }
        return 0;
    }
    ListViewState* state = QvexControlState<ListViewState>(window);
    // Reached by messages that arrive while no state is attached; the cases below can therefore
    // rely on a non-null `state` on entry.
    if (state == nullptr) return DefWindowProcW(window, message, wParam, lParam);
    // A snapshot: it holds only until a case sends something to the parent, which is why the loop
    // over all items in LVM_SETITEMSTATE reads the size again.
    INT count = static_cast<INT>(state->items.size());
    // Meaningful only for messages that carry an index in wParam; LVM_INSERTITEMW, LVM_SETITEMW
    // and LVM_GETITEMW take theirs from the record's iItem.
    INT index = static_cast<INT>(wParam);
    switch (message) {
    case LVM_INSERTCOLUMNW: {
        auto* column = reinterpret_cast<const LVCOLUMNW*>(lParam);
        if (column == nullptr || index < 0) return -1;
        // An index past the end appends: 9 with two columns becomes 2, and the answer is the place
        // really used.
        index = std::min(index, static_cast<INT>(state->columns.size()));
        Column made;
        if ((column->mask & LVCF_TEXT) && column->pszText != nullptr) made.text = column->pszText;
        if (column->mask & LVCF_WIDTH) made.width = std::max(column->cx, 0);
        state->columns.insert(state->columns.begin() + index, made);
        InvalidateRect(window, nullptr, TRUE);
        return index;
    }
    case LVM_GETCOLUMNWIDTH:
        return index >= 0 && static_cast<size_t>(index) < state->columns.size() ? state->columns[index].width : 0;
    case LVM_SETCOLUMNWIDTH:
        if (index < 0 || static_cast<size_t>(index) >= state->columns.size()) return FALSE;
        // Only the low word counts, read as signed: 0x0050 gives 80, while 0xFFFF reads as -1 and
        // becomes 0.
        state->columns[index].width = std::max(static_cast<INT>(static_cast<SHORT>(LOWORD(lParam))), 0);
        InvalidateRect(window, nullptr, TRUE);
        return TRUE;
    case LVM_INSERTITEMW: {
        auto* item = reinterpret_cast<const LVITEMW*>(lParam);
        if (item == nullptr || item->iItem < 0 || item->iSubItem != 0) return -1;
        // A large iItem appends, so callers must use the returned index rather than the one they
        // asked for.
        INT at = std::min(item->iItem, count);
        Item made;
        if ((item->mask & LVIF_TEXT) && item->pszText != nullptr) made.text = item->pszText;
        if (item->mask & LVIF_PARAM) made.param = item->lParam;
        // The initial state is stored without any notification to the parent.
        if (item->mask & LVIF_STATE) made.state = item->state & item->stateMask;
        state->items.insert(state->items.begin() + at, made);
        InvalidateRect(window, nullptr, TRUE);
        return at;
    }
    case LVM_SETITEMW: {
        auto* item = reinterpret_cast<const LVITEMW*>(lParam);
        if (item == nullptr || item->iItem < 0 || item->iItem >= count || item->iSubItem != 0) return FALSE;
        if ((item->mask & LVIF_TEXT) && item->pszText != nullptr) state->items[item->iItem].text = item->pszText;
        if (item->mask & LVIF_PARAM) state->items[item->iItem].param = item->lParam;
        // Comes after text and parameter because it can call the parent, whose handler may change
        // the list; `state` is not used again afterwards.
        if (item->mask & LVIF_STATE) SetItemState(window, item->iItem, item->stateMask, item->state);
        InvalidateRect(window, nullptr, TRUE);
        return TRUE;
    }
    case LVM_GETITEMW: {
        auto* item = reinterpret_cast<LVITEMW*>(lParam);
        if (item == nullptr || item->iItem < 0 || item->iItem >= count) return FALSE;
        const Item& found = state->items[item->iItem];
        if (item->mask & LVIF_TEXT) CopyText(found.text, item);
        if (item->mask & LVIF_PARAM) item->lParam = found.param;
        if (item->mask & LVIF_STATE) item->state = found.state & item->stateMask;
        return TRUE;
    }
    case LVM_GETITEMTEXTW: {
        auto* item = reinterpret_cast<LVITEMW*>(lParam);
        if (item == nullptr || index < 0 || index >= count) return 0;
        return CopyText(state->items[index].text, item);
    }
    case LVM_GETITEMCOUNT: return count;
    case LVM_DELETEITEM:
        if (index < 0 || index >= count) return FALSE;
        // The following items move up one row and take their state along, so indexes a caller kept
        // beyond this one are off by one.
        state->items.erase(state->items.begin() + index);
        InvalidateRect(window, nullptr, TRUE);
        return TRUE;
    case LVM_DELETEALLITEMS:
        state->items.clear();
        InvalidateRect(window, nullptr, TRUE);
        return TRUE;
    case LVM_SETITEMSTATE: {
        auto* item = reinterpret_cast<const LVITEMW*>(lParam);
        if (item == nullptr || static_cast<INT>(wParam) >= count) return FALSE;
        // -1 changes every item.
        if (static_cast<INT>(wParam) < 0) {
            // The bound is read anew each round, since the parent may add or remove items while it
            // is notified. An item whose change is refused does not stop the rest.
            for (INT i = 0; (state = QvexControlState<ListViewState>(window)) != nullptr && i < static_cast<INT>(state->items.size()); ++i)
                ChangeState(window, i, item->stateMask, item->state);
        } else {
            SetItemState(window, index, item->stateMask, item->state);
        }
        return TRUE;
    }
    case LVM_GETITEMSTATE:
        return index >= 0 && index < count ? state->items[index].state & static_cast<UINT>(lParam) : 0;
    case LVM_GETNEXTITEM: {
        // Other LVNI_ flags are dropped. With neither of these two, `wanted` is 0 and every item
        // matches, so the search answers simply the next index.
        UINT wanted = static_cast<UINT>(LOWORD(lParam)) & (LVNI_SELECTED | LVNI_FOCUSED);
        // Starts after `index`, so -1 begins at row 0 and feeding each answer back walks all
        // matches: with rows 1 and 3 selected, the answers are 1, 3, then -1.
        for (INT i = std::max(index + 1, 0); i < count; ++i)
            if ((state->items[i].state & wanted) == wanted) return i;
        return -1;
    }
    case LVM_GETITEMRECT: {
        auto* rect = reinterpret_cast<RECT*>(lParam);
        if (rect == nullptr || index < 0 || index >= count) return FALSE;
        *rect = RowRect(window, *state, index);
        return TRUE;
    }
    case WM_LBUTTONDOWN:
        Click(window, {GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)});
        return 0;
    case WM_PAINT:
        Paint(window);
        return 0;
    case WM_ERASEBKGND: return 1;  // the paint fills the whole client area
    default: return DefWindowProcW(window, message, wParam, lParam);
    }
}
