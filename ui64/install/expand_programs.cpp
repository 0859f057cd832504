// The package's unpack programs: small programs of the driver folder that the driver
// INI names and setup runs, hidden and one after the other, before it goes on. Only
// programs of the driver folder itself are started.

#include "ui64/install/expand_programs.h"

#include "core/settings/wide_text_ops.h"
#include "core/store/ini_files.h"
#include "core/store/paths.h"
#include "platform/handles.h"
#include "platform/processes.h"
#include "platform/sync.h"
#include "platform/winuser.h"
#include "ui64/install/package_files.h"

namespace {

// Whether `name` names a file directly in a folder: not empty, not "." or "..", and
// without a folder or drive part. The value comes from an INI file; anything else
// could start a program outside the driver folder.
bool IsPlainFileName(const WCHAR* name) {
    if (name[0] == 0 || wtext::EqualNoCase(name, u".") || wtext::EqualNoCase(name, u"..")) return false;
    for (const WCHAR* p = name; *p != 0; ++p)
        if (*p == u'\\' || *p == u'/' || *p == u':') return false;
    return true;
}

// Starts the programs "<prefix>1" .. "<prefix><count>" of the driver folder in
// `currentFolder`, waiting for each to end; an empty or refused entry is skipped
// and the numbering goes on.
void RunProgramList(const WCHAR* driverIni, const WCHAR* prefix, int count, const WCHAR* driverFolder,
                    const WCHAR* currentFolder) {
    WCHAR key[32], value[MAX_PATH], program[MAX_PATH];
    for (int n = 1; n <= count; ++n) {
        wtext::Copy(key, 32, prefix);
        const int length = wtext::Length(key);
        wtext::FormatDecimal(key + length, 32 - length, static_cast<ULONGLONG>(n));
        ReadIniString(kExpandSection, key, u"", value, MAX_PATH, driverIni);
        if (!IsPlainFileName(value) || !wtext::Copy(program, MAX_PATH, driverFolder) ||
            !wtext::Append(program, MAX_PATH, value))
            continue;
        STARTUPINFOW startup{};
        startup.cb = sizeof(startup);
        startup.dwFlags = STARTF_USESHOWWINDOW;
        startup.wShowWindow = static_cast<WORD>(SW_HIDE);
        PROCESS_INFORMATION process{};
        // The full path alone names the program: there is no command line to parse.
        if (!CreateProcessW(program, nullptr, nullptr, nullptr, FALSE, 0, nullptr, currentFolder, &startup, &process))
            continue;
        WaitForSingleObject(process.hProcess, INFINITE);
        CloseHandle(process.hThread);
        CloseHandle(process.hProcess);
    }
}

}  // namespace

void RunExpandPrograms(SettingsContext* ctx) {
    if (ctx == nullptr) return;
    // The context's path buffers are refilled by the next lookup: keep copies.
    WCHAR driverIni[MAX_PATH];
    if (!wtext::Copy(driverIni, MAX_PATH, GetDriverIniPath(ctx))) return;
    const int systemCount = ReadIniInt(kExpandSection, u"SystemDirfiles", 0, driverIni);
    const int driverCount = ReadIniInt(kExpandSection, u"DriverDirfiles", 0, driverIni);
    if (systemCount <= 0 && driverCount <= 0) return;
    WCHAR driverFolder[MAX_PATH], systemFolder[MAX_PATH];
    const WCHAR* folder = GetDriverDirectory(ctx);
    if (folder == nullptr || folder[0] == 0 || !wtext::Copy(driverFolder, MAX_PATH, folder)) return;
    if (GetSystemFolder(systemFolder, MAX_PATH) > 0)
        RunProgramList(driverIni, u"SystemDir", systemCount, driverFolder, systemFolder);
    RunProgramList(driverIni, u"DriverDir", driverCount, driverFolder, driverFolder);
}
