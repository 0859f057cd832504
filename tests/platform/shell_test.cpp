// The shell and component stand-ins: the LocalLow folder through the shell
// library loaded by name, freed with the component library's CoTaskMemFree, and
// the per-thread count of component initialisations.

#include <gtest/gtest.h>

#include <fstream>
#include <thread>

#include "platform/com.h"
#include "platform/files.h"
#include "platform/modules.h"
#include "platform/security.h"
#include "platform/shell.h"
#include "tests/platform/machine_root_fixture.h"

namespace {

using ShellLibraries = MachineRootTest;
using KnownFolderProc = HRESULT (*)(REFKNOWNFOLDERID, DWORD, HANDLE, LPWSTR*);
using TaskFreeProc = void (*)(LPVOID);

TEST_F(ShellLibraries, LocalLowFolderComesFromTheShellAndIsFreedByOle) {
    std::filesystem::create_directories(Host("C/Windows/System32"));
    for (const char* name : {"SHELL32.dll", "ole32.dll"}) std::ofstream(Host("C/Windows/System32/") + name) << "x";
    QvexSetIdentity(false, u"Mika");

    HMODULE shell = LoadLibraryW(u"shell32.dll");
    HMODULE ole = LoadLibraryW(u"ole32.dll");
    ASSERT_NE(shell, nullptr);
    ASSERT_NE(ole, nullptr);
    auto knownFolder = reinterpret_cast<KnownFolderProc>(GetProcAddress(shell, "SHGetKnownFolderPath"));
    auto taskFree = reinterpret_cast<TaskFreeProc>(GetProcAddress(ole, "CoTaskMemFree"));
    ASSERT_NE(knownFolder, nullptr);
    ASSERT_NE(taskFree, nullptr);

    LPWSTR path = nullptr;
    ASSERT_EQ(knownFolder(FOLDERID_LocalAppDataLow, 0, nullptr, &path), S_OK);
    EXPECT_EQ(std::u16string(path), u"C:\\Users\\Mika\\AppData\\LocalLow");
    EXPECT_EQ(GetFileAttributesW(path) & FILE_ATTRIBUTE_DIRECTORY, DWORD(FILE_ATTRIBUTE_DIRECTORY));
    taskFree(path);  // the address sanitizer reports a mismatched or missing free

    KNOWNFOLDERID other = FOLDERID_LocalAppDataLow;
    other.Data1 ^= 1;
    path = reinterpret_cast<LPWSTR>(&other);
    EXPECT_EQ(knownFolder(other, 0, nullptr, &path), E_INVALIDARG);
    EXPECT_EQ(path, nullptr);
    FreeLibrary(shell);
    FreeLibrary(ole);

    QvexUnregisterModule(u"shell32.dll");  // a test can take either library away
    EXPECT_EQ(LoadLibraryW(u"shell32.dll"), nullptr);
    EXPECT_EQ(GetLastError(), DWORD(ERROR_MOD_NOT_FOUND));
}

TEST(ComInitialisation, CountsPerThread) {
    EXPECT_EQ(CoInitialize(nullptr), S_OK);
    EXPECT_EQ(CoInitialize(nullptr), S_FALSE);
    std::thread([] {
        EXPECT_EQ(CoInitialize(nullptr), S_OK);  // another thread starts its own count
        CoUninitialize();
        EXPECT_EQ(QvexComInitCount(), 0u);
    }).join();
    EXPECT_EQ(QvexComInitCount(), 2u);
    CoUninitialize();
    CoUninitialize();
    CoUninitialize();  // one too many is ignored
    EXPECT_EQ(QvexComInitCount(), 0u);
    EXPECT_EQ(CoInitialize(nullptr), S_OK);
    CoUninitialize();
}

}  // namespace
