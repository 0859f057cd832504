// Module loading: a library loads when its file is on the machine and a stand-in
// is registered under its name; the terminal-server query library is built in,
// and tests register doubles of their own.

#include <gtest/gtest.h>

#include "platform/machine.h"
#include "platform/modules.h"
#include "tests/support/machine_fixture.h"

namespace {

using Modules = MachineTest;

const char16_t kQueryLibrary[] = u"C:\\Windows\\System32\\spool\\drivers\\x64\\3\\ZQ00C150.dll";
using QueryProc = int (*)();

int DoubleAnswer() {
    return 42;
}

TEST_F(Modules, TerminalServerQueryLibraryLoadsWhenItsFileIsThere) {
    EXPECT_EQ(LoadLibraryW(kQueryLibrary), nullptr);
    EXPECT_EQ(GetLastError(), DWORD(ERROR_MOD_NOT_FOUND));

    PutDriverFiles(LineoModel::Lineo520);
    HMODULE library = LoadLibraryW(kQueryLibrary);
    ASSERT_NE(library, nullptr);
    auto query = reinterpret_cast<QueryProc>(GetProcAddress(library, "_IsTSE_WMICOM_QVEX_Printer_Driver"));
    ASSERT_NE(query, nullptr);
    EXPECT_EQ(query(), 0);
    QvexSetTerminalServerQueryAnswer(1);
    EXPECT_EQ(query(), 1);
    EXPECT_EQ(GetProcAddress(library, "IsTSE"), nullptr);
    EXPECT_EQ(GetLastError(), DWORD(ERROR_PROC_NOT_FOUND));
    EXPECT_TRUE(FreeLibrary(library));
    EXPECT_FALSE(FreeLibrary(library));
}

TEST_F(Modules, DoublesAreFoundByFileNameAndCounted) {
    WriteMachineFile(u"C:\\Windows\\System32\\zqdouble.dll", "double");
    EXPECT_EQ(LoadLibraryW(u"ZQDOUBLE"), nullptr);  // the file alone is not enough
    QvexRegisterModule(u"ZQDouble.DLL", {{"Answer", reinterpret_cast<FARPROC>(&DoubleAnswer)}});

    HMODULE first = LoadLibraryW(u"ZQDOUBLE");  // ".dll" is added, the system folder searched
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(LoadLibraryExW(u"c:\\windows\\system32\\ZQDOUBLE.DLL", nullptr, LOAD_WITH_ALTERED_SEARCH_PATH), first);
    EXPECT_EQ(reinterpret_cast<QueryProc>(GetProcAddress(first, "Answer"))(), 42);
    WCHAR path[64];
    EXPECT_EQ(GetModuleFileNameW(first, path, 64), 32u);
    EXPECT_EQ(std::u16string(path), u"C:\\Windows\\system32\\ZQDOUBLE.dll");
    EXPECT_EQ(GetModuleFileNameW(first, path, 8), 8u);
    EXPECT_EQ(GetLastError(), DWORD(ERROR_INSUFFICIENT_BUFFER));
    EXPECT_EQ(std::u16string(path), u"C:\\Wind");

    EXPECT_TRUE(FreeLibrary(first));
    EXPECT_EQ(GetModuleHandleW(u"zqdouble.dll"), first);  // one reference left
    EXPECT_TRUE(FreeLibrary(first));
    EXPECT_EQ(GetModuleHandleW(u"zqdouble.dll"), nullptr);

    QvexResetPlatform();  // doubles go, the machine root stays
    EXPECT_EQ(LoadLibraryW(u"ZQDOUBLE.DLL"), nullptr);
    EXPECT_EQ(GetLastError(), DWORD(ERROR_MOD_NOT_FOUND));
}

TEST_F(Modules, OwnLibrariesAreLoadedFromTheBuild) {
    // Any shared library of the host shows the mapping; the driver's own libraries
    // also have their DllMain run, which the deliverables' tests cover.
    WriteMachineFile(u"C:\\Windows\\System32\\HOSTMATH.DLL", "stand-in");
    QvexRegisterOwnLibrary(u"HOSTMATH.DLL", "libm.so.6");
    HMODULE library = LoadLibraryW(u"hostmath.dll");
    ASSERT_NE(library, nullptr);
    auto cosine = reinterpret_cast<double (*)(double)>(GetProcAddress(library, "cos"));
    ASSERT_NE(cosine, nullptr);
    EXPECT_EQ(cosine(0.0), 1.0);
    EXPECT_TRUE(FreeLibrary(library));
}

}  // namespace
