// Fuzz target: the records applications and the spooler hand the printer-interface
// library at print time, on an installed Lineo 520 with an administrator's forms
// (one with a name longer than a record's form-name field): the print-time query
// with any job record (fields, paper sizes and indexes, form names), and the device
// capabilities with any index and any caller record. Input: byte 0 picks the road
// (bit 0: capabilities, else the query; bit 1: no record), bytes 1-2 the capability
// index; the rest is the record, held in a buffer as long as its own size words
// say. Each capability is asked for its count and then with an output of that many
// entries of the widest kind. No input may crash, write past the output, read
// outside the record or leak.
//
// Speed: every capability answer and query merges the input's record into a
// settings context (about a fifth of an input's time; finding each setting's item
// by a walk of the item chain is half of that) and builds a capability context
// (about a sixth); libFuzzer's own bookkeeping of the many features an input
// reaches takes about a tenth, loading the message texts' library under 2%. The
// record and the output are kept for the run, the bytes past them poisoned, instead
// of fresh zeroed blocks per input (about a tenth of the time).
//
// Rate per CPU second (libFuzzer with -seed=1 from an empty folder and the committed
// corpus, -runs=0 and -runs=5030, the difference of their user and system CPU time
// over the 5,000 inputs after the corpus): 698 at a load of 16 on 8 processors.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "core/settings/core_locks.h"
#include "fuzz/fuzz_machine.h"
#include "platform/devmode.h"
#include "platform/security.h"
#include "platform/spooler.h"
#include "platform/winddiui.h"
#include "platform/wingdi.h"
#include "tools/printer_install.h"
#include "ui64/entry/device_capabilities.h"
#include "ui64/entry/document_events.h"
#include "ui64/entry/entry_bodies.h"

namespace {

constexpr size_t kSizeWordsEnd = 72;  // dmSize and dmDriverExtra end here
constexpr size_t kHeader = 3;
// The widest entry of any capability answer: a paper or media name.
constexpr size_t kWidestEntry = 64 * sizeof(WCHAR);
constexpr DWORD kMostEntries = 4096;

// The printer, set up with its batch install done and two forms of its own, and the
// settings contexts its queries park, put back after every input.
HANDLE ThePrinter() {
    static HANDLE printer = [] {
        CoreProcessAttach();
        const uint8_t nothing = 0;
        WriteFuzzInput(u"C:\\_qvex\\seed.bin", &nothing, 0);
        QvexSetIdentity(true, u"admin");
        if (!InstallLineoPrinter(LineoModel::Lineo520, Brand::Vorna, u"")) return HANDLE{nullptr};
        std::u16string name = DriverName(LineoModel::Lineo520, Brand::Vorna);
        HANDLE opened = nullptr;
        PRINTER_DEFAULTSW all{nullptr, nullptr, PRINTER_ALL_ACCESS};
        if (!OpenPrinterW(name.c_str(), &opened, &all)) return HANDLE{nullptr};
        DWORD one = 1;
        SetPrinterDataW(opened, u"BatchInstallDone", REG_DWORD, reinterpret_cast<BYTE*>(&one), 4);
        std::u16string longName(40, u'L'), shortName = u"Proof";
        FORM_INFO_1W forms[] = {{FORM_USER, longName.data(), SIZEL{333300, 444400}, RECTL{0, 0, 333300, 444400}},
                                {FORM_USER, shortName.data(), SIZEL{100000, 150000}, RECTL{0, 0, 100000, 150000}}};
        for (auto& form : forms) AddFormW(opened, 1, reinterpret_cast<LPBYTE>(&form));
        // The contexts every input reuses, parked with the printer's own settings.
        DEVQUERYPRINT_INFO info{sizeof(DEVQUERYPRINT_INFO), 1, opened, nullptr, nullptr, 0, 0};
        QueryPrintBody(&info);
        DeviceCapabilitiesBody(opened, nullptr, DC_FIELDS, nullptr, nullptr);
        ResetParkedContexts();
        return opened;
    }();
    return printer;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    HANDLE printer = ThePrinter();
    if (printer == nullptr || size < kHeader) return 0;
    const uint8_t road = data[0];
    const auto index = static_cast<WORD>(data[1] | data[2] << 8);

    // The record: the input's bytes, then zeros up to what its size words claim.
    static ReusedBuffer recordRoom, outputRoom;
    const uint8_t* given = data + kHeader;
    const size_t count = size - kHeader;
    const size_t least = std::max(count, kSizeWordsEnd);
    BYTE* record = recordRoom.Take(least, given, count);
    const auto* header = reinterpret_cast<const DEVMODEW*>(record);
    const size_t claimed = size_t{header->dmSize} + header->dmDriverExtra;
    if (claimed > least) record = recordRoom.Take(claimed, given, count);
    DEVMODEW* in = (road & 2) != 0 ? nullptr : reinterpret_cast<DEVMODEW*>(record);

    if ((road & 1) == 0) {
        DEVQUERYPRINT_INFO info{sizeof(DEVQUERYPRINT_INFO), 1, printer, in, nullptr, 0, 0};
        QueryPrintBody(&info);
    } else {
        const DWORD entries = DeviceCapabilitiesBody(printer, nullptr, index, nullptr, in);
        if (entries != static_cast<DWORD>(-1) && entries <= kMostEntries) {
            BYTE* output = outputRoom.Take(std::max<size_t>(entries, 1) * kWidestEntry);
            DeviceCapabilitiesBody(printer, nullptr, index, output, in);
        }
    }
    // Each input starts from the printer's own settings.
    ResetParkedContexts();
    return 0;
}
