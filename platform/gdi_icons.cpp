// Icons of a resource library: loaded by id, drawn onto a context at a point and
// destroyed. An icon's picture is a BMP file beside the script, drawn as it is.

#include "platform/allocation_scope.h"
#include "platform/gdi_internal.h"
#include "platform/resources.h"

HICON LoadIconW(HINSTANCE module, LPCWSTR name) {
    const QvexPlatformScope platformScope;
    if (module == nullptr) {
        SetLastError(ERROR_RESOURCE_NAME_NOT_FOUND);
        return nullptr;
    }
    return QvexLoadResourceIcon(module, name);
}

BOOL DrawIcon(HDC handle, INT x, INT y, HICON icon) {
    const QvexPlatformScope platformScope;
    DecodedBitmap picture;
    if (!QvexResourceImagePixels(icon, &picture, nullptr, nullptr)) {
        SetLastError(ERROR_INVALID_HANDLE);
        return FALSE;
    }
    std::lock_guard<std::recursive_mutex> guard(QvexGdiLock());
    std::shared_ptr<GdiDc> dc = QvexFindDc(handle);
    if (!dc) {
        SetLastError(ERROR_INVALID_HANDLE);
        return FALSE;
    }
    for (LONG row = 0; row < picture.height; ++row)
        for (LONG col = 0; col < picture.width; ++col) {
            DWORD pixel = picture.pixels[size_t(row) * size_t(picture.width) + size_t(col)];
            QvexDcPlot(dc.get(), x + col, y + row,
                       RGB(static_cast<BYTE>(pixel >> 16), static_cast<BYTE>(pixel >> 8), static_cast<BYTE>(pixel)), false);
        }
    return TRUE;
}

BOOL DestroyIcon(HICON icon) {
    const QvexPlatformScope platformScope;
    if (!QvexFreeResourceIcon(icon)) {
        SetLastError(ERROR_INVALID_HANDLE);
        return FALSE;
    }
    return TRUE;
}
