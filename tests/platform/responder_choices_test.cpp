// What the user may answer in the feature dialogs: several files from one folder
// in the explorer style's multiple-selection form, a greyed menu item that cannot
// be chosen, and the Documents folder the file dialogs start in.

#include <gtest/gtest.h>

#include <filesystem>

#include "platform/commdlg.h"
#include "platform/menus.h"
#include "platform/security.h"
#include "platform/shell.h"
#include "tests/platform/dialog_fixture.h"

namespace {

using ResponderChoices = DialogTest;

OPENFILENAMEW Request(WCHAR* buffer, DWORD size, DWORD flags) {
    OPENFILENAMEW request{};
    request.lStructSize = sizeof(request);
    request.lpstrFilter = u"Pictures (*.bmp)\0*.bmp\0";
    request.lpstrFile = buffer;
    request.nMaxFile = size;
    request.Flags = flags;
    return request;
}

TEST_F(ResponderChoices, ThreeFilesComeBackInTheMultipleSelectionForm) {
    WCHAR buffer[64];
    OPENFILENAMEW request = Request(buffer, 64, OFN_EXPLORER | OFN_ALLOWMULTISELECT | OFN_FILEMUSTEXIST);
    QvexAnswerFiles(u"C:\\Art", {u"a.bmp", u"logo.bmp", u"seal.bmp"});
    ASSERT_TRUE(GetOpenFileNameW(&request));
    const char16_t expected[] = u"C:\\Art\0a.bmp\0logo.bmp\0seal.bmp\0";  // and the literal's own NUL
    EXPECT_EQ(std::u16string(buffer, buffer + std::size(expected)), std::u16string(expected, std::size(expected)));
    EXPECT_EQ(request.nFileOffset, 7);
    EXPECT_EQ(buffer[request.nFileOffset - 1], 0);
    EXPECT_EQ(request.nFileExtension, 0);

    // One file of a multiple selection is a plain path.
    QvexAnswerFiles(u"C:\\Art", {u"logo.bmp"});
    ASSERT_TRUE(GetOpenFileNameW(&request));
    EXPECT_EQ(std::u16string(buffer), u"C:\\Art\\logo.bmp");
    EXPECT_EQ(request.nFileOffset, 7);
    EXPECT_EQ(request.nFileExtension, 12);

    // A buffer too small for the list: the size needed, and the dialog fails.
    WCHAR small[20];
    OPENFILENAMEW tight = Request(small, 20, OFN_EXPLORER | OFN_ALLOWMULTISELECT);
    QvexAnswerFiles(u"C:\\Art", {u"a.bmp", u"logo.bmp", u"seal.bmp"});
    EXPECT_FALSE(GetOpenFileNameW(&tight));
    EXPECT_EQ(CommDlgExtendedError(), FNERR_BUFFERTOOSMALL);
    EXPECT_EQ(small[0], 32);

    // Without the flag the user cannot pick several: the first is taken.
    OPENFILENAMEW single = Request(buffer, 64, OFN_EXPLORER);
    QvexAnswerFiles(u"C:\\Art\\", {u"a.bmp", u"logo.bmp"});
    ASSERT_TRUE(GetOpenFileNameW(&single));
    EXPECT_EQ(std::u16string(buffer), u"C:\\Art\\a.bmp");
}

TEST_F(ResponderChoices, AGreyedMenuItemCannotBeChosen) {
    HMENU bar = LoadMenuW(library_, MAKEINTRESOURCEW(300));
    HMENU popup = GetSubMenu(bar, 0);
    ASSERT_NE(popup, nullptr);
    HWND owner = CreateDialogParamW(library_, MAKEINTRESOURCEW(101), nullptr, nullptr, 0);
    EXPECT_EQ(EnableMenuItem(popup, 2, MF_BYPOSITION | MF_GRAYED), DWORD(MF_ENABLED));
    QvexAnswerMenu(2151);
    EXPECT_EQ(TrackPopupMenu(popup, TPM_RETURNCMD, 0, 0, 0, owner, nullptr), 0);
    EXPECT_EQ(EnableMenuItem(popup, 2, MF_BYPOSITION | MF_ENABLED), DWORD(MF_GRAYED));
    QvexAnswerMenu(2151);
    EXPECT_EQ(TrackPopupMenu(popup, TPM_RETURNCMD, 0, 0, 0, owner, nullptr), 2151);
    EXPECT_EQ(EnableMenuItem(popup, 7, MF_BYPOSITION | MF_GRAYED), DWORD(-1));
    DestroyWindow(owner);
    DestroyMenu(bar);
}

TEST_F(ResponderChoices, DocumentsFolderIsInTheUsersProfile) {
    QvexSetIdentity(false, u"Mika");
    WCHAR path[MAX_PATH];
    ASSERT_EQ(SHGetFolderPathW(nullptr, CSIDL_PERSONAL | CSIDL_FLAG_CREATE, nullptr, 0, path), S_OK);
    EXPECT_EQ(std::u16string(path), u"C:\\Users\\Mika\\Documents");
    EXPECT_TRUE(std::filesystem::is_directory(HostPath(u"C:\\Users\\Mika\\Documents")));
    EXPECT_EQ(SHGetFolderPathW(nullptr, 0x001A, nullptr, 0, path), E_INVALIDARG);  // application data: not stood in
    EXPECT_EQ(SHGetFolderPathW(nullptr, CSIDL_PERSONAL, nullptr, 0, nullptr), E_INVALIDARG);
}

}  // namespace
