// The common controls the dialogs use: trackbar, tab control and tree view, with
// their class names, messages, records and notifications.
#pragma once

#include <cstddef>

#include "platform/winuser.h"

#define TRACKBAR_CLASSW u"msctls_trackbar32"
#define WC_TABCONTROLW u"SysTabControl32"
#define WC_TREEVIEWW u"SysTreeView32"

// Trackbar messages and scroll codes (sent with WM_HSCROLL or WM_VSCROLL).
enum : UINT {
    TBM_GETPOS = WM_USER,
    TBM_GETRANGEMIN = WM_USER + 1,
    TBM_GETRANGEMAX = WM_USER + 2,
    TBM_SETPOS = WM_USER + 5,
    TBM_SETRANGE = WM_USER + 6,
    TBM_SETRANGEMIN = WM_USER + 7,
    TBM_SETRANGEMAX = WM_USER + 8,
    TBM_SETPAGESIZE = WM_USER + 21,
    TBM_GETPAGESIZE = WM_USER + 22,
    TBM_SETLINESIZE = WM_USER + 23,
    TBM_GETLINESIZE = WM_USER + 24,

    TB_LINEUP = 0,
    TB_LINEDOWN = 1,
    TB_PAGEUP = 2,
    TB_PAGEDOWN = 3,
    TB_THUMBPOSITION = 4,
    TB_THUMBTRACK = 5,
    TB_TOP = 6,
    TB_BOTTOM = 7,
    TB_ENDTRACK = 8,
};
enum : DWORD {
    TBS_HORZ = 0x0000,
    TBS_VERT = 0x0002,
};

// Tab control messages, item record and notifications.
enum : UINT {
    TCM_FIRST = 0x1300,
    TCM_GETITEMCOUNT = TCM_FIRST + 4,
    TCM_DELETEITEM = TCM_FIRST + 8,
    TCM_DELETEALLITEMS = TCM_FIRST + 9,
    TCM_GETITEMRECT = TCM_FIRST + 10,
    TCM_GETCURSEL = TCM_FIRST + 11,
    TCM_SETCURSEL = TCM_FIRST + 12,
    TCM_GETITEMW = TCM_FIRST + 60,
    TCM_SETITEMW = TCM_FIRST + 61,
    TCM_INSERTITEMW = TCM_FIRST + 62,

    TCIF_TEXT = 0x0001,
    TCIF_IMAGE = 0x0002,
    TCIF_PARAM = 0x0008,
    TCIF_STATE = 0x0010,
};
enum : INT {
    TCN_FIRST = -550,
    TCN_SELCHANGE = TCN_FIRST - 1,
    TCN_SELCHANGING = TCN_FIRST - 2,
};

struct TCITEMW {
    UINT mask;
    DWORD dwState;
    DWORD dwStateMask;
    LPWSTR pszText;
    INT cchTextMax;
    INT iImage;
    LPARAM lParam;
};
static_assert(sizeof(TCITEMW) == 40);
static_assert(offsetof(TCITEMW, pszText) == 16);
static_assert(offsetof(TCITEMW, cchTextMax) == 24);
static_assert(offsetof(TCITEMW, lParam) == 32);

// Tree view messages, records and item relations.
struct TreeItem;
using HTREEITEM = TreeItem*;
#define TVI_ROOT (reinterpret_cast<HTREEITEM>(static_cast<ULONG_PTR>(-0x10000)))
#define TVI_FIRST (reinterpret_cast<HTREEITEM>(static_cast<ULONG_PTR>(-0x0FFFF)))
#define TVI_LAST (reinterpret_cast<HTREEITEM>(static_cast<ULONG_PTR>(-0x0FFFE)))

enum : UINT {
    TV_FIRST = 0x1100,
    TVM_DELETEITEM = TV_FIRST + 1,
    TVM_GETCOUNT = TV_FIRST + 5,
    TVM_GETNEXTITEM = TV_FIRST + 10,
    TVM_SELECTITEM = TV_FIRST + 11,
    TVM_INSERTITEMW = TV_FIRST + 50,
    TVM_GETITEMW = TV_FIRST + 62,
    TVM_SETITEMW = TV_FIRST + 63,

    TVGN_ROOT = 0x0000,
    TVGN_NEXT = 0x0001,
    TVGN_PREVIOUS = 0x0002,
    TVGN_PARENT = 0x0003,
    TVGN_CHILD = 0x0004,
    TVGN_CARET = 0x0009,

    TVIF_TEXT = 0x0001,
    TVIF_IMAGE = 0x0002,
    TVIF_PARAM = 0x0004,
    TVIF_STATE = 0x0008,
    TVIF_HANDLE = 0x0010,
    TVIF_SELECTEDIMAGE = 0x0020,
    TVIF_CHILDREN = 0x0040,
};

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
static_assert(sizeof(TVITEMW) == 56);
static_assert(offsetof(TVITEMW, hItem) == 8);
static_assert(offsetof(TVITEMW, pszText) == 24);
static_assert(offsetof(TVITEMW, cChildren) == 44);
static_assert(offsetof(TVITEMW, lParam) == 48);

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
