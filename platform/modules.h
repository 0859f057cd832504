// Module loading of the stand-in. A library loads only when its file exists under
// the machine root and a stand-in is registered under its file name: either an
// export table (the outside libraries the driver loads by name, and tests'
// doubles) or one of the system's own libraries, which is dlopen'ed. A file that is
// a resource script (platform/resources.h) loads under any name as a resource-only
// module without exports.
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "platform/wintypes.h"

enum : DWORD {
    LOAD_LIBRARY_AS_DATAFILE = 0x00000002,
    LOAD_WITH_ALTERED_SEARCH_PATH = 0x00000008,
    DLL_PROCESS_DETACH = 0,
    DLL_PROCESS_ATTACH = 1,
};

// LoadLibraryW: loads `name` (a full path, or a bare name looked for in
// "C:\Windows\system32"; ".dll" is added when the name has no extension) or adds a
// reference to it when loaded. Null with ERROR_MOD_NOT_FOUND when the file is
// missing or no stand-in is registered under its file name.
HMODULE LoadLibraryW(LPCWSTR name);
// LoadLibraryExW: LoadLibraryW with the flags LOAD_WITH_ALTERED_SEARCH_PATH and
// LOAD_LIBRARY_AS_DATAFILE accepted (both load the same way here); other flags
// fail with ERROR_INVALID_PARAMETER.
HMODULE LoadLibraryExW(LPCWSTR name, HANDLE file, DWORD flags);
// LoadLibraryA: LoadLibraryW of `name` read in the system ANSI code page.
HMODULE LoadLibraryA(LPCSTR name);
// GetProcAddress: the export `name`; null with ERROR_PROC_NOT_FOUND.
FARPROC GetProcAddress(HMODULE module, LPCSTR name);
// FreeLibrary: drops one reference; the last one unloads the module.
BOOL FreeLibrary(HMODULE module);
// GetModuleHandleW: a loaded module by full path or by file name, without a
// reference; null with ERROR_MOD_NOT_FOUND. The process's own module (null name)
// is not one of the stand-in's modules.
HMODULE GetModuleHandleW(LPCWSTR name);
// GetModuleFileNameW: the Windows path the module was loaded from, truncated and
// answering `size` with ERROR_INSUFFICIENT_BUFFER when it does not fit. A null
// module names the process's program (QvexSetProcessImagePath).
DWORD GetModuleFileNameW(HMODULE module, LPWSTR buffer, DWORD size);
// DisableThreadLibraryCalls: turns off thread notifications of a loaded module.
// Nothing here sends them; the call is recorded (QvexThreadLibraryCallsDisabled).
BOOL DisableThreadLibraryCalls(HMODULE module);

// The entry the loader runs for an own library instead of its exported DllMain.
using QvexLoaderEntry = BOOL (*)(HINSTANCE instance, DWORD reason, LPVOID reserved);
// Registers `entry` as the loader entry of the shared library that holds
// `addressInLibrary`; an own library calls it from a load-time constructor, as a
// Windows library's entry is named in its image rather than exported. Loading
// then runs that entry for attach and detach; a library without one has its
// DllMain run.
void QvexRegisterLoaderEntry(const void* addressInLibrary, QvexLoaderEntry entry);
// Test hooks: whether DisableThreadLibraryCalls was called for `module` since it
// was loaded; the program path GetModuleFileNameW(null) answers (by default
// "C:\Windows\System32\spoolsv.exe", the spooler's).
bool QvexThreadLibraryCallsDisabled(HMODULE module);
void QvexSetProcessImagePath(const std::u16string& windowsPath);

// Registers a stand-in library under its file name (case-insensitive), replacing
// any earlier one. Tests use it for doubles; QvexResetModules drops them.
void QvexRegisterModule(const std::u16string& fileName, std::vector<std::pair<std::string, FARPROC>> exports);
void QvexUnregisterModule(const std::u16string& fileName);
// Maps the file name of one of the system's own libraries to the built shared
// library at `hostPath`; loading it dlopen's that file and runs its DllMain.
// Kept across QvexResetModules.
void QvexRegisterOwnLibrary(const std::u16string& fileName, const std::string& hostPath);
// Sets what the terminal-server query library's `_IsTSE_WMICOM_QVEX_Printer_Driver`
// answers (0 by default).
void QvexSetTerminalServerQueryAnswer(int answer);
