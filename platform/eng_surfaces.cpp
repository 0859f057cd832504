// Engine surfaces, palettes and engine devices. Each is a kind of its own in the
// handle table, so a deleted, unknown or foreign handle is refused, and one
// process (the print-job host and the graphics library it loaded) shares them.

#include <atomic>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <new>
#include <vector>

#include "platform/allocation_scope.h"
#include "platform/eng_draw.h"
#include "platform/eng_objects.h"
#include "platform/eng_internal.h"
#include "platform/handles.h"

namespace {

// The bits come from malloc or calloc, so the owning pointer has to release them with free and not
// with delete.
struct FreeBits {
    void operator()(BYTE* bits) const { std::free(bits); }
};

// The SURFOBJ is embedded, so the pointer handed to callers is good for as long as this record
// lives. `ownBits` stays null for device surfaces and for bitmaps over the caller's memory, which
// the caller goes on owning.
struct EngSurface : KernelObject {
    SURFOBJ object{};
    std::unique_ptr<BYTE, FreeBits> ownBits;
    FLONG hooks = 0;
    bool banding = false;
};

// `entries` is filled for PAL_INDEXED only and stays empty in the other modes.
struct EngPalette : KernelObject {
    ULONG mode = 0;
    std::vector<ULONG> entries;
};

// Holds its own copy of the driver's function table, so the caller's DRVENABLEDATA need not
// outlive the creation call.
struct EngDevice : KernelObject {
    std::vector<DRVFN> hooks;
    DHPDEV pdev = nullptr;
};

// Both switches are process-wide and off while their countdown is 0.
QvexFailSwitch bitmapFailure;
QvexFailSwitch paletteFailure;
// Bitmaps and device surfaces draw their iUniq from this one counter.
std::atomic<ULONG> nextSurfaceUniq{1};

// The surface record behind a surface object the engine handed out, or null.
std::shared_ptr<EngSurface> SurfaceOf(SURFOBJ* object) {
    if (object == nullptr) return nullptr;
    auto surface = QvexLookupHandleAs<EngSurface>(object->hsurf);
    // A matching handle is not enough: the address must be that of the record's own object, so a
    // copy of a SURFOBJ is refused even though its hsurf is valid.
    return surface && &surface->object == object ? surface : nullptr;
}

}  // namespace

// With a countdown of 3, the first two calls return false, the third returns true and later ones
// false, as the switch is then off.
bool QvexFailSwitch::Fires() {
    const QvexPlatformScope platformScope;
    unsigned current = countdown.load();
    while (current != 0) {
        // A failed exchange reloads `current` and the loop tries again, so each call takes exactly
        // one step and, among concurrent callers, one alone sees the change from 1 to 0.
        if (countdown.compare_exchange_weak(current, current - 1)) return current == 1;
    }
    return false;
}

