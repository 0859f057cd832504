// A machine root shared by every input of one fuzzing run: inputs are written as
// files under it, since the driver reads model descriptions and caches as files.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/wintypes.h"

struct SettingsContext;

// Writes `size` bytes to `windowsPath` under the run's machine root (created on the
// first call). False when the file cannot be written.
bool WriteFuzzInput(LPCWSTR windowsPath, const uint8_t* data, size_t size);
// The core attached and a Lineo 520 installed under the run's machine root, opened
// with full access: made on the first call and kept for the whole run; null when
// it cannot be made.
HANDLE OpenLineoFuzzPrinter();
// A new settings context of `mode` on that printer (`printer` gets it); null when
// either cannot be made.
SettingsContext* OpenLineoFuzzContext(DWORD mode, HANDLE* printer);
// The bytes of the file at host path `hostPath`; empty when it cannot be read.
std::string ReadHostFileText(const std::string& hostPath);

// Puts `lines` first in section `section` of the INI text `text` (a key's first line is
// the one read), or adds the section at the end.
void InsertIniLines(std::string* text, const std::string& section, const std::string& lines);

// Writes `text` whole over the file at `hostPath`.
void WriteHostFileText(const std::string& hostPath, const std::string& text);
// A printer-interface context of a Lineo 520 installed under the run's machine root:
// made on the first call and kept for the whole run; null when it cannot be made.
SettingsContext* OpenInterfaceFuzzContext();
// A driver-interface context of a Lineo 520 installed under the run's machine root,
// with its printer name and interface state, for the targets of the interface for
// other programs (the caller attaches its library's process state first); null when
// it cannot be made. `printer` gets the open printer.
SettingsContext* OpenDriverInterfaceFuzzContext(HANDLE* printer);
// Puts every settings context parked in the context caches back to the settings it
// had when this was first called for it, so that the next input that takes it
// starts as from a freshly built context without paying for the build. A context
// seen for the first time keeps its current settings as the ones to go back to:
// call this once after a warm-up call that parks the context unchanged.
void ResetParkedContexts();
// A printer-data value as it was before an input changed it.
struct KeptPrinterValue {
    bool present = false;
    DWORD type = 0;
    std::vector<BYTE> bytes;
};
// Value `name` of `printer` as it is now (absent when it cannot be read).
KeptPrinterValue KeepPrinterValue(HANDLE printer, const std::u16string& name);
// Puts value `name` back as `value` holds it, removing it when it was absent.
void PutBackPrinterValue(HANDLE printer, const std::u16string& name, const KeptPrinterValue& value);

// A buffer kept for the whole run and handed out at the size each input needs. The
// bytes past that size stay poisoned for the address sanitizer, so a read or write
// past the end is caught as in a block of exactly that size, without a large block
// made, filled and given back (mapped and unmapped under the sanitizer) per input.
class ReusedBuffer {
public:
    // `size` bytes: the first min(`count`, `size`) copied from `bytes`, the rest zero.
    // Valid until the next call.
    BYTE* Take(size_t size, const void* bytes = nullptr, size_t count = 0);

private:
    std::vector<BYTE> room_;
};

// For a target whose inputs leave the heap changed (caches, parked contexts), where
// libFuzzer's leak check after each such input would take most of the run: called
// from LLVMFuzzerInitialize, it turns that check off (-detect_leaks=0 after the
// run's own flags, unless they set it), and PeriodicLeakCheck takes its place.
void KeepLeakChecksPeriodic(int* argc, char*** argv);
// Every kLeakCheckPeriod-th call, a full leak check of the sanitizer (when the
// build has one); a leak found ends the run with its report.
constexpr int kLeakCheckPeriod = 2000;
void PeriodicLeakCheck();

// Runs the target once on an empty input before libFuzzer times any input, so that
// what a target makes on its first call and keeps for the run (the machine root, the
// printer's install, its contexts) counts against no input's time limit: that set-up
// takes seconds of a processor under the sanitizers, and on a loaded machine at a low
// priority it ran past the limit and stopped the run on its first (empty) input as a
// hang. A target with no LLVMFuzzerInitialize of its own gets one that calls this; a
// target with its own calls this (or its own set-up) there.
void SetUpBeforeFirstInput();

// For a target with a road that costs tens of times its others (a printer's setup, a
// context built from the stored settings): whether this input takes it. An input
// takes it when a hash of its bytes falls in one `share`-th of the hashes, so that
// an input always answers the same and a crash found on it reproduces as it ran;
// the inputs that take it still reach everything beyond it, only less often. A seed
// committed in the target's corpus folder (any file not named as libFuzzer names a
// crash, leak, hang or memory failure) takes every such road, in a fuzzing run and
// in the test run's replay alike, since that is what it was kept for. A run with
// QVEX_FUZZ_EVERY_ROAD set takes every road for every input.
bool TakesCostlyRoad(const uint8_t* data, size_t size, unsigned share);

// Whether a text a reader filled ends (has its terminating zero) within its `units`.
bool TextEndsInside(const WCHAR* text, size_t units);
