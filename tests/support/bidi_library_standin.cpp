// The bidirectional-communication library stand-in: its eight slots answer from the
// test's script and count what the driver asked.

#include "tests/support/bidi_library_standin.h"

#include <algorithm>
#include <cstring>

#include "core/store/bidi_query.h"
#include "platform/modules.h"
#include "tests/support/machine_fixture.h"
#include "tools/printer_install.h"

namespace {

// Plays the printer's communication library from one shared script, gScript, and records in it
// what the driver asked. RegisterBidiStandin exports Initialize, which fills the caller's table
// with the functions below. From there a caller opens a connection, makes a data or group request,
// and reads entries with the handle that request gave. Reply sizes and counts pass through Answer,
// where a test can make them disagree with the bytes delivered.
BidiStandinScript gScript;

// These handles are only compared, never dereferenced. They differ so that GetItem refuses a group
// request and GetGroupItem refuses a data request.
HANDLE const kConnection = reinterpret_cast<HANDLE>(0x1001);
HANDLE const kDataRequest = reinterpret_cast<HANDLE>(0x2002);
HANDLE const kGroupRequest = reinterpret_cast<HANDLE>(0x3003);

DWORD OpenPrinter(LPCWSTR printerName, HANDLE* connection, DWORD* status) {
    ++gScript.opens;
    gScript.openedPrinter = printerName != nullptr ? std::u16string(printerName) : std::u16string();
    if (!gScript.openResult) {
        SetLastError(gScript.openError);
        return 0;
    }
    *connection = kConnection;
    *status = gScript.openStatus;
    // An open can succeed with status 0, and then the caller also finds the scripted error.
    if (gScript.openStatus == 0) SetLastError(gScript.openError);
    return 1;
}

DWORD Close(HANDLE connection) {
    // Counts only the handle OpenPrinter gave out, so closes can be matched against opens.
    if (connection == kConnection) ++gScript.closes;
    return 1;
}

DWORD RequestData(HANDLE, HANDLE* request, DWORD flags, DWORD* word) {
    gScript.requestFlags = flags;
    // Runs before the result and the items are read, so a change the test makes here already
    // affects this request.
    if (gScript.onDataRequest) gScript.onDataRequest();
    *request = kDataRequest;
    *word = 0;
    SetLastError(gScript.requestError);
    return gScript.requestResult;
}

DWORD RequestGroup(HANDLE, HANDLE* request, WORD, DWORD) {
    *request = kGroupRequest;
    SetLastError(gScript.groupError);
    return gScript.groupResult;
}

DWORD ModelName(HANDLE, DWORD, LPWSTR buffer, DWORD characters) {
    if (!gScript.modelResult) {
        SetLastError(gScript.modelError);
        return 0;
    }
    // The count includes the terminator and must be at least 1. With room for 5, "Lineo 520"
    // becomes "Line" plus the zero.
    size_t n = std::min<size_t>(gScript.model.size(), characters - 1);
    std::memcpy(buffer, gScript.model.data(), n * sizeof(WCHAR));
    buffer[n] = 0;
    return 1;
}

// Size query without a buffer; the data copied as far as the driver's buffer goes.
LONG Answer(const BidiStandinItem& item, BYTE* buffer, DWORD size, DWORD* sizeOut) {
    // Without a scripted count, 12 bytes answer 3 entries. A scripted count goes out unchanged,
    // even when it exceeds the data.
    const LONG count = item.count != -2 ? item.count : static_cast<LONG>(item.bytes.size() / 4);
    if (buffer == nullptr) {
        *sizeOut = item.claimedSize != 0 ? item.claimedSize : static_cast<DWORD>(item.bytes.size());
        return count;
    }
    // Copies no more than either side holds, yet the count still describes the whole item: 12
    // bytes into a buffer of 4 copy 4 and answer 3.
    const DWORD copied = std::min<DWORD>(size, static_cast<DWORD>(item.bytes.size()));
    std::memcpy(buffer, item.bytes.data(), copied);
    *sizeOut = item.deliveredSize != 0xFFFFFFFF ? item.deliveredSize : copied;
    return count;
}

LONG GetItem(HANDLE request, DWORD item, BYTE* buffer, DWORD size, DWORD* sizeOut) {
    *sizeOut = 0;
    auto found = gScript.items.find(item);
    if (request != kDataRequest || found == gScript.items.end()) return -1;
    return Answer(found->second, buffer, size, sizeOut);
}

DWORD GetGroupItem(HANDLE request, WORD group, DWORD key, BYTE* buffer, DWORD size, DWORD* sizeOut) {
    *sizeOut = 0;
    auto found = gScript.groupKeys.find(key);
    if (request != kGroupRequest || group != kBidiGroup || found == gScript.groupKeys.end()) {
        // An unknown key gets a different error from the size query below, so a caller can tell
        // the two failures apart.
        SetLastError(2);
        return 0;
    }
    Answer(found->second, buffer, size, sizeOut);
    if (buffer == nullptr) {
        // The library reports the size of a key through a failure with error 5.
        SetLastError(kBidiErrorSizeOnly);
        return 0;
    }
    return 1;
}

// PMGetWinPrnAddr: writes the scripted address (cut to the size, without a
// terminator when it fills the buffer) and notes what it was asked.
DWORD GetPrinterAddress(const char* printerName, DWORD, DWORD size, char* buffer, DWORD) {
    ++gScript.addressCalls;
    gScript.addressPrinter = printerName != nullptr ? std::string(printerName) : std::string();
    gScript.addressBufferSize = size;
    // Called before the address is written, so the test sees what the caller left in the buffer.
    if (gScript.onAddressCall) gScript.onAddressCall(buffer, size);
    const size_t n = std::min<size_t>(gScript.address.size(), size);
    std::memcpy(buffer, gScript.address.data(), n);
    return 1;
}

BOOL Initialize(BidiLibraryInterface* table) {
    ++gScript.initialisations;
    // A refused initialisation is still counted and leaves the caller's table untouched.
    if (!gScript.initResult) return FALSE;
    table->header = 0x5632;
    table->openPrinter = OpenPrinter;
    table->close = Close;
    table->requestData = RequestData;
    table->requestGroup = RequestGroup;
    table->modelName = ModelName;
    table->getItem = GetItem;
    table->getGroupItem = GetGroupItem;
    return TRUE;
}

}  // namespace

