// The common controls the dialogs use: trackbar, tab control, tree view and list
// view, with their class names, messages, records and notifications.
#pragma once

#include <cstddef>

#include "platform/winuser.h"

// These stay macros so each use expands to a UTF-16 literal, which matches the 16-bit WCHAR and
// can be joined to a neighbouring literal.
#define TRACKBAR_CLASSW u"msctls_trackbar32"
#define WC_TABCONTROLW u"SysTabControl32"
#define WC_TREEVIEWW u"SysTreeView32"
#define WC_LISTVIEWW u"SysListView32"

// Trackbar messages and scroll codes (sent with WM_HSCROLL or WM_VSCROLL).
inline constexpr UINT TBM_GETPOS = WM_USER;
inline constexpr UINT TBM_GETRANGEMIN = WM_USER + 1;
inline constexpr UINT TBM_GETRANGEMAX = WM_USER + 2;
inline constexpr UINT TBM_SETPOS = WM_USER + 5;
inline constexpr UINT TBM_SETRANGE = WM_USER + 6;
inline constexpr UINT TBM_SETRANGEMIN = WM_USER + 7;
inline constexpr UINT TBM_SETRANGEMAX = WM_USER + 8;
inline constexpr UINT TBM_SETPAGESIZE = WM_USER + 21;
inline constexpr UINT TBM_GETPAGESIZE = WM_USER + 22;
inline constexpr UINT TBM_SETLINESIZE = WM_USER + 23;
inline constexpr UINT TBM_GETLINESIZE = WM_USER + 24;

// The codes have the same values as the SB_ scroll bar codes. They arrive in the low word of
// wParam, and the high word holds a position just for TB_THUMBPOSITION and TB_THUMBTRACK, so other
// codes need TBM_GETPOS.
inline constexpr UINT TB_LINEUP = 0;
inline constexpr UINT TB_LINEDOWN = 1;
inline constexpr UINT TB_PAGEUP = 2;
inline constexpr UINT TB_PAGEDOWN = 3;
inline constexpr UINT TB_THUMBPOSITION = 4;
inline constexpr UINT TB_THUMBTRACK = 5;
inline constexpr UINT TB_TOP = 6;
inline constexpr UINT TB_BOTTOM = 7;
inline constexpr UINT TB_ENDTRACK = 8;
// Zero cannot be tested with a bit mask: a trackbar is horizontal when TBS_VERT is clear.
inline constexpr DWORD TBS_HORZ = 0x0000;
inline constexpr DWORD TBS_VERT = 0x0002;

// Tab control messages, item record and notifications.
inline constexpr UINT TCM_FIRST = 0x1300;
inline constexpr UINT TCM_GETITEMCOUNT = TCM_FIRST + 4;
inline constexpr UINT TCM_DELETEITEM = TCM_FIRST + 8;
inline constexpr UINT TCM_DELETEALLITEMS = TCM_FIRST + 9;
inline constexpr UINT TCM_GETITEMRECT = TCM_FIRST + 10;
inline constexpr UINT TCM_GETCURSEL = TCM_FIRST + 11;
inline constexpr UINT TCM_SETCURSEL = TCM_FIRST + 12;
inline constexpr UINT TCM_ADJUSTRECT = TCM_FIRST + 40;
inline constexpr UINT TCM_GETROWCOUNT = TCM_FIRST + 44;
inline constexpr UINT TCM_GETITEMW = TCM_FIRST + 60;
inline constexpr UINT TCM_SETITEMW = TCM_FIRST + 61;
inline constexpr UINT TCM_INSERTITEMW = TCM_FIRST + 62;

// Mask bits differ between the controls: the parameter bit is 0x0008 here but 0x0004 in TVIF_PARAM
// and LVIF_PARAM, so flags of one family must not go into another's record.
inline constexpr UINT TCIF_TEXT = 0x0001;
inline constexpr UINT TCIF_IMAGE = 0x0002;
inline constexpr UINT TCIF_PARAM = 0x0008;
inline constexpr UINT TCIF_STATE = 0x0010;
inline constexpr INT TCN_FIRST = -550;
// Notification codes are negative, while the Windows NMHDR carries its code unsigned: -551 arrives
// there as 0xFFFFFDD9, so comparisons need a cast to one signedness.
inline constexpr INT TCN_SELCHANGE = TCN_FIRST - 1;
// Sent before the selection moves, when an answer of TRUE keeps the old tab; TCN_SELCHANGE follows
// once it has moved.
inline constexpr INT TCN_SELCHANGING = TCN_FIRST - 2;

// The mask selects the fields that count. cchTextMax is the capacity of pszText in characters when
// text is read back, and is not needed when text is set.
struct TCITEMW {
    UINT mask;
    DWORD dwState;
    DWORD dwStateMask;
    LPWSTR pszText;
    INT cchTextMax;
    INT iImage;
    LPARAM lParam;
};
// The asserts pin the 64-bit layout: three 4-byte fields end at 12, and 4 bytes of padding align
// pszText to 16. Reordering or resizing a field stops the build.
static_assert(sizeof(TCITEMW) == 40);
static_assert(offsetof(TCITEMW, pszText) == 16);
static_assert(offsetof(TCITEMW, cchTextMax) == 24);
static_assert(offsetof(TCITEMW, lParam) == 32);

