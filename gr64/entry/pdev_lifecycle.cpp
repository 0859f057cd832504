// The device context's life: enabled from the job's settings record (its own pool,
// a settings context built and merged by the graphics library's intake, the answers
// to the engine's device questions), completed with the engine's device, carried
// over a reset of the same job, and disabled with everything it took.

#include "gr64/entry/pdev_lifecycle.h"

#include <cstring>

#include "core/settings/context_cache.h"
#include "core/settings/intake/public_fields.h"
#include "core/settings/settings_context.h"
#include "core/store/plugin_registry.h"
#include "gr64/entry/driver_entry.h"
#include "gr64/pdev/device_caps.h"
#include "gr64/pdev/devmode_reset.h"
#include "gr64/pdev/pdev.h"
#include "gr64/pdev/pdev_settings.h"
#include "gr64/pdev/settings_intake.h"
#include "gr64/pdev/text_helpers.h"
#include "gr64/render/clip_records.h"
#include "gr64/render/drawing_hooks.h"
#include "gr64/render/drawing_records.h"
#include "gr64/stream/glyph_cache.h"
#include "gr64/stream/output_channel.h"
#include "platform/devmode.h"

namespace {


// Frees what a PDEV holds outside its pool and then the pool, the PDEV included.
void FreePdev(Pdev* pdev) {
    if (pdev == nullptr) return;
    MemoryPool* pool = pdev->pool;
    PoolFree(pool, pdev->callerRecord);
    pdev->callerRecord = nullptr;
    pdev->libraryModule = nullptr;
    if (pdev->settings != nullptr) ReleaseSettingsContext(pdev->settings);
    pdev->settings = nullptr;
    pdev->signature = pdev->endSignature = 0;
    DestroyPool(pool);
}

// Everything DrvDisablePDEV gives back besides the pool; also the clean-up of an
// enable that failed half way.
void ReleasePdevParts(Pdev* pdev) {
    if (pdev->clipTracker != nullptr) PoolFree(pdev->pool, pdev->clipTracker);
    pdev->clipTracker = nullptr;
    if (pdev->defaultPalette != nullptr) EngDeletePalette(pdev->defaultPalette);
    pdev->defaultPalette = nullptr;
    FreeFontData(pdev, pdev->fontData);
    pdev->fontData = nullptr;
    FreePluginList(pdev->filterPlugins);
    pdev->filterPlugins = nullptr;
    if (pdev->filterChain != nullptr) PoolFree(pdev->pool, pdev->filterChain);
    pdev->filterChain = nullptr;
    FreeChunks(&pdev->channel);
    DropColourTransform(pdev);
}

// Copies the caller's record into the pool as far as its own sizes say it reaches.
// A record too short to hold its own header is kept as none, as the settings took
// it: a copy that short would not even hold the sizes its readers look at first.
bool KeepCallerRecord(Pdev* pdev, const DEVMODEW* devmode) {
    if (devmode->dmSize < kDevmodeHeaderSize) {
        pdev->callerRecord = nullptr;
        return true;
    }
    const SIZE_T bytes = static_cast<SIZE_T>(devmode->dmSize) + devmode->dmDriverExtra;
    auto* copy = static_cast<BYTE*>(PoolAlloc(pdev->pool, bytes));
    if (copy == nullptr) return false;
    std::memcpy(copy, devmode, bytes);
    pdev->callerRecord = copy;
    return true;
}

Pdev* FailEnable(Pdev* pdev) {
    ReleasePdevParts(pdev);
    FreePdev(pdev);
    return nullptr;
}

}  // namespace

