// The exchange with the maker's bidirectional-communication library: its table of
// eight functions, the request flags and reply items the core asks for, and the
// query that turns the printer's replies into settings of the extension area.
#pragma once

#include <cstddef>

#include "platform/wintypes.h"

struct SettingsContext;

// The library's file name in the driver directory and the export that fills the
// function table.
inline constexpr WCHAR kBidiLibraryName[] = u"zq4man64.dll";
inline constexpr char kBidiInitializeExport[] = "VornaInitializeBidiApiV2W";

// The eight slots. Every call answers a 32-bit result, non-zero for success unless
// said otherwise.
using BidiOpenPrinterFn = DWORD (*)(LPCWSTR printerName, HANDLE* connection, DWORD* status);
using BidiCloseFn = DWORD (*)(HANDLE connection);
using BidiRequestDataFn = DWORD (*)(HANDLE connection, HANDLE* request, DWORD flags, DWORD* word);
using BidiRequestGroupFn = DWORD (*)(HANDLE connection, HANDLE* request, WORD group, DWORD one);
using BidiModelNameFn = DWORD (*)(HANDLE connection, DWORD zero, LPWSTR buffer, DWORD characters);
// Answers the number of entries of the item (-1: no data); `buffer` null asks the
// size only.
using BidiGetItemFn = LONG (*)(HANDLE request, DWORD item, BYTE* buffer, DWORD size, DWORD* sizeOut);
using BidiGetGroupItemFn = DWORD (*)(HANDLE request, WORD group, DWORD key, BYTE* buffer, DWORD size,
                                     DWORD* sizeOut);

struct BidiLibraryInterface {
    ULONGLONG header;                  // the library's own word
    BidiOpenPrinterFn openPrinter;     // slot 0
    BidiCloseFn close;                 // slot 1
    BidiRequestDataFn requestData;     // slot 2
    BidiRequestGroupFn requestGroup;   // slot 3
    BidiModelNameFn modelName;         // slot 4
    void* unused;                      // slot 5
    BidiGetItemFn getItem;             // slot 6
    BidiGetGroupItemFn getGroupItem;   // slot 7
};
static_assert(sizeof(BidiLibraryInterface) == 72);
static_assert(offsetof(BidiLibraryInterface, openPrinter) == 8 && offsetof(BidiLibraryInterface, close) == 16 &&
              offsetof(BidiLibraryInterface, requestData) == 24 && offsetof(BidiLibraryInterface, requestGroup) == 32 &&
              offsetof(BidiLibraryInterface, modelName) == 40 && offsetof(BidiLibraryInterface, unused) == 48 &&
              offsetof(BidiLibraryInterface, getItem) == 56 && offsetof(BidiLibraryInterface, getGroupItem) == 64);

using BidiInitializeFn = BOOL (*)(BidiLibraryInterface* table);

// Request flags of the data request.
enum : DWORD {
    kBidiRequestFull = 0x0002011C,
    kBidiRequestVersions = 0x00000104,
    kBidiRequestTwoColour = 0x04000000,   // with build switch 19
    kBidiRequestCustomMedia = 0x02000000, // under the custom-media switch with build switch 11
};

// Reply items and group-15 keys.
enum : DWORD {
    kBidiItemTrays = 1,
    kBidiItemOptions = 2,
    kBidiItemSystemVersion = 8,
    kBidiItemMemory = 11,
    kBidiItemTrayPaper = 20,
    kBidiItemTrayMedia = 21,
    kBidiItemTrayAttributes = 23,
    kBidiItemTwoColour = 90,
};
constexpr WORD kBidiGroup = 15;
enum : DWORD { kBidiKeyEmulationVersion = 2, kBidiKeyMemoryType = 258, kBidiKeyOther = 259 };

// Last errors of the library that mean "nothing wrong".
constexpr DWORD kBidiErrorNone = 102;
// A failed group-item size query that still delivers the size.
constexpr DWORD kBidiErrorSizeOnly = 5;

// Flags of the query functions.
enum : DWORD {
    kBidiWithProgress = 1,
    kBidiVersionsOnly = 2,
    kBidiPlain = 4,
    kBidiSilent = 8,
};

// A reply larger than this is refused as if the printer had not sent it: the
// library's items are a few hundred bytes, and a size read from outside must not
// decide how much memory the driver takes.
constexpr DWORD kBidiMaxReplyBytes = 0x10000;

// Loads the library for a query (flag 8 on the Windows 9x platform would name the
// 32-bit library, which this build does not serve) and lets it fill `table`. The
// module, or null when the file, the export or the initialisation is missing.
HMODULE BindBidiLibrary(SettingsContext* ctx, DWORD flags, BidiLibraryInterface* table);

// The last-error code of the interface for other programs for a library error:
// 102 -> 0; 14, 56 -> 201; 10 -> 202; every other code -> 200.
LONG MapBidiErrorCode(DWORD error);
// Stores the mapped thread last error in the context's interface state record, when
// the context carries one.
void RecordBidiError(SettingsContext* ctx);

// Runs one query: model check, open, request, replies. Flag 2 asks for the versions
// only. 1 when the replies were applied.
int RunBidiQuery(SettingsContext* ctx, DWORD flags);
// Applies the replies of a full query to the extension area; a step that runs out
// of memory restores the whole area as it was. 1 when every step was applied.
int ApplyDeviceReplies(SettingsContext* ctx, const BidiLibraryInterface* table, HANDLE connection,
                       HANDLE request);

// The 24 device tray codes, highest priority first (102 twice: the first counts).
constexpr int kTrayPriorityCount = 24;
const DWORD* GetTrayPriorityList();
// Place of `code` in the priority list, or -1 when it is not listed.
int FindTrayPriority(DWORD code);
