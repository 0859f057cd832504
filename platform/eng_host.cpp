// The print-job host's driver and document flow: loading and enabling the graphics
// library, the spooler job, the PDEV and its surface, the document, pages, resets
// and escapes. Drawing and the band loop are in eng_host_draw.cpp.

#include "platform/eng_host.h"

#include <algorithm>
#include <cstring>

#include "platform/allocation_scope.h"
#include "platform/eng_host_internal.h"
#include "platform/modules.h"
#include "platform/printer_dc.h"
#include "platform/spooler.h"
#include "platform/unicode.h"

namespace {

// Upper bound of the rows of a hook table the host accepts.
constexpr ULONG kMostHookRows = 1024;

std::string Utf8(const std::u16string& text) {
    std::string out;
    QvexUtf16ToUtf8(text.data(), text.size(), &out);
    return out;
}

// The printer's default settings record (public and private parts), or empty.
std::vector<BYTE> PrinterDefaultRecord(HANDLE printer) {
    // The first call has no buffer and is expected to fail; it only reports the size. A size still
    // at 0 means the query itself failed, and the caller then gets an empty record.
    DWORD needed = 0;
    GetPrinterW(printer, 2, nullptr, 0, &needed);
    if (needed == 0) return {};
    std::vector<BYTE> buffer(needed);
    if (!GetPrinterW(printer, 2, buffer.data(), needed, &needed)) return {};
    PRINTER_INFO_2W info;
    // The copied structure's pointers still lead into buffer, so the settings record must be
    // copied out before buffer is destroyed.
    std::memcpy(&info, buffer.data(), sizeof info);
    if (info.pDevMode == nullptr) return {};
    const BYTE* record = reinterpret_cast<const BYTE*>(info.pDevMode);
    // The private part follows the public one directly: a dmSize of 220 with a dmDriverExtra of
    // 100 gives a record of 320 bytes.
    size_t size = size_t(info.pDevMode->dmSize) + info.pDevMode->dmDriverExtra;
    return std::vector<BYTE>(record, record + size);
}

}  // namespace

QvexPrintHost::QvexPrintHost(const QvexHostOptions& options) : options_(options) {
    const QvexPlatformScope platformScope;
}

QvexPrintHost::~QvexPrintHost() {
    const QvexPlatformScope platformScope;
    UnloadDriver();
}

// Returns false in every case, so a caller can set the message and leave in one statement. The new
// message replaces the earlier one, so after several failures Error() tells only the last.
bool QvexPrintHost::Fail(const std::string& message) {
    const QvexPlatformScope platformScope;
    error_ = message;
    return false;
}

void QvexPrintHost::Record(const char* hook, ULONGLONG result, DWORD lastError) {
    const QvexPlatformScope platformScope;
    // page_ keeps its number after a page closes, so pageOpen_ decides whether it counts:
    // DrvEndDoc after page 3 is recorded with page 0, not 3.
    calls_.push_back({hook, result, lastError, pageOpen_ ? page_ : 0, band_});
}

bool QvexPrintHost::PageStopped() const {
    const QvexPlatformScope platformScope;
    return pageFailed_ && !options_.continueAfterFailure;
}

SURFOBJ* QvexPrintHost::SurfaceObject() const {
    const QvexPlatformScope platformScope;
    // Looks at current_ on each call, so after a reset the hooks get the new PDEV's surface
    // without further care. Null when no surface is enabled.
    return current_.surface != nullptr ? EngLockSurface(current_.surface) : nullptr;
}

std::vector<std::string> QvexPrintHost::CallNames() const {
    const QvexPlatformScope platformScope;
    std::vector<std::string> names;
    for (const QvexHookRecord& call : calls_) names.push_back(call.hook);
    return names;
}

PFN QvexPrintHost::Hook(ULONG index) const {
    const QvexPlatformScope platformScope;
    // The first row with the index wins if a driver lists it twice. The table is empty until
    // LoadDriver succeeds and again after UnloadDriver, so every lookup then gives null.
    for (const DRVFN& row : table_) {
        if (row.iFunc == index) return row.pfn;
    }
    return nullptr;
}

