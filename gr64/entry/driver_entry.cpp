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

// Set at process attach and cleared at detach. DrvEnablePDEV reads it through GetGraphicsModule
// and fails the enable while it is null.
HINSTANCE graphicsModule = nullptr;

// Turns a typed hook pointer into the one pointer type the table holds. The signature is lost
// here, so the compiler can't check a hook's parameters against what the engine passes; the row's
// index alone tells the engine how to call it.
template <typename Hook>
PFN AsPfn(Hook hook) {
    // The step through void (*)() is the neutral form compilers accept for a cast between unlike
    // function types without a warning.
    return reinterpret_cast<PFN>(reinterpret_cast<void (*)()>(hook));
}

}  // namespace

// The array has a fixed size: a row too many does not compile, but a row too few leaves a zeroed
// entry at the end, with a null function that the engine would still count. Change kHookCount
// together with the rows.
const DRVFN kHookTable[kHookCount] = {
    {INDEX_DrvEnablePDEV, AsPfn(&GuardedHook<&DrvEnablePDEV>::Call)},
    {INDEX_DrvDisablePDEV, AsPfn(&GuardedHook<&DrvDisablePDEV>::Call)},
    {INDEX_DrvCompletePDEV, AsPfn(&GuardedHook<&DrvCompletePDEV>::Call)},
    {INDEX_DrvResetPDEV, AsPfn(&GuardedHook<&DrvResetPDEV>::Call)},
    {INDEX_DrvEnableSurface, AsPfn(&GuardedHook<&DrvEnableSurface>::Call)},
    {INDEX_DrvDisableSurface, AsPfn(&GuardedHook<&DrvDisableSurface>::Call)},
    {INDEX_DrvStartPage, AsPfn(&GuardedHook<&DrvStartPage>::Call)},
    {INDEX_DrvSendPage, AsPfn(&GuardedHook<&DrvSendPage>::Call)},
    {INDEX_DrvStartDoc, AsPfn(&GuardedHook<&DrvStartDoc>::Call)},
    {INDEX_DrvEndDoc, AsPfn(&GuardedHook<&DrvEndDoc>::Call)},
    {INDEX_DrvStartBanding, AsPfn(&GuardedHook<&DrvStartBanding>::Call)},
    {INDEX_DrvNextBand, AsPfn(&GuardedHook<&DrvNextBand>::Call)},
    {INDEX_DrvBitBlt, AsPfn(&GuardedHook<&DrvBitBlt>::Call)},
    {INDEX_DrvStretchBlt, AsPfn(&GuardedHook<&DrvStretchBlt>::Call)},
    {INDEX_DrvStrokePath, AsPfn(&GuardedHook<&DrvStrokePath>::Call)},
    {INDEX_DrvFillPath, AsPfn(&GuardedHook<&DrvFillPath>::Call)},
    {INDEX_DrvStrokeAndFillPath, AsPfn(&GuardedHook<&DrvStrokeAndFillPath>::Call)},
    {INDEX_DrvRealizeBrush, AsPfn(&GuardedHook<&DrvRealizeBrush>::Call)},
    {INDEX_DrvEscape, AsPfn(&GuardedHook<&DrvEscape>::Call)},
    {INDEX_DrvGetGlyphMode, AsPfn(&GuardedHook<&DrvGetGlyphMode>::Call)},
    {INDEX_DrvDitherColor, AsPfn(&GuardedHook<&DrvDitherColor>::Call)},
    {INDEX_DrvCopyBits, AsPfn(&GuardedHook<&DrvCopyBits>::Call)},
    {INDEX_DrvQueryFont, AsPfn(&GuardedHook<&DrvQueryFont>::Call)},
    {INDEX_DrvQueryFontData, AsPfn(&GuardedHook<&DrvQueryFontData>::Call)},
    {INDEX_DrvQueryFontTree, AsPfn(&GuardedHook<&DrvQueryFontTree>::Call)},
    {INDEX_DrvIcmCreateColorTransform, AsPfn(&GuardedHook<&DrvIcmCreateColorTransform>::Call)},
    {INDEX_DrvIcmDeleteColorTransform, AsPfn(&GuardedHook<&DrvIcmDeleteColorTransform>::Call)},
    {INDEX_DrvStretchBltROP, AsPfn(&GuardedHook<&DrvStretchBltROP>::Call)},
    {INDEX_DrvQueryAdvanceWidths, AsPfn(&GuardedHook<&DrvQueryAdvanceWidths>::Call)},
    {INDEX_DrvTextOut, AsPfn(&GuardedHook<&DrvTextOut>::Call)},
};

QVEX_EXPORT BOOL DrvQueryDriverInfo(DWORD mode, PVOID buffer, DWORD size, LPDWORD needed) {
    // Refused before `needed` is touched, so a caller with another mode finds its size variable
    // unchanged.
    if (mode != 1) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    // Stored before the buffer is checked, so a call with a null buffer and size 0 fails with
    // ERROR_INSUFFICIENT_BUFFER yet learns that 4 bytes are needed.
    if (needed != nullptr) *needed = sizeof(DWORD);
    if (buffer == nullptr || size < sizeof(DWORD)) {
        SetLastError(ERROR_INSUFFICIENT_BUFFER);
        return FALSE;
    }
    *static_cast<DWORD*>(buffer) = 1;
    return TRUE;
}

QVEX_EXPORT BOOL DrvEnableDriver(ULONG engineVersion, ULONG size, DRVENABLEDATA* data) {
    // 0x2FFFF is the last version refused and 0x30000 the first accepted.
    if (engineVersion <= 0x2FFFF) {
        SetLastError(ERROR_BAD_DRIVER_LEVEL);
        return FALSE;
    }
    // Both tests come before the first write, so a refused call leaves `data` as it was.
    if (size < sizeof(DRVENABLEDATA) || data == nullptr) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    data->iDriverVersion = kGraphicsDriverVersion;
    data->c = kHookCount;
    // The field's type is not const, hence the cast, but the table is and must not be written
    // through it. It has static storage, so the pointer holds as long as the library stays loaded.
    data->pdrvfn = const_cast<DRVFN*>(kHookTable);
    return TRUE;
}

QVEX_EXPORT void DrvDisableDriver() {}

// Thread attach and detach match neither branch and just answer TRUE.
BOOL GraphicsLibraryEntry(HINSTANCE instance, DWORD reason) {
    if (reason == DLL_PROCESS_ATTACH) {
        graphicsModule = instance;
        CoreProcessAttach();
        SelectCoreVariants(&kGraphicsCoreVariants);
        CreateOptionTextLock();
    } else if (reason == DLL_PROCESS_DETACH) {
        // Detach is not the exact reverse of attach: the graphics variants stay selected while
        // CoreProcessDetach runs and are dropped after it.
        DeleteOptionTextLock();
        CoreProcessDetach();
        SelectCoreVariants(nullptr);
        graphicsModule = nullptr;
    }
    return TRUE;
}

HINSTANCE GetGraphicsModule() { return graphicsModule; }
