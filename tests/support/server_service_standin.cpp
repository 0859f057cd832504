// The print-server configuration service stand-in: each export notes its call and
// answers from the script; files it delivers are written where the driver's local
// path says, under the machine root.

#include "tests/support/server_service_standin.h"

#include <algorithm>
#include <cctype>
#include <cstring>

#include "platform/modules.h"
#include "platform/system.h"
#include "platform/wide_text.h"
#include "tools/printer_install.h"

namespace {

// Plays the print-server configuration library out of one global script: the table in
// RegisterServerServiceStandin binds the functions here to export names, and they pass their
// arguments to Note and answer from gScript. Files, printer data and the settings record are each
// served in two steps, a size and then the bytes, both read from the same script entry, so the
// script should not change between them. InstallServerServiceStandin replaces gScript, so it has
// to run before a test fills the script in.
ServerServiceScript gScript;

constexpr char16_t kLibraryPath[] = u"C:\\Windows\\System32\\VIZEDOVI.dll";
// A made-up handle value that is only compared, never followed. It shows whether the caller hands
// back the connection that ConnectEx gave it.
HANDLE const kConnection = reinterpret_cast<HANDLE>(0x5150);

// Null is noted as "<null>", so a recorded call tells a null argument from an empty text.
std::string Text(LPCSTR text) { return text != nullptr ? std::string(text) : std::string("<null>"); }
std::string Text(LPCWSTR text) { return text != nullptr ? widetext::ToUtf8(std::u16string_view(text)) : std::string("<null>"); }
// BYTE and DWORD arguments convert to this overload, so a type byte of 18 is noted as "18" and not
// as a character.
std::string Text(ULONGLONG value) { return std::to_string(value); }

// Notes the call; 1 when the script makes the export fail.
DWORD Note(const char* name, std::vector<std::string> args) {
    // Noted before the failure is looked up, so a call that is made to fail still appears in the
    // record.
    gScript.calls.push_back(ServerServiceCall{name, std::move(args)});
    return gScript.failing.count(name) != 0 ? 1 : 0;
}

// The bytes served for a server path; empty for a missing file.
const std::string& FileOf(const std::string& serverPath) {
    // Static because the function returns a reference, which must outlive the call.
    static const std::string none;
    auto found = gScript.files.find(serverPath);
    // An entry of its own wins over anyFile, even when its text is empty.
    if (found != gScript.files.end()) return found->second;
    return gScript.servesAnyFile ? gScript.anyFile : none;
}

DWORD RegFileGetSize(HANDLE connection, BYTE type, LPCSTR serverPath, BYTE one, LPCSTR serverName, DWORD* size) {
    // The first noted argument is 1 for the handle from ConnectEx and 0 for any other. On a
    // scripted failure *size stays unwritten.
    if (Note("HXRegFileGetSize", {Text(connection == kConnection ? 1 : 0), Text(type), Text(serverPath), Text(one),
                                  Text(serverName)}))
        return 1;
    *size = static_cast<DWORD>(FileOf(Text(serverPath)).size());
    return 0;
}

// Answers 1 for a scripted failure, 2 when there are no bytes or the local path has another form,
// and 3 when the file cannot be written. The size is only noted; the whole file is written
// whatever the caller passed.
DWORD GetDataFile(HANDLE, BYTE type, LPCSTR serverPath, LPCSTR localPath, DWORD, DWORD, DWORD size) {
    if (Note("HXGetDataFile", {Text(type), Text(serverPath), Text(localPath), Text(size)})) return 1;
    const std::string& bytes = FileOf(Text(serverPath));
    const std::u16string target = ServerServiceLocalPath(Text(localPath));
    if (bytes.empty() || target.empty()) return 2;
    return WriteMachineFile(target, bytes) ? 0 : 3;
}

DWORD GetPrinterDataSize(HANDLE, BYTE type, LPCSTR server, LPCSTR key, LPCSTR value, DWORD* size) {
    if (Note("HXGetPrinterDataSize", {Text(type), Text(server), Text(key), Text(value)})) return 1;
    // The lookup uses server printer and value name; the key is noted but does not take part.
    auto found = gScript.printerData.find({Text(server), Text(value)});
    if (found == gScript.printerData.end()) return 2;
    *size = static_cast<DWORD>(found->second.size());
    return 0;
}

DWORD GetPrinterData(HANDLE, BYTE type, LPCSTR server, LPCSTR key, LPCSTR value, DWORD size, BYTE* buffer) {
    if (Note("HXGetPrinterData", {Text(type), Text(server), Text(key), Text(value), Text(size)})) return 1;
    auto found = gScript.printerData.find({Text(server), Text(value)});
    if (found == gScript.printerData.end()) return 2;
    // Copies the smaller of the two sizes: with 2 bytes scripted and a size of 4, the last 2 bytes
    // of the buffer stay as they were.
    std::memcpy(buffer, found->second.data(), std::min<size_t>(size, found->second.size()));
    return 0;
}

DWORD DevmodeSize(HANDLE, BYTE type, LPCSTR server, DWORD* size) {
    if (Note("HXDevmodeSize", {Text(type), Text(server)})) return 1;
    *size = static_cast<DWORD>(gScript.record.size());
    return 0;
}

DWORD Devmode(HANDLE, BYTE type, LPCSTR server, DWORD size, BYTE* record) {
    if (Note("HXDevmode", {Text(type), Text(server), Text(size)})) return 1;
    std::memcpy(record, gScript.record.data(), std::min<size_t>(size, gScript.record.size()));
    return 0;
}

DWORD SetDevmode(BYTE type, LPCWSTR printer, LPCWSTR library, LPCWSTR exportName, DWORD a, DWORD b) {
    return Note("HXSetDevmode", {Text(type), Text(printer), Text(library), Text(exportName), Text(a), Text(b)});
}

DWORD Disconnect(HANDLE connection, BYTE*, BYTE type) {
    // Counted down before the scripted failure is looked at, so a failing disconnect still closes
    // the connection. An unknown handle leaves the count alone.
    if (connection == kConnection) --gScript.openConnections;
    return Note("HXPrintConfigDisConnect", {Text(connection == kConnection ? 1 : 0), Text(type)});
}

DWORD ConnectEx(BYTE type, HANDLE* connection, BYTE* block, BYTE*, ULONGLONG* scratch) {
    // A scripted failure leaves all outputs and the connection count untouched.
    if (Note("HXPrintConfigConnectEx", {Text(type)})) return 1;
    *connection = kConnection;
    // The caller's block must have room for 514 bytes.
    std::memset(block, 0x5A, 514);
    *scratch = 0x1122334455667788ull;
    ++gScript.openConnections;
    return 0;
}

// The "| 1" makes the answer 1 whether or not the script lists this export as failing, so the call
// is noted but cannot succeed.
DWORD Connect(BYTE type, HANDLE*, BYTE*) { return Note("HXPrintConfigConnect", {Text(type)}) | 1; }

DWORD SaveInformationClear(LPCWSTR printer, BYTE type) {
    return Note("HXSaveInformationClear", {Text(printer), Text(type)});
}

DWORD ClientOSType(HANDLE, BYTE type, OSVERSIONINFOW* os) {
    if (Note("HXClientOSType", {Text(type)})) return 1;
    // Fields not set below, such as the minor version and build number, stay 0.
    std::memset(os, 0, sizeof(*os));
    os->dwOSVersionInfoSize = sizeof(*os);
    os->dwMajorVersion = gScript.osMajor;
    os->dwPlatformId = gScript.osPlatform;
    return 0;
}

DWORD GetServerType(LPCWSTR printer, DWORD nameBytes, DWORD answerBytes, WCHAR* serverPrinter, BYTE* answer) {
    // Note's result is dropped, so listing this export as failing has no effect. The return value
    // is the server type and not an error code: 0 means the printer is not in the script.
    Note("HXGetServerType", {Text(printer), Text(nameBytes), Text(answerBytes)});
    auto found = gScript.printers.find(printer != nullptr ? std::u16string(printer) : std::u16string());
    if (found == gScript.printers.end()) return 0;
    const std::u16string& name = found->second.serverPrinter;
    // Keeps one WCHAR for the terminator: 20 bytes hold 10 units, so at most 9 characters are
    // copied. nameBytes must be at least 2.
    const size_t n = std::min<size_t>(name.size(), nameBytes / sizeof(WCHAR) - 1);
    std::memcpy(serverPrinter, name.data(), n * sizeof(WCHAR));
    serverPrinter[n] = 0;
    std::memset(answer, 0x33, answerBytes);
    return found->second.type;
}

// Bound to the exports that are not expected to be used; a call leaves "<unexpected>" in the
// record and answers 1.
DWORD NotCalled() { return Note("<unexpected>", {}) | 1; }

}  // namespace

