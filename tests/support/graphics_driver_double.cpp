// The graphics-library double: every hook logs what it was handed; on a band bitmap
// the drawing hooks hand the work back to the engine, as a banding driver does, so
// that the band snapshots show what the engine drew where.

#include "tests/support/graphics_driver_double.h"

#include <algorithm>
#include <cstring>

#include "platform/eng_hooks.h"
#include "platform/modules.h"
#include "platform/output_module.h"
#include "tools/printer_install.h"

namespace {

// Acts as a graphics driver whose hooks log each call in gCalls and keep their state in one
// DoublePdev per device context. EnableDriver hands the engine the hook table; EnablePdev and
// EnableSurface then prepare the target, StartDoc loads the output module, and EndDoc releases it.
// ResetPdev moves a running job to a new context. On a band bitmap, NextBand copies the finished
// band into gBands before wiping it for the next. Configuration and logs are shared by the whole
// process, and RegisterDriverDouble starts them afresh.
struct DoublePdev {
    HANDLE printer = nullptr;
    HDEV device = nullptr;
    HSURF surface = nullptr;
    bool continued = false;  // took the output side over from a reset
    HMODULE module = nullptr;
    HANDLE job = nullptr;
    size_t band = 0;         // bands answered on this page
    POINTL bandOrigin = {0, 0};
};

DriverDoubleConfig gConfig;
std::vector<DriverDoubleCall> gCalls;
std::vector<BandSnapshot> gBands;
// Outlives EnableDriver because the engine receives a pointer into it. The next EnableDriver call
// rebuilds it.
std::vector<DRVFN> gTable;
// Raised by EnablePdev and lowered by DisablePdev, so a value above zero at the end means a
// context was not released.
int gLivePdevs = 0;

// The drawing engine passes hooks a surface, not the context, so the state is reached through the
// surface. The document and band hooks use the result directly and need a surface that belongs to
// a context.
DoublePdev* PdevOf(SURFOBJ* surface) {
    return surface != nullptr ? static_cast<DoublePdev*>(surface->dhpdev) : nullptr;
}

// The reference points into gCalls and holds only until the next Log call, which may move the
// entries. Callers fill in the details at once.
DriverDoubleCall& Log(const char* hook, DHPDEV pdev) {
    gCalls.push_back(DriverDoubleCall{});
    gCalls.back().hook = hook;
    gCalls.back().pdev = pdev;
    return gCalls.back();
}

// Logs a drawing hook with its target and clip.
DriverDoubleCall& LogDrawing(const char* hook, SURFOBJ* surface, CLIPOBJ* clip, const RECTL* rect) {
    DriverDoubleCall& call = Log(hook, surface != nullptr ? surface->dhpdev : nullptr);
    if (rect != nullptr) call.rect = *rect;
    if (clip != nullptr) {
        call.clipComplexity = clip->iDComplexity;
        // A single rectangle is copied from the bounds. A trivial clip leaves the list empty, so
        // only the recorded complexity tells it from a region without rectangles.
        if (clip->iDComplexity == DC_RECT) call.clip.push_back(clip->rclBounds);
        if (clip->iDComplexity == DC_COMPLEX) {
            CLIPOBJ_cEnumStart(clip, TRUE, CT_RECTANGLES, CD_ANY, 0);
            struct {
                ULONG c;
                RECTL arcl[8];
            } batch;
            BOOL more = TRUE;
            while (more) {
                // Each round fetches up to eight rectangles, so a region of 20 arrives as 8, 8 and
                // 4.
                more = CLIPOBJ_bEnum(clip, sizeof batch, reinterpret_cast<ULONG*>(&batch));
                call.clip.insert(call.clip.end(), batch.arcl, batch.arcl + batch.c);
                // Ends the loop on an empty batch even if the enumeration claims there is more, so
                // it cannot spin forever.
                if (batch.c == 0) break;
            }
        }
    }
    return call;
}

// Hooks log before they ask this, so a call that is made to fail still shows in the log.
bool Failing(ULONG index) {
    return std::find(gConfig.failingHooks.begin(), gConfig.failingHooks.end(), index) != gConfig.failingHooks.end();
}

// All bytes 0xFF is white at 24 bits per pixel, which Inked takes as not drawn on. Surfaces
// without reachable bits are skipped.
void PaintWhite(SURFOBJ* surface) {
    if (surface != nullptr && surface->pvBits != nullptr) std::memset(surface->pvBits, 0xFF, surface->cjBits);
}

// ---- device context and surface ------------------------------------------------

DHPDEV EnablePdev(DEVMODEW* settings, LPWSTR, ULONG patternCount, HSURF* patterns, ULONG gdiSize, ULONG* gdi,
                  ULONG devSize, DEVINFO* devInfo, HDEV device, LPWSTR deviceName, HANDLE printer) {
    DriverDoubleCall& call = Log("DrvEnablePDEV", nullptr);
    // Records the public and private parts together: 220 bytes plus 1000 extra give 1220.
    call.value = settings != nullptr ? ULONG(settings->dmSize) + settings->dmDriverExtra : 0;
    if (deviceName != nullptr) call.text = deviceName;
    // A refused context is logged with a null pdev and does not count as live.
    if (Failing(INDEX_DrvEnablePDEV)) return nullptr;
    GDIINFO info{};
    info.ulVersion = 0x500;
    info.ulTechnology = DT_RASPRINTER;
    info.ulHorzRes = ULONG(gConfig.page.cx);
    info.ulVertRes = ULONG(gConfig.page.cy);
    info.cBitsPixel = 24;
    info.cPlanes = 1;
    info.ulLogPixelsX = info.ulLogPixelsY = 600;
    // The engine states how much room it has, so the structure is cut to that size. DEVINFO below
    // is treated the same way.
    std::memcpy(gdi, &info, std::min<size_t>(gdiSize, sizeof info));
    DEVINFO dev{};
    std::memcpy(devInfo, &dev, std::min<size_t>(devSize, sizeof dev));
    for (ULONG i = 0; i < patternCount; ++i) patterns[i] = nullptr;
    auto* pdev = new DoublePdev;
    pdev->printer = printer;
    pdev->device = device;
    ++gLivePdevs;
    // The entry was logged before the context existed. Nothing has been logged since, so the last
    // entry is still this call's.
    gCalls.back().pdev = pdev;
    return pdev;
}

void CompletePdev(DHPDEV pdev, HDEV device) {
    Log("DrvCompletePDEV", pdev);
    // EnableSurface associates its surface with this handle, so the value stored here must be in
    // place before that call.
    static_cast<DoublePdev*>(pdev)->device = device;
}

BOOL ResetPdev(DHPDEV oldPdev, DHPDEV newPdev) {
    Log("DrvResetPDEV", newPdev);
    // Failing before anything moves leaves the module and job with the old context.
    if (Failing(INDEX_DrvResetPDEV)) return FALSE;
    auto* from = static_cast<DoublePdev*>(oldPdev);
    auto* to = static_cast<DoublePdev*>(newPdev);
    // A loaded module means the old context had a document open. StartDoc on the new context then
    // skips loading and starting; without one it begins normally.
    to->continued = from->module != nullptr;
    to->module = from->module;
    to->job = from->job;
    // Ownership has moved. Were the old pointer kept, DisablePdev on the old context would free
    // the library the new one still uses.
    from->module = nullptr;
    from->job = nullptr;
    return TRUE;
}

void DisablePdev(DHPDEV pdev) {
    Log("DrvDisablePDEV", pdev);
    auto* state = static_cast<DoublePdev*>(pdev);
    // Covers a context that goes away with its document unfinished; after EndDoc or a reset the
    // pointer is already null.
    if (state->module != nullptr) FreeLibrary(state->module);
    delete state;
    --gLivePdevs;
}

HSURF EnableSurface(DHPDEV pdev) {
    DriverDoubleCall& call = Log("DrvEnableSurface", pdev);
    auto* state = static_cast<DoublePdev*>(pdev);
    HSURF surface;
    if (gConfig.banding) {
        // A band is as wide as the page and never taller: a configured height of 8000 on a page of
        // 7000 gives one band of 7000.
        SIZEL band = {gConfig.page.cx, std::min(gConfig.bandHeight, gConfig.page.cy)};
        surface = EngCreateBitmap(band, 0, BMF_24BPP, BMF_TOPDOWN, nullptr);
        if (surface != nullptr) EngMarkBandingSurface(surface);
    } else {
        surface = EngCreateDeviceSurface(pdev, gConfig.page, BMF_24BPP);
    }
    if (surface == nullptr || !EngAssociateSurface(surface, state->device, gConfig.hooks)) {
        // The surface is not yet stored in the context, so DisableSurface could not delete it
        // later.
        if (surface != nullptr) EngDeleteSurface(surface);
        return nullptr;
    }
    call.value = ULONG(gConfig.hooks);
    state->surface = surface;
    return surface;
}

void DisableSurface(DHPDEV pdev) {
    Log("DrvDisableSurface", pdev);
    auto* state = static_cast<DoublePdev*>(pdev);
    if (state->surface != nullptr) EngDeleteSurface(state->surface);
    // Cleared so that a second disable finds nothing to delete.
    state->surface = nullptr;
}

// ---- document, pages and bands ---------------------------------------------------

// Writes one job-command block naming the document through the output module.
void WriteBlock(DoublePdev* pdev, LPWSTR documentName) {
    auto write = reinterpret_cast<DrvSplWritePrinterFn>(GetProcAddress(pdev->module, "DrvSplWritePrinter"));
    if (write == nullptr) return;
    std::string line = "@PJL SET JOBNAME = \"";
    // Characters outside ASCII become a question mark, so "Büro" is written as "B?ro". A null name
    // gives an empty pair of quotes.
    for (LPWSTR c = documentName; c != nullptr && *c != 0; ++c) line += *c < 0x80 ? char(*c) : '?';
    line += "\"\r\n";
    // Eight bytes of header come first: the 0xF3 mark, three zeros, then the text length in four
    // bytes. The length leaves out the header, so a document named "A" has 24 bytes of text in a
    // block of 32.
    std::string block(8, '\0');
    block[0] = char(0xF3);
    DWORD length = DWORD(line.size());
    std::memcpy(&block[4], &length, 4);
    block += line;
    DWORD written = 0;
    write(pdev->job, block.data(), DWORD(block.size()), &written);
}

BOOL StartDoc(SURFOBJ* surface, LPWSTR documentName, DWORD jobId) {
    DoublePdev* pdev = PdevOf(surface);
    DriverDoubleCall& call = Log("DrvStartDoc", pdev);
    call.value = jobId;
    if (documentName != nullptr) call.text = documentName;
    if (Failing(INDEX_DrvStartDoc)) return FALSE;
    if (pdev->continued) return TRUE;  // the output side came over with the reset
    std::u16string path = std::u16string(kDriverFilesFolder) + u"\\ZQ6AC124.DLL";
    pdev->module = LoadLibraryW(path.c_str());
    // A module that does not load fails the document, whereas a missing start export only leaves
    // the job null.
    if (pdev->module == nullptr) return FALSE;
    auto start = reinterpret_cast<DrvSplStartDocFn>(GetProcAddress(pdev->module, "DrvSplStartDocEx"));
    pdev->job = start != nullptr ? start(pdev->printer, jobId) : nullptr;
    if (gConfig.writeBlock) WriteBlock(pdev, documentName);
    return TRUE;
}

BOOL EndDoc(SURFOBJ* surface, FLONG) {
    DoublePdev* pdev = PdevOf(surface);
    Log("DrvEndDoc", pdev);
    if (pdev->module != nullptr) {
        // The job is ended before it is closed, and an export the module lacks is skipped.
        for (const char* name : {"DrvSplEndDoc", "DrvSplClose"}) {
            if (auto call = reinterpret_cast<DrvSplJobFn>(GetProcAddress(pdev->module, name))) call(pdev->job);
        }
        FreeLibrary(pdev->module);
        // Keeps DisablePdev from freeing the same library a second time.
        pdev->module = nullptr;
    }
    return TRUE;
}

BOOL StartPage(SURFOBJ* surface) {
    Log("DrvStartPage", PdevOf(surface));
    return !Failing(INDEX_DrvStartPage);
}

BOOL SendPage(SURFOBJ* surface) {
    Log("DrvSendPage", PdevOf(surface));
    return !Failing(INDEX_DrvSendPage);
}

BOOL StartBanding(SURFOBJ* surface, POINTL* origin) {
    DoublePdev* pdev = PdevOf(surface);
    Log("DrvStartBanding", pdev);
    // The context outlives a page, so the band count and origin restart here for each one.
    pdev->band = 0;
    pdev->bandOrigin = POINTL{0, 0};
    *origin = pdev->bandOrigin;
    PaintWhite(surface);
    return TRUE;
}

BOOL NextBand(SURFOBJ* surface, POINTL* origin) {
    DoublePdev* pdev = PdevOf(surface);
    BandSnapshot shot;
    // The stored origin still belongs to the band just drawn; it must be saved before it is
    // advanced below.
    shot.origin = pdev->bandOrigin;
    shot.size = surface->sizlBitmap;
    shot.delta = surface->lDelta;
    const BYTE* bits = static_cast<const BYTE*>(surface->pvBits);
    shot.bits.assign(bits, bits + surface->cjBits);
    gBands.push_back(std::move(shot));
    POINTL next;
    // The first band is always at 0,0, so a scripted list begins with the second band's origin.
    // Two entries therefore give three bands, and -1,-1 then ends the page.
    if (!gConfig.bandOrigins.empty()) {
        next = pdev->band < gConfig.bandOrigins.size() ? gConfig.bandOrigins[pdev->band] : POINTL{-1, -1};
    } else {
        // With a page of 1000 and bands of 300 the origins are 0, 300, 600 and 900; 1200 is past
        // the page, so the answer is -1,-1.
        LONG y = pdev->bandOrigin.y + surface->sizlBitmap.cy;
        next = y >= gConfig.page.cy ? POINTL{-1, -1} : POINTL{pdev->bandOrigin.x, y};
    }
    ++pdev->band;
    pdev->bandOrigin = next;
    *origin = next;
    Log("DrvNextBand", pdev).origin = next;
    // Wiped only after the snapshot, so that each snapshot holds the ink of one band alone.
    PaintWhite(surface);
    // A scripted failure comes last, so the snapshot, the log entry and the move to the next band
    // have happened anyway.
    return !Failing(INDEX_DrvNextBand);
}

// ---- drawing ---------------------------------------------------------------------

BOOL BitBlt(SURFOBJ* target, SURFOBJ* source, SURFOBJ* mask, CLIPOBJ* clip, XLATEOBJ* xlate, RECTL* rect,
            POINTL* sourcePoint, POINTL* maskPoint, BRUSHOBJ* brush, POINTL* brushOrigin, ROP4 rop4) {
    LogDrawing("DrvBitBlt", target, clip, rect).rop4 = rop4;
    // Checked before the engine draws, so a failed call leaves no ink on the band.
    if (Failing(INDEX_DrvBitBlt)) return FALSE;
    if (gConfig.banding) {
        return EngBitBlt(target, source, mask, clip, xlate, rect, sourcePoint, maskPoint, brush, brushOrigin, rop4);
    }
    return TRUE;
}

BOOL StretchBlt(SURFOBJ* target, SURFOBJ* source, SURFOBJ* mask, CLIPOBJ* clip, XLATEOBJ* xlate,
                COLORADJUSTMENT* adjustment, POINTL* halftone, RECTL* rect, RECTL* sourceRect, POINTL* maskPoint,
                ULONG mode) {
    LogDrawing("DrvStretchBlt", target, clip, rect);
    // On a band the engine's own result is returned, and the list of failing hooks counts only
    // without banding.
    if (gConfig.banding) {
        return EngStretchBlt(target, source, mask, clip, xlate, adjustment, halftone, rect, sourceRect, maskPoint, mode);
    }
    return !Failing(INDEX_DrvStretchBlt);
}

BOOL StretchBltRop(SURFOBJ* target, SURFOBJ*, SURFOBJ*, CLIPOBJ* clip, XLATEOBJ*, COLORADJUSTMENT*, POINTL*,
                   RECTL* rect, RECTL*, POINTL*, ULONG, BRUSHOBJ*, DWORD rop4) {
    // Logged only: nothing reaches the bitmap even when banding, so band snapshots show no ink
    // from this hook.
    LogDrawing("DrvStretchBltROP", target, clip, rect).rop4 = rop4;
    return !Failing(INDEX_DrvStretchBltROP);
}

BOOL CopyBits(SURFOBJ* target, SURFOBJ*, CLIPOBJ* clip, XLATEOBJ*, RECTL* rect, POINTL*) {
    LogDrawing("DrvCopyBits", target, clip, rect);
    return !Failing(INDEX_DrvCopyBits);
}

// The path hooks answer as the test configured them.
BOOL PathAnswer(const char* hook, SURFOBJ* target, CLIPOBJ* clip, MIX mix) {
    LogDrawing(hook, target, clip, nullptr).value = mix;
    // The last error is set only with DDI_ERROR, the answer that reports a real failure. FALSE
    // merely tells the engine that the driver did not handle the path.
    if (gConfig.pathAnswer == DDI_ERROR) SetLastError(gConfig.pathError);
    return BOOL(gConfig.pathAnswer);
}

BOOL StrokePath(SURFOBJ* target, PATHOBJ*, CLIPOBJ* clip, XFORMOBJ*, BRUSHOBJ*, POINTL*, LINEATTRS*, MIX mix) {
    return PathAnswer("DrvStrokePath", target, clip, mix);
}

BOOL FillPath(SURFOBJ* target, PATHOBJ*, CLIPOBJ* clip, BRUSHOBJ*, POINTL*, MIX mix, FLONG) {
    return PathAnswer("DrvFillPath", target, clip, mix);
}

BOOL StrokeAndFillPath(SURFOBJ* target, PATHOBJ*, CLIPOBJ* clip, XFORMOBJ*, BRUSHOBJ*, LINEATTRS*, BRUSHOBJ*,
                       POINTL*, MIX mix, FLONG) {
    return PathAnswer("DrvStrokeAndFillPath", target, clip, mix);
}

BOOL TextOut(SURFOBJ* target, STROBJ* text, FONTOBJ* font, CLIPOBJ* clip, RECTL* extras, RECTL* opaque,
             BRUSHOBJ* fore, BRUSHOBJ* opaqueBrush, POINTL* origin, MIX mix) {
    // Text comes without a target rectangle, so the background rectangle of the string is logged
    // as its extent.
    LogDrawing("DrvTextOut", target, clip, &text->rclBkGround).value = mix;
    if (gConfig.banding) return EngTextOut(target, text, font, clip, extras, opaque, fore, opaqueBrush, origin, mix);
    return !Failing(INDEX_DrvTextOut);
}

BOOL RealizeBrush(BRUSHOBJ* brush, SURFOBJ* target, SURFOBJ*, SURFOBJ*, XLATEOBJ*, ULONG) {
    Log("DrvRealizeBrush", target != nullptr ? target->dhpdev : nullptr);
    return BRUSHOBJ_pvAllocRbrush(brush, 16) != nullptr;
}

ULONG Escape(SURFOBJ* surface, ULONG escape, ULONG inputSize, PVOID, ULONG outputSize, PVOID output) {
    DriverDoubleCall& call = Log("DrvEscape", PdevOf(surface));
    call.value = escape;
    // The rectangle is borrowed to hold the two sizes: 12 bytes in and 4 out are logged as left 12
    // and top 4.
    call.rect = RECTL{LONG(inputSize), LONG(outputSize), 0, 0};
    // Marks the first four output bytes so that a test can see the reply reach the caller. A
    // smaller buffer is left untouched.
    if (output != nullptr && outputSize >= 4) std::memset(output, 0x5A, 4);
    return 1;
}

HANDLE CreateTransform(DHPDEV pdev, LOGCOLORSPACEW*, PVOID, ULONG, PVOID, ULONG size, PVOID, ULONG, DWORD) {
    Log("DrvIcmCreateColorTransform", pdev).value = size;
    // A fixed value that is not null, so creation counts as successful. No object stands behind
    // it, and DeleteTransform has nothing to free.
    return reinterpret_cast<HANDLE>(0x7A11);
}

BOOL DeleteTransform(DHPDEV pdev, HANDLE) {
    Log("DrvIcmDeleteColorTransform", pdev);
    return TRUE;
}

// ---- exports ---------------------------------------------------------------------

BOOL QueryDriverInfo(DWORD mode, PVOID buffer, DWORD size, DWORD* needed) {
    Log("DrvQueryDriverInfo", nullptr);
    if (mode != 1) return FALSE;
    *needed = 4;
    // The needed size is already written at this point, so a query without a buffer fails but
    // still learns that 4 bytes are required.
    if (buffer == nullptr || size < 4) return FALSE;
    DWORD userMode = 1;
    std::memcpy(buffer, &userMode, 4);
    return TRUE;
}

template <typename Hook>
PFN AsPfn(Hook hook) {
    // The table callers name the hook type explicitly, so a function whose signature does not
    // match fails to compile before this cast drops the type.
    return reinterpret_cast<PFN>(reinterpret_cast<void (*)()>(hook));
}

BOOL EnableDriver(ULONG engineVersion, ULONG size, DRVENABLEDATA* data) {
    DriverDoubleCall& call = Log("DrvEnableDriver", nullptr);
    call.value = engineVersion;
    // Too small a structure is refused before the hook table is rebuilt or the caller's data is
    // written.
    if (size < sizeof(DRVENABLEDATA)) return FALSE;
    const DRVFN all[] = {
        {INDEX_DrvEnablePDEV, AsPfn<PFN_DrvEnablePDEV>(&EnablePdev)},
        {INDEX_DrvCompletePDEV, AsPfn<PFN_DrvCompletePDEV>(&CompletePdev)},
        {INDEX_DrvResetPDEV, AsPfn<PFN_DrvResetPDEV>(&ResetPdev)},
        {INDEX_DrvDisablePDEV, AsPfn<PFN_DrvDisablePDEV>(&DisablePdev)},
        {INDEX_DrvEnableSurface, AsPfn<PFN_DrvEnableSurface>(&EnableSurface)},
        {INDEX_DrvDisableSurface, AsPfn<PFN_DrvDisableSurface>(&DisableSurface)},
        {INDEX_DrvStartDoc, AsPfn<PFN_DrvStartDoc>(&StartDoc)},
        {INDEX_DrvEndDoc, AsPfn<PFN_DrvEndDoc>(&EndDoc)},
        {INDEX_DrvStartPage, AsPfn<PFN_DrvStartPage>(&StartPage)},
        {INDEX_DrvSendPage, AsPfn<PFN_DrvSendPage>(&SendPage)},
        {INDEX_DrvStartBanding, AsPfn<PFN_DrvStartBanding>(&StartBanding)},
        {INDEX_DrvNextBand, AsPfn<PFN_DrvNextBand>(&NextBand)},
        {INDEX_DrvBitBlt, AsPfn<PFN_DrvBitBlt>(&BitBlt)},
        {INDEX_DrvStretchBlt, AsPfn<PFN_DrvStretchBlt>(&StretchBlt)},
        {INDEX_DrvStretchBltROP, AsPfn<PFN_DrvStretchBltROP>(&StretchBltRop)},
        {INDEX_DrvCopyBits, AsPfn<PFN_DrvCopyBits>(&CopyBits)},
        {INDEX_DrvStrokePath, AsPfn<PFN_DrvStrokePath>(&StrokePath)},
        {INDEX_DrvFillPath, AsPfn<PFN_DrvFillPath>(&FillPath)},
        {INDEX_DrvStrokeAndFillPath, AsPfn<PFN_DrvStrokeAndFillPath>(&StrokeAndFillPath)},
        {INDEX_DrvTextOut, AsPfn<PFN_DrvTextOut>(&TextOut)},
        {INDEX_DrvRealizeBrush, AsPfn<PFN_DrvRealizeBrush>(&RealizeBrush)},
        {INDEX_DrvEscape, AsPfn<PFN_DrvEscape>(&Escape)},
        {INDEX_DrvIcmCreateColorTransform, AsPfn<PFN_DrvIcmCreateColorTransform>(&CreateTransform)},
        {INDEX_DrvIcmDeleteColorTransform, AsPfn<PFN_DrvIcmDeleteColorTransform>(&DeleteTransform)},
    };
    gTable.clear();
    for (const DRVFN& row : all) {
        // A missing hook is left out of the table, so the engine sees a driver without it. A
        // failing hook stays listed and refuses when called.
        if (std::find(gConfig.missingHooks.begin(), gConfig.missingHooks.end(), row.iFunc) == gConfig.missingHooks.end())
            gTable.push_back(row);
    }
    data->iDriverVersion = 0x30101;
    data->c = ULONG(gTable.size());
    data->pdrvfn = gTable.data();
    return TRUE;
}

void DisableDriver() {
    Log("DrvDisableDriver", nullptr);
}

}  // namespace

