// Fuzz target: what the dialogs' side of the device query reads from outside, on a
// printer-interface context of an installed Lineo 520: the printer's network
// address as the maker's bidirectional library writes it (any bytes, no
// terminator, up to the size it is given, or no such export at all), and the
// printer-data flags that say whether the device's default trays were applied
// ("BidiFlag" and "BidiExFlag", of any type and length, or missing), which decide
// whether the trays are applied again when the sheets open. The address must end
// within the caller's buffer and nothing may be written past it; trays marked as
// applied must read as applied. No call may crash or leak; the context's settings
// are put back after every input.
//
// Byte 0 picks the road (bit 0). The address (clear): byte 1 (bit 0) leaves the
// export out, then a 16-bit buffer size (1 to kMostAddressBytes) and the rest, which
// the export writes into the buffer up to its size. The flags (set): byte 1 gives
// the two values' types (bits 0-1 and 2-3: binary, a string, a number, or none
// at all), then each value as a 16-bit length and its bytes; the trays' state is
// read, the device's default trays are applied if they were not, then marked.
//
// Coverage (libFuzzer's count over the committed corpus, the same after a
// one-minute run): of ui64/intake/device_query.cpp, the 4 functions that read
// these, GetPrinterNetworkAddress (5 of 16 edges: the address with and without the
// export; the others are a library that does not load and memory running out),
// AreDeviceTraysApplied (4 of 8) with CanWriteBidiPrinterData and the flag's
// reader in ui64/base/lock_data.cpp, MarkDeviceTraysApplied (3 of 7) and the
// dialogs' ApplyDeviceDefaultTrays (3 of 15: the machine keeps no chapter tray key,
// so it stops after applying the trays). Not the queries that run the core's
// bidirectional query, which the device_replies target reads.
//
// Speed: an input registers the library and makes one call, or writes two
// printer-data values and reads them back: about 1,750 inputs a second at a load
// of 19.

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "core/settings/settings_context.h"
#include "core/settings/snapshot_stack.h"
#include "core/store/bidi_query.h"
#include "core/store/printer_data_names.h"
#include "fuzz/fuzz_machine.h"
#include "fuzz/fuzz_reader.h"
#include "platform/modules.h"
#include "platform/regtypes.h"
#include "platform/spooler.h"
#include "tools/printer_install.h"
#include "ui64/intake/device_query.h"

namespace {

constexpr size_t kMostAddressBytes = 600;
constexpr size_t kMostValueBytes = 64;
constexpr size_t kGuardBytes = 32;
constexpr BYTE kGuard = 0xCC;
constexpr WCHAR kBidiExFlagName[] = u"BidiExFlag";
constexpr DWORD kValueTypes[] = {REG_BINARY, REG_SZ, REG_DWORD};

void Fail(const char* what) {
    std::fprintf(stderr, "dialog_device_query: %s\n", what);
    std::abort();
}

// What the library's address export writes for the current input.
std::vector<uint8_t> gAddress;

DWORD WriteAddress(const char* printerName, DWORD, DWORD size, char* buffer, DWORD) {
    if (printerName == nullptr || buffer == nullptr) return 0;
    // The library keeps to the size it is given, but writes no terminator of its own.
    const size_t n = gAddress.size() < size ? gAddress.size() : size;
    if (n != 0) std::memcpy(buffer, gAddress.data(), n);
    return 1;
}

void RegisterLibrary(bool withAddress) {
    std::vector<std::pair<std::string, FARPROC>> exports;
    if (withAddress) exports.emplace_back(kPrinterAddressExport, reinterpret_cast<FARPROC>(&WriteAddress));
    QvexRegisterModule(kBidiLibraryName, exports);
}

SettingsContext* Context() {
    static SettingsContext* ctx = [] {
        SettingsContext* made = OpenInterfaceFuzzContext();
        if (made == nullptr) Fail("the printer or its context could not be made");
        static const uint8_t kLibrary[] = {'l', 'i', 'b'};
        if (!WriteFuzzInput((std::u16string(kDriverFilesFolder) + u"\\" + kBidiLibraryName).c_str(), kLibrary,
                            sizeof kLibrary))
            Fail("the library's file could not be written");
        return made;
    }();
    return ctx;
}

void AddressRoad(SettingsContext* ctx, FuzzReader* in) {
    const bool withAddress = (in->Byte() & 1) == 0;
    const DWORD size = 1 + in->Word(2) % kMostAddressBytes;
    gAddress.clear();
    while (!in->AtEnd()) gAddress.push_back(in->Byte());
    RegisterLibrary(withAddress);

    static std::vector<char> buffer;
    buffer.assign(size + kGuardBytes, static_cast<char>(kGuard));
    const int got = GetPrinterNetworkAddress(ctx, buffer.data(), size);
    for (size_t i = size; i < buffer.size(); ++i)
        if (static_cast<BYTE>(buffer[i]) != kGuard) Fail("an address was written past its buffer");
    if (got != 0 && std::memchr(buffer.data(), 0, size) == nullptr) Fail("an address without its end in its buffer");
    if (got != 0 && !withAddress) Fail("an address answered without the library's export");
}

void StoreValue(HANDLE printer, const WCHAR* name, uint8_t how, const std::vector<uint8_t>& bytes) {
    if (how == 3) DeletePrinterDataW(printer, name);
    else SetPrinterDataW(printer, name, kValueTypes[how], bytes.data(), DWORD(bytes.size()));
}

void FlagsRoad(SettingsContext* ctx, FuzzReader* in) {
    const uint8_t types = in->Byte();
    const std::vector<uint8_t> flag = in->Bytes(in->Word(2) % kMostValueBytes);
    const std::vector<uint8_t> exFlag = in->Bytes(in->Word(2) % kMostValueBytes);
    StoreValue(ctx->printer, kBidiFlagValue, types & 3, flag);
    StoreValue(ctx->printer, kBidiExFlagName, (types >> 2) & 3, exFlag);
    RegisterLibrary(true);

    PushSettingsSnapshot(ctx);
    AreDeviceTraysApplied(ctx);
    dialog_side::ApplyDeviceDefaultTrays(ctx);
    if (MarkDeviceTraysApplied(ctx) != 0 && AreDeviceTraysApplied(ctx) != 1)
        Fail("trays marked as applied read as not applied");
    PopSettingsSnapshot(ctx, TRUE);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    SettingsContext* ctx = Context();
    FuzzReader in(data, size);
    if ((in.Byte() & 1) == 0) AddressRoad(ctx, &in);
    else FlagsRoad(ctx, &in);
    return 0;
}