std::vector<ServerServiceCall> ServerServiceScript::CallsOf(const std::string& name) const {
    std::vector<ServerServiceCall> found;
    for (const auto& call : calls)
        if (call.name == name) found.push_back(call);
    return found;
}

ServerServiceScript& ServerServiceStandin() { return gScript; }

bool InstallServerServiceStandin() {
    // Reset first, because the registration reads missingExport; a fresh script therefore
    // registers the full table.
    gScript = ServerServiceScript{};
    RegisterServerServiceStandin();
    return WriteMachineFile(kLibraryPath, "stand-in");
}

void RegisterServerServiceStandin() {
    const std::vector<std::pair<std::string, FARPROC>> all = {
        {"HXRegFileGetSize", reinterpret_cast<FARPROC>(RegFileGetSize)},
        {"HXRegFileGetData", reinterpret_cast<FARPROC>(NotCalled)},
        {"HXGetPrinterData", reinterpret_cast<FARPROC>(GetPrinterData)},
        {"HXGetPrinterDataSize", reinterpret_cast<FARPROC>(GetPrinterDataSize)},
        {"HXDevmode", reinterpret_cast<FARPROC>(Devmode)},
        {"HXDevmodeSize", reinterpret_cast<FARPROC>(DevmodeSize)},
        {"HXSetDevmode", reinterpret_cast<FARPROC>(SetDevmode)},
        {"HXSaveDevmodeClear", reinterpret_cast<FARPROC>(NotCalled)},
        {"HXGetDataFile", reinterpret_cast<FARPROC>(GetDataFile)},
        {"HXPrintConfigDisConnect", reinterpret_cast<FARPROC>(Disconnect)},
        {"HXPrintConfigConnect", reinterpret_cast<FARPROC>(Connect)},
        {"HXPrintConfigConnectEx", reinterpret_cast<FARPROC>(ConnectEx)},
        {"HXSaveInformationClear", reinterpret_cast<FARPROC>(SaveInformationClear)},
        {"HXClientOSType", reinterpret_cast<FARPROC>(ClientOSType)},
        {"HXGetServerType", reinterpret_cast<FARPROC>(GetServerType)},
    };
    std::vector<std::pair<std::string, FARPROC>> exports;
    // An empty missingExport equals no name in the table, so nothing is left out.
    for (const auto& entry : all)
        if (entry.first != gScript.missingExport) exports.push_back(entry);
    QvexRegisterModule(u"VIZEDOVI.dll", exports);
}

std::u16string ServerServiceLocalPath(const std::string& localPath) {
    static const std::string prefix = "%systemdrive%";
    // The bare prefix with nothing after it is refused too.
    if (localPath.size() <= prefix.size()) return {};
    // Only the incoming text is lowered, since the prefix is already in lower case. The cast to
    // unsigned char keeps tolower defined for bytes above 0x7F.
    for (size_t i = 0; i < prefix.size(); ++i)
        if (std::tolower(static_cast<unsigned char>(localPath[i])) != prefix[i]) return {};
    std::u16string path = u"C:";
    // Each byte becomes one UTF-16 unit, so "%SystemDrive%\_qvex\a.ini" gives "C:\_qvex\a.ini";
    // multi-byte characters are not decoded.
    for (size_t i = prefix.size(); i < localPath.size(); ++i)
        path.push_back(static_cast<char16_t>(static_cast<unsigned char>(localPath[i])));
    return path;
}