DHPDEV DrvEnablePDEV(DEVMODEW* devmode, LPWSTR /*logAddress*/, ULONG patternCount, HSURF* patterns,
                     ULONG gdiInfoSize, ULONG* gdiInfo, ULONG devInfoSize, DEVINFO* devInfo, HDEV /*engineDevice*/,
                     LPWSTR /*deviceName*/, HANDLE printer) {
    MemoryPool* pool = CreatePool();
    if (pool == nullptr) return nullptr;
    auto* pdev = static_cast<Pdev*>(PoolAlloc(pool, sizeof(Pdev)));
    if (pdev == nullptr) {
        DestroyPool(pool);
        return nullptr;
    }
    std::memset(static_cast<void*>(pdev), 0, sizeof(Pdev));
    pdev->pool = pool;
    pdev->signature = pdev->endSignature = PDEV_SIGNATURE;
    pdev->printer = printer;
    pdev->channel.printer = printer;
    pdev->channel.pdev = pdev;
    ResetChannel(&pdev->channel);

    pdev->libraryModule = GetGraphicsModule();
    if (pdev->libraryModule == nullptr) return FailEnable(pdev);

    pdev->settings = CreateSettingsContext(printer, printer, nullptr, kModeGraphics);
    if (pdev->settings == nullptr) return FailEnable(pdev);
    if (!AdoptJobDevmode(pdev->settings, devmode, kMergeAtPdevEnable)) return FailEnable(pdev);
    if (devmode != nullptr && !KeepCallerRecord(pdev, devmode)) return FailEnable(pdev);

    ReadPdevSettings(pdev);
    FillGdiInfo(pdev, gdiInfoSize, reinterpret_cast<GDIINFO*>(gdiInfo));
    const ULONG patternSize = GetHalftonePatternSize(pdev->resolution, pdev->resolution);
    if (!FillDevInfo(pdev, devInfoSize, devInfo, patternSize)) return FailEnable(pdev);

    pdev->fontData = nullptr;
    if (devInfo != nullptr && devInfoSize >= offsetof(DEVINFO, cFonts) + sizeof(ULONG)) devInfo->cFonts = 0;
    if (patterns != nullptr) std::memset(patterns, 0, patternCount * sizeof(HSURF));
    if (!CreateClipTracker(pdev)) return FailEnable(pdev);
    pdev->systemVersion.dwOSVersionInfoSize = sizeof(OSVERSIONINFOW);
    GetVersionExW(&pdev->systemVersion);
    return pdev;
}

void DrvCompletePDEV(DHPDEV handle, HDEV engineDevice) {
    auto* pdev = static_cast<Pdev*>(handle);
    if (!IsValidPdev(pdev)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return;
    }
    pdev->engineDevice = engineDevice;
}

BOOL DrvResetPDEV(DHPDEV oldHandle, DHPDEV newHandle) {
    auto* from = static_cast<Pdev*>(oldHandle);
    auto* to = static_cast<Pdev*>(newHandle);
    if (!IsValidPdev(from) || !IsValidPdev(to)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    if (!(from->flags & PDEV_DOCUMENT_STARTED)) return TRUE;

    to->pageCounter = from->pageCounter;
    to->jobId = from->jobId;
    from->flags |= PDEV_CONTINUES_AFTER_RESET;
    to->flags |= PDEV_CONTINUES_AFTER_RESET | PDEV_DOCUMENT_STARTED;
    if (!FlushChannel(&from->channel)) return FALSE;

    to->channel.outputModule = from->channel.outputModule;
    to->channel.job = from->channel.job;
    to->channel.write = from->channel.write;
    to->filterInUse = from->filterInUse;
    to->filterInterface = from->filterInterface;
    to->filterGetInterface = from->filterGetInterface;
    to->filterDisposeInterface = from->filterDisposeInterface;
    if (from->jobName != nullptr && from->jobNameLength > 0) {
        auto* name = static_cast<char*>(PoolAlloc(to->pool, static_cast<SIZE_T>(from->jobNameLength) + 1));
        if (name != nullptr) {
            std::memcpy(name, from->jobName, static_cast<size_t>(from->jobNameLength));
            name[from->jobNameLength] = 0;
            to->jobName = name;
            to->jobNameLength = from->jobNameLength;
        }
    }
    // The colour transform moves to the new PDEV: the old one's disable must not
    // delete what the new one goes on using.
    DropColourTransform(to);
    to->colourTransform = from->colourTransform;
    to->colourProfile = from->colourProfile;
    from->colourTransform = nullptr;
    from->colourProfile = nullptr;
    to->glyphCacheGeneration = from->glyphCacheGeneration;

    if (to->banding != 0) CarryJobIdentitySettings(to->settings, from->settings);
    ClearGlyphCache(from);
    to->takeOver = from->takeOver;
    if (to->takeOver != 0 && MergeResetDevmode(from->callerRecord, to->callerRecord)) {
        to->pageWeaver = from->pageWeaver;
        to->printMethod = from->printMethod;
    }
    return TRUE;
}

void DrvDisablePDEV(DHPDEV handle) {
    auto* pdev = static_cast<Pdev*>(handle);
    if (!IsValidPdev(pdev)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return;
    }
    ReleasePdevParts(pdev);
    FreePdev(pdev);
}