// Tree view messages, records and item relations.
struct TreeItem;
using HTREEITEM = TreeItem*;
// Marker values, not addresses of items: compare against them before following a handle. The
// negative number widens to pointer size, so TVI_ROOT is 0xFFFFFFFFFFFF0000 on 64 bits. TVI_ROOT
// goes in hParent, the other two in hInsertAfter. A reinterpret_cast is no constant expression,
// which rules out constexpr here.
#define TVI_ROOT (reinterpret_cast<HTREEITEM>(static_cast<ULONG_PTR>(-0x10000)))
#define TVI_FIRST (reinterpret_cast<HTREEITEM>(static_cast<ULONG_PTR>(-0x0FFFF)))
#define TVI_LAST (reinterpret_cast<HTREEITEM>(static_cast<ULONG_PTR>(-0x0FFFE)))

// A tree view without scroll bars of its own.
inline constexpr DWORD TVS_NOSCROLL = 0x2000;
inline constexpr UINT TV_FIRST = 0x1100;
inline constexpr UINT TVM_DELETEITEM = TV_FIRST + 1;
inline constexpr UINT TVM_GETCOUNT = TV_FIRST + 5;
inline constexpr UINT TVM_GETNEXTITEM = TV_FIRST + 10;
inline constexpr UINT TVM_SELECTITEM = TV_FIRST + 11;
inline constexpr UINT TVM_GETVISIBLECOUNT = TV_FIRST + 16;
inline constexpr UINT TVM_ENSUREVISIBLE = TV_FIRST + 20;
inline constexpr UINT TVM_INSERTITEMW = TV_FIRST + 50;
inline constexpr UINT TVM_GETITEMW = TV_FIRST + 62;
inline constexpr UINT TVM_SETITEMW = TV_FIRST + 63;

// Relations are plain numbers, not bits, so compare them for equality: TVGN_PARENT (3) is not
// TVGN_NEXT combined with TVGN_PREVIOUS.
inline constexpr UINT TVGN_ROOT = 0x0000;
inline constexpr UINT TVGN_NEXT = 0x0001;
inline constexpr UINT TVGN_PREVIOUS = 0x0002;
inline constexpr UINT TVGN_PARENT = 0x0003;
inline constexpr UINT TVGN_CHILD = 0x0004;
inline constexpr UINT TVGN_FIRSTVISIBLE = 0x0005;
inline constexpr UINT TVGN_NEXTVISIBLE = 0x0006;
inline constexpr UINT TVGN_PREVIOUSVISIBLE = 0x0007;
// The selected item. TVM_GETNEXTITEM finds it with this code, and TVM_SELECTITEM takes the same
// code to move the selection.
inline constexpr UINT TVGN_CARET = 0x0009;

inline constexpr UINT TVIF_TEXT = 0x0001;
inline constexpr UINT TVIF_IMAGE = 0x0002;
inline constexpr UINT TVIF_PARAM = 0x0004;
inline constexpr UINT TVIF_STATE = 0x0008;
inline constexpr UINT TVIF_HANDLE = 0x0010;
inline constexpr UINT TVIF_SELECTEDIMAGE = 0x0020;
inline constexpr UINT TVIF_CHILDREN = 0x0040;

struct TVITEMW {
    UINT mask;
    HTREEITEM hItem;
    UINT state;
    UINT stateMask;
    LPWSTR pszText;
    INT cchTextMax;
    INT iImage;
    INT iSelectedImage;
    INT cChildren;
    LPARAM lParam;
};
// The pointer-sized hItem must start on a multiple of 8, so 4 bytes of padding follow mask; the
// four INTs after pszText then fill 32 to 48, where lParam begins.
static_assert(sizeof(TVITEMW) == 56);
static_assert(offsetof(TVITEMW, hItem) == 8);
static_assert(offsetof(TVITEMW, pszText) == 24);
static_assert(offsetof(TVITEMW, cChildren) == 44);
static_assert(offsetof(TVITEMW, lParam) == 48);

// The union is 80 bytes although TVITEMW takes 56, so the record is 16 + 80 = 96 bytes; without
// itemex it would shrink to 72.
struct TVINSERTSTRUCTW {
    HTREEITEM hParent;
    HTREEITEM hInsertAfter;
    union {
        TVITEMW item;
        BYTE itemex[80];  // the extended item record the union is sized by
    };
};
static_assert(sizeof(TVINSERTSTRUCTW) == 96);
static_assert(offsetof(TVINSERTSTRUCTW, item) == 16);

// List view: styles, messages, the item and column records and the change notification.
inline constexpr DWORD LVS_REPORT = 0x0001;
inline constexpr DWORD LVS_SINGLESEL = 0x0004;
inline constexpr DWORD LVS_SHOWSELALWAYS = 0x0008;
inline constexpr DWORD LVS_OWNERDRAWFIXED = 0x0400;
inline constexpr DWORD LVS_NOCOLUMNHEADER = 0x4000;

