// Processes of the stand-in: CreateProcessW starts a program double registered by
// file name, as modules are, on a thread of its own inside this process; nothing
// is ever run on the host. Every start is recorded so that tests read how a
// program was started and how it ended.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "platform/winuser.h"
#include "platform/wintypes.h"

enum : DWORD {
    STARTF_USESHOWWINDOW = 0x00000001,
    CREATE_NO_WINDOW = 0x08000000,
};

// Show states of a started program's window (STARTUPINFOW.wShowWindow) are the
// window area's SW_ values.

struct STARTUPINFOW {
    DWORD cb;
    LPWSTR lpReserved;
    LPWSTR lpDesktop;
    LPWSTR lpTitle;
    DWORD dwX;
    DWORD dwY;
    DWORD dwXSize;
    DWORD dwYSize;
    DWORD dwXCountChars;
    DWORD dwYCountChars;
    DWORD dwFillAttribute;
    DWORD dwFlags;
    WORD wShowWindow;
    WORD cbReserved2;
    LPBYTE lpReserved2;
    HANDLE hStdInput;
    HANDLE hStdOutput;
    HANDLE hStdError;
};
static_assert(sizeof(STARTUPINFOW) == 104);
static_assert(offsetof(STARTUPINFOW, dwFlags) == 60);
static_assert(offsetof(STARTUPINFOW, wShowWindow) == 64);
static_assert(offsetof(STARTUPINFOW, hStdError) == 96);

struct PROCESS_INFORMATION {
    HANDLE hProcess;
    HANDLE hThread;
    DWORD dwProcessId;
    DWORD dwThreadId;
};
static_assert(sizeof(PROCESS_INFORMATION) == 24);
static_assert(offsetof(PROCESS_INFORMATION, dwProcessId) == 16);

// CreateProcessW: starts the program named by `applicationName`, else by the first
// word of `commandLine`, which must be a full path: the stand-in searches no path.
// The program's file must exist under the machine root and a double be registered
// under its file name, else FALSE with ERROR_FILE_NOT_FOUND; a `currentDirectory`
// that is not a folder fails with ERROR_DIRECTORY. On success the process and
// thread handles in *processInformation wait until the double has ended
// (WaitForSingleObject) and are closed with CloseHandle.
BOOL CreateProcessW(LPCWSTR applicationName, LPWSTR commandLine, LPSECURITY_ATTRIBUTES processAttributes,
                    LPSECURITY_ATTRIBUTES threadAttributes, BOOL inheritHandles, DWORD creationFlags,
                    LPVOID environment, LPCWSTR currentDirectory, STARTUPINFOW* startupInfo,
                    PROCESS_INFORMATION* processInformation);

// One start of a program, as recorded.
struct QvexProgramStart {
    std::u16string applicationName;  // as passed (empty for null)
    std::u16string commandLine;      // as passed (empty for null)
    std::u16string currentDirectory; // as passed (empty for null)
    bool showWindowGiven = false;    // STARTF_USESHOWWINDOW was set
    WORD showWindow = 0;             // the show state asked for
    BOOL inheritHandles = FALSE;
    DWORD creationFlags = 0;
    bool ended = false;              // the double has returned
    DWORD exitCode = 0;              // what it returned
};

// A program double: runs on the started process's thread and answers the exit
// code. It may use the stand-in (create files under the root, as an unpack
// program does).
using QvexProgramDouble = std::function<DWORD(const QvexProgramStart& start)>;

// Registers a double under a program's file name (case-insensitive), replacing any
// earlier one; QvexResetProcesses drops them.
void QvexRegisterProgram(const std::u16string& fileName, QvexProgramDouble program);
// Every start since the last reset, in order.
std::vector<QvexProgramStart> QvexProgramStarts();
// Waits for every started double to end, then drops doubles and records.
void QvexResetProcesses();
