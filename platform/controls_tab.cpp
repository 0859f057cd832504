// The tab common control: rows of tabs with texts and item data and one
// selected tab. A press on another tab asks the parent first (TCN_SELCHANGING,
// which may refuse) and then tells it (TCN_SELCHANGE); TCM_SETCURSEL is silent.
// TCM_ADJUSTRECT maps between the control's rectangle and its display area.

#include <algorithm>
#include <cstring>

#include "platform/allocation_scope.h"
#include "platform/commctrl.h"
#include "platform/gdi_internal.h"
#include "platform/window_table.h"

namespace {

constexpr INT kTabHeight = 20;
constexpr INT kTabPadding = 12;
constexpr INT kPaneBorder = 4;  // between the pane's edge and its display area

struct Tab {
    std::u16string text;
    LPARAM param = 0;
    INT image = -1;
    DWORD state = 0;
};

struct TabState : ControlState {
    std::vector<Tab> tabs;
    INT selected = -1;
};

// The widths of the tabs: each its text in the control's font, and the padding.
std::vector<INT> TabWidths(HWND window, const TabState& state) {
    std::vector<INT> widths;
    HDC dc = CreateCompatibleDC(nullptr);
    HGDIOBJ old = SelectObject(dc, QvexWindowFont(window));
    for (const Tab& tab : state.tabs) {
        SIZE extent{};
        GetTextExtentPoint32W(dc, tab.text.c_str(), static_cast<INT>(tab.text.size()), &extent);
        widths.push_back(kTabPadding + extent.cx);
    }
    SelectObject(dc, old);
    DeleteDC(dc);
    return widths;
}

// Tabs that do not fit beside each other on the control's width wrap onto further
// rows, each row stretched to the full width; the row of the selected tab lies next
// to the display area and the others rotate above it, as a property sheet's do.
struct TabLayout {
    std::vector<INT> row;    // of each tab, in wrapping order
    std::vector<INT> left;   // of each tab within its row, stretched
    std::vector<INT> right;
    INT rows = 1;
};

TabLayout LayOutTabs(HWND window, const TabState& state, INT width) {
    TabLayout layout;
    const std::vector<INT> widths = TabWidths(window, state);
    const size_t count = state.tabs.size();
    layout.row.assign(count, 0);
    layout.left.assign(count, 0);
    layout.right.assign(count, 0);
    const INT room = std::max(width - 4, 1);
    INT x = 0, row = 0;
    for (size_t i = 0; i < count; ++i) {
        const INT w = widths[i];
        if (x > 0 && x + w > room) {
            ++row;
            x = 0;
        }
        layout.row[i] = row;
        layout.left[i] = x;
        x += w;
        layout.right[i] = x;
    }
    layout.rows = row + 1;
    if (layout.rows == 1) return layout;
    // Stretch each row to the full width, spreading the rest over its tabs.
    for (INT r = 0; r < layout.rows; ++r) {
        size_t first = count, last = 0;
        for (size_t i = 0; i < count; ++i)
            if (layout.row[i] == r) first = std::min(first, i), last = i;
        if (first == count) continue;
        const INT used = layout.right[last], tabs = static_cast<INT>(last - first + 1);
        const INT extra = std::max(room - used, 0);
        INT shift = 0;
        for (size_t i = first; i <= last; ++i) {
            const INT k = static_cast<INT>(i - first);
            const INT grow = extra * (k + 1) / tabs - extra * k / tabs;
            layout.left[i] += shift;
            shift += grow;
            layout.right[i] += shift;
        }
    }
    return layout;
}

INT ClientWidth(HWND window) {
    RECT client{};
    GetClientRect(window, &client);
    return client.right - client.left;
}

RECT TabRect(HWND window, const TabState& state, INT index) {
    const TabLayout layout = LayOutTabs(window, state, ClientWidth(window));
    const INT selectedRow = state.selected >= 0 ? layout.row[static_cast<size_t>(state.selected)] : layout.rows - 1;
    // The selected row comes last (next to the display area), the others after it in turn.
    const INT shown = (layout.row[static_cast<size_t>(index)] - selectedRow - 1 + 2 * layout.rows) % layout.rows;
    const INT top = 2 + shown * kTabHeight;
    return {2 + layout.left[static_cast<size_t>(index)], top, 2 + layout.right[static_cast<size_t>(index)],
            top + kTabHeight};
}

// Sends a WM_NOTIFY with `code` to the parent; answers the parent's answer.
LRESULT NotifyParent(HWND window, INT code) {
    HWND parent = GetParent(window);
    if (parent == nullptr) return 0;
    NMHDR header{window, static_cast<UINT_PTR>(GetDlgCtrlID(window)), static_cast<UINT>(code)};
    return SendMessageW(parent, WM_NOTIFY, header.idFrom, reinterpret_cast<LPARAM>(&header));
}

// The user picks tab `index`: the parent may refuse, else it hears of the change.
void UserSelect(HWND window, INT index) {
    TabState* state = QvexControlState<TabState>(window);
    if (state == nullptr || index < 0 || static_cast<size_t>(index) >= state->tabs.size() || index == state->selected)
        return;
    if (NotifyParent(window, TCN_SELCHANGING)) return;
    if ((state = QvexControlState<TabState>(window)) == nullptr || static_cast<size_t>(index) >= state->tabs.size()) return;
    state->selected = index;
    InvalidateRect(window, nullptr, TRUE);
    NotifyParent(window, TCN_SELCHANGE);
}

void ReadItem(const Tab& tab, TCITEMW* item) {
    if ((item->mask & TCIF_TEXT) && item->pszText != nullptr && item->cchTextMax > 0) {
        size_t count = std::min<size_t>(tab.text.size(), static_cast<size_t>(item->cchTextMax - 1));
        std::memcpy(item->pszText, tab.text.data(), count * sizeof(WCHAR));
        item->pszText[count] = 0;
    }
    if (item->mask & TCIF_PARAM) item->lParam = tab.param;
    if (item->mask & TCIF_IMAGE) item->iImage = tab.image;
    if (item->mask & TCIF_STATE) item->dwState = tab.state & item->dwStateMask;
}

void WriteItem(Tab* tab, const TCITEMW& item) {
    if (item.mask & TCIF_TEXT) tab->text = item.pszText ? std::u16string(item.pszText) : std::u16string();
    if (item.mask & TCIF_PARAM) tab->param = item.lParam;
    if (item.mask & TCIF_IMAGE) tab->image = item.iImage;
    if (item.mask & TCIF_STATE) tab->state = (tab->state & ~item.dwStateMask) | (item.dwState & item.dwStateMask);
}

}  // namespace

