// The LISTBOX and COMBOBOX classes with single selection: entries with texts
// and item data, owner-drawn fixed-height items measured through the parent at
// creation, a multi-column list box, and the drop-down list of a combo box opened
// by a press and closed by picking an entry. Only the user's choices notify
// (LBN_SELCHANGE with LBS_NOTIFY; CBN_DROPDOWN, CBN_SELENDOK, CBN_CLOSEUP,
// CBN_SELCHANGE); messages from programs change state silently.

#include <algorithm>
#include <cstring>

#include "platform/allocation_scope.h"
#include "platform/controls_frame_bar.h"
#include "platform/controls_paint.h"
#include "platform/unicode.h"
#include "platform/window_table.h"

namespace {

constexpr UINT kDefaultItemHeight = 16;
constexpr INT kFieldPadding = 6;  // the selection field is an item plus its frame

struct Entry {
    std::u16string text;
    ULONG_PTR data = 0;
};

// What a list box and a combo box's list share.
struct ListState : ControlState {
    std::vector<Entry> entries;
    INT selected = -1;
    INT top = 0;
    UINT itemHeight = kDefaultItemHeight;
    bool hasStrings = true;
    bool sorted = false;
};

struct ListBoxState : ListState {
    UINT columnWidth = 0;  // multi-column lists
    INT pressSelected = -1;
    bool tracking = false;
};

struct ComboState : ListState {
    bool dropped = false;
    bool openingPress = false;  // the press that opened the list is still down
    INT droppedHeight = 0;
    INT fieldHeight = 0;
    INT hot = -1;  // the entry under the pointer while open
};

DWORD StyleOf(HWND window) {
    return static_cast<DWORD>(GetWindowLongPtrW(window, GWL_STYLE));
}

bool ValidIndex(const ListState& state, WPARAM index) {
    return static_cast<INT>(index) >= 0 && static_cast<size_t>(static_cast<INT>(index)) < state.entries.size();
}

// Adds an entry at `index` (-1: the end, or its sorted place); answers its index.
LRESULT AddEntry(ListState* state, INT index, LPARAM lParam) {
    Entry entry;
    if (state->hasStrings) entry.text = lParam ? std::u16string(reinterpret_cast<LPCWSTR>(lParam)) : std::u16string();
    else entry.data = static_cast<ULONG_PTR>(lParam);
    if (index < 0 && state->sorted && state->hasStrings) {
        auto before = [&](const Entry& other) {
            for (size_t i = 0; i < std::min(other.text.size(), entry.text.size()); ++i) {
                WCHAR a = QvexFoldCase(other.text[i]), b = QvexFoldCase(entry.text[i]);
                if (a != b) return a > b;
            }
            return other.text.size() > entry.text.size();
        };
        index = static_cast<INT>(std::find_if(state->entries.begin(), state->entries.end(), before) - state->entries.begin());
    }
    if (index < 0 || static_cast<size_t>(index) > state->entries.size()) {
        if (index >= 0) return LB_ERR;
        index = static_cast<INT>(state->entries.size());
    }
    state->entries.insert(state->entries.begin() + index, entry);
    if (state->selected >= index) ++state->selected;
    return index;
}

LRESULT DeleteEntry(ListState* state, WPARAM index) {
    if (!ValidIndex(*state, index)) return LB_ERR;
    INT at = static_cast<INT>(index);
    state->entries.erase(state->entries.begin() + at);
    if (state->selected == at) state->selected = -1;
    else if (state->selected > at) --state->selected;
    state->top = std::min(state->top, std::max<INT>(static_cast<INT>(state->entries.size()) - 1, 0));
    return static_cast<LRESULT>(state->entries.size());
}

// Copies entry text (or, for lists without strings, the item data) to `buffer`.
LRESULT EntryText(const ListState& state, WPARAM index, LPARAM buffer) {
    if (!ValidIndex(state, index)) return LB_ERR;
    const Entry& entry = state.entries[index];
    if (!state.hasStrings) {
        if (buffer) std::memcpy(reinterpret_cast<void*>(buffer), &entry.data, sizeof(entry.data));
        return sizeof(entry.data);
    }
    if (buffer) {
        std::memcpy(reinterpret_cast<WCHAR*>(buffer), entry.text.data(), entry.text.size() * sizeof(WCHAR));
        reinterpret_cast<WCHAR*>(buffer)[entry.text.size()] = 0;
    }
    return static_cast<LRESULT>(entry.text.size());
}

// The messages both lists answer alike; *handled tells whether this one was.
LRESULT CommonListMessage(ListState* state, UINT message, WPARAM wParam, LPARAM lParam, bool* handled) {
    *handled = true;
    switch (message) {
    case LB_ADDSTRING:
    case CB_ADDSTRING: return AddEntry(state, -1, lParam);
    case LB_INSERTSTRING:
    case CB_INSERTSTRING: {
        INT index = static_cast<INT>(wParam);
        if (index < 0) index = static_cast<INT>(state->entries.size());
        bool sorted = state->sorted;
        state->sorted = false;  // an insertion goes where it is told
        LRESULT result = AddEntry(state, index, lParam);
        state->sorted = sorted;
        return result;
    }
    case LB_DELETESTRING:
    case CB_DELETESTRING: return DeleteEntry(state, wParam);
    case LB_RESETCONTENT:
    case CB_RESETCONTENT:
        state->entries.clear();
        state->selected = -1;
        state->top = 0;
        return 0;
    case LB_GETCOUNT:
    case CB_GETCOUNT: return static_cast<LRESULT>(state->entries.size());
    case LB_GETCURSEL:
    case CB_GETCURSEL: return state->selected;
    case LB_GETITEMDATA:
    case CB_GETITEMDATA: return ValidIndex(*state, wParam) ? static_cast<LRESULT>(state->entries[wParam].data) : LB_ERR;
    case LB_SETITEMDATA:
    case CB_SETITEMDATA:
        if (!ValidIndex(*state, wParam)) return LB_ERR;
        state->entries[wParam].data = static_cast<ULONG_PTR>(lParam);
        return TRUE;
    case LB_GETTEXT:
    case CB_GETLBTEXT: return EntryText(*state, wParam, lParam);
    case LB_GETTEXTLEN:
    case CB_GETLBTEXTLEN: return EntryText(*state, wParam, 0);
    case LB_GETITEMHEIGHT:
    case CB_GETITEMHEIGHT: return state->itemHeight;
    default: *handled = false; return 0;
    }
}

}  // namespace

