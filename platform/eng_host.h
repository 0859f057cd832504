// The print-job host: the graphics engine's side of a whole print job, which tests
// and the host program use to run a printer graphics library as the spooler's
// engine does. It loads the library, enables it, runs one document at a time on an
// installed printer (PDEV, surface, document, pages, resets) and hands each page
// operation to the hook the surface hooks, or carries it out itself.
//
// Engine behaviours chosen where a driver relies on them without their being fixed
// (the options below make those a driver's behaviour depends on settable):
// - Driver enable: DrvQueryDriverInfo mode 1 first (its answer is recorded, not
//   required); DrvEnableDriver with engine version 0x30101 and 16 bytes of enable
//   data. A hook the table lacks is never called; the engine does that work itself.
// - Device context: DrvEnablePDEV gets the settings record chosen for the job (given,
//   the printer's default record, or none), no logical address, HS_DDI_MAX pattern
//   handles, a 320-byte GDIINFO, a DEVINFO, a fresh engine device, the printer name
//   as device name and the job's printer handle; then DrvCompletePDEV and
//   DrvEnableSurface. A surface marked with EngMarkBandingSurface is banded.
// - Document: StartDocPrinterW on the printer handle the PDEV was given, then the
//   document-start escapes, then DrvStartDoc(surface, document name, job id). End:
//   DrvEndDoc(surface, 0), DrvDisableSurface, DrvDisablePDEV, EndDocPrinter.
//   DrvDisableDriver and the unload come when the host ends.
// - Reset between pages: the new PDEV is enabled, completed and its surface enabled,
//   then DrvResetPDEV(old, new), the old surface and PDEV are disabled, and the new
//   PDEV gets DrvStartDoc (option `startDocAfterReset`). A refused reset disables the
//   new PDEV and keeps the old one.
// - Device surface: DrvStartPage at page start, DrvSendPage at page end; each
//   operation goes to the hook the surface's flags hook; a stretch with ROP without
//   its hook goes as a plain stretch; any other operation without its hook goes to
//   the engine's own routine (which draws nothing on a device surface). A path hook
//   that answers FALSE (or a path operation without its hook) is carried out as the
//   engine does it: the path's area (fill) or its stroked pixels (stroke) are
//   rasterized by the engine's routines into a clip region (rectangles of the rows'
//   runs, cut by the operation's clip), and DrvBitBlt fills it with the brush and
//   the ROP4 of the mix (a stroke and fill: the fill, then the stroke). DDI_ERROR
//   ends the operation with its last error.
// - Banding surface: DrvStartPage at page start unless option `startPageOnBands` is
//   off (the driver then starts the page itself); the page's operations are
//   recorded and, at page end, DrvStartBanding, then for each band every operation
//   translated to the band's origin with the band as its clip (cut by the
//   operation's clip; one with nothing left is skipped): the hooked ones through the
//   hooks, the others through the engine's routines into the band bitmap; then
//   DrvNextBand, until it answers (-1, -1). No DrvSendPage for a banded page.
// - Enumerations: paths enumerate in batches of `pathBatchPoints` points; text runs
//   carry their glyph positions (pgp) unless `glyphBatch` asks for enumeration in
//   batches of that many glyphs.
// - Every hook's result and last error (cleared before the call) is recorded. After a
//   failed hook a page goes no further (no later drawing, no page end) unless option
//   `continueAfterFailure` is on; the document can still be ended.
#pragma once

#include <string>
#include <vector>

#include "platform/eng_hooks.h"
#include "platform/eng_objects.h"

struct QvexHostOptions {
    ULONG engineVersion = 0x30101;
    ULONG enableDataSize = sizeof(DRVENABLEDATA);
    bool startPageOnBands = true;
    bool startDocAfterReset = true;
    bool continueAfterFailure = false;
    ULONG pathBatchPoints = 64;
    ULONG glyphBatch = 0;
};

// Where the settings record of a PDEV comes from.
enum class QvexSettingsSource { None, PrinterDefault, Given };

struct QvexJobSpec {
    std::u16string printerName;
    std::u16string documentName = u"Document";
    QvexSettingsSource settings = QvexSettingsSource::PrinterDefault;
    std::vector<BYTE> settingsRecord;  // for Given: the public and private parts
};