bool QvexPrintHost::LoadDriver(const std::u16string& library) {
    const QvexPlatformScope platformScope;
    // The old driver goes before the new one is tried, so a failed load leaves the host with no
    // driver at all. module_ is set only at the very end, which keeps DriverLoaded() false on each
    // failure path.
    UnloadDriver();
    std::string name = Utf8(library);
    HMODULE module = LoadLibraryW(library.c_str());
    if (module == nullptr) return Fail("cannot load the graphics library " + name + " (error " +
                                       std::to_string(GetLastError()) + ")");
    DWORD error = 0;
    // This export is optional, and its answer is only recorded: neither a missing export nor a
    // FALSE stops the load.
    if (PFN query = reinterpret_cast<PFN>(GetProcAddress(module, "DrvQueryDriverInfo"))) {
        DWORD value = 0, needed = 0;
        BOOL ok = QvexCallHook<PFN_DrvQueryDriverInfo>(query, &error, DWORD(1), static_cast<PVOID>(&value),
                                                       DWORD(sizeof value), &needed);
        Record("DrvQueryDriverInfo", QvexResultValue(ok), error);
    }
    PFN enable = reinterpret_cast<PFN>(GetProcAddress(module, "DrvEnableDriver"));
    if (enable == nullptr) {
        FreeLibrary(module);
        return Fail("the graphics library " + name + " has no DrvEnableDriver");
    }
    // The enable data as the size option says, at least the 16 bytes of the record.
    std::vector<ULONGLONG> data((std::max<size_t>(options_.enableDataSize, sizeof(DRVENABLEDATA)) + 7) / 8, 0);
    // The driver is told the size from the options, while the buffer never falls below the record:
    // an option of 8 still gets 16 bytes, and one of 20 gets (20 + 7) / 8 = 3 units, or 24 bytes.
    BOOL ok = QvexCallHook<PFN_DrvEnableDriver>(enable, &error, options_.engineVersion, options_.enableDataSize,
                                                reinterpret_cast<DRVENABLEDATA*>(data.data()));
    Record("DrvEnableDriver", QvexResultValue(ok), error);
    std::memcpy(&enableData_, data.data(), sizeof enableData_);
    if (!ok) {
        FreeLibrary(module);
        return Fail("DrvEnableDriver of " + name + " failed (error " + std::to_string(error) + ")");
    }
    // The count comes from the driver and is checked before it is used as a pointer range. 1024
    // rows pass and 1025 do not; a count of 0 passes even with a null table pointer and gives a
    // driver without hooks.
    if (enableData_.c > kMostHookRows || (enableData_.c != 0 && enableData_.pdrvfn == nullptr)) {
        FreeLibrary(module);
        return Fail("DrvEnableDriver of " + name + " gave no usable hook table");
    }
    // The rows are copied, but the addresses in them lead into the library's code, so they are
    // good only while the module stays loaded.
    table_.assign(enableData_.pdrvfn, enableData_.pdrvfn + enableData_.c);
    module_ = module;
    return true;
}

std::u16string QvexPrintHost::DriverPathOf(const std::u16string& printerName) {
    const QvexPlatformScope platformScope;
    HANDLE printer = nullptr;
    if (!OpenPrinterW(printerName.c_str(), &printer, nullptr)) return {};
    std::u16string path;
    DWORD needed = 0;
    // Asks for the size first, as with the printer record. Any failure from here on leaves path
    // empty, and the printer handle is still closed below.
    GetPrinterDriverW(printer, nullptr, 2, nullptr, 0, &needed);
    std::vector<BYTE> buffer(needed);
    if (needed != 0 && GetPrinterDriverW(printer, nullptr, 2, buffer.data(), needed, &needed)) {
        DRIVER_INFO_2W info;
        std::memcpy(&info, buffer.data(), sizeof info);
        if (info.pDriverPath != nullptr) path = info.pDriverPath;
    }
    ClosePrinter(printer);
    return path;
}

void QvexPrintHost::UnloadDriver() {
    const QvexPlatformScope platformScope;
    // An open document must end while the module and the table are still there, because
    // EndDocument calls the driver's hooks. A non-null printer_ is the mark of an open job.
    if (printer_ != nullptr) EndDocument();
    if (module_ == nullptr) return;
    if (PFN disable = reinterpret_cast<PFN>(GetProcAddress(module_, "DrvDisableDriver"))) {
        DWORD error = 0;
        QvexCallHook<PFN_DrvDisableDriver>(disable, &error);
        Record("DrvDisableDriver", 0, error);
    }
    FreeLibrary(module_);
    module_ = nullptr;
    // The rows now point into unloaded code; clearing them makes Hook answer null instead of a
    // dead address.
    table_.clear();
    enableData_ = {};
}

