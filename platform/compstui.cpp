// The common property-sheet library's stand-in: one session per call holds the page
// function, its PROPSHEETUI_INFO and the pages added; the sheet function reaches
// the session through the handle it was given.

#include "platform/compstui.h"
#include "platform/allocation_scope.h"

#include <vector>

namespace {

struct Session {
    PFNPROPSHEETUI function;
    PROPSHEETUI_INFO info;
    std::vector<HPROPSHEETPAGE> pages;
};

// Calls the page function with `reason`, putting the session's reason back after,
// as the set-result call comes while the destroy call is still running.
LONG Call(Session* session, WORD reason, LPARAM lParam) {
    WORD previous = session->info.Reason;
    session->info.Reason = reason;
    LONG answer = QvexCallOut(session->function, &session->info, lParam);
    session->info.Reason = previous;
    return answer;
}

LONG_PTR SheetFunction(HANDLE handle, UINT function, LPARAM lParam1, LPARAM lParam2) {
    const QvexPlatformScope platformScope;
    auto* session = static_cast<Session*>(handle);
    if (session == nullptr) return 0;
    switch (function) {
    case CPSFUNC_ADD_HPROPSHEETPAGE: {
        auto page = reinterpret_cast<HPROPSHEETPAGE>(lParam1);
        if (page == nullptr) return 0;
        session->pages.push_back(page);
        return lParam1;
    }
    case CPSFUNC_SET_RESULT: {
        SETRESULT_INFO set{sizeof(SETRESULT_INFO), 0, reinterpret_cast<HANDLE>(lParam1), lParam2};
        Call(session, PROPSHEETUI_REASON_SET_RESULT, reinterpret_cast<LPARAM>(&set));
        return 1;
    }
    default: return 0;
    }
}

}  // namespace

LONG QvexCommonPropertySheetUIW(HWND owner, PFNPROPSHEETUI function, LPARAM lParam, DWORD* result) {
    const QvexPlatformScope platformScope;
    if (function == nullptr) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return ERR_CPSUI_GETLASTERROR;
    }
    Session session{function, {}, {}};
    session.info.cbSize = sizeof(PROPSHEETUI_INFO);
    session.info.Version = 0x0100;
    session.info.hComPropSheet = &session;
    session.info.pfnComPropSheet = SheetFunction;
    session.info.lParamInit = lParam;
    if (Call(&session, PROPSHEETUI_REASON_INIT, lParam) <= 0) {
        for (HPROPSHEETPAGE page : session.pages) DestroyPropertySheetPage(page);
        return ERR_CPSUI_GETLASTERROR;
    }
    PROPSHEETUI_INFO_HEADER header{};
    header.cbSize = sizeof(header);
    header.hWndParent = owner;
    Call(&session, PROPSHEETUI_REASON_GET_INFO_HEADER, reinterpret_cast<LPARAM>(&header));
    PROPSHEETHEADERW sheet{};
    sheet.dwSize = sizeof(sheet);
    sheet.dwFlags = (header.Flags & PSUIHDRF_NOAPPLYNOW) ? PSH_NOAPPLYNOW : 0;
    if (header.Flags & PSUIHDRF_PROPTITLE) sheet.dwFlags |= PSH_PROPTITLE;
    sheet.hwndParent = header.hWndParent ? header.hWndParent : owner;
    sheet.hInstance = header.hInst;
    sheet.pszCaption = header.pTitle;
    sheet.nPages = static_cast<UINT>(session.pages.size());
    sheet.phpage = session.pages.data();
    INT_PTR shown = session.pages.empty() ? -1 : PropertySheetW(&sheet);
    session.pages.clear();  // the sheet destroyed them
    Call(&session, PROPSHEETUI_REASON_DESTROY, shown == 1 ? 1 : 0);
    if (result != nullptr) *result = static_cast<DWORD>(session.info.Result);
    return shown < 0 ? ERR_CPSUI_GETLASTERROR : shown == 1 ? CPSUI_OK : CPSUI_CANCEL;
}
