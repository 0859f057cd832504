// The graphics library's first contact with the engine: the driver-information
// query, the enable call that hands over the hook table, and the library's own
// process attach and detach, which keep the module handle and install the graphics
// library's builds of the core's context steps and merge for the whole library.

#include "gr64/entry/driver_entry.h"

#include "core/settings/core_locks.h"
#include "core/settings/core_variants.h"
#include "gr64/entry/pdev_lifecycle.h"
#include "gr64/pdev/settings_intake.h"
#include "gr64/render/banding.h"
#include "gr64/render/brush_realization.h"
#include "gr64/render/drawing_hooks.h"
#include "gr64/render/path_hooks.h"
#include "gr64/render/surfaces.h"
#include "gr64/stream/document_flow.h"
#include "gr64/stream/driver_escapes.h"
#include "gr64/stream/option_text_table.h"
#include "gr64/text/font_queries.h"
#include "gr64/text/text_output.h"
#include "platform/modules.h"

namespace {

HINSTANCE graphicsModule = nullptr;

template <typename Hook>
PFN AsPfn(Hook hook) {
    return reinterpret_cast<PFN>(reinterpret_cast<void (*)()>(hook));
}

}  // namespace

const DRVFN kHookTable[kHookCount] = {
    {INDEX_DrvEnablePDEV, AsPfn(&DrvEnablePDEV)},
    {INDEX_DrvDisablePDEV, AsPfn(&DrvDisablePDEV)},
    {INDEX_DrvCompletePDEV, AsPfn(&DrvCompletePDEV)},
    {INDEX_DrvResetPDEV, AsPfn(&DrvResetPDEV)},
    {INDEX_DrvEnableSurface, AsPfn(&DrvEnableSurface)},
    {INDEX_DrvDisableSurface, AsPfn(&DrvDisableSurface)},
    {INDEX_DrvStartPage, AsPfn(&DrvStartPage)},
    {INDEX_DrvSendPage, AsPfn(&DrvSendPage)},
    {INDEX_DrvStartDoc, AsPfn(&DrvStartDoc)},
    {INDEX_DrvEndDoc, AsPfn(&DrvEndDoc)},
    {INDEX_DrvStartBanding, AsPfn(&DrvStartBanding)},
    {INDEX_DrvNextBand, AsPfn(&DrvNextBand)},
    {INDEX_DrvBitBlt, AsPfn(&DrvBitBlt)},
    {INDEX_DrvStretchBlt, AsPfn(&DrvStretchBlt)},
    {INDEX_DrvStrokePath, AsPfn(&DrvStrokePath)},
    {INDEX_DrvFillPath, AsPfn(&DrvFillPath)},
    {INDEX_DrvStrokeAndFillPath, AsPfn(&DrvStrokeAndFillPath)},
    {INDEX_DrvRealizeBrush, AsPfn(&DrvRealizeBrush)},
    {INDEX_DrvEscape, AsPfn(&DrvEscape)},
    {INDEX_DrvGetGlyphMode, AsPfn(&DrvGetGlyphMode)},
    {INDEX_DrvDitherColor, AsPfn(&DrvDitherColor)},
    {INDEX_DrvCopyBits, AsPfn(&DrvCopyBits)},
    {INDEX_DrvQueryFont, AsPfn(&DrvQueryFont)},
    {INDEX_DrvQueryFontData, AsPfn(&DrvQueryFontData)},
    {INDEX_DrvQueryFontTree, AsPfn(&DrvQueryFontTree)},
    {INDEX_DrvIcmCreateColorTransform, AsPfn(&DrvIcmCreateColorTransform)},
    {INDEX_DrvIcmDeleteColorTransform, AsPfn(&DrvIcmDeleteColorTransform)},
    {INDEX_DrvStretchBltROP, AsPfn(&DrvStretchBltROP)},
    {INDEX_DrvQueryAdvanceWidths, AsPfn(&DrvQueryAdvanceWidths)},
    {INDEX_DrvTextOut, AsPfn(&DrvTextOut)},
};

QVEX_EXPORT BOOL DrvQueryDriverInfo(DWORD mode, PVOID buffer, DWORD size, LPDWORD needed) {
    if (mode != 1) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    if (needed != nullptr) *needed = sizeof(DWORD);
    if (buffer == nullptr || size < sizeof(DWORD)) {
        SetLastError(ERROR_INSUFFICIENT_BUFFER);
        return FALSE;
    }
    *static_cast<DWORD*>(buffer) = 1;
    return TRUE;
}

QVEX_EXPORT BOOL DrvEnableDriver(ULONG engineVersion, ULONG size, DRVENABLEDATA* data) {
    if (engineVersion <= 0x2FFFF) {
        SetLastError(ERROR_BAD_DRIVER_LEVEL);
        return FALSE;
    }
    if (size < sizeof(DRVENABLEDATA) || data == nullptr) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    data->iDriverVersion = kGraphicsDriverVersion;
    data->c = kHookCount;
    data->pdrvfn = const_cast<DRVFN*>(kHookTable);
    return TRUE;
}

QVEX_EXPORT void DrvDisableDriver() {}

BOOL GraphicsLibraryEntry(HINSTANCE instance, DWORD reason) {
    if (reason == DLL_PROCESS_ATTACH) {
        graphicsModule = instance;
        CoreProcessAttach();
        SelectCoreVariants(&kGraphicsCoreVariants);
        CreateOptionTextLock();
    } else if (reason == DLL_PROCESS_DETACH) {
        DeleteOptionTextLock();
        CoreProcessDetach();
        SelectCoreVariants(nullptr);
        graphicsModule = nullptr;
    }
    return TRUE;
}

HINSTANCE GetGraphicsModule() { return graphicsModule; }
