// The maker's bidirectional-communication library as the tests see it: a stand-in
// registered as "zq4man64.dll" in the driver directory whose initialisation export
// fills the eight slots, whose address export answers a scripted address, and whose replies (installed trays, options, paper in the
// trays, versions, errors) each test scripts. Hostile replies (sizes that do not
// match what is delivered, counts past the data) are scripted the same way.
#pragma once

#include <functional>
#include <map>
#include <string>
#include <vector>

#include "platform/wintypes.h"

struct BidiStandinItem {
    std::vector<BYTE> bytes;
    LONG count = -2;               // the entry count answered; -2: bytes / 4
    DWORD claimedSize = 0;         // the size the size query answers; 0: the real size
    DWORD deliveredSize = 0xFFFFFFFF;  // the size the data call reports; all ones: what it copied
};

struct BidiStandinScript {
    BOOL initResult = TRUE;
    BOOL openResult = TRUE;
    DWORD openStatus = 1;
    DWORD openError = 0;
    std::u16string model = u"Lineo 520";
    BOOL modelResult = TRUE;
    DWORD modelError = 0;
    BOOL requestResult = TRUE;
    DWORD requestError = 0;
    BOOL groupResult = TRUE;
    DWORD groupError = 0;
    std::map<DWORD, BidiStandinItem> items;      // reply items of the data request
    std::map<DWORD, BidiStandinItem> groupKeys;  // keys of group 15

    // The printer address "PMGetWinPrnAddr" writes, and whether the export is there.
    std::string address = "192.0.2.10";
    bool withAddressExport = true;
    std::function<void(const char* buffer, DWORD size)> onAddressCall;  // sees the buffer on entry
    std::function<void()> onDataRequest;  // runs when the driver asks for the reply items

    // What the driver did.
    int addressCalls = 0;
    std::string addressPrinter;
    DWORD addressBufferSize = 0;
    int initialisations = 0;
    int opens = 0;
    int closes = 0;
    DWORD requestFlags = 0;
    std::u16string openedPrinter;
};

// The script of the stand-in; InstallBidiStandin starts a fresh one.
BidiStandinScript& BidiStandin();
// Puts the library's file into the driver directory and registers the stand-in
// under its name, with a fresh script.
void InstallBidiStandin();

// Registers the stand-in again after the script's export switch changed.
void RegisterBidiStandin();
// The name of the printer-address export.
inline constexpr char kPrinterAddressExportName[] = "PMGetWinPrnAddr";

// Helpers for scripts: 32-bit little-endian words, and a text padded with zeros.
std::vector<BYTE> BidiWords(const std::vector<DWORD>& words);
std::vector<BYTE> BidiText(const std::string& text, size_t size);
