// The user-environment library stand-in: found by name once its file is in the
// system folder, it answers the token user's profile folder.

#include <gtest/gtest.h>

#include <filesystem>

#include "platform/handles.h"
#include "platform/modules.h"
#include "platform/security.h"
#include "tests/support/machine_fixture.h"

namespace {

using UserEnv = MachineTest;
using ProfileDirectoryProc = BOOL (*)(HANDLE, LPWSTR, LPDWORD);

TEST_F(UserEnv, ProfileFolderOfTheTokenUser) {
    EXPECT_EQ(LoadLibraryW(u"UserEnv.dll"), nullptr);
    ASSERT_TRUE(PutSystemFiles());
    HMODULE library = LoadLibraryW(u"userenv.dll");
    ASSERT_NE(library, nullptr);
    auto getProfile = reinterpret_cast<ProfileDirectoryProc>(GetProcAddress(library, "GetUserProfileDirectoryW"));
    ASSERT_NE(getProfile, nullptr);

    QvexSetIdentity(false, u"Mika");
    HANDLE token = nullptr;
    ASSERT_TRUE(OpenProcessToken(GetCurrentProcess(), TOKEN_QUERY, &token));
    QvexSetIdentity(false, u"later");  // the token keeps the identity it was opened with
    WCHAR folder[32];
    DWORD size = 13;  // "C:\Users\Mika" needs 14 with its terminator
    EXPECT_FALSE(getProfile(token, folder, &size));
    EXPECT_EQ(GetLastError(), DWORD(ERROR_INSUFFICIENT_BUFFER));
    EXPECT_EQ(size, 14u);
    EXPECT_TRUE(getProfile(token, folder, &size));
    EXPECT_EQ(std::u16string(folder), u"C:\\Users\\Mika");
    EXPECT_TRUE(std::filesystem::is_directory(HostPath(u"C:\\Users\\Mika")));
    EXPECT_FALSE(getProfile(reinterpret_cast<HANDLE>(0x1234), folder, &size));
    EXPECT_EQ(GetLastError(), DWORD(ERROR_INVALID_HANDLE));
    CloseHandle(token);
    FreeLibrary(library);
}

}  // namespace
