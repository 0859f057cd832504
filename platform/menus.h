// Menus of the stand-in: popup menus made in code or from a resource library's
// menu template, and TrackPopupMenu answered by the scripted responder.
#pragma once

#include "platform/winuser.h"

inline constexpr UINT MF_STRING = 0x0000;
inline constexpr UINT MF_ENABLED = 0x0000;
inline constexpr UINT MF_GRAYED = 0x0001;
inline constexpr UINT MF_DISABLED = 0x0002;
inline constexpr UINT MF_CHECKED = 0x0008;
inline constexpr UINT MF_POPUP = 0x0010;
inline constexpr UINT MF_SEPARATOR = 0x0800;
inline constexpr UINT MF_BYCOMMAND = 0x0000;
inline constexpr UINT MF_BYPOSITION = 0x0400;

inline constexpr UINT TPM_LEFTALIGN = 0x0000;
inline constexpr UINT TPM_RIGHTBUTTON = 0x0002;
inline constexpr UINT TPM_NONOTIFY = 0x0080;
inline constexpr UINT TPM_RETURNCMD = 0x0100;

struct TPMPARAMS {
    UINT cbSize;
    RECT rcExclude;
};
static_assert(sizeof(TPMPARAMS) == 20);

HMENU CreateMenu();
HMENU CreatePopupMenu();
// AppendMenuW: adds a command (MF_STRING), a separator or a popup (MF_POPUP, `item`
// is its menu) at the end; FALSE with ERROR_INVALID_MENU_HANDLE for an unknown menu.
BOOL AppendMenuW(HMENU menu, UINT flags, UINT_PTR item, LPCWSTR text);
// DestroyMenu: the menu and its popups.
BOOL DestroyMenu(HMENU menu);
// LoadMenuW: the menu bar of template `name` of `instance`, its popups as submenus;
// null with ERROR_RESOURCE_NAME_NOT_FOUND.
HMENU LoadMenuW(HINSTANCE instance, LPCWSTR name);
// GetSubMenu: the popup at `position`, or null.
HMENU GetSubMenu(HMENU menu, INT position);
INT GetMenuItemCount(HMENU menu);
// GetMenuItemID: the command id at `position`; -1 for a popup or no item.
UINT GetMenuItemID(HMENU menu, INT position);
// EnableMenuItem, CheckMenuItem: by command or position; answer the previous state, -1 when there is no item.
DWORD EnableMenuItem(HMENU menu, UINT item, UINT flags);
DWORD CheckMenuItem(HMENU menu, UINT item, UINT flags);
// TrackPopupMenu: records the menu (owner `window`, flags as style) and answers the
// responder's choice: a command of an enabled item, or none. The command is posted
// to `window` as WM_COMMAND unless TPM_RETURNCMD, which answers it instead.
BOOL TrackPopupMenu(HMENU menu, UINT flags, INT x, INT y, INT reserved, HWND window, const RECT* rect);
BOOL TrackPopupMenuEx(HMENU menu, UINT flags, INT x, INT y, HWND window, TPMPARAMS* params);

inline constexpr DWORD ERROR_INVALID_MENU_HANDLE = 1401;
