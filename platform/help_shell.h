// Help, shell execution and themes of the stand-in: WinHelpW, HtmlHelpW,
// ShellExecuteW and the theme library's SetWindowTheme are recorded for tests and
// never run anything.
#pragma once

#include <string>
#include <vector>

#include "platform/com.h"
#include "platform/winuser.h"

// WinHelpW commands.
inline constexpr UINT HELP_CONTEXT = 0x0001;
inline constexpr UINT HELP_QUIT = 0x0002;
inline constexpr UINT HELP_CONTEXTMENU = 0x000A;
inline constexpr UINT HELP_FINDER = 0x000B;
inline constexpr UINT HELP_WM_HELP = 0x000C;
// HtmlHelpW commands.
inline constexpr UINT HH_DISPLAY_TOPIC = 0x0000;
inline constexpr UINT HH_HELP_CONTEXT = 0x000F;
inline constexpr UINT HH_CLOSE_ALL = 0x0012;

// WinHelpW: recorded; for HELP_WM_HELP and HELP_CONTEXTMENU the {control id, help
// id} pairs that `data` points to (ending with a 0 control id) are copied. TRUE.
BOOL WinHelpW(HWND window, LPCWSTR file, UINT command, ULONG_PTR data);
// HtmlHelpW: recorded, with the topic text of HH_DISPLAY_TOPIC; answers the desktop
// window as the help viewer's window. For HH_DISPLAY_TOPIC the viewer looks the topic
// up in the help file as a user's viewer would show it: the file holds its topics one
// after another, each starting with a line "<!-- topic: folder/file.htm -->"; a topic
// "folder/file.htm#anchor" shows the section headed by the element with id="anchor".
HWND HtmlHelpW(HWND window, LPCWSTR file, UINT command, DWORD_PTR data);
// ShellExecuteW: recorded; nothing runs. Answers 42, a success code.
HINSTANCE ShellExecuteW(HWND window, LPCWSTR verb, LPCWSTR file, LPCWSTR parameters, LPCWSTR folder, INT show);
// The theme library's SetWindowTheme (exported by the built-in "UxTheme.DLL"):
// recorded; S_OK.
HRESULT QvexSetWindowTheme(HWND window, LPCWSTR subApp, LPCWSTR idList);

// What was asked since the last reset.
struct QvexHelpCall {
    bool html = false;
    HWND window = nullptr;
    std::u16string file;
    UINT command = 0;
    ULONG_PTR data = 0;
    std::vector<DWORD> ids;  // HELP_WM_HELP, HELP_CONTEXTMENU: control id, help id, ...
    std::u16string topic;    // HH_DISPLAY_TOPIC
    // HH_DISPLAY_TOPIC: whether the help file holds the topic (and its anchor), and the
    // heading the viewer shows first: the anchored section's, else the topic's title.
    bool topicFound = false;
    std::u16string heading;
};
std::vector<QvexHelpCall> QvexHelpCalls();
struct QvexShellCall {
    HWND window = nullptr;
    std::u16string verb, file, parameters, folder;
    INT show = 0;
};
std::vector<QvexShellCall> QvexShellCalls();
struct QvexThemeCall {
    HWND window = nullptr;
    std::u16string subApp, idList;
};
std::vector<QvexThemeCall> QvexThemeCalls();
