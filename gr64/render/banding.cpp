// The band loop of a banded page: the engine renders the page band by band into the
// band bitmap, and each finished band leaves as image records at its place on the
// page; the page is sent after the last band.

#include "gr64/render/banding.h"

#include <cstring>

#include "gr64/pdev/pdev.h"
#include "gr64/render/clip_records.h"
#include "gr64/render/colour_records.h"
#include "gr64/render/drawing_records.h"
#include "gr64/render/image_render.h"
#include "gr64/stream/document_flow.h"

namespace {

constexpr DWORD ROP3_SOURCE_COPY = 0xCC;

// Fills the band bitmap with white (0xFF bytes) for the next band.
void WhitenBand(SURFOBJ* band) {
    if (band->pvBits != nullptr) std::memset(band->pvBits, 0xFF, band->cjBits);
}

}  // namespace

BOOL DrvStartBanding(SURFOBJ* surface, POINTL* origin) {
    Pdev* pdev = PdevOfSurface(surface);
    if (pdev == nullptr) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    // Under EMF spooling the engine may not start the page itself.
    if (pdev->emfSpooling != 0 && pdev->pageStartedByStartPage == 0 && !DrvStartPage(surface)) return FALSE;
    pdev->pageStartedByStartPage = 0;
    pdev->bandOriginX = pdev->bandOriginY = 0;
    pdev->bandCounter = 0;
    if (origin != nullptr) *origin = POINTL{0, 0};
    if (PrepareClip(pdev, nullptr) < 0 || !SetRop3(pdev, ROP3_SOURCE_COPY)) return FALSE;
    WhitenBand(surface);
    return TRUE;
}

BOOL DrvNextBand(SURFOBJ* surface, POINTL* origin) {
    Pdev* pdev = PdevOfSurface(surface);
    if (pdev == nullptr) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    ++pdev->bandCounter;
    const LONG x = pdev->bandOriginX, y = pdev->bandOriginY;
    const LONG width = surface->sizlBitmap.cx, height = surface->sizlBitmap.cy;
    // A band that ends exactly at the page's end is followed by one more.
    POINTL next = pdev->bandAreaLength < y + height ? POINTL{-1, -1} : POINTL{x, y + height};

    RECTL placed = {x, y, x + width, y + height};
    POINTL corner = {0, 0};
    // The image writer hands a band it could not write to the job-failed flag.
    if (!RenderCopyBits(pdev, nullptr, surface, &corner, &placed) || (pdev->flags & PDEV_JOB_FAILED)) return FALSE;

    pdev->bandOriginX = next.x;
    pdev->bandOriginY = next.y;
    if (origin != nullptr) *origin = next;
    // After the last band nothing draws on the bitmap before the next page's start
    // whitens it.
    if (next.x == -1 && next.y == -1) return DrvSendPage(surface);
    WhitenBand(surface);
    return TRUE;
}