// Builds the new context in a local Device and writes *out only when all steps have succeeded.
// ResetPdev can therefore try a new PDEV while current_ stays in use, and a failure here leaves
// nothing for the caller to release.
bool QvexPrintHost::EnablePdev(QvexSettingsSource source, const std::vector<BYTE>& settings, Device* out) {
    const QvexPlatformScope platformScope;
    PFN enablePdev = Hook(INDEX_DrvEnablePDEV), completePdev = Hook(INDEX_DrvCompletePDEV);
    PFN enableSurface = Hook(INDEX_DrvEnableSurface);
    if (enablePdev == nullptr || enableSurface == nullptr) {
        return Fail("the driver's hook table has no DrvEnablePDEV or DrvEnableSurface");
    }
    // An empty record, whether from None, an empty Given or a printer without a default record,
    // reaches the driver as a null settings pointer; it is not an error here.
    std::vector<BYTE> record = source == QvexSettingsSource::Given            ? settings
                               : source == QvexSettingsSource::PrinterDefault ? PrinterDefaultRecord(printer_)
                                                                              : std::vector<BYTE>{};
    // The driver reads the record through DEVMODEW's fields: keep it aligned.
    std::vector<ULONGLONG> aligned((record.size() + 7) / 8);
    // The unit count is rounded up so the tail fits: 225 bytes take (225 + 7) / 8 = 29 units, or
    // 232 bytes.
    if (!record.empty()) std::memcpy(aligned.data(), record.data(), record.size());
    DEVMODEW* devmode = record.empty() ? nullptr : reinterpret_cast<DEVMODEW*>(aligned.data());

    Device device;
    device.device = QvexCreateEngineDevice(&enableData_, nullptr);
    if (device.device == nullptr) return Fail("no engine device");
    HSURF patterns[HS_DDI_MAX] = {};
    // A copy, because the hook takes the device name through a writable pointer and printerName_
    // is needed again for later PDEVs.
    std::u16string deviceName = printerName_;
    DWORD error = 0;
    DHPDEV pdev = QvexCallHook<PFN_DrvEnablePDEV>(
        enablePdev, &error, devmode, static_cast<LPWSTR>(nullptr), ULONG(HS_DDI_MAX), patterns,
        ULONG(sizeof(GDIINFO)), reinterpret_cast<ULONG*>(&device.gdiInfo), ULONG(sizeof(DEVINFO)), &device.devInfo,
        device.device, deviceName.data(), printer_);
    Record("DrvEnablePDEV", QvexResultValue(pdev), error);
    // Only the engine device exists at this point, so it is the only thing to take back.
    if (pdev == nullptr) {
        QvexDeleteEngineDevice(device.device);
        return Fail("DrvEnablePDEV failed (error " + std::to_string(error) + ")");
    }
    device.pdev = pdev;
    // The engine device must know its PDEV before the next two hooks run, since both work with
    // this pair.
    QvexSetEngineDevicePdev(device.device, pdev);
    if (completePdev != nullptr) {
        QvexCallHook<PFN_DrvCompletePDEV>(completePdev, &error, pdev, device.device);
        Record("DrvCompletePDEV", 0, error);
    }
    HSURF surface = QvexCallHook<PFN_DrvEnableSurface>(enableSurface, &error, pdev);
    Record("DrvEnableSurface", QvexResultValue(surface), error);
    if (surface == nullptr) {
        // The surface is still null, so this skips DrvDisableSurface and goes straight to the
        // PDEV. DisableDevice has its own error variable, so the message below still shows the
        // error of DrvEnableSurface.
        DisableDevice(&device);
        return Fail("DrvEnableSurface failed (error " + std::to_string(error) + ")");
    }
    device.surface = surface;
    // Both properties are read once, after the driver has set up its surface. Draw and EndPage
    // choose between direct and banded output by this flag.
    device.banding = QvexIsBandingSurface(surface);
    device.hooks = QvexSurfaceHooks(surface);
    *out = device;
    return true;
}