LRESULT QvexTabControlProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    const QvexPlatformScope platformScope;
    if (message == WM_NCCREATE) {
        QvexAttachControl<TabState>(window);
        return DefWindowProcW(window, message, wParam, lParam);
    }
    TabState* state = QvexControlState<TabState>(window);
    if (state == nullptr) return DefWindowProcW(window, message, wParam, lParam);
    INT count = static_cast<INT>(state->tabs.size());
    INT index = static_cast<INT>(wParam);
    switch (message) {
    case TCM_INSERTITEMW: {
        auto* item = reinterpret_cast<const TCITEMW*>(lParam);
        if (item == nullptr || index < 0) return -1;
        index = std::min(index, count);
        Tab tab;
        WriteItem(&tab, *item);
        state->tabs.insert(state->tabs.begin() + index, tab);
        // The first tab becomes the selected one; later ones keep the selection.
        if (state->selected < 0) state->selected = 0;
        else if (index <= state->selected) ++state->selected;
        InvalidateRect(window, nullptr, TRUE);
        return index;
    }
    case TCM_GETITEMCOUNT: return count;
    case TCM_GETROWCOUNT: return LayOutTabs(window, *state, ClientWidth(window)).rows;
    case TCM_GETCURSEL: return state->selected;
    case TCM_SETCURSEL: {
        if (index < 0 || index >= count) return -1;
        INT old = state->selected;
        state->selected = index;
        InvalidateRect(window, nullptr, TRUE);
        return old;
    }
    case TCM_DELETEITEM:
        if (index < 0 || index >= count) return FALSE;
        state->tabs.erase(state->tabs.begin() + index);
        if (state->selected == index) state->selected = -1;
        else if (state->selected > index) --state->selected;
        InvalidateRect(window, nullptr, TRUE);
        return TRUE;
    case TCM_DELETEALLITEMS:
        state->tabs.clear();
        state->selected = -1;
        InvalidateRect(window, nullptr, TRUE);
        return TRUE;
    case TCM_GETITEMW:
        if (index < 0 || index >= count || lParam == 0) return FALSE;
        ReadItem(state->tabs[index], reinterpret_cast<TCITEMW*>(lParam));
        return TRUE;
    case TCM_SETITEMW:
        if (index < 0 || index >= count || lParam == 0) return FALSE;
        WriteItem(&state->tabs[index], *reinterpret_cast<const TCITEMW*>(lParam));
        InvalidateRect(window, nullptr, TRUE);
        return TRUE;
    case TCM_ADJUSTRECT: {
        // The display area lies inside the pane's border, below the row of tabs:
        // FALSE turns a window rectangle into it, TRUE the display area back.
        auto* rect = reinterpret_cast<RECT*>(lParam);
        if (rect == nullptr) return 0;
        INT sign = wParam ? -1 : 1;
        rect->left += sign * kPaneBorder;
        rect->top += sign * (2 + LayOutTabs(window, *state, ClientWidth(window)).rows * kTabHeight + kPaneBorder);
        rect->right -= sign * kPaneBorder;
        rect->bottom -= sign * kPaneBorder;
        return 0;
    }
    case TCM_GETITEMRECT:
        if (index < 0 || index >= count || lParam == 0) return FALSE;
        *reinterpret_cast<RECT*>(lParam) = TabRect(window, *state, index);
        return TRUE;
    case WM_LBUTTONDOWN: {
        POINT point{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
        for (INT i = 0; i < count; ++i) {
            RECT rect = TabRect(window, *state, i);
            if (PtInRect(&rect, point)) {
                UserSelect(window, i);
                break;
            }
        }
        return 0;
    }
    case WM_KEYDOWN:
        if (wParam == VK_LEFT) UserSelect(window, state->selected - 1);
        else if (wParam == VK_RIGHT) UserSelect(window, state->selected + 1);
        else return DefWindowProcW(window, message, wParam, lParam);
        return 0;
    default:
        // WM_PAINT included: the drawing area paints the tabs there.
        return DefWindowProcW(window, message, wParam, lParam);
    }
}
