// The resource script reader: the text form in which the project keeps its resource
// libraries (resources/), parsed into string tables, dialog templates, bitmaps,
// cursors and menus. A script is outside data: any line it does not know fails the
// whole script with the line's number, never a crash.
#pragma once

#include <map>
#include <string>
#include <vector>

#include "platform/wintypes.h"

// One control of a dialog template; the rectangle is in dialog units.
struct DialogControlTemplate {
    std::u16string className;
    std::u16string text;
    WORD id = 0;
    DWORD style = 0;
    DWORD exStyle = 0;
    SHORT x = 0, y = 0, cx = 0, cy = 0;
};

// A dialog template: the window's styles, caption, font and rectangle (dialog units)
// and its controls in creation order.
struct DialogTemplate {
    WORD id = 0;
    DWORD style = 0;
    DWORD exStyle = 0;
    std::u16string caption;
    std::u16string fontFace;
    WORD pointSize = 0;  // 0: no FONT line
    SHORT x = 0, y = 0, cx = 0, cy = 0;
    std::vector<DialogControlTemplate> controls;
};

// One item of a menu template: a command, a separator or a popup with its items.
struct MenuTemplateItem {
    std::u16string text;
    UINT id = 0;
    bool separator = false;
    bool popup = false;
    std::vector<MenuTemplateItem> items;
};

struct CursorTemplate {
    std::string file;
    LONG hotX = 0;
    LONG hotY = 0;
};

struct ResourceScript {
    std::map<UINT, std::u16string> strings;
    std::map<UINT, DialogTemplate> dialogs;
    std::map<UINT, std::string> bitmaps;  // id -> BMP file name beside the script
    std::map<UINT, CursorTemplate> cursors;
    std::map<UINT, std::string> icons;  // id -> BMP file name beside the script
    std::map<UINT, std::vector<MenuTemplateItem>> menus;  // id -> the menu bar's items
};

// Parses a whole script (UTF-8, an optional byte-order mark). The statements, one
// per line, each block between BEGIN and END (or braces):
//   // comment                             #pragma code_page(65001)
//   STRINGTABLE  { 30, "Tray 2" ... }      ids 0-65535 once; "" \n \t \\ in texts
//   1001 DIALOG x, y, cx, cy               (or DIALOGEX) then STYLE expr, EXSTYLE expr,
//                                          CAPTION "text", FONT points, "face" and
//     { CONTROL "text", id, "class", expr, x, y, cx, cy [, exstyle expr] ... }
//   7447 BITMAP "file.bmp"                 8000 CURSOR "file.bmp", hotX, hotY
//   101 ICON "file.bmp"                    (an icon's picture is a BMP file too)
//   300 MENU { POPUP "text" { MENUITEM "text", id | MENUITEM SEPARATOR ... } }
// A style expression joins numbers and the style names of resource_style_names.inc
// with "|"; "NOT name" takes a bit away. Controls start from WS_CHILD | WS_VISIBLE,
// dialogs without STYLE from WS_POPUP | WS_BORDER | WS_SYSMENU, and FONT adds
// DS_SETFONT. False with "line N: why" in `error` at the first fault.
bool QvexParseResourceScript(const std::string& bytes, ResourceScript* script, std::string* error);