// Undoes EnablePdev in reverse: surface, PDEV, engine device. Each part is checked for null, so a
// half-built context is fine, and the final reset to an empty Device makes a second call do
// nothing.
void QvexPrintHost::DisableDevice(Device* device) {
    const QvexPlatformScope platformScope;
    DWORD error = 0;
    if (device->surface != nullptr) {
        if (PFN hook = Hook(INDEX_DrvDisableSurface)) {
            QvexCallHook<PFN_DrvDisableSurface>(hook, &error, device->pdev);
            Record("DrvDisableSurface", 0, error);
        }
    }
    if (device->pdev != nullptr) {
        if (PFN hook = Hook(INDEX_DrvDisablePDEV)) {
            QvexCallHook<PFN_DrvDisablePDEV>(hook, &error, device->pdev);
            Record("DrvDisablePDEV", 0, error);
        }
    }
    if (device->device != nullptr) QvexDeleteEngineDevice(device->device);
    *device = Device{};
}

bool QvexPrintHost::BeginJob(const QvexJobSpec& job) {
    const QvexPlatformScope platformScope;
    if (module_ == nullptr) return Fail("no graphics library is loaded");
    if (printer_ != nullptr) return Fail("a document is already open");
    // The names are kept as members because DrvStartDoc and a later reset need them after the job
    // description is gone.
    printerName_ = job.printerName;
    documentName_ = job.documentName;
    if (!OpenPrinterW(printerName_.c_str(), &printer_, nullptr)) {
        printer_ = nullptr;
        return Fail("cannot open printer " + Utf8(printerName_) + " (error " + std::to_string(GetLastError()) + ")");
    }
    std::u16string datatype = u"RAW";
    DOC_INFO_1W info = {documentName_.data(), nullptr, datatype.data()};
    jobId_ = StartDocPrinterW(printer_, 1, reinterpret_cast<LPBYTE>(&info));
    if (jobId_ == 0) {
        // The message is built before ClosePrinter, which could change the thread's last error.
        std::string message = "cannot start a spooler job (error " + std::to_string(GetLastError()) + ")";
        ClosePrinter(printer_);
        printer_ = nullptr;
        return Fail(message);
    }
    // Numbering starts over with each job; StartPage counts up first, so the first page is 1.
    page_ = 0;
    docStarted_ = false;
    if (!EnablePdev(job.settings, job.settingsRecord, &current_)) {
        std::string message = error_;
        EndDocPrinter(printer_);
        ClosePrinter(printer_);
        printer_ = nullptr;
        // The failed job's id is kept, so JobId() and SpoolData() still refer to it.
        lastJobId_ = jobId_;
        jobId_ = 0;
        return Fail(message);
    }
    QvexAttachJobHost(printerName_, this);
    return true;
}

bool QvexPrintHost::StartDoc() {
    const QvexPlatformScope platformScope;
    if (printer_ == nullptr) return Fail("no job is open");
    PFN hook = Hook(INDEX_DrvStartDoc);
    if (hook == nullptr) {
        // A driver without the hook counts as started. The flag decides whether EndDocument calls
        // DrvEndDoc and whether a reset starts the document again on the new PDEV.
        docStarted_ = true;
        return true;
    }
    DWORD error = 0;
    BOOL ok = QvexCallHook<PFN_DrvStartDoc>(hook, &error, SurfaceObject(), documentName_.data(), jobId_);
    Record("DrvStartDoc", QvexResultValue(ok), error);
    docStarted_ = ok != FALSE;
    return ok ? true : Fail("DrvStartDoc failed (error " + std::to_string(error) + ")");
}

bool QvexPrintHost::StartDocument(const QvexJobSpec& job) {
    const QvexPlatformScope platformScope;
    // If only StartDoc fails, the job from BeginJob stays open, and the caller must still end it
    // with EndDocument.
    return BeginJob(job) && StartDoc();
}

ULONG QvexPrintHost::Escape(const QvexEscapeSpec& escape, std::vector<BYTE>* output) {
    const QvexPlatformScope platformScope;
    PFN hook = Hook(INDEX_DrvEscape);
    // The 0 given here without a job or hook looks the same as a 0 from the driver, but in this
    // case nothing is recorded and *output is left alone.
    if (printer_ == nullptr || hook == nullptr) return 0;
    std::vector<BYTE> input = escape.input;
    std::vector<BYTE> out(escape.outputSize);
    DWORD error = 0;
    ULONG result = QvexCallHook<PFN_DrvEscape>(
        hook, &error, SurfaceObject(), escape.number, ULONG(input.size()),
        input.empty() ? nullptr : static_cast<PVOID>(input.data()), escape.outputSize,
        out.empty() ? nullptr : static_cast<PVOID>(out.data()));
    Record("DrvEscape", result, error);
    // The caller gets the whole buffer of outputSize bytes whatever the result was; bytes the
    // driver did not write are zero.
    if (output != nullptr) *output = std::move(out);
    return result;
}