// A bitmap: top-down rows of (width x bits + 31) / 32 x 4 bytes; an indexed format
// carries its palette (0x00RRGGBB), the others are BGR.
struct QvexBitmapSpec {
    LONG width = 0;
    LONG height = 0;
    ULONG format = BMF_24BPP;
    std::vector<BYTE> bits;
    std::vector<ULONG> palette;
};

struct QvexBrushSpec {
    enum Kind { None, Solid, Hatch, Pattern } kind = None;
    ULONG color = 0;              // Solid
    ULONG hatch = HS_HORIZONTAL;  // Hatch: the style, drawn in foreground over background
    ULONG foreground = 0;
    ULONG background = 0xFFFFFF;
    QvexBitmapSpec pattern;       // Pattern
    FLONG colorType = 0;
    POINTL origin = {0, 0};
};

// A path figure by figure, in 28.4 device coordinates.
struct QvexPathStep {
    enum Kind { MoveTo, LinesTo, BeziersTo, Close } kind = MoveTo;
    std::vector<POINTFIX> points;
};
using QvexPathSpec = std::vector<QvexPathStep>;

struct QvexLineSpec {
    FLONG flags = 0;  // LA_GEOMETRIC, LA_STYLED, ...
    ULONG join = JOIN_ROUND;
    ULONG endCap = ENDCAP_ROUND;
    FLOAT_LONG width = {0.0f};  // cosmetic: .l pixels; geometric: .e world units
    FLOATL miterLimit = 10.0f;
    std::vector<FLOAT_LONG> style;
};

enum class QvexDrawKind { BitBlt, StretchBlt, StretchBltROP, CopyBits, StrokePath, FillPath, StrokeAndFillPath, TextOut };

// One drawing operation of a page, in device coordinates.
struct QvexDrawOp {
    QvexDrawKind kind = QvexDrawKind::BitBlt;
    std::vector<RECTL> clip;  // none: trivial; one: a rectangle; more: a region
    // Blits: the target, source and mask.
    RECTL target = {0, 0, 0, 0};
    bool hasSource = false;
    QvexBitmapSpec source;
    POINTL sourcePoint = {0, 0};
    RECTL sourceRect = {0, 0, 0, 0};
    bool hasMask = false;
    QvexBitmapSpec mask;
    POINTL maskPoint = {0, 0};
    ROP4 rop4 = 0xCCCC;
    ULONG stretchMode = COLORONCOLOR;
    // The brush of a fill, blit or stroke; the foreground brush of text; the stroke
    // brush of a stroke and fill, whose fill brush is `fillBrush`.
    QvexBrushSpec brush;
    QvexBrushSpec fillBrush;
    // Paths.
    QvexPathSpec path;
    QvexLineSpec line;
    XFORML xform = {1.0f, 0.0f, 0.0f, 1.0f, 0.0f, 0.0f};
    MIX mix = R2_COPYPEN | (R2_COPYPEN << 8);
    FLONG fillMode = FP_ALTERNATEMODE;
    // Text.
    QvexFontSpec font;
    QvexStringSpec text;
    bool hasOpaque = false;
    RECTL opaque = {0, 0, 0, 0};
    QvexBrushSpec opaqueBrush;
    std::vector<RECTL> extras;
};

// An escape sent to the driver, with the size of the output it may fill.
struct QvexEscapeSpec {
    ULONG number = 0;
    std::vector<BYTE> input;
    ULONG outputSize = 0;
};

// One call the host made: the hook ("DrvBitBlt") or the engine's own routine
// ("EngFillPath"), its result, the last error after it, the page (from 1; 0
// outside pages) and the band origin during a band (else (-1, -1)).
struct QvexHookRecord {
    std::string hook;
    ULONGLONG result = 0;
    DWORD lastError = 0;
    int page = 0;
    POINTL band = {-1, -1};
};

class QvexPrintHost {
public:
    explicit QvexPrintHost(const QvexHostOptions& options = {});
    // Ends an open document, disables and unloads the driver.
    ~QvexPrintHost();
    QvexPrintHost(const QvexPrintHost&) = delete;
    QvexPrintHost& operator=(const QvexPrintHost&) = delete;