// Coordinates count from the band's own corner, not the page's, and a point outside the band reads
// as not inked.
bool BandSnapshot::Inked(LONG x, LONG y) const {
    if (x < 0 || y < 0 || x >= size.cx || y >= size.cy) return false;
    // Rows are delta bytes apart, which may include padding. With a delta of 300, the pixel at x
    // 2, y 1 starts at byte 306.
    const BYTE* pixel = &bits[size_t(y) * size_t(delta) + size_t(x) * 3];
    return !(pixel[0] == 0xFF && pixel[1] == 0xFF && pixel[2] == 0xFF);
}

void RegisterDriverDouble(const DriverDoubleConfig& config) {
    // The configuration is copied, so later changes to the caller's object have no effect until it
    // registers again.
    gConfig = config;
    gCalls.clear();
    gBands.clear();
    gLivePdevs = 0;
    std::vector<std::pair<std::string, FARPROC>> exports = {
        {"DrvQueryDriverInfo", reinterpret_cast<FARPROC>(static_cast<PFN_DrvQueryDriverInfo>(&QueryDriverInfo))},
        {"DrvDisableDriver", reinterpret_cast<FARPROC>(static_cast<PFN_DrvDisableDriver>(&DisableDriver))},
    };
    // Leaving the export out lets a test present a library that loads but offers no way to enable
    // the driver.
    if (config.exportEnableDriver) {
        exports.emplace_back("DrvEnableDriver",
                             reinterpret_cast<FARPROC>(static_cast<PFN_DrvEnableDriver>(&EnableDriver)));
    }
    QvexRegisterModule(kDriverDoubleFile, exports);
    WriteMachineFile(DriverDoublePath(), "graphics library double\n");
}

std::u16string DriverDoublePath() {
    return std::u16string(kDriverFilesFolder) + u"\\" + kDriverDoubleFile;
}

// Refers to the live log: later hook calls extend it and the next registration empties it.
const std::vector<DriverDoubleCall>& DriverDoubleCalls() {
    return gCalls;
}

// Copies the names in call order, so the result stays as it was when more calls are logged.
std::vector<std::string> DriverDoubleHookNames() {
    std::vector<std::string> names;
    for (const DriverDoubleCall& call : gCalls) names.push_back(call.hook);
    return names;
}

const std::vector<BandSnapshot>& DriverDoubleBands() {
    return gBands;
}

int DriverDoubleLivePdevs() {
    return gLivePdevs;
}
