// Shared pieces of the dialog-area tests: a fresh machine root with a small resource
// library (every control class, two sheet pages, a menu, a bitmap and a cursor)
// loaded as the driver loads its own, on a fixed virtual clock.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "platform/debug.h"
#include "platform/dialogs.h"
#include "platform/modules.h"
#include "platform/resources.h"
#include "platform/responder.h"
#include "platform/system.h"
#include "platform/user_script.h"
#include "tests/support/machine_fixture.h"

// A BMP file of `width` x `height` with the given depth, compression, palette and
// pixel bytes (height negative: top-down).
inline std::string MakeBmp(int32_t width, int32_t height, uint16_t bits, uint32_t compression,
                           const std::vector<uint32_t>& palette, const std::string& data) {
    std::string bmp = "BM";
    auto le32 = [&](uint32_t v) { for (int i = 0; i < 4; ++i) bmp += char((v >> (8 * i)) & 0xFF); };
    auto le16 = [&](uint16_t v) { bmp += char(v & 0xFF); bmp += char(v >> 8); };
    uint32_t offset = 14 + 40 + 4 * static_cast<uint32_t>(palette.size());
    le32(offset + static_cast<uint32_t>(data.size())); le16(0); le16(0); le32(offset);
    le32(40); le32(static_cast<uint32_t>(width)); le32(static_cast<uint32_t>(height)); le16(1); le16(bits);
    le32(compression); le32(static_cast<uint32_t>(data.size())); le32(0); le32(0);
    le32(static_cast<uint32_t>(palette.size())); le32(0);
    for (uint32_t colour : palette) le32(colour);
    return bmp + data;
}

// A 2 x 2 picture, 24 bits, bottom-up: red, green on the top row; blue, white below.
inline std::string SmallBitmap() {
    return MakeBmp(2, 2, 24, 0, {},
                   std::string("\xFF\x00\x00\xFF\xFF\xFF\x00\x00"    // bottom row: blue, white, padding
                               "\x00\x00\xFF\x00\xFF\x00\x00\x00",  // top row: red, green, padding
                               16));
}

inline const char kTestScript[] = R"(// the test library
STRINGTABLE
BEGIN
    1, "Tray"
END

100 DIALOG 10, 20, 200, 100
STYLE WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME
CAPTION "Every control"
FONT 8, "MS Shell Dlg"
BEGIN
    CONTROL "OK", 1, "BUTTON", BS_DEFPUSHBUTTON | WS_TABSTOP, 140, 6, 50, 14
    CONTROL "Cancel", 2, "BUTTON", WS_TABSTOP, 140, 24, 50, 14
    CONTROL "Label", -1, "STATIC", SS_LEFT, 6, 6, 60, 8
    CONTROL "text", 10, "EDIT", ES_AUTOHSCROLL | WS_BORDER | WS_TABSTOP, 6, 16, 60, 12
    CONTROL "", 11, "LISTBOX", LBS_OWNERDRAWFIXED | LBS_HASSTRINGS | WS_VSCROLL, 6, 32, 60, 30
    CONTROL "", 12, "COMBOBOX", CBS_DROPDOWNLIST | CBS_OWNERDRAWFIXED | CBS_HASSTRINGS, 70, 6, 60, 50
    CONTROL "", 13, "SCROLLBAR", SBS_HORZ, 70, 24, 60, 10
    CONTROL "", 14, "msctls_trackbar32", TBS_HORZ | WS_TABSTOP, 70, 40, 60, 14
    CONTROL "", 15, "SysTabControl32", 0, 6, 66, 60, 20
    CONTROL "", 16, "SysTreeView32", WS_BORDER | NOT WS_VISIBLE, 70, 60, 60, 30, WS_EX_CLIENTEDGE
END

101 DIALOG 0, 0, 120, 60
STYLE WS_POPUP | WS_CAPTION
CAPTION "Question"
BEGIN
    CONTROL "", 10, "EDIT", WS_BORDER | WS_TABSTOP, 6, 6, 100, 12
    CONTROL "Yes", 6, "BUTTON", WS_TABSTOP, 6, 40, 30, 14
    CONTROL "OK", 1, "BUTTON", BS_DEFPUSHBUTTON | WS_TABSTOP, 40, 40, 30, 14
    CONTROL "Cancel", 2, "BUTTON", WS_TABSTOP, 80, 40, 30, 14
END

200 DIALOG 0, 0, 160, 80
STYLE WS_CHILD | WS_VISIBLE
CAPTION "First"
FONT 8, "MS Shell Dlg"
BEGIN
    CONTROL "", 20, "EDIT", WS_BORDER | WS_TABSTOP, 6, 6, 100, 12
END

201 DIALOG 0, 0, 180, 90
STYLE WS_CHILD
CAPTION "Second"
FONT 8, "MS Shell Dlg"
BEGIN
    CONTROL "Check", 21, "BUTTON", BS_AUTOCHECKBOX | WS_TABSTOP, 6, 6, 100, 10
END

300 MENU
BEGIN
    POPUP "Preset"
    BEGIN
        MENUITEM "&Delete", 2150
        MENUITEM SEPARATOR
        MENUITEM "&Rename", 2151
    END
END

7 BITMAP "Small.bmp"
8 CURSOR "small.bmp", 1, 0
)";

class DialogTest : public MachineTest {
protected:
    void SetUp() override {
        MachineTest::SetUp();
        QvexSetTickCount(10000);
        ASSERT_TRUE(WriteMachineFile(u"C:\\Res\\SMALL.BMP", SmallBitmap()));
        ASSERT_TRUE(WriteMachineFile(kLibrary, kTestScript));
        library_ = LoadLibraryExW(kLibrary, nullptr, LOAD_LIBRARY_AS_DATAFILE);
        ASSERT_NE(library_, nullptr) << QvexDebugOutputText();
    }
    static std::string QvexDebugOutputText() { return QvexDebugOutput(); }

    static constexpr const char16_t* kLibrary = u"C:\\Res\\TEST.DLL";
    HMODULE library_ = nullptr;
};