HBITMAP EngCreateBitmap(SIZEL size, LONG widthBytes, ULONG format, FLONG flags, PVOID bits) {
    const QvexPlatformScope platformScope;
    ULONG bpp = QvexFormatBits(format);
    if (bpp == 0 || size.cx <= 0 || size.cy <= 0 || widthBytes < 0) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    // The least whole bytes a row needs, against the default rounded up to four: 10 pixels of 24
    // bits need 30 bytes and get 32. A stride given by the caller has to reach the minimum but
    // need not be a multiple of four.
    ULONGLONG minimum = (static_cast<ULONGLONG>(size.cx) * bpp + 7) / 8;
    ULONGLONG rowBytes = widthBytes != 0 ? static_cast<ULONGLONG>(widthBytes)
                                         : (static_cast<ULONGLONG>(size.cx) * bpp + 31) / 32 * 4;
    ULONGLONG total = rowBytes * static_cast<ULONGLONG>(size.cy);
    // Checked in 64 bits before the values are narrowed: lDelta is a signed LONG, so a larger
    // stride could not be stored or negated.
    if (rowBytes < minimum || rowBytes > 0x7FFFFFFF || total > 0x7FFFFFFF) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    // Comes after the parameter checks, so a call with bad arguments does not use up a step of the
    // countdown.
    if (bitmapFailure.Fires()) {
        SetLastError(ERROR_NOT_ENOUGH_MEMORY);
        return nullptr;
    }
    auto surface = std::make_shared<EngSurface>();
    // Bits from the caller are used in place and not copied. They must cover stride * height bytes
    // and stay allocated while the surface is in use.
    BYTE* base = static_cast<BYTE*>(bits);
    if (base == nullptr) {
        // Zeroed bits come from calloc: a large block is then fresh pages the system
        // gives zeroed, and only the pages drawn on are ever touched.
        const size_t bytes = static_cast<size_t>(total);
        surface->ownBits.reset(static_cast<BYTE*>((flags & BMF_NOZEROINIT) ? std::malloc(bytes)
                                                                           : std::calloc(bytes, 1)));
        if (!surface->ownBits) {
            SetLastError(ERROR_NOT_ENOUGH_MEMORY);
            return nullptr;
        }
        base = surface->ownBits.get();
    }
    SURFOBJ& so = surface->object;
    so.sizlBitmap = size;
    so.cjBits = static_cast<ULONG>(total);
    so.pvBits = base;
    bool topDown = (flags & BMF_TOPDOWN) != 0;
    // In a bottom-up bitmap, row 0 is the last one in memory and the stride is negative. With 3
    // rows of 32 bytes, pvScan0 is base + 64 and row 2 lands on base, so pvScan0 + y * lDelta
    // works for both directions.
    so.pvScan0 = topDown ? base : base + (size.cy - 1) * rowBytes;
    so.lDelta = topDown ? static_cast<LONG>(rowBytes) : -static_cast<LONG>(rowBytes);
    so.iUniq = nextSurfaceUniq++;
    so.iBitmapFormat = format;
    so.iType = STYPE_BITMAP;
    so.fjBitmap = static_cast<USHORT>(topDown ? ULONG(BMF_TOPDOWN) : 0u);
    HANDLE handle = QvexNewHandle(surface);
    // The handle exists only after registration, so it is filled in last. SurfaceOf finds the
    // record through it.
    so.hsurf = handle;
    return handle;
}

HSURF EngCreateDeviceSurface(DHSURF device, SIZEL size, ULONG formatCompat) {
    const QvexPlatformScope platformScope;
    if (QvexFormatBits(formatCompat) == 0 || size.cx <= 0 || size.cy <= 0) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    // pvBits and pvScan0 stay null for a device surface, so code that touches pixels has to test
    // iType first, as EngEraseSurface does.
    auto surface = std::make_shared<EngSurface>();
    SURFOBJ& so = surface->object;
    so.dhsurf = device;
    so.sizlBitmap = size;
    so.iUniq = nextSurfaceUniq++;
    so.iBitmapFormat = formatCompat;
    so.iType = STYPE_DEVICE;
    HANDLE handle = QvexNewHandle(surface);
    so.hsurf = handle;
    return handle;
}

BOOL EngAssociateSurface(HSURF surfaceHandle, HDEV deviceHandle, FLONG hooks) {
    const QvexPlatformScope platformScope;
    auto surface = QvexLookupHandleAs<EngSurface>(surfaceHandle);
    auto device = QvexLookupHandleAs<EngDevice>(deviceHandle);
    // Both handles are checked before anything is written, so a failed call leaves the surface as
    // it was.
    if (!surface || !device) {
        SetLastError(ERROR_INVALID_HANDLE);
        return FALSE;
    }
    surface->hooks = hooks;
    surface->object.hdev = deviceHandle;
    // A snapshot: a later QvexSetEngineDevicePdev changes the device but not the surfaces already
    // associated with it, which need another call here.
    surface->object.dhpdev = device->pdev;
    return TRUE;
}

BOOL EngMarkBandingSurface(HSURF surfaceHandle) {
    const QvexPlatformScope platformScope;
    auto surface = QvexLookupHandleAs<EngSurface>(surfaceHandle);
    if (!surface) return FALSE;
    surface->banding = true;
    return TRUE;
}

SURFOBJ* EngLockSurface(HSURF surfaceHandle) {
    const QvexPlatformScope platformScope;
    auto surface = QvexLookupHandleAs<EngSurface>(surfaceHandle);
    // The pointer is borrowed. The shared pointer ends with this function, so the caller must not
    // use the object after EngDeleteSurface.
    return surface ? &surface->object : nullptr;
}