BidiStandinScript& BidiStandin() { return gScript; }

void InstallBidiStandin() {
    // The reset comes first because registering reads the export switch. Anything scripted before
    // this call is lost.
    gScript = BidiStandinScript{};
    EXPECT_TRUE(WriteMachineFile(std::u16string(kDriverFilesFolder) + u"\\" + kBidiLibraryName, "stand-in"));
    RegisterBidiStandin();
}

void RegisterBidiStandin() {
    std::vector<std::pair<std::string, FARPROC>> exports = {
        {kBidiInitializeExport, reinterpret_cast<FARPROC>(Initialize)}};
    if (gScript.withAddressExport)
        exports.emplace_back(kPrinterAddressExportName, reinterpret_cast<FARPROC>(GetPrinterAddress));
    QvexRegisterModule(kBidiLibraryName, exports);
}

std::vector<BYTE> BidiWords(const std::vector<DWORD>& words) {
    std::vector<BYTE> bytes;
    // Lowest byte first: 0x12345678 becomes 78 56 34 12.
    for (DWORD w : words)
        for (int i = 0; i < 4; ++i) bytes.push_back(static_cast<BYTE>(w >> (8 * i)));
    return bytes;
}

std::vector<BYTE> BidiText(const std::string& text, size_t size) {
    // The size is a minimum: "abc" with 8 gives five trailing zeros, while a longer text is kept
    // whole and gets no terminator.
    std::vector<BYTE> bytes(std::max(size, text.size()), 0);
    std::memcpy(bytes.data(), text.data(), text.size());
    return bytes;
}
