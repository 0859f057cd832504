// Surfaces of a device context. A banded page is rendered by the engine into a
// bitmap of about 300 KB per band at one bit per pixel, which the library owns; a
// device page is drawn through the hooks onto a surface without bits whose device
// is the PDEV.

#include "gr64/render/surfaces.h"

#include "gr64/pdev/pdev.h"
#include "gr64/pdev/text_helpers.h"

namespace {

constexpr LONG kBandBytes = 307200;

bool IsMonochrome(const Pdev* pdev) { return pdev->colourProcess == 1 && pdev->colourMode == 1; }

// The band bitmap, marked as the device's banding surface; null when it cannot be
// made or the band area is empty.
HSURF CreateBandBitmap(Pdev* pdev) {
    const LONG width = pdev->bandAreaWidth;
    const LONG length = pdev->bandAreaLength;
    if (width <= 0 || length <= 0) return nullptr;
    LONG height = BandHeight(width);
    if (height > length) height = length;
    const ULONG format = IsMonochrome(pdev) ? BMF_1BPP : BMF_24BPP;
    const DWORD rowBytes = RowBytesForFormat(format, width);
    HBITMAP bitmap = EngCreateBitmap(SIZEL{width, height}, static_cast<LONG>(rowBytes), format, BMF_TOPDOWN, nullptr);
    if (bitmap == nullptr) return nullptr;
    if (!EngMarkBandingSurface(bitmap)) {
        EngDeleteSurface(bitmap);
        return nullptr;
    }
    return bitmap;
}

HSURF CreateDeviceSurface(Pdev* pdev) {
    const ULONG format = pdev->oneBitDeviceSurface != 0 && IsMonochrome(pdev) ? BMF_1BPP : BMF_24BPP;
    return EngCreateDeviceSurface(static_cast<DHSURF>(pdev), SIZEL{pdev->printableWidth, pdev->printableLength}, format);
}

}  // namespace

LONG BandHeight(LONG width) {
    const LONG oneBitRow = (width + 31) / 32 * 4;
    if (oneBitRow <= 0) return 32;
    return kBandBytes / oneBitRow / 32 * 32 + 32;
}

HSURF DrvEnableSurface(DHPDEV handle) {
    auto* pdev = static_cast<Pdev*>(handle);
    if (!IsValidPdev(pdev)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    const bool banding = pdev->banding != 0;
    HSURF surface = banding ? CreateBandBitmap(pdev) : CreateDeviceSurface(pdev);
    if (surface == nullptr) return nullptr;
    const FLONG hooks = banding ? kBandHooks : (pdev->deviceHookChoice != 0 ? kDeviceHooksChosen : kDeviceHooks);
    pdev->surface = surface;
    if (!EngAssociateSurface(surface, pdev->engineDevice, hooks)) {
        EngDeleteSurface(surface);
        pdev->surface = nullptr;
        return nullptr;
    }
    return surface;
}

void DrvDisableSurface(DHPDEV handle) {
    auto* pdev = static_cast<Pdev*>(handle);
    if (!IsValidPdev(pdev)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return;
    }
    if (pdev->surface != nullptr) EngDeleteSurface(pdev->surface);
    pdev->surface = nullptr;
}