UINT QvexMeasureItem(HWND window, UINT type, UINT item, UINT height, UINT* width) {
    const QvexPlatformScope platformScope;
    RECT client;
    GetClientRect(window, &client);
    if (width != nullptr) *width = static_cast<UINT>(client.right);
    HWND parent = GetParent(window);
    if (parent == nullptr) return height;
    MEASUREITEMSTRUCT measure{};
    measure.CtlType = type;
    measure.CtlID = static_cast<UINT>(GetDlgCtrlID(window));
    measure.itemID = item;
    measure.itemWidth = static_cast<UINT>(client.right);
    measure.itemHeight = height;
    SendMessageW(parent, WM_MEASUREITEM, static_cast<WPARAM>(measure.CtlID), reinterpret_cast<LPARAM>(&measure));
    if (width != nullptr && measure.itemWidth > 0) *width = measure.itemWidth;
    return measure.itemHeight > 0 ? measure.itemHeight : height;
}

namespace {

// --- List box ---------------------------------------------------------------

INT RowsPerColumn(HWND window, const ListBoxState& state) {
    RECT client;
    GetClientRect(window, &client);
    return std::max<INT>(1, client.bottom / static_cast<INT>(std::max<UINT>(state.itemHeight, 1)));
}

// The width of a multi-column list's columns: as the owner measured its items or
// set by LB_SETCOLUMNWIDTH, else the whole client width.
INT ColumnWidth(const ListBoxState& state, const RECT& client) {
    return state.columnWidth ? static_cast<INT>(state.columnWidth) : std::max<INT>(client.right, 1);
}

// The columns of a multi-column list in view (at least one).
INT ColumnsInView(HWND window, const ListBoxState& state) {
    RECT client;
    GetClientRect(window, &client);
    return std::max<INT>(1, client.right / ColumnWidth(state, client));
}

RECT ItemRect(HWND window, const ListBoxState& state, INT index) {
    RECT client;
    GetClientRect(window, &client);
    INT height = static_cast<INT>(state.itemHeight);
    if (StyleOf(window) & LBS_MULTICOLUMN) {
        INT rows = RowsPerColumn(window, state);
        INT width = ColumnWidth(state, client);
        INT offset = index - state.top;
        INT column = offset >= 0 ? offset / rows : -((-offset + rows - 1) / rows);
        INT row = offset - column * rows;
        return {column * width, row * height, (column + 1) * width, (row + 1) * height};
    }
    INT y = (index - state.top) * height;
    return {0, y, client.right, y + height};
}

// The entry under client point `point`, and whether the point lies outside
// every entry (the nearest one is answered then).
INT ItemFromPoint(HWND window, const ListBoxState& state, POINT point, bool* outside) {
    INT count = static_cast<INT>(state.entries.size());
    RECT client;
    GetClientRect(window, &client);
    *outside = !PtInRect(&client, point);
    if (count == 0) {
        *outside = true;
        return 0;
    }
    INT height = static_cast<INT>(std::max<UINT>(state.itemHeight, 1));
    INT index;
    if (StyleOf(window) & LBS_MULTICOLUMN) {
        INT rows = RowsPerColumn(window, state);
        INT width = ColumnWidth(state, client);
        INT column = std::max<INT>(point.x, 0) / width;
        INT row = std::clamp<INT>(point.y / height, 0, rows - 1);
        index = state.top + column * rows + row;
    } else {
        index = state.top + std::max<INT>(point.y, 0) / height;
    }
    if (index >= count) {
        *outside = true;
        index = count - 1;
    }
    return index;
}

// A list box shows whole rows: unless it asks for its exact height (or draws rows of
// varying height), its window loses the part of a row its client area would cut off.
// A list lower than one row keeps its height.
void FitToWholeRows(HWND window, const ListBoxState& state) {
    if ((StyleOf(window) & (LBS_NOINTEGRALHEIGHT | LBS_OWNERDRAWVARIABLE)) != 0 || state.itemHeight == 0) return;
    RECT client{}, frame{};
    GetClientRect(window, &client);
    GetWindowRect(window, &frame);
    const INT height = client.bottom, row = static_cast<INT>(state.itemHeight);
    if (height <= row || height % row == 0) return;
    SetWindowPos(window, nullptr, 0, 0, frame.right - frame.left, frame.bottom - frame.top - height % row,
                 SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
}

// The highest top a list scrolls to: its last page shows as many entries as fit (a
// column list's top starts a column), as Windows clamps a scroll past the end.
INT LastTop(HWND window, const ListBoxState& state) {
    const INT count = static_cast<INT>(state.entries.size());
    const INT rows = RowsPerColumn(window, state);
    if ((StyleOf(window) & LBS_MULTICOLUMN) == 0) return std::max(count - rows, 0);
    const INT columns = (count + rows - 1) / rows;
    return std::max(columns - ColumnsInView(window, state), 0) * rows;
}

// Scrolls so that `index` is in view.
void ShowItem(HWND window, ListBoxState* state, INT index) {
    if (index < 0) return;
    INT visible = RowsPerColumn(window, *state);
    if (StyleOf(window) & LBS_MULTICOLUMN) visible *= ColumnsInView(window, *state);
    if (index < state->top) state->top = index;
    else if (index >= state->top + visible) state->top = index - visible + 1;
}

// Scrolls as a scroll bar of the list asks (WM_VSCROLL, or WM_HSCROLL of a
// multi-column list, which scrolls by whole columns); the selection stays.
void ScrollList(HWND window, ListBoxState* state, bool horizontal, WPARAM request) {
    const bool columns = (StyleOf(window) & LBS_MULTICOLUMN) != 0;
    if (horizontal != columns) return;
    const INT count = static_cast<INT>(state->entries.size());
    const INT rows = RowsPerColumn(window, *state);
    INT step = 1, visible = rows;
    if (columns) {
        step = rows;
        visible = rows * ColumnsInView(window, *state);
    }
    INT top = state->top;
    switch (LOWORD(request)) {
    case SB_LINEUP: top -= step; break;
    case SB_LINEDOWN: top += step; break;
    case SB_PAGEUP: top -= visible; break;
    case SB_PAGEDOWN: top += visible; break;
    case SB_THUMBPOSITION:
    case SB_THUMBTRACK: top = static_cast<INT>(HIWORD(request)) * step; break;
    case SB_TOP: top = 0; break;
    case SB_BOTTOM: top = count; break;
    default: return;
    }
    // The last page shows as many entries as fit; a column list starts a column.
    top = std::clamp(top, 0, std::max(count - visible, 0));
    if (columns && top % step != 0) top += step - top % step;
    if (top != state->top) {
        state->top = top;
        InvalidateRect(window, nullptr, TRUE);
    }
}

// What the list's scroll bar in its window's frame scrolls: the vertical one its
// entries, the horizontal one of a multi-column list its columns.
FrameScroll ScrolledEntries(HWND window) {
    const QvexPlatformScope platformScope;
    FrameScroll scroll;
    const ListBoxState* state = QvexControlState<ListBoxState>(window);
    if (state == nullptr) return scroll;
    const INT rows = RowsPerColumn(window, *state), entries = static_cast<INT>(state->entries.size());
    scroll.vertical = (StyleOf(window) & LBS_MULTICOLUMN) == 0;
    scroll.count = entries;
    scroll.visible = rows;
    scroll.top = state->top;
    if (!scroll.vertical) {
        scroll.count = (entries + rows - 1) / rows;
        scroll.visible = ColumnsInView(window, *state);
        scroll.top = state->top / rows;
    }
    return scroll;
}

// LBS_DISABLENOSCROLL: the list keeps its bar, greyed, while its entries all fit.
constexpr DWORD kKeepsItsBar = 0x1000;

// The list's frame with its scroll bar. A list whose entries all fit shows no bar,
// as a list without LBS_DISABLENOSCROLL does: its place takes the list's ground, so
// that an empty or short list shows no thumb that could scroll it.
void PaintListFrame(HWND window) {
    const FrameScroll scroll = ScrolledEntries(window);
    if (scroll.count > scroll.visible || (StyleOf(window) & kKeepsItsBar) != 0 ||
        (StyleOf(window) & (scroll.vertical ? WS_VSCROLL : WS_HSCROLL)) == 0) {
        QvexPaintFrameScrollBar(window, scroll);
        return;
    }
    DefWindowProcW(window, WM_NCPAINT, 1, 0);
    RECT client;
    const POINT offset = QvexClientOffsetInWindow(window, &client);
    const RECT bar = scroll.vertical
                         ? RECT{offset.x + client.right, offset.y, offset.x + client.right + GetSystemMetrics(SM_CXVSCROLL),
                                offset.y + client.bottom}
                         : RECT{offset.x, offset.y + client.bottom, offset.x + client.right,
                                offset.y + client.bottom + GetSystemMetrics(SM_CYHSCROLL)};
    HDC dc = GetWindowDC(window);
    FillRect(dc, &bar, QvexControlBrush(window, WM_CTLCOLORLISTBOX, dc, IsWindowEnabled(window) ? COLOR_WINDOW : COLOR_BTNFACE));
    ReleaseDC(window, dc);
}

void NotifyList(HWND window, WORD code) {
    if (StyleOf(window) & LBS_NOTIFY) QvexNotifyParent(window, code);
}

// A selection by the user; notifies when it changed.
void UserSelect(HWND window, ListBoxState* state, INT index) {
    if (index < 0 || static_cast<size_t>(index) >= state->entries.size() || index == state->selected) return;
    state->selected = index;
    ShowItem(window, state, index);
    InvalidateRect(window, nullptr, TRUE);
    NotifyList(window, LBN_SELCHANGE);
}

// --- Combo box --------------------------------------------------------------

// The open list's rows below the selection field, in client coordinates.
INT VisibleRows(const ComboState& state) {
    INT listHeight = std::max<INT>(state.droppedHeight - state.fieldHeight, static_cast<INT>(state.itemHeight));
    return std::max<INT>(1, listHeight / static_cast<INT>(std::max<UINT>(state.itemHeight, 1)));
}

INT ComboItemAt(const ComboState& state, POINT point, INT width) {
    if (point.x < 0 || point.x >= width || point.y < state.fieldHeight) return -1;
    INT row = (point.y - state.fieldHeight) / static_cast<INT>(std::max<UINT>(state.itemHeight, 1));
    if (row >= VisibleRows(state)) return -1;
    INT index = state.top + row;
    return index < static_cast<INT>(state.entries.size()) ? index : -1;
}

void OpenList(HWND window, ComboState* state) {
    QvexNotifyParent(window, CBN_DROPDOWN);
    state = QvexControlState<ComboState>(window);
    if (state == nullptr || state->dropped) return;
    state->dropped = true;
    state->hot = state->selected;
    INT rows = VisibleRows(*state);
    // The open list shows the selection and as many entries as fit below the field.
    if (state->selected >= 0 && (state->selected < state->top || state->selected >= state->top + rows))
        state->top = std::min(state->selected, std::max(static_cast<INT>(state->entries.size()) - rows, 0));
    SetCapture(window);
}

// Closes the open list; with `pick` >= 0 the user chose that entry.
void CloseList(HWND window, ComboState* state, INT pick) {
    if (!state->dropped) return;
    state->dropped = false;
    state->openingPress = false;
    bool changed = pick >= 0 && pick != state->selected;
    if (pick >= 0) state->selected = pick;
    if (GetCapture() == window) ReleaseCapture();
    InvalidateRect(window, nullptr, TRUE);
    QvexNotifyParent(window, pick >= 0 ? CBN_SELENDOK : CBN_SELENDCANCEL);
    QvexNotifyParent(window, CBN_CLOSEUP);
    if (changed) QvexNotifyParent(window, CBN_SELCHANGE);
}

}  // namespace

LRESULT QvexListBoxProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    const QvexPlatformScope platformScope;
    if (message == WM_NCCREATE) {
        if (auto record = QvexFindWindow(window)) {
            auto state = std::make_unique<ListBoxState>();
            bool ownerDraw = (record->style & (LBS_OWNERDRAWFIXED | LBS_OWNERDRAWVARIABLE)) != 0;
            state->hasStrings = !ownerDraw || (record->style & LBS_HASSTRINGS);
            state->sorted = (record->style & LBS_SORT) != 0;
            record->control = std::move(state);
        }
        return DefWindowProcW(window, message, wParam, lParam);
    }
    ListBoxState* state = QvexControlState<ListBoxState>(window);
    if (state == nullptr) return DefWindowProcW(window, message, wParam, lParam);
    bool handled;
    LRESULT result = CommonListMessage(state, message, wParam, lParam, &handled);
    if (handled) {
        if (message != LB_GETCOUNT && message != LB_GETCURSEL && message != LB_GETTEXT && message != LB_GETTEXTLEN &&
            message != LB_GETITEMDATA && message != LB_GETITEMHEIGHT)
            InvalidateRect(window, nullptr, TRUE);
        return result;
    }
    switch (message) {
    case WM_CREATE:
        if (StyleOf(window) & LBS_OWNERDRAWFIXED) {
            UINT width = 0;
            UINT height = QvexMeasureItem(window, ODT_LISTBOX, 0, kDefaultItemHeight, &width);
            if ((state = QvexControlState<ListBoxState>(window)) != nullptr) {
                state->itemHeight = height;
                // A multi-column list's columns are as wide as the owner measured
                // its items, as Windows takes them.
                if (StyleOf(window) & LBS_MULTICOLUMN) state->columnWidth = width;
            }
        }
        if ((state = QvexControlState<ListBoxState>(window)) != nullptr) FitToWholeRows(window, *state);
        return 0;
    case WM_SIZE:
        FitToWholeRows(window, *state);
        return 0;
    case LB_SETCURSEL:
        if (static_cast<INT>(wParam) == -1) {
            state->selected = -1;
            InvalidateRect(window, nullptr, TRUE);
            return LB_ERR;  // as Windows answers for a cleared selection
        }
        if (!ValidIndex(*state, wParam)) return LB_ERR;
        state->selected = static_cast<INT>(wParam);
        ShowItem(window, state, state->selected);
        InvalidateRect(window, nullptr, TRUE);
        return state->selected;
    case LB_GETTOPINDEX: return state->top;
    case LB_SETTOPINDEX:
        if (!ValidIndex(*state, wParam) && !(wParam == 0 && state->entries.empty())) return LB_ERR;
        // Scrolls until the entry is at the top or the last page is reached: no blank
        // rows below the last entry while entries above are out of view.
        state->top = std::min(static_cast<INT>(wParam), LastTop(window, *state));
        if ((StyleOf(window) & LBS_MULTICOLUMN) != 0) state->top -= state->top % RowsPerColumn(window, *state);
        InvalidateRect(window, nullptr, TRUE);
        return LB_OKAY;
    case LB_SETCOLUMNWIDTH:
        state->columnWidth = static_cast<UINT>(wParam);
        InvalidateRect(window, nullptr, TRUE);
        return 0;
    case LB_SETITEMHEIGHT:
        if (LOWORD(static_cast<ULONG_PTR>(lParam)) == 0 || LOWORD(static_cast<ULONG_PTR>(lParam)) > 255) return LB_ERR;
        state->itemHeight = LOWORD(static_cast<ULONG_PTR>(lParam));
        FitToWholeRows(window, *state);
        InvalidateRect(window, nullptr, TRUE);
        return LB_OKAY;
    case LB_GETITEMRECT:
        if (!ValidIndex(*state, wParam) || lParam == 0) return LB_ERR;
        *reinterpret_cast<RECT*>(lParam) = ItemRect(window, *state, static_cast<INT>(wParam));
        return TRUE;
    case LB_ITEMFROMPOINT: {
        bool outside;
        INT index = ItemFromPoint(window, *state, POINT{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)}, &outside);
        return MAKELONG(static_cast<WORD>(index), outside ? 1 : 0);
    }
    case WM_LBUTTONDOWN: {
        QvexTakeFocus(window);
        if ((state = QvexControlState<ListBoxState>(window)) == nullptr) return 0;
        bool outside;
        INT index = ItemFromPoint(window, *state, POINT{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)}, &outside);
        if (outside || (StyleOf(window) & LBS_NOSEL)) return 0;
        // The selection follows the press; the parent hears of it on the release.
        state->pressSelected = state->selected;
        state->tracking = true;
        state->selected = index;
        InvalidateRect(window, nullptr, TRUE);
        SetCapture(window);
        return 0;
    }
    case WM_LBUTTONUP:
        if (!state->tracking) return 0;
        state->tracking = false;
        if (GetCapture() == window) ReleaseCapture();
        if ((state = QvexControlState<ListBoxState>(window)) != nullptr && state->selected != state->pressSelected)
            NotifyList(window, LBN_SELCHANGE);
        return 0;
    case WM_LBUTTONDBLCLK: {
        bool outside;
        INT index = ItemFromPoint(window, *state, POINT{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)}, &outside);
        if (!outside) {
            UserSelect(window, state, index);
            NotifyList(window, LBN_DBLCLK);
        }
        return 0;
    }
    case WM_VSCROLL:
    case WM_HSCROLL: ScrollList(window, state, message == WM_HSCROLL, wParam); return 0;
    case WM_NCPAINT: PaintListFrame(window); return 0;
    case WM_NCHITTEST: return QvexFrameScrollHitTest(window, ScrolledEntries(window), wParam, lParam);
    case WM_NCLBUTTONDOWN: QvexTrackFrameScroll(window, wParam, lParam, ScrolledEntries); return 0;
    case WM_CAPTURECHANGED:
        if (state->tracking && reinterpret_cast<HWND>(lParam) != window) {
            state->tracking = false;
            if (state->selected != state->pressSelected) NotifyList(window, LBN_SELCHANGE);
        }
        return 0;
    case WM_KEYDOWN: {
        INT count = static_cast<INT>(state->entries.size());
        INT index = state->selected;
        INT page = RowsPerColumn(window, *state);
        // Left and right step a column in a multi-column list, a row in any other.
        const INT across = (StyleOf(window) & LBS_MULTICOLUMN) ? page : 1;
        switch (wParam) {
        case VK_UP: index = index < 0 ? 0 : index - 1; break;
        case VK_DOWN: index = index + 1; break;
        case VK_LEFT: index = index < 0 ? 0 : std::max(index - across, 0); break;
        case VK_RIGHT: index = index + across; break;
        case VK_HOME: index = 0; break;
        case VK_END: index = count - 1; break;
        case VK_PRIOR: index = std::max(index - page, 0); break;
        case VK_NEXT: index = index + page; break;
        default: return DefWindowProcW(window, message, wParam, lParam);
        }
        if (count > 0) UserSelect(window, state, std::clamp(index, 0, count - 1));
        return 0;
    }
    case WM_SETFOCUS:
        InvalidateRect(window, nullptr, FALSE);
        NotifyList(window, LBN_SETFOCUS);
        return 0;
    case WM_KILLFOCUS:
        InvalidateRect(window, nullptr, FALSE);
        NotifyList(window, LBN_KILLFOCUS);
        return 0;
    case WM_ENABLE: InvalidateRect(window, nullptr, TRUE); return 0;
    default:
        // WM_PAINT included: the drawing area paints the entries (or asks the
        // parent to, with WM_DRAWITEM) there.
        return DefWindowProcW(window, message, wParam, lParam);
    }
}

