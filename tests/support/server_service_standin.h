// The print-server configuration service as the tests see it: a stand-in registered
// as "VIZEDOVI.dll" in the system directory with the service's 15 exports, serving a
// server the test scripts: the server type and server printer name of each client
// printer, files by server path (their bytes; an empty text is a file of size 0),
// printer data per server printer and value name, a settings record, a failure of
// any export, and a record of every call with its arguments. It uses no test
// framework, so that the fuzz targets serve their inputs through it as well.
#pragma once

#include <map>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "platform/wintypes.h"

struct ServerServiceCall {
    std::string name;               // the export
    std::vector<std::string> args;  // its arguments as text (wide texts in UTF-8, numbers in decimal)
};

struct ServerServicePrinter {
    BYTE type = 18;
    std::u16string serverPrinter;
};

struct ServerServiceScript {
    std::map<std::u16string, ServerServicePrinter> printers;  // by the client's printer name
    std::map<std::string, std::string> files;                 // by server path as asked
    bool servesAnyFile = false;                                // other paths: `anyFile` instead of size 0
    std::string anyFile;
    // {server printer (ANSI), value name} -> bytes
    std::map<std::pair<std::string, std::string>, std::vector<BYTE>> printerData;
    std::vector<BYTE> record;                                  // the settings record served
    std::set<std::string> failing;                             // exports that answer 1
    std::string missingExport;                                 // an export left out of the library
    DWORD osMajor = 10;                                        // the client's operating-system record
    DWORD osPlatform = 2;

    std::vector<ServerServiceCall> calls;
    int openConnections = 0;

    // The calls of export `name`, oldest first.
    std::vector<ServerServiceCall> CallsOf(const std::string& name) const;
    bool Called(const std::string& name) const { return !CallsOf(name).empty(); }
};

// The stand-in's script; InstallServerServiceStandin starts a fresh one.
ServerServiceScript& ServerServiceStandin();
// Puts the library's file into the system directory and registers the stand-in
// under its name, with a fresh script. False when the file cannot be written.
bool InstallServerServiceStandin();
// Registers the stand-in again (after the script's missing export changed).
void RegisterServerServiceStandin();
// The Windows path a local path the driver gives the service stands for: a leading
// "%SystemDrive%" becomes the system drive "C:". Empty for any other form.
std::u16string ServerServiceLocalPath(const std::string& localPath);