void EngUnlockSurface(SURFOBJ*) {
    const QvexPlatformScope platformScope;
    // Locks pin nothing here: a surface lives until EngDeleteSurface.
}

BOOL EngDeleteSurface(HSURF surfaceHandle) {
    const QvexPlatformScope platformScope;
    // CloseHandle is not limited to surfaces, so the kind is checked first; otherwise a palette or
    // device handle passed by mistake would be closed.
    if (!QvexLookupHandleAs<EngSurface>(surfaceHandle)) {
        SetLastError(ERROR_INVALID_HANDLE);
        return FALSE;
    }
    return CloseHandle(surfaceHandle);
}

BOOL EngEraseSurface(SURFOBJ* object, RECTL* rect, ULONG color) {
    const QvexPlatformScope platformScope;
    auto surface = SurfaceOf(object);
    if (!surface || rect == nullptr) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    // A device surface keeps no pixels here: the device erases it itself.
    if (object->iType != STYPE_BITMAP) return TRUE;
    LONG left = rect->left < 0 ? 0 : rect->left;
    LONG top = rect->top < 0 ? 0 : rect->top;
    LONG right = rect->right > object->sizlBitmap.cx ? object->sizlBitmap.cx : rect->right;
    LONG bottom = rect->bottom > object->sizlBitmap.cy ? object->sizlBitmap.cy : rect->bottom;
    // Must come before the row is built, because a negative width would turn into a huge size_t.
    // An empty height needs no test, as the loop then does not run.
    if (left >= right) return TRUE;
    std::vector<ULONG> row(static_cast<size_t>(right - left), color);
    const ULONG bits = QvexFormatBits(object->iBitmapFormat);
    // A span of whole bytes (whole-byte pixels, or smaller ones starting and ending on
    // a byte's edge): every row's span holds the same bytes as the first.
    const bool wholeBytes = (size_t(left) * bits) % 8 == 0 && (size_t(right) * bits) % 8 == 0;
    const size_t start = size_t(left) * bits / 8, spanBytes = size_t(right - left) * bits / 8;
    const BYTE* first = nullptr;
    for (LONG y = top; y < bottom; ++y) {
        // The offset is computed in pointer width and signed, since lDelta is negative for
        // bottom-up bitmaps.
        BYTE* line = static_cast<BYTE*>(object->pvScan0) + static_cast<LONG_PTR>(y) * object->lDelta;
        if (first != nullptr) {
            std::memcpy(line + start, first, spanBytes);
            continue;
        }
        QvexWriteRow(line, bits, left, right - left, row.data());
        if (wholeBytes) first = line + start;
    }
    return TRUE;
}

FLONG QvexSurfaceHooks(HSURF surfaceHandle) {
    const QvexPlatformScope platformScope;
    auto surface = QvexLookupHandleAs<EngSurface>(surfaceHandle);
    // 0 stands both for a surface without hooks and for an unknown handle.
    return surface ? surface->hooks : 0;
}

BOOL QvexIsBandingSurface(HSURF surfaceHandle) {
    const QvexPlatformScope platformScope;
    auto surface = QvexLookupHandleAs<EngSurface>(surfaceHandle);
    return surface && surface->banding;
}

HPALETTE EngCreatePalette(ULONG mode, ULONG count, ULONG* colors, FLONG, FLONG, FLONG) {
    const QvexPlatformScope platformScope;
    // Only an indexed palette needs a colour table, of 1 to 65536 entries; for the other two modes
    // `count` and `colors` are ignored.
    if ((mode != PAL_INDEXED && mode != PAL_BGR && mode != PAL_RGB) ||
        (mode == PAL_INDEXED && (count == 0 || count > 65536 || colors == nullptr))) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    if (paletteFailure.Fires()) {
        SetLastError(ERROR_NOT_ENOUGH_MEMORY);
        return nullptr;
    }
    auto palette = std::make_shared<EngPalette>();
    palette->mode = mode;
    // The colours are copied, so the caller may release its array after the call.
    if (mode == PAL_INDEXED) palette->entries.assign(colors, colors + count);
    return QvexNewHandle(palette);
}