bool QvexPrintHost::StartPage() {
    const QvexPlatformScope platformScope;
    if (printer_ == nullptr) return Fail("no job is open");
    if (pageOpen_) return Fail("a page is already open");
    // The page is counted and marked open before the hook runs, so the hook's record carries its
    // number. A refused start leaves the page open, and EndPage must still close it before the
    // next StartPage.
    ++page_;
    pageOpen_ = true;
    pageFailed_ = false;
    recorded_.clear();
    if (current_.banding && !options_.startPageOnBands) return true;
    PFN hook = Hook(INDEX_DrvStartPage);
    if (hook == nullptr) return true;
    DWORD error = 0;
    BOOL ok = QvexCallHook<PFN_DrvStartPage>(hook, &error, SurfaceObject());
    Record("DrvStartPage", QvexResultValue(ok), error);
    if (!ok) {
        pageFailed_ = true;
        return Fail("DrvStartPage failed (error " + std::to_string(error) + ")");
    }
    return true;
}

bool QvexPrintHost::Draw(const QvexDrawOp& op) {
    const QvexPlatformScope platformScope;
    if (!pageOpen_) return Fail("no page is open");
    if (PageStopped()) return false;  // the failed hook's error stays
    if (current_.banding) {
        // A banded page is replayed once per band, so the operation is copied whole, bitmaps
        // included. True means only that it was recorded; drawing failures show up in EndPage.
        recorded_.push_back(op);
        return true;
    }
    return DrawOn(SurfaceObject(), op, nullptr);
}

bool QvexPrintHost::EndPage() {
    const QvexPlatformScope platformScope;
    if (!pageOpen_) return Fail("no page is open");
    bool ok = false;
    // One of four ways applies: a stopped page calls nothing, a banded one runs its bands, a
    // device surface gets DrvSendPage, and a driver without that hook simply succeeds.
    if (PageStopped()) {
        // The page goes no further; the failed hook's error stays.
    } else if (current_.banding) {
        ok = RunBands(SurfaceObject());
    } else if (PFN hook = Hook(INDEX_DrvSendPage)) {
        DWORD error = 0;
        BOOL sent = QvexCallHook<PFN_DrvSendPage>(hook, &error, SurfaceObject());
        Record("DrvSendPage", QvexResultValue(sent), error);
        if (!sent) {
            pageFailed_ = true;
            Fail("DrvSendPage failed (error " + std::to_string(error) + ")");
        }
        ok = sent != FALSE;
    } else {
        ok = true;
    }
    recorded_.clear();
    pageOpen_ = false;
    // With continueAfterFailure on, DrvSendPage can succeed on a page whose DrvStartPage failed;
    // the page still reports false.
    return ok && !pageFailed_;
}

bool QvexPrintHost::ResetPdev(QvexSettingsSource source, const std::vector<BYTE>& settings) {
    const QvexPlatformScope platformScope;
    if (printer_ == nullptr) return Fail("no job is open");
    if (pageOpen_) return Fail("a reset comes between pages");
    // Old and new PDEV are alive together until DrvResetPDEV has seen both, so the old one may be
    // disabled only after that call.
    Device fresh;
    if (!EnablePdev(source, settings, &fresh)) return false;
    if (PFN hook = Hook(INDEX_DrvResetPDEV)) {
        DWORD error = 0;
        BOOL ok = QvexCallHook<PFN_DrvResetPDEV>(hook, &error, current_.pdev, fresh.pdev);
        Record("DrvResetPDEV", QvexResultValue(ok), error);
        if (!ok) {
            // current_ has not been touched yet, so dropping the new context is enough to let the
            // document go on with the old one.
            DisableDevice(&fresh);
            return Fail("DrvResetPDEV failed (error " + std::to_string(error) + "); the old PDEV stays");
        }
    }
    DisableDevice(&current_);
    // This copies handles, not what they stand for: current_ now owns them, and fresh must not be
    // disabled as well.
    current_ = fresh;
    if (docStarted_ && options_.startDocAfterReset) {
        if (PFN hook = Hook(INDEX_DrvStartDoc)) {
            DWORD error = 0;
            BOOL ok = QvexCallHook<PFN_DrvStartDoc>(hook, &error, SurfaceObject(), documentName_.data(), jobId_);
            Record("DrvStartDoc", QvexResultValue(ok), error);
            // The old PDEV is already gone here, so a refusal returns false with the new PDEV in
            // place and the job still open.
            if (!ok) return Fail("DrvStartDoc after the reset failed (error " + std::to_string(error) + ")");
        }
    }
    return true;
}