    // Loads graphics library `library` (a full path, or a name LoadLibraryW finds),
    // queries and enables it; false with Error() set when it cannot.
    bool LoadDriver(const std::u16string& library);
    // The driver path of installed printer `printerName` (GetPrinterDriverW level 2).
    static std::u16string DriverPathOf(const std::u16string& printerName);
    // Disables and unloads the driver (ending an open document first).
    void UnloadDriver();
    bool DriverLoaded() const { return module_ != nullptr; }
    // The hook of function index `index` in the driver's table, or null.
    PFN Hook(ULONG index) const;

    // Opens the printer, starts its spooler job and enables the PDEV and surface;
    // false (everything taken undone) when any of it fails.
    bool BeginJob(const QvexJobSpec& job);
    // Sends an escape; its result, the output in *output when given.
    ULONG Escape(const QvexEscapeSpec& escape, std::vector<BYTE>* output = nullptr);
    // DrvStartDoc on the current PDEV.
    bool StartDoc();
    // BeginJob and StartDoc.
    bool StartDocument(const QvexJobSpec& job);
    bool StartPage();
    // Draws `op` on the open page (device surface: now; banding: recorded).
    bool Draw(const QvexDrawOp& op);
    // Ends the page: DrvSendPage, or the band loop.
    bool EndPage();
    // Replaces the PDEV between pages by one built from `settings` (or the source).
    bool ResetPdev(QvexSettingsSource source, const std::vector<BYTE>& settings = {});
    // Creates and deletes a colour transform with the destination profile `profile`.
    HANDLE CreateColorTransform(const std::vector<BYTE>& profile);
    BOOL DeleteColorTransform(HANDLE transform);
    // Ends the document: DrvEndDoc, disable surface and PDEV, EndDocPrinter.
    bool EndDocument();

    // The job and what it produced.
    DWORD JobId() const { return jobId_ != 0 ? jobId_ : lastJobId_; }
    HANDLE Printer() const { return printer_; }
    // The bytes spooled for the last job.
    std::string SpoolData() const;
    DHPDEV Pdev() const { return current_.pdev; }
    HSURF Surface() const { return current_.surface; }
    bool Banding() const { return current_.banding; }
    FLONG SurfaceHooks() const { return current_.hooks; }
    const GDIINFO& GdiInfo() const { return current_.gdiInfo; }
    const DEVINFO& DevInfo() const { return current_.devInfo; }
    int PageNumber() const { return page_; }

    const std::vector<QvexHookRecord>& Calls() const { return calls_; }
    // The hook names called so far, in order.
    std::vector<std::string> CallNames() const;
    void ClearCalls() { calls_.clear(); }
    // What went wrong last, for people.
    const std::string& Error() const { return error_; }

private:
    // One device context: its engine device, PDEV and surface.
    struct Device {
        HDEV device = nullptr;
        DHPDEV pdev = nullptr;
        HSURF surface = nullptr;
        bool banding = false;
        FLONG hooks = 0;
        GDIINFO gdiInfo{};
        DEVINFO devInfo{};
    };
    bool EnablePdev(QvexSettingsSource source, const std::vector<BYTE>& settings, Device* out);
    void DisableDevice(Device* device);
    bool Fail(const std::string& message);
    void Record(const char* hook, ULONGLONG result, DWORD lastError);
    bool PageStopped() const;
    SURFOBJ* SurfaceObject() const;
    bool DrawOn(SURFOBJ* surface, const QvexDrawOp& op, const RECTL* band);
    bool FillRefusedPath(SURFOBJ* surface, const QvexDrawOp& op, bool stroke, const QvexBrushSpec& brush,
                         const RECTL* band);
    bool RunBands(SURFOBJ* surface);

    QvexHostOptions options_;
    HMODULE module_ = nullptr;
    DRVENABLEDATA enableData_{};
    std::vector<DRVFN> table_;
    HANDLE printer_ = nullptr;
    DWORD jobId_ = 0;
    DWORD lastJobId_ = 0;
    std::u16string documentName_;
    std::u16string printerName_;
    Device current_;
    bool docStarted_ = false;
    bool pageOpen_ = false;
    bool pageFailed_ = false;
    int page_ = 0;
    POINTL band_ = {-1, -1};
    std::vector<QvexDrawOp> recorded_;
    std::vector<QvexHookRecord> calls_;
    std::string error_;
};