inline constexpr UINT LVM_FIRST = 0x1000;
inline constexpr UINT LVM_GETITEMCOUNT = LVM_FIRST + 4;
inline constexpr UINT LVM_DELETEITEM = LVM_FIRST + 8;
inline constexpr UINT LVM_DELETEALLITEMS = LVM_FIRST + 9;
inline constexpr UINT LVM_GETNEXTITEM = LVM_FIRST + 12;
inline constexpr UINT LVM_GETITEMRECT = LVM_FIRST + 14;
inline constexpr UINT LVM_GETCOLUMNWIDTH = LVM_FIRST + 29;
inline constexpr UINT LVM_SETCOLUMNWIDTH = LVM_FIRST + 30;
inline constexpr UINT LVM_SETITEMSTATE = LVM_FIRST + 43;
inline constexpr UINT LVM_GETITEMSTATE = LVM_FIRST + 44;
inline constexpr UINT LVM_GETITEMW = LVM_FIRST + 75;
inline constexpr UINT LVM_SETITEMW = LVM_FIRST + 76;
inline constexpr UINT LVM_INSERTITEMW = LVM_FIRST + 77;
inline constexpr UINT LVM_INSERTCOLUMNW = LVM_FIRST + 97;
inline constexpr UINT LVM_GETITEMTEXTW = LVM_FIRST + 115;

inline constexpr UINT LVIF_TEXT = 0x0001;
inline constexpr UINT LVIF_IMAGE = 0x0002;
inline constexpr UINT LVIF_PARAM = 0x0004;
inline constexpr UINT LVIF_STATE = 0x0008;
inline constexpr UINT LVIS_FOCUSED = 0x0001;
inline constexpr UINT LVIS_SELECTED = 0x0002;
// Zero means no filter. The two filters below share their values with LVIS_FOCUSED and
// LVIS_SELECTED.
inline constexpr UINT LVNI_ALL = 0x0000;
inline constexpr UINT LVNI_FOCUSED = 0x0001;
inline constexpr UINT LVNI_SELECTED = 0x0002;
inline constexpr UINT LVCF_FMT = 0x0001;
inline constexpr UINT LVCF_WIDTH = 0x0002;
inline constexpr UINT LVCF_TEXT = 0x0004;
inline constexpr UINT LVCF_SUBITEM = 0x0008;
// LVM_GETITEMRECT takes this code in the left field of the very RECT it fills, so set it before
// each call.
inline constexpr INT LVIR_BOUNDS = 0;
inline constexpr UINT ODT_LISTVIEW = 102;

// iSubItem 0 addresses the item itself and higher numbers its further columns. When state is set,
// just the bits named in stateMask change, so selecting an item needs LVIS_SELECTED in both
// fields.
struct LVITEMW {
    UINT mask;
    INT iItem;
    INT iSubItem;
    UINT state;
    UINT stateMask;
    LPWSTR pszText;
    INT cchTextMax;
    INT iImage;
    LPARAM lParam;
    INT iIndent;
    INT iGroupId;
    UINT cColumns;
    UINT* puColumns;
    INT* piColFmt;
    INT iGroup;
};
static_assert(sizeof(LVITEMW) == 88);
static_assert(offsetof(LVITEMW, pszText) == 24);
static_assert(offsetof(LVITEMW, lParam) == 40);

struct LVCOLUMNW {
    UINT mask;
    INT fmt;
    INT cx;
    LPWSTR pszText;
    INT cchTextMax;
    INT iSubItem;
    INT iImage;
    INT iOrder;
    INT cxMin;
    INT cxDefault;
    INT cxIdeal;
};
// The seven INTs after pszText end at 52; tail padding to the 8-byte alignment of the pointer
// makes 56.
static_assert(sizeof(LVCOLUMNW) == 56);
static_assert(offsetof(LVCOLUMNW, pszText) == 16);

inline constexpr INT LVN_FIRST = -100;
inline constexpr INT LVN_ITEMCHANGING = LVN_FIRST - 0;
inline constexpr INT LVN_ITEMCHANGED = LVN_FIRST - 1;

// hdr comes first so that the WM_NOTIFY lParam can be read as an NMHDR; check its code before
// casting to this record. An item has just become selected when LVIS_SELECTED is set in uNewState
// and clear in uOldState.
struct NMLISTVIEW {
    NMHDR hdr;
    INT iItem;
    INT iSubItem;
    UINT uNewState;
    UINT uOldState;
    UINT uChanged;
    POINT ptAction;
    LPARAM lParam;
};
// The five 4-byte fields from 24 end at 44 and ptAction at 52, so 4 bytes of padding put lParam at
// 56.
static_assert(sizeof(NMLISTVIEW) == 64);
static_assert(offsetof(NMLISTVIEW, iItem) == 24);
static_assert(offsetof(NMLISTVIEW, lParam) == 56);