HANDLE QvexPrintHost::CreateColorTransform(const std::vector<BYTE>& profile) {
    const QvexPlatformScope platformScope;
    PFN hook = Hook(INDEX_DrvIcmCreateColorTransform);
    if (current_.pdev == nullptr || hook == nullptr) return nullptr;
    LOGCOLORSPACEW space{};
    space.lcsSignature = 0x50534F43;  // "PSOC"
    space.lcsVersion = 0x400;
    space.lcsSize = sizeof space;
    space.lcsCSType = 0x73524742;  // sRGB
    space.lcsIntent = 4;           // LCS_GM_IMAGES
    std::vector<BYTE> bytes = profile;
    DWORD error = 0;
    // The profile goes in the destination slot, while source and target are null with size 0. The
    // handle belongs to the PDEV current at this moment.
    HANDLE transform = QvexCallHook<PFN_DrvIcmCreateColorTransform>(
        hook, &error, current_.pdev, &space, static_cast<PVOID>(nullptr), ULONG(0),
        bytes.empty() ? nullptr : static_cast<PVOID>(bytes.data()), ULONG(bytes.size()), static_cast<PVOID>(nullptr),
        ULONG(0), DWORD(0));
    Record("DrvIcmCreateColorTransform", QvexResultValue(transform), error);
    return transform;
}

BOOL QvexPrintHost::DeleteColorTransform(HANDLE transform) {
    const QvexPlatformScope platformScope;
    PFN hook = Hook(INDEX_DrvIcmDeleteColorTransform);
    if (current_.pdev == nullptr || hook == nullptr) return FALSE;
    DWORD error = 0;
    // Passes the PDEV that is current now, so a transform has to be deleted before ResetPdev or
    // EndDocument replaces or disables the one it was made on.
    BOOL ok = QvexCallHook<PFN_DrvIcmDeleteColorTransform>(hook, &error, current_.pdev, transform);
    Record("DrvIcmDeleteColorTransform", QvexResultValue(ok), error);
    return ok;
}

bool QvexPrintHost::EndDocument() {
    const QvexPlatformScope platformScope;
    if (printer_ == nullptr) return Fail("no job is open");
    bool ok = true;
    // EndPage stands first so that it runs in any case. A failure here or below only clears ok;
    // the teardown goes on to the end, so the printer is closed whatever the hooks answer.
    if (pageOpen_) ok = EndPage() && ok;
    if (docStarted_) {
        if (PFN hook = Hook(INDEX_DrvEndDoc)) {
            DWORD error = 0;
            BOOL ended = QvexCallHook<PFN_DrvEndDoc>(hook, &error, SurfaceObject(), FLONG(0));
            Record("DrvEndDoc", QvexResultValue(ended), error);
            if (!ended) ok = Fail("DrvEndDoc failed (error " + std::to_string(error) + ")");
        }
    }
    docStarted_ = false;
    QvexDetachJobHost(this);
    // The surface must last through DrvEndDoc, and the PDEV was given this printer handle, so it
    // is disabled before the spooler job ends and the handle closes.
    DisableDevice(&current_);
    if (!EndDocPrinter(printer_)) ok = Fail("EndDocPrinter failed (error " + std::to_string(GetLastError()) + ")");
    ClosePrinter(printer_);
    printer_ = nullptr;
    lastJobId_ = jobId_;
    jobId_ = 0;
    return ok;
}

std::string QvexPrintHost::SpoolData() const {
    const QvexPlatformScope platformScope;
    std::string bytes;
    // While a job is open this reads what it has spooled so far; afterwards it reads the last job,
    // until the next one starts.
    QvexReadJobData(jobId_ != 0 ? jobId_ : lastJobId_, &bytes);
    return bytes;
}
