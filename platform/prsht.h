// Property sheets of the stand-in: pages from the resource libraries' templates in a
// sheet with a tab control and the OK, Cancel, Apply and Help buttons, the page
// notifications and the sheet messages the driver uses. The sheet's modal loop is
// answered by the scripted responder (default: OK).
#pragma once

#include <cstddef>

#include "platform/dialogs.h"

struct PropSheetPage;
using HPROPSHEETPAGE = PropSheetPage*;
struct PROPSHEETPAGEW;
using LPFNPSPCALLBACKW = UINT (*)(HWND, UINT, PROPSHEETPAGEW*);
using PFNPROPSHEETCALLBACK = INT (*)(HWND, UINT, LPARAM);

struct PROPSHEETPAGEW {
    DWORD dwSize;
    DWORD dwFlags;
    HINSTANCE hInstance;
    LPCWSTR pszTemplate;
    HICON hIcon;
    LPCWSTR pszTitle;
    DLGPROC pfnDlgProc;
    LPARAM lParam;
    LPFNPSPCALLBACKW pfnCallback;
    UINT* pcRefParent;
    LPCWSTR pszHeaderTitle;
    LPCWSTR pszHeaderSubTitle;
    HANDLE hActCtx;
};
static_assert(sizeof(PROPSHEETPAGEW) == 96);
static_assert(offsetof(PROPSHEETPAGEW, hInstance) == 8);
static_assert(offsetof(PROPSHEETPAGEW, pszTemplate) == 16);
static_assert(offsetof(PROPSHEETPAGEW, hIcon) == 24);
static_assert(offsetof(PROPSHEETPAGEW, pszTitle) == 32);
static_assert(offsetof(PROPSHEETPAGEW, pfnDlgProc) == 40);
static_assert(offsetof(PROPSHEETPAGEW, lParam) == 48);

struct PROPSHEETHEADERW {
    DWORD dwSize;
    DWORD dwFlags;
    HWND hwndParent;
    HINSTANCE hInstance;
    HICON hIcon;
    LPCWSTR pszCaption;
    UINT nPages;
    union {
        UINT nStartPage;
        LPCWSTR pStartPage;
    };
    union {
        const PROPSHEETPAGEW* ppsp;
        HPROPSHEETPAGE* phpage;
    };
    PFNPROPSHEETCALLBACK pfnCallback;
    HANDLE hbmWatermark;
    HANDLE hplWatermark;
    HANDLE hbmHeader;
};
static_assert(sizeof(PROPSHEETHEADERW) == 96);
static_assert(offsetof(PROPSHEETHEADERW, hwndParent) == 8);
static_assert(offsetof(PROPSHEETHEADERW, pszCaption) == 32);
static_assert(offsetof(PROPSHEETHEADERW, nPages) == 40);
static_assert(offsetof(PROPSHEETHEADERW, nStartPage) == 48);
static_assert(offsetof(PROPSHEETHEADERW, ppsp) == 56);
static_assert(offsetof(PROPSHEETHEADERW, pfnCallback) == 64);

// The WM_NOTIFY record of the page notifications; lParam is TRUE in PSN_APPLY when
// the sheet closes (OK) and FALSE for Apply.
struct PSHNOTIFY {
    NMHDR hdr;
    LPARAM lParam;
};
static_assert(sizeof(PSHNOTIFY) == 32);

inline constexpr DWORD PSP_DEFAULT = 0x0000;
inline constexpr DWORD PSP_USETITLE = 0x0008;
inline constexpr DWORD PSP_HASHELP = 0x0020;

inline constexpr DWORD PSH_PROPTITLE = 0x00000001;
inline constexpr DWORD PSH_PROPSHEETPAGE = 0x00000008;
inline constexpr DWORD PSH_NOAPPLYNOW = 0x00000080;
inline constexpr DWORD PSH_HASHELP = 0x00000200;
inline constexpr DWORD PSH_MODELESS = 0x00000400;
inline constexpr DWORD PSH_NOCONTEXTHELP = 0x02000000;

inline constexpr UINT PSN_FIRST = static_cast<UINT>(-200);
inline constexpr UINT PSN_SETACTIVE = PSN_FIRST - 0;
inline constexpr UINT PSN_KILLACTIVE = PSN_FIRST - 1;
inline constexpr UINT PSN_APPLY = PSN_FIRST - 2;
inline constexpr UINT PSN_RESET = PSN_FIRST - 3;
inline constexpr UINT PSN_HELP = PSN_FIRST - 5;
inline constexpr UINT PSN_QUERYCANCEL = PSN_FIRST - 9;

inline constexpr LRESULT PSNRET_NOERROR = 0;
inline constexpr LRESULT PSNRET_INVALID = 1;
inline constexpr LRESULT PSNRET_INVALID_NOCHANGEPAGE = 2;

inline constexpr UINT PSM_SETCURSEL = WM_USER + 101;
inline constexpr UINT PSM_CHANGED = WM_USER + 104;
inline constexpr UINT PSM_UNCHANGED = WM_USER + 109;
inline constexpr UINT PSM_APPLY = WM_USER + 110;
inline constexpr UINT PSM_PRESSBUTTON = WM_USER + 113;
inline constexpr UINT PSM_GETTABCONTROL = WM_USER + 116;
inline constexpr UINT PSM_GETCURRENTPAGEHWND = WM_USER + 118;
inline constexpr UINT PSM_IDTOINDEX = WM_USER + 133;
static_assert(PSM_CHANGED == 0x468 && PSM_UNCHANGED == 0x46D && PSM_PRESSBUTTON == 0x471 &&
              PSM_GETCURRENTPAGEHWND == 0x476 && PSM_IDTOINDEX == 0x485);

inline constexpr WPARAM PSBTN_OK = 3;
inline constexpr WPARAM PSBTN_APPLYNOW = 4;
inline constexpr WPARAM PSBTN_CANCEL = 5;
inline constexpr WPARAM PSBTN_HELP = 6;

// Control ids of the sheet's own children.
inline constexpr INT IDC_SHEET_TAB = 0x3020;
inline constexpr INT IDC_SHEET_APPLY = 0x3021;

// CreatePropertySheetPageW: a page handle holding a copy of the record (dwSize
// bytes, at least up to lParam); null with ERROR_INVALID_PARAMETER.
HPROPSHEETPAGE CreatePropertySheetPageW(const PROPSHEETPAGEW* page);
// DestroyPropertySheetPage: frees a page a sheet has not taken.
BOOL DestroyPropertySheetPage(HPROPSHEETPAGE page);
// Test hook: the record a live page handle holds, or null.
const PROPSHEETPAGEW* QvexPropertySheetPageRecord(HPROPSHEETPAGE page);
// PropertySheetW: runs the sheet modally: the start page is made at once, every
// other page when first shown (WM_INITDIALOG with its page record). OK sends
// PSN_KILLACTIVE to the shown page and PSN_APPLY to every page made; an answer of
// PSNRET_INVALID_NOCHANGEPAGE keeps the sheet open on that page. Cancel sends
// PSN_RESET. Answers 1 after OK, 0 after Cancel, -1 when the sheet cannot be made.
// The pages given are destroyed with the sheet.
INT_PTR PropertySheetW(const PROPSHEETHEADERW* header);
