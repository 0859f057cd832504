// Program doubles: a package's unpack program is started hidden in its folder,
// runs on its own thread, creates its files under the root and is waited for;
// programs that are not there, or not registered, do not start.

#include <gtest/gtest.h>

#include <atomic>
#include <filesystem>
#include <fstream>

#include "platform/files.h"
#include "platform/handles.h"
#include "platform/processes.h"
#include "platform/sync.h"
#include "tests/platform/machine_root_fixture.h"

namespace {

// A start succeeds only when a file exists under the machine root and a function is registered
// under that file's name; SetUp supplies the file and each test registers the function. Start goes
// through CreateProcessW with fixed hidden-window settings, and the caller owns the two handles it
// gets back. The tests wait on the process handle before they read the recorded starts, since the
// exit code is known only once the function has returned.
class Programs : public MachineRootTest {
protected:
    void SetUp() override {
        MachineRootTest::SetUp();
        std::filesystem::create_directories(Host("C/drivers"));
        std::filesystem::create_directories(Host("C/Windows/System32"));
        // The upper-case name differs from the spelling the tests ask for, so the lookup has to
        // ignore case.
        std::ofstream(Host("C/drivers/UNPACK.EXE")) << "program";
    }

    // Starts `program` the way the driver starts an expand program.
    BOOL Start(LPCWSTR program, LPCWSTR folder, PROCESS_INFORMATION* info) {
        STARTUPINFOW startup{};
        startup.cb = sizeof startup;
        // Without this flag CreateProcessW ignores wShowWindow, and the hidden setting would have
        // no effect.
        startup.dwFlags = STARTF_USESHOWWINDOW;
        startup.wShowWindow = SW_HIDE;
        // CreateProcessW takes a writable command line, hence an array and not a literal. It is
        // empty, so the program comes from the application name alone.
        WCHAR commandLine[1] = {0};
        return CreateProcessW(program, commandLine, nullptr, nullptr, FALSE, 0, nullptr, folder, &startup, info);
    }
};

TEST_F(Programs, MissingUnregisteredOrBareProgramsDoNotStart) {
    PROCESS_INFORMATION info{};
    EXPECT_FALSE(Start(u"C:\\drivers\\unpack.exe", u"C:\\drivers", &info));  // file there, no double
    EXPECT_EQ(GetLastError(), DWORD(ERROR_FILE_NOT_FOUND));
    // From here on unpack.exe has both its file and its function, so the later refusals of it can
    // only come from the bare name or the missing folder.
    QvexRegisterProgram(u"unpack.exe", [](const QvexProgramStart&) { return DWORD{0}; });
    QvexRegisterProgram(u"absent.exe", [](const QvexProgramStart&) { return DWORD{0}; });
    EXPECT_FALSE(Start(u"C:\\drivers\\absent.exe", nullptr, &info));  // double, no file
    EXPECT_EQ(GetLastError(), DWORD(ERROR_FILE_NOT_FOUND));
    EXPECT_FALSE(Start(u"unpack.exe", nullptr, &info));  // no search path is ever walked
    EXPECT_EQ(GetLastError(), DWORD(ERROR_FILE_NOT_FOUND));
    EXPECT_FALSE(Start(u"C:\\drivers\\unpack.exe", u"C:\\missing", &info));
    EXPECT_EQ(GetLastError(), DWORD(ERROR_DIRECTORY));
    // A refused start leaves neither a record nor an open handle.
    EXPECT_TRUE(QvexProgramStarts().empty());
    EXPECT_EQ(QvexOpenHandleCount(), 0u);
}

TEST_F(Programs, UnpackDoubleRunsHiddenInItsFolderAndIsWaitedFor) {
    // Atomic because the program's thread reads it while the test writes it. Holding the program
    // back until it is set makes the timeout below certain, not a matter of speed.
    std::atomic<bool> release{false};
    // Registered as Unpack.exe, stored as UNPACK.EXE and started as unpack.exe: all three must
    // match.
    QvexRegisterProgram(u"Unpack.exe", [&](const QvexProgramStart& start) {
        while (!release.load()) std::this_thread::yield();
        std::u16string file = start.currentDirectory + u"\\unpacked.dat";
        // CREATE_NEW fails if the file already exists, and the exit code would then be 1 and not
        // 7.
        HANDLE out = CreateFileW(file.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW, 0, nullptr);
        if (out == INVALID_HANDLE_VALUE) return DWORD{1};
        CloseHandle(out);
        return DWORD{7};
    });
    PROCESS_INFORMATION info{};
    ASSERT_TRUE(Start(u"C:\\drivers\\unpack.exe", u"C:\\Windows\\System32", &info));
    EXPECT_NE(info.dwProcessId, 0u);
    EXPECT_EQ(WaitForSingleObject(info.hProcess, 20), DWORD(WAIT_TIMEOUT));  // still running
    release = true;
    EXPECT_EQ(WaitForSingleObject(info.hProcess, INFINITE), DWORD(WAIT_OBJECT_0));
    // A zero timeout is enough, as the thread has ended by the time the process handle is
    // signalled.
    EXPECT_EQ(WaitForSingleObject(info.hThread, 0), DWORD(WAIT_OBJECT_0));
    EXPECT_TRUE(CloseHandle(info.hThread));
    EXPECT_TRUE(CloseHandle(info.hProcess));
    EXPECT_EQ(QvexOpenHandleCount(), 0u);

    EXPECT_TRUE(std::filesystem::exists(Host("C/Windows/System32/unpacked.dat")));
    auto starts = QvexProgramStarts();
    ASSERT_EQ(starts.size(), 1u);
    // The record keeps the caller's spelling, not that of the disk or of the registration.
    EXPECT_EQ(starts[0].applicationName, u"C:\\drivers\\unpack.exe");
    EXPECT_EQ(starts[0].commandLine, u"");
    EXPECT_EQ(starts[0].currentDirectory, u"C:\\Windows\\System32");
    EXPECT_TRUE(starts[0].showWindowGiven);
    EXPECT_EQ(starts[0].showWindow, WORD{SW_HIDE});
    EXPECT_FALSE(starts[0].inheritHandles);
    EXPECT_EQ(starts[0].creationFlags, 0u);
    EXPECT_TRUE(starts[0].ended);
    EXPECT_EQ(starts[0].exitCode, 7u);
}

TEST_F(Programs, CommandLineNamesTheProgramWhenNoApplicationIsGiven) {
    QvexRegisterProgram(u"unpack.exe", [](const QvexProgramStart&) { return DWORD{3}; });
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    // The quoted first token names the program without its extension, so .exe has to be added
    // before unpack finds its file and function.
    WCHAR commandLine[] = u"\"C:\\drivers\\unpack\" -x pack.cab";
    PROCESS_INFORMATION info{};
    // Inheritance and creation flags differ from those Start passes, which shows that the record
    // follows the call and holds no fixed values.
    ASSERT_TRUE(CreateProcessW(nullptr, commandLine, nullptr, nullptr, TRUE, CREATE_NO_WINDOW, nullptr, nullptr,
                               &startup, &info));
    EXPECT_EQ(WaitForSingleObject(info.hProcess, INFINITE), DWORD(WAIT_OBJECT_0));
    CloseHandle(info.hProcess);
    CloseHandle(info.hThread);
    auto starts = QvexProgramStarts();
    ASSERT_EQ(starts.size(), 1u);
    EXPECT_EQ(starts[0].commandLine, commandLine);
    // The startup flags were left at zero here, so no window setting counts as given.
    EXPECT_FALSE(starts[0].showWindowGiven);
    EXPECT_TRUE(starts[0].inheritHandles);
    EXPECT_EQ(starts[0].creationFlags, DWORD{CREATE_NO_WINDOW});
    EXPECT_EQ(starts[0].exitCode, 3u);
}

}  // namespace
