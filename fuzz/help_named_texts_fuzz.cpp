// Fuzz target: the reader of the escape text rows' texts in the printer-interface
// library, on an installed Lineo 520. The printer's "HelpFileName" value (outside
// input: a print server may set it) names the library whose strings become the
// rows' texts, and that library is loaded as code; the value may be of any type
// and length, without its terminator, a path with backslashes, slashes, dots and
// drive colons, or no name at all. The library file in the driver folder is a
// resource script of any bytes. The library loaded must lie in the driver folder
// (no value leads out of it), and every text loaded must stop before its capacity
// with its terminator, whatever the strings hold. No call may crash or leak.
//
// Input: byte 0 (bits 0-1) the value's type: a string, an expandable string, binary
// or none at all; a 16-bit length and that many bytes of the value; three 16-bit
// capacities (in units, each cut to 1 to a row's units) for the three rows' texts
// and a 16-bit string id for a fourth; the rest is the library file, which is
// written to the driver folder as "QVXTEXTS.DLL" (so a value naming "QVXTEXTS.CHM"
// or "QVXTEXTS" finds it).
//
// Coverage (libFuzzer's count over the committed corpus): 3 of the 5 functions of
// ui64/messages/escape_text_rows.cpp, SafeHelpFileName, LoadHelpNamedResourceLibrary
// and LoadEscapeRowText with each refusal (no value, a name leading out, a path too
// long, no library); not GetUiStringEscapeTable (the constant rows) and
// SendEscapeTextRows, which reads nothing of its own beyond LoadEscapeRowText.
//
// Speed: each input sets one printer-data value, writes one file and loads it as a
// resource script: about 270 inputs a second on a machine at a load of 20. The
// value is not put back after an input, since every input sets it first.

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "core/store/printer_data_names.h"
#include "fuzz/fuzz_machine.h"
#include "fuzz/fuzz_reader.h"
#include "platform/modules.h"
#include "platform/regtypes.h"
#include "platform/spooler.h"
#include "tools/printer_install.h"
#include "ui64/messages/escape_text_rows.h"

namespace {

constexpr size_t kMostValueBytes = 4200;
constexpr DWORD kValueTypes[] = {REG_SZ, REG_EXPAND_SZ, REG_BINARY};
constexpr UINT kRowStringIds[] = {15000, 15001, 15002};

void Fail(const char* what) {
    std::fprintf(stderr, "help_named_texts: %s\n", what);
    std::abort();
}

// The driver folder as the loader names paths in it, upper case, with its
// separator.
std::u16string DriverFolderPrefix() {
    std::u16string folder = std::u16string(kDriverFilesFolder) + u"\\";
    for (char16_t& c : folder)
        if (c >= u'a' && c <= u'z') c = static_cast<char16_t>(c - 0x20);
    return folder;
}

// Whether `module` was loaded from a file right in the driver folder.
bool LoadedFromDriverFolder(HMODULE module) {
    WCHAR path[MAX_PATH * 2] = {};
    const DWORD length = GetModuleFileNameW(module, path, MAX_PATH * 2);
    std::u16string upper(path, length);
    for (char16_t& c : upper)
        if (c >= u'a' && c <= u'z') c = static_cast<char16_t>(c - 0x20);
    static const std::u16string folder = DriverFolderPrefix();
    return upper.compare(0, folder.size(), folder) == 0 && upper.find(u'\\', folder.size()) == std::u16string::npos &&
           upper.find(u'/', folder.size()) == std::u16string::npos;
}

// Loads string `id` into a buffer of exactly `capacity` units and checks it ends
// within them.
void LoadChecked(HANDLE printer, HMODULE* module, UINT id, int capacity) {
    static ReusedBuffer room;
    auto* text = reinterpret_cast<WCHAR*>(room.Take(size_t(capacity) * sizeof(WCHAR)));
    const int loaded = LoadEscapeRowText(printer, module, id, text, capacity);
    if (loaded < 0 || loaded > capacity - 1) Fail("a text longer than its room allows");
    if (text[loaded] != 0) Fail("a text without its terminator");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const HANDLE printer = OpenLineoFuzzPrinter();
    if (printer == nullptr) Fail("the printer could not be installed");
    FuzzReader in(data, size);
    const uint8_t how = in.Byte();
    const std::vector<uint8_t> value = in.Bytes(in.Word(2) % kMostValueBytes);
    int capacities[4];
    for (int i = 0; i < 3; ++i) capacities[i] = 1 + int(in.Word(2) % kEscapeTextUnits);
    const UINT otherId = in.Word(2);
    capacities[3] = kEscapeTextUnits;
    std::vector<uint8_t> library;
    while (!in.AtEnd()) library.push_back(in.Byte());

    const std::u16string libraryPath = std::u16string(kDriverFilesFolder) + u"\\QVXTEXTS.DLL";
    if (!WriteFuzzInput(libraryPath.c_str(), library.data(), library.size())) Fail("the library file was not written");
    if ((how & 3) == 3) DeletePrinterDataW(printer, kHelpFileNameValue);
    else SetPrinterDataW(printer, kHelpFileNameValue, kValueTypes[how & 3], value.data(), DWORD(value.size()));

    HMODULE module = nullptr;
    for (int i = 0; i < 3; ++i) LoadChecked(printer, &module, kRowStringIds[i], capacities[i]);
    LoadChecked(printer, &module, otherId, capacities[3]);
    if (module != nullptr) {
        if (!LoadedFromDriverFolder(module)) Fail("a library loaded from outside the driver folder");
        FreeLibrary(module);
    }
    // The value stays as the input left it: every input sets it (or removes it) first.
    return 0;
}
