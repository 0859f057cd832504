// Printer device contexts and their escapes: a context made for an installed
// printer, the print-job hosts that run a job on a printer, and the record of the
// escapes that found no job to go to.

#include "platform/printer_dc.h"

#include <map>
#include <mutex>

#include "platform/allocation_scope.h"
#include "platform/eng_host.h"
#include "platform/gdi_internal.h"
#include "platform/spooler.h"
#include "platform/unicode.h"

namespace {

// One lock guards three tables that together route an escape: the context gives a printer name,
// and the name gives the host now attached to it. Because the host is looked up on each call,
// attaching or detaching one redirects contexts that already exist. With no host found, the escape
// is added to the record instead. Host pointers are borrowed: nothing here deletes them.
struct PrinterDcs {
    std::mutex lock;
    std::map<HDC, std::u16string> contexts;                         // printer context -> printer name
    std::vector<std::pair<std::u16string, QvexPrintHost*>> hosts;   // printer name -> host running its job
    std::vector<QvexPrinterEscape> recorded;
};

PrinterDcs& State() {
    static PrinterDcs* state = new PrinterDcs;
    return *state;
}

}  // namespace

HDC QvexCreatePrinterDc(LPCWSTR driver, LPCWSTR device) {
    const QvexPlatformScope platformScope;
    if ((driver != nullptr && !QvexNamesEqual(driver, u"WINSPOOL")) || device == nullptr || device[0] == 0) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    HANDLE printer = nullptr;
    // Opening the printer only proves that the name is installed; the handle is closed at once,
    // since the context is tied to the name.
    if (!OpenPrinterW(device, &printer, nullptr)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    ClosePrinter(printer);
    // Drawing on the context lands in a memory surface; DeleteDC frees it as any
    // other context, and its escapes are what matters here.
    HDC dc = CreateCompatibleDC(nullptr);
    if (dc == nullptr) return nullptr;
    PrinterDcs& state = State();
    std::lock_guard<std::mutex> guard(state.lock);
    // Assignment replaces a stale entry if a deleted context's handle value is given out again.
    state.contexts[dc] = device;
    return dc;
}

INT ExtEscape(HDC dc, INT escape, INT inputSize, LPCSTR input, INT outputSize, LPSTR output) {
    const QvexPlatformScope platformScope;
    if (inputSize < 0 || outputSize < 0 || (inputSize > 0 && input == nullptr) || (outputSize > 0 && output == nullptr)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return -1;
    }
    PrinterDcs& state = State();
    std::u16string printer;
    QvexPrintHost* host = nullptr;
    {
        std::lock_guard<std::mutex> guard(state.lock);
        auto found = state.contexts.find(dc);
        // Deleting a context does not update this table, so a dead entry is noticed and dropped at
        // the next escape sent to it.
        if (found != state.contexts.end() && !QvexFindDc(dc)) {
            // The context was deleted; its handle names nothing now.
            state.contexts.erase(found);
            found = state.contexts.end();
        }
        if (found == state.contexts.end()) {
            SetLastError(ERROR_INVALID_HANDLE);
            return -1;
        }
        printer = found->second;
        // The loop does not stop at a match, so of two hosts under the same name the one later in
        // the list gets the escape.
        for (const auto& [name, running] : state.hosts)
            if (QvexNamesEqual(name, printer)) host = running;
    }
    const auto* bytes = reinterpret_cast<const BYTE*>(input);
    // A null input passes the checks only with size 0, which gives an empty vector here.
    std::vector<BYTE> in(bytes, bytes + inputSize);
    if (host == nullptr) {
        std::lock_guard<std::mutex> guard(state.lock);
        state.recorded.push_back({printer, escape, std::move(in), outputSize});
        return 0;
    }
    QvexEscapeSpec spec;
    spec.number = static_cast<ULONG>(escape);
    spec.input = std::move(in);
    spec.outputSize = static_cast<ULONG>(outputSize);
    std::vector<BYTE> out;
    // The lock is already released: the mutex is not recursive, so an Escape that came back into
    // these functions would otherwise deadlock.
    const ULONG result = host->Escape(spec, &out);
    // Copies the shorter of the two lengths: 10 bytes answered into a 4-byte buffer give 4, while
    // 2 bytes leave its last 2 untouched. The result is returned unchanged either way.
    for (size_t i = 0; i < out.size() && i < static_cast<size_t>(outputSize); ++i) output[i] = static_cast<char>(out[i]);
    return static_cast<INT>(result);
}

std::vector<QvexPrinterEscape> QvexPrinterEscapes() {
    const QvexPlatformScope platformScope;
    PrinterDcs& state = State();
    std::lock_guard<std::mutex> guard(state.lock);
    return state.recorded;
}

void QvexAttachJobHost(const std::u16string& printerName, QvexPrintHost* host) {
    const QvexPlatformScope platformScope;
    PrinterDcs& state = State();
    std::lock_guard<std::mutex> guard(state.lock);
    // A host has at most one entry, so attaching it again renames that entry and keeps its place
    // in the list.
    for (auto& entry : state.hosts) {
        if (entry.second == host) {
            entry.first = printerName;
            return;
        }
    }
    state.hosts.emplace_back(printerName, host);
}

void QvexDetachJobHost(QvexPrintHost* host) {
    const QvexPlatformScope platformScope;
    PrinterDcs& state = State();
    std::lock_guard<std::mutex> guard(state.lock);
    std::erase_if(state.hosts, [host](const auto& entry) { return entry.second == host; });
}

void QvexResetPrinterDcs() {
    const QvexPlatformScope platformScope;
    PrinterDcs& state = State();
    std::lock_guard<std::mutex> guard(state.lock);
    // The contexts themselves are not deleted, but ExtEscape then rejects their handles with
    // ERROR_INVALID_HANDLE.
    state.contexts.clear();
    state.hosts.clear();
    state.recorded.clear();
}