BOOL EngDeletePalette(HPALETTE paletteHandle) {
    const QvexPlatformScope platformScope;
    if (!QvexLookupHandleAs<EngPalette>(paletteHandle)) {
        SetLastError(ERROR_INVALID_HANDLE);
        return FALSE;
    }
    return CloseHandle(paletteHandle);
}

BOOL QvexGetPalette(HPALETTE paletteHandle, ULONG* mode, std::vector<ULONG>* entries) {
    const QvexPlatformScope platformScope;
    auto palette = QvexLookupHandleAs<EngPalette>(paletteHandle);
    // On a bad handle the outputs are left untouched. Either output pointer may be null when that
    // part is not wanted.
    if (!palette) return FALSE;
    if (mode) *mode = palette->mode;
    if (entries) *entries = palette->entries;
    return TRUE;
}

HPALETTE QvexCreateGreyPalette(ULONG entries) {
    const QvexPlatformScope platformScope;
    // The ramp divides by entries - 1, so a single entry is refused.
    if (entries < 2) return nullptr;
    std::vector<ULONG> colors(entries);
    for (ULONG i = 0; i < entries; ++i) {
        // Spreads the levels evenly from 0 to 255: with 16 entries, entry 1 is 17 and entry 15 is
        // 255. The three channels are equal, so their order does not matter.
        ULONG grey = i * 255 / (entries - 1);
        colors[i] = grey | grey << 8 | grey << 16;
    }
    return EngCreatePalette(PAL_INDEXED, entries, colors.data(), 0, 0, 0);
}

HDEV QvexCreateEngineDevice(const DRVENABLEDATA* enableData, DHPDEV pdev) {
    const QvexPlatformScope platformScope;
    // A table pointer of null is accepted when the count is 0; the device then has no hooks.
    if (enableData == nullptr || (enableData->c != 0 && enableData->pdrvfn == nullptr)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    auto device = std::make_shared<EngDevice>();
    device->hooks.assign(enableData->pdrvfn, enableData->pdrvfn + enableData->c);
    device->pdev = pdev;
    return QvexNewHandle(device);
}

BOOL QvexSetEngineDevicePdev(HDEV deviceHandle, DHPDEV pdev) {
    const QvexPlatformScope platformScope;
    auto device = QvexLookupHandleAs<EngDevice>(deviceHandle);
    if (!device) return FALSE;
    device->pdev = pdev;
    return TRUE;
}

PFN QvexEngineDeviceHook(HDEV deviceHandle, ULONG index) {
    const QvexPlatformScope platformScope;
    auto device = QvexLookupHandleAs<EngDevice>(deviceHandle);
    if (!device) return nullptr;
    for (const DRVFN& row : device->hooks) {
        // The first matching row wins if an index is listed twice. A null result means either no
        // such hook or a bad device handle.
        if (row.iFunc == index) return row.pfn;
    }
    return nullptr;
}

BOOL QvexDeleteEngineDevice(HDEV deviceHandle) {
    const QvexPlatformScope platformScope;
    if (!QvexLookupHandleAs<EngDevice>(deviceHandle)) {
        SetLastError(ERROR_INVALID_HANDLE);
        return FALSE;
    }
    // Surfaces associated with the device are not visited here and keep their hdev and dhpdev
    // values.
    return CloseHandle(deviceHandle);
}

SURFOBJ* QvexSurfaceObjectOf(HSURF surfaceHandle) {
    const QvexPlatformScope platformScope;
    return EngLockSurface(surfaceHandle);
}

void QvexFailNthBitmapCreation(unsigned n) {
    const QvexPlatformScope platformScope;
    // Counts from the next creation that passes its parameter checks: 1 makes that one fail, 0
    // switches the failure off, and a new value replaces what was left of the old one.
    bitmapFailure.countdown.store(n);
}

void QvexFailNthPaletteCreation(unsigned n) {
    const QvexPlatformScope platformScope;
    paletteFailure.countdown.store(n);
}

// Clears both failure switches so that a pending one cannot hit later work. The surface counter
// keeps running, so surfaces made after a reset do not start again at 1.
void QvexResetEngine() {
    const QvexPlatformScope platformScope;
    QvexResetEngineObjects();
    QvexResetEngineText();
    bitmapFailure.countdown.store(0);
    paletteFailure.countdown.store(0);
}
