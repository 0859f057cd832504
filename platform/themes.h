// Visual styles and the common-controls library's version, as the preview asks for
// them by name at run time: the theme library's theme-data calls (exported by the
// "UxTheme.DLL" stand-in) and "comctl32.dll"'s DllGetVersion, with test switches
// for whether a theme is active and which version the library reports.
#pragma once

#include "platform/com.h"
#include "platform/winuser.h"

using HTHEME = HANDLE;

// The tab control's parts the preview draws.
inline constexpr INT TABP_PANE = 9;
// The colour the stand-in's theme gives the tab pane, unlike any system colour so
// that a test can tell the themed background from the plain one.
inline constexpr COLORREF kQvexTabPaneColour = RGB(0xF6, 0xF8, 0xFD);

struct DLLVERSIONINFO {
    DWORD cbSize;
    DWORD dwMajorVersion;
    DWORD dwMinorVersion;
    DWORD dwBuildNumber;
    DWORD dwPlatformID;
};
static_assert(sizeof(DLLVERSIONINFO) == 20);
static_assert(offsetof(DLLVERSIONINFO, dwPlatformID) == 16);
inline constexpr DWORD DLLVER_PLATFORM_NT = 2;

// The theme library's exports (found with GetProcAddress under their Windows names).
// OpenThemeData: theme data for the first class of `classList` (names joined by
// ";") that the theme knows ("Tab"); null when no theme is active or no class is known.
HTHEME QvexOpenThemeData(HWND window, LPCWSTR classList);
// CloseThemeData: S_OK, or E_HANDLE for a handle OpenThemeData did not give.
HRESULT QvexCloseThemeData(HTHEME theme);
// DrawThemeBackground: the tab pane (part 9) fills `rect` with the pane colour,
// cut to `clip` when one is given; E_INVALIDARG for another part or a missing rectangle.
HRESULT QvexDrawThemeBackground(HTHEME theme, HDC dc, INT part, INT state, const RECT* rect, const RECT* clip);
// IsThemeActive: whether visual styles are on (the test switch below).
BOOL QvexIsThemeActive();
// The common-controls library's DllGetVersion: fills a DLLVERSIONINFO whose
// cbSize is 20; E_INVALIDARG otherwise.
HRESULT QvexCommonControlsDllGetVersion(DLLVERSIONINFO* info);
inline constexpr HRESULT E_HANDLE = static_cast<HRESULT>(0x80070006u);

// Test switches: visual styles on or off (off by default, as the standard
// controls are drawn in the classic look), and the version "comctl32.dll"
// reports (6.0 by default).
void QvexSetThemeActive(BOOL active);
void QvexSetCommonControlsVersion(DWORD major, DWORD minor);
