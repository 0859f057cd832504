// Doubles of the output module: the built-in's export table with one export left
// out, or with a write that fails or comes short at a chosen call.

#include "tests/support/output_module_doubles.h"

#include "platform/modules.h"
#include "platform/output_module.h"
#include "platform/spooler.h"
#include "tools/printer_install.h"

namespace {

// RegisterOutputModuleDouble sets this state and ScriptedWrite reads it on each write, so one
// double's script is in force at a time.
OutputModuleDouble gKind = OutputModuleDouble::WriteFails;
int gNthWrite = 1;
int gWrites = 0;
DrvSplWritePrinterFn gBuiltInWrite = nullptr;

// The built-in write, except at the scripted call.
BOOL ScriptedWrite(HANDLE job, LPVOID bytes, DWORD length, DWORD* written) {
    // The count rises before the comparison, so with gNthWrite 3 writes 1 and 2 pass through, the
    // third is scripted and the fourth passes through again.
    if (++gWrites != gNthWrite) return gBuiltInWrite(job, bytes, length, written);
    if (gKind == OutputModuleDouble::WriteFails) {
        *written = 0;
        return FALSE;
    }
    // A 10-byte write forwards 9 and leaves the count in `written` to the built-in; the test on
    // zero keeps the unsigned length from wrapping.
    return gBuiltInWrite(job, bytes, length > 0 ? length - 1 : 0, written);
}

}  // namespace

void RegisterOutputModuleDouble(OutputModuleDouble kind, int nthWrite) {
    gKind = kind;
    gNthWrite = nthWrite;
    // Restarting the count makes `nthWrite` relative to this registration, not to writes made
    // under an earlier double.
    gWrites = 0;
    std::vector<std::pair<std::string, FARPROC>> exports;
    for (auto& [name, proc] : QvexOutputModuleExports()) {
        if (name == "DrvSplStartDocEx" &&
            (kind == OutputModuleDouble::NoStartDocEx || kind == OutputModuleDouble::NoStartOfDocument))
            continue;
        if (name == "DrvSplStartDoc" && kind == OutputModuleDouble::NoStartOfDocument) continue;
        if (name == "DrvSplWritePrinter") {
            if (kind == OutputModuleDouble::NoWritePrinter) continue;
            // Saved before `proc` is replaced below, because ScriptedWrite forwards through this
            // pointer.
            gBuiltInWrite = reinterpret_cast<DrvSplWritePrinterFn>(proc);
            if (kind == OutputModuleDouble::WriteFails || kind == OutputModuleDouble::WriteShort)
                proc = reinterpret_cast<FARPROC>(&ScriptedWrite);
        }
        exports.emplace_back(name, proc);
    }
    QvexRegisterModule(kOutputModuleName, exports);
}

std::u16string OutputModulePath() {
    return std::u16string(kDriverFilesFolder) + u"\\" + kOutputModuleName;
}

DWORD StartRawJob(HANDLE printer, const std::u16string& document) {
    // DOC_INFO_1W holds non-const string pointers, so these writable copies must outlive the
    // StartDocPrinterW call.
    std::u16string name = document, datatype = u"RAW";
    DOC_INFO_1W doc{name.data(), nullptr, datatype.data()};
    return StartDocPrinterW(printer, 1, reinterpret_cast<LPBYTE>(&doc));
}