LRESULT QvexComboBoxProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    const QvexPlatformScope platformScope;
    if (message == WM_NCCREATE) {
        if (auto record = QvexFindWindow(window)) {
            auto state = std::make_unique<ComboState>();
            bool ownerDraw = (record->style & (CBS_OWNERDRAWFIXED | CBS_OWNERDRAWVARIABLE)) != 0;
            state->hasStrings = !ownerDraw || (record->style & CBS_HASSTRINGS);
            state->sorted = (record->style & CBS_SORT) != 0;
            state->droppedHeight = record->rect.bottom - record->rect.top;
            record->control = std::move(state);
        }
        return DefWindowProcW(window, message, wParam, lParam);
    }
    ComboState* state = QvexControlState<ComboState>(window);
    if (state == nullptr) return DefWindowProcW(window, message, wParam, lParam);
    bool handled;
    LRESULT result = CommonListMessage(state, message, wParam, lParam, &handled);
    if (handled) {
        if (result == LB_ERR) return CB_ERR;
        if (message == CB_DELETESTRING || message == CB_RESETCONTENT) InvalidateRect(window, nullptr, TRUE);
        return result;
    }
    switch (message) {
    case WM_CREATE: {
        // The window keeps the selection field's height; the height it was made
        // with is the open list's.
        UINT fieldItem = kDefaultItemHeight;
        if (StyleOf(window) & (CBS_OWNERDRAWFIXED | CBS_OWNERDRAWVARIABLE)) {
            fieldItem = QvexMeasureItem(window, ODT_COMBOBOX, static_cast<UINT>(-1), kDefaultItemHeight);
            UINT itemHeight = QvexMeasureItem(window, ODT_COMBOBOX, 0, kDefaultItemHeight);
            if ((state = QvexControlState<ComboState>(window)) == nullptr) return -1;
            state->itemHeight = itemHeight;
        }
        state->fieldHeight = static_cast<INT>(fieldItem) + kFieldPadding;
        RECT rect;
        GetWindowRect(window, &rect);
        SetWindowPos(window, nullptr, 0, 0, rect.right - rect.left, state->fieldHeight,
                     SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
        return 0;
    }
    case WM_GETTEXT:
    case WM_GETTEXTLENGTH:
        // A drop-down list's text is its selected entry's.
        if ((StyleOf(window) & 0x3) == CBS_DROPDOWNLIST) {
            std::u16string text = state->selected >= 0 && state->hasStrings ? state->entries[state->selected].text : u"";
            if (message == WM_GETTEXTLENGTH) return static_cast<LRESULT>(text.size());
            INT size = static_cast<INT>(wParam);
            if (lParam == 0 || size <= 0) return 0;
            INT count = std::min<INT>(static_cast<INT>(text.size()), size - 1);
            std::memcpy(reinterpret_cast<WCHAR*>(lParam), text.data(), count * sizeof(WCHAR));
            reinterpret_cast<WCHAR*>(lParam)[count] = 0;
            return count;
        }
        return DefWindowProcW(window, message, wParam, lParam);
    case CB_SETCURSEL:
        if (static_cast<INT>(wParam) == -1) {
            state->selected = -1;
            InvalidateRect(window, nullptr, TRUE);
            return CB_ERR;
        }
        if (!ValidIndex(*state, wParam)) return CB_ERR;
        state->selected = static_cast<INT>(wParam);
        InvalidateRect(window, nullptr, TRUE);
        return state->selected;
    case CB_SETITEMHEIGHT:
        if (LOWORD(static_cast<ULONG_PTR>(lParam)) == 0) return CB_ERR;
        if (static_cast<INT>(wParam) == -1) state->fieldHeight = LOWORD(static_cast<ULONG_PTR>(lParam)) + kFieldPadding;
        else state->itemHeight = LOWORD(static_cast<ULONG_PTR>(lParam));
        return CB_OKAY;
    case CB_SHOWDROPDOWN:
        // A program opening or closing the list is not the user's choice: silent.
        if (wParam && !state->dropped) {
            state->dropped = true;
            state->hot = state->selected;
        } else if (!wParam && state->dropped) {
            state->dropped = false;
            if (GetCapture() == window) ReleaseCapture();
        }
        InvalidateRect(window, nullptr, TRUE);
        return TRUE;
    case CB_GETDROPPEDSTATE: return state->dropped;
    case CB_GETTOPINDEX: return state->top;
    case CB_GETDROPPEDCONTROLRECT: {
        if (lParam == 0) return CB_ERR;
        RECT rect;
        GetWindowRect(window, &rect);
        rect.bottom = rect.top + std::max(state->droppedHeight, state->fieldHeight);
        *reinterpret_cast<RECT*>(lParam) = rect;
        return CB_OKAY;
    }
    case WM_LBUTTONDOWN:
    case WM_LBUTTONDBLCLK: {
        QvexTakeFocus(window);
        if ((state = QvexControlState<ComboState>(window)) == nullptr) return 0;
        if (!state->dropped) {
            OpenList(window, state);
            if ((state = QvexControlState<ComboState>(window)) != nullptr) state->openingPress = true;
            return 0;
        }
        RECT client;
        GetClientRect(window, &client);
        POINT point{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
        INT index = ComboItemAt(*state, point, client.right);
        if (index >= 0) state->hot = index;
        else CloseList(window, state, -1);  // a press on the field or outside closes it
        return 0;
    }
    case WM_MOUSEMOVE:
        if (state->dropped) {
            RECT client;
            GetClientRect(window, &client);
            INT index = ComboItemAt(*state, POINT{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)}, client.right);
            if (index >= 0) state->hot = index;
        }
        return 0;
    case WM_LBUTTONUP: {
        if (!state->dropped) return 0;
        RECT client;
        GetClientRect(window, &client);
        INT index = ComboItemAt(*state, POINT{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)}, client.right);
        if (state->openingPress && index < 0) {
            state->openingPress = false;  // the list stays open after the opening click
            return 0;
        }
        if (index >= 0) CloseList(window, state, index);
        return 0;
    }
    case WM_CAPTURECHANGED:
        if (state->dropped && reinterpret_cast<HWND>(lParam) != window) CloseList(window, state, -1);
        return 0;
    case WM_KEYDOWN: {
        INT count = static_cast<INT>(state->entries.size());
        if (wParam == VK_F4) {
            if (state->dropped) CloseList(window, state, -1);
            else OpenList(window, state);
            return 0;
        }
        if (state->dropped && (wParam == VK_RETURN || wParam == VK_ESCAPE)) {
            CloseList(window, state, wParam == VK_RETURN ? state->hot : -1);
            return 0;
        }
        INT index = state->dropped ? state->hot : state->selected;
        switch (wParam) {
        case VK_UP: index = index < 0 ? 0 : index - 1; break;
        case VK_DOWN: index = index + 1; break;
        case VK_HOME: index = 0; break;
        case VK_END: index = count - 1; break;
        default: return DefWindowProcW(window, message, wParam, lParam);
        }
        if (count == 0) return 0;
        index = std::clamp(index, 0, count - 1);
        if (state->dropped) {
            state->hot = index;
        } else if (index != state->selected) {
            state->selected = index;
            InvalidateRect(window, nullptr, TRUE);
            QvexNotifyParent(window, CBN_SELCHANGE);
        }
        return 0;
    }
    case WM_SETFOCUS:
        InvalidateRect(window, nullptr, FALSE);
        QvexNotifyParent(window, CBN_SETFOCUS);
        return 0;
    case WM_KILLFOCUS:
        if (state->dropped) CloseList(window, state, -1);
        InvalidateRect(window, nullptr, FALSE);
        QvexNotifyParent(window, CBN_KILLFOCUS);
        return 0;
    case WM_ENABLE: InvalidateRect(window, nullptr, TRUE); return 0;
    default:
        // WM_PAINT included: the drawing area paints the field and the open list.
        return DefWindowProcW(window, message, wParam, lParam);
    }
}

bool QvexComboItemPoint(HWND comboBox, INT index, POINT* point) {
    const QvexPlatformScope platformScope;
    ComboState* state = QvexControlState<ComboState>(comboBox);
    if (state == nullptr || !state->dropped || index < 0 || static_cast<size_t>(index) >= state->entries.size())
        return false;
    INT rows = VisibleRows(*state);
    if (index < state->top) state->top = index;  // the user scrolls the list
    else if (index >= state->top + rows) state->top = index - rows + 1;
    RECT client;
    GetClientRect(comboBox, &client);
    INT height = static_cast<INT>(state->itemHeight);
    *point = {client.right / 2, state->fieldHeight + (index - state->top) * height + height / 2};
    ClientToScreen(comboBox, point);
    return true;
}
