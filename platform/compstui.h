// The common property-sheet library's stand-in ("compstui.dll", loaded by name): it
// asks a page function for its pages (reasons 0 and 1), shows them as one property
// sheet, tells the function the sheet is gone (reason 2) and hands the result the
// function left back to the caller.
#pragma once

#include <cstddef>

#include "platform/prsht.h"

using PFNCOMPROPSHEET = LONG_PTR (*)(HANDLE sheet, UINT function, LPARAM lParam1, LPARAM lParam2);

struct PROPSHEETUI_INFO {
    WORD cbSize;
    WORD Version;
    WORD Flags;
    WORD Reason;
    HANDLE hComPropSheet;
    PFNCOMPROPSHEET pfnComPropSheet;
    LPARAM lParamInit;
    ULONG_PTR UserData;
    ULONG_PTR Result;
};
static_assert(sizeof(PROPSHEETUI_INFO) == 48);
static_assert(offsetof(PROPSHEETUI_INFO, Reason) == 6);
static_assert(offsetof(PROPSHEETUI_INFO, hComPropSheet) == 8);
static_assert(offsetof(PROPSHEETUI_INFO, pfnComPropSheet) == 16);
static_assert(offsetof(PROPSHEETUI_INFO, lParamInit) == 24);
static_assert(offsetof(PROPSHEETUI_INFO, UserData) == 32);
static_assert(offsetof(PROPSHEETUI_INFO, Result) == 40);

struct PROPSHEETUI_INFO_HEADER {
    WORD cbSize;
    WORD Flags;
    LPWSTR pTitle;
    HWND hWndParent;
    HINSTANCE hInst;
    ULONG_PTR IconID;  // or the icon handle with PSUIHDRF_USEHICON
};
static_assert(sizeof(PROPSHEETUI_INFO_HEADER) == 40);
static_assert(offsetof(PROPSHEETUI_INFO_HEADER, pTitle) == 8);
static_assert(offsetof(PROPSHEETUI_INFO_HEADER, hWndParent) == 16);
static_assert(offsetof(PROPSHEETUI_INFO_HEADER, hInst) == 24);
static_assert(offsetof(PROPSHEETUI_INFO_HEADER, IconID) == 32);

struct SETRESULT_INFO {
    WORD cbSize;
    WORD wReserved;
    HANDLE hSetResult;
    LRESULT Result;
};
static_assert(sizeof(SETRESULT_INFO) == 24);
static_assert(offsetof(SETRESULT_INFO, hSetResult) == 8);
static_assert(offsetof(SETRESULT_INFO, Result) == 16);

using PFNPROPSHEETUI = LONG (*)(PROPSHEETUI_INFO* info, LPARAM lParam);

inline constexpr WORD PROPSHEETUI_REASON_INIT = 0;
inline constexpr WORD PROPSHEETUI_REASON_GET_INFO_HEADER = 1;
inline constexpr WORD PROPSHEETUI_REASON_DESTROY = 2;
inline constexpr WORD PROPSHEETUI_REASON_SET_RESULT = 3;
inline constexpr WORD PROPSHEETUI_REASON_GET_ICON = 4;
inline constexpr UINT CPSFUNC_ADD_HPROPSHEETPAGE = 0;
inline constexpr UINT CPSFUNC_SET_RESULT = 9;
inline constexpr WORD PSUIHDRF_NOAPPLYNOW = 0x0002;
inline constexpr WORD PSUIHDRF_PROPTITLE = 0x0004;
inline constexpr LONG CPSUI_OK = 1;
inline constexpr LONG CPSUI_CANCEL = 2;
inline constexpr LONG ERR_CPSUI_GETLASTERROR = -1;

// The library's CommonPropertySheetUIW (owner, page function, caller's LPARAM,
// result out). Reason 0 with the LPARAM as lParamInit (an answer of 0 or less ends
// the call with -1), reason 1 with a header record, one sheet over the pages added
// through the sheet function (index 0 adds a page handle; index 9 calls the page
// function with reason 3 and a SETRESULT_INFO), then reason 2 (lParam 1 after OK,
// 0 otherwise). *result receives the Result the function left. Answers CPSUI_OK,
// CPSUI_CANCEL or -1.
LONG QvexCommonPropertySheetUIW(HWND owner, PFNPROPSHEETUI function, LPARAM lParam, DWORD* result);
