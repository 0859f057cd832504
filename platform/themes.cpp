// The theme library's theme data and background drawing, and the common-controls
// library's version. One theme is known, the tab control's, enough for the
// preview's themed page background.

#include "platform/themes.h"

#include <atomic>
#include <mutex>
#include <set>
#include <string>

#include "platform/allocation_scope.h"
#include "platform/unicode.h"
#include "platform/wingdi.h"

namespace {

// Hands out opaque theme handles and paints with them, under settings that the test switches
// change. Opening needs the active flag and a class list naming the tab control; the handle then
// stays in openThemes until it is closed or the state is reset, and drawing looks it up there.
// themeLock guards the set and the handle counter, while the flag and version numbers are atomics
// read without it.
std::atomic<bool> themeActive{false};
std::atomic<DWORD> controlsMajor{6}, controlsMinor{0};

std::mutex themeLock;
std::set<uintptr_t> openThemes;
uintptr_t nextTheme = 0x5C0000000;

// Whether class list `classList` names the tab control's class.
bool NamesTab(LPCWSTR classList) {
    std::u16string list = classList ? classList : u"";
    size_t at = 0;
    // For "Button;Tab" the passes cover 0 to 6 and 7 to 10. Without a match, the last name moves
    // `at` past the size and ends the loop.
    while (at <= list.size()) {
        size_t end = list.find(u';', at);
        if (end == std::u16string::npos) end = list.size();
        if (QvexNamesEqual(list.substr(at, end - at), u"Tab")) return true;
        at = end + 1;
    }
    return false;
}

}  // namespace

HTHEME QvexOpenThemeData(HWND, LPCWSTR classList) {
    const QvexPlatformScope platformScope;
    if (!themeActive.load() || !NamesTab(classList)) {
        SetLastError(static_cast<DWORD>(E_FAIL));
        return nullptr;
    }
    std::lock_guard<std::mutex> guard(themeLock);
    // Stepping under the lock keeps handles distinct; the first is 0x5C0000010.
    nextTheme += 0x10;
    openThemes.insert(nextTheme);
    return reinterpret_cast<HTHEME>(nextTheme);
}

HRESULT QvexCloseThemeData(HTHEME theme) {
    const QvexPlatformScope platformScope;
    std::lock_guard<std::mutex> guard(themeLock);
    return openThemes.erase(reinterpret_cast<uintptr_t>(theme)) ? S_OK : E_HANDLE;
}

HRESULT QvexDrawThemeBackground(HTHEME theme, HDC dc, INT part, INT, const RECT* rect, const RECT* clip) {
    const QvexPlatformScope platformScope;
    {
        std::lock_guard<std::mutex> guard(themeLock);
        if (!openThemes.count(reinterpret_cast<uintptr_t>(theme))) return E_HANDLE;
    }
    if (part != TABP_PANE || rect == nullptr) return E_INVALIDARG;
    RECT area = *rect;
    // Rectangles that do not overlap leave nothing to paint, which counts as success.
    if (clip != nullptr && !IntersectRect(&area, rect, clip)) return S_OK;
    HBRUSH pane = CreateSolidBrush(kQvexTabPaneColour);
    INT filled = FillRect(dc, &area, pane);
    DeleteObject(pane);
    return filled ? S_OK : E_INVALIDARG;
}

BOOL QvexIsThemeActive() {
    const QvexPlatformScope platformScope;
    return themeActive.load() ? TRUE : FALSE;
}

HRESULT QvexCommonControlsDllGetVersion(DLLVERSIONINFO* info) {
    const QvexPlatformScope platformScope;
    if (info == nullptr || info->cbSize != sizeof(DLLVERSIONINFO)) return E_INVALIDARG;
    info->dwMajorVersion = controlsMajor.load();
    info->dwMinorVersion = controlsMinor.load();
    info->dwBuildNumber = 0;
    info->dwPlatformID = DLLVER_PLATFORM_NT;
    return S_OK;
}

void QvexSetThemeActive(BOOL active) {
    const QvexPlatformScope platformScope;
    // Affects later opens only: handles already in openThemes still draw and close.
    themeActive.store(active != FALSE);
}

void QvexSetCommonControlsVersion(DWORD major, DWORD minor) {
    const QvexPlatformScope platformScope;
    controlsMajor.store(major);
    controlsMinor.store(minor);
}

void QvexResetThemes() {
    const QvexPlatformScope platformScope;
    QvexSetThemeActive(FALSE);
    QvexSetCommonControlsVersion(6, 0);
    std::lock_guard<std::mutex> guard(themeLock);
    // Handles still held now get E_HANDLE. nextTheme is not rewound, so a later open does not
    // reissue them.
    openThemes.clear();
}
