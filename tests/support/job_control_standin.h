// The maker's job-control library as the tests see it: a stand-in registered as
// "RAZOD64.DLL" in the driver directory that keeps item values per printer in
// memory and follows the library's get-item contract (0, 13 for no value,
// 0x20000001 for a buffer too small). Tests script the versions it serves, the
// failures of its slots and connection property 9, and read what the driver did.
// Beside it, the UI-control plug-in double that the plug-in registry loads.
#pragma once

#include <map>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "platform/wintypes.h"

struct JobControlStandinValue {
    DWORD type = 1;            // 1 text (UTF-16 with its terminator), 4 number
    std::vector<BYTE> bytes;
};

struct JobControlStandinScript {
    std::set<WORD> versions = {517};       // versions JCGetInterface serves
    DWORD refusal = 0x20000010;            // its answer for any other version
    bool withGetInterface = true;          // the exports present
    bool withDispose = true;
    DWORD openStatus = 0;                  // slot 0's answer (0: a connection is made)
    DWORD property9 = 0;                   // connection property 9
    DWORD propertyStatus = 0;              // slot 7's answer
    std::map<DWORD, DWORD> stateFailures;  // item -> slot 8's answer instead of 0
    std::map<DWORD, DWORD> readFailures;   // item -> slot 2's answer for a read into a buffer
    // printer name -> item -> stored value
    std::map<std::u16string, std::map<DWORD, JobControlStandinValue>> store;

    // What the driver did.
    std::vector<WORD> versionsAsked;
    int disposes = 0;
    int opens = 0;
    int closes = 0;
    std::set<HANDLE> openConnections;
    std::vector<DWORD> itemsRead;          // items read into a buffer
    std::vector<DWORD> itemsWritten;
    std::vector<DWORD> sizesWritten;       // the size in bytes of each write
    std::vector<std::pair<DWORD, DWORD>> flagChanges;  // {set, clear} of slot 6
    std::vector<DWORD> dialogCodes;        // the code of each slot-5 call
    std::vector<BYTE> dialogRecord;        // the 8-byte language record of the last one
    DWORD flagsAtPropertyRead = 0;         // the connection flags when property 9 was read
    // What the driver did with the transform service (version 642).
    std::vector<DWORD> transformModes;     // the mode of each open
    std::vector<std::string> transformProperties;  // property 256's data, in order
    int transformCloses = 0;
    int transformDisposes = 0;
    // Item reads and transform calls in the order they came: "size N" and "read N" (an
    // item's size asked, and read into a buffer), "state N", "open M", "mix", "length"
    // (a transform's output length asked), "transform", "close".
    std::vector<std::string> calls;
};

// The script of the stand-in; InstallJobControlStandin starts a fresh one.
JobControlStandinScript& JobControlStandin();
// Puts the library's file into the driver directory and registers the stand-in
// under its name with the exports the script asks for.
void InstallJobControlStandin();
// Registers the stand-in again after the script's export switches changed.
void RegisterJobControlStandin();

// Stored values of a printer's items.
void SetJobControlText(const std::u16string& printer, DWORD item, const std::u16string& text);
// The stored text of an item; "<none>" when it holds no value.
std::u16string JobControlText(const std::u16string& printer, DWORD item);
// The stored number of an item; -1 when it holds none.
LONGLONG JobControlNumber(const std::u16string& printer, DWORD item);

// The transform service of version 642, served when the script's versions hold
// 642. Its modes are plain, keyless and reversible byte transforms, so that tests
// can compute what the driver stores:
//   mode 4: "4" and each input byte XOR 0x5A, as two upper-case hex digits;
//   mode 2: "2", the length of the mixed-in texts (the data given as property 256,
//           in order) as four hex digits, those texts in hex, then each input byte
//           XOR 0x5A XOR the mixed-in byte at its position modulo their length;
//   mode 1: undoes either form; other input fails with 87.
// A transform with no output buffer answers the length; one too small answers
// 0x20000001 with the length.
std::string JobControlStandinTransform(DWORD mode, const std::string& mixed, const std::string& input);

// The UI-control plug-in double: plug-in `index` (0 or 1) answers the copy-guard
// and watermark questions from its script and notes what it was asked.
struct UiControlStandinScript {
    bool servesVersion = true;    // UICTRLGetInterface(256) succeeds
    bool opens = true;            // slot 2 succeeds with a connection
    DWORD copyGuard = 0;          // answer of query kind 1
    DWORD watermark = 0;          // answer of query kind 2
    std::vector<DWORD> asked;     // kinds queried
    std::vector<DWORD> versionsAsked;
    int closes = 0;
    int disposes = 0;
};
UiControlStandinScript& UiControlStandin(int index);
// Puts plug-in `index`'s file at the Windows path `path` and registers it.
void InstallUiControlStandin(int index, const std::u16string& path);
