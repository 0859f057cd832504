// Pictures out of the drawing area: a window rendered with its visible children
// the way the screen would show them, and bitmaps written and read as RGBA PNG
// files through libpng, so that anyone can look at what a dialog drew.

#include <fcntl.h>
#include <png.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <functional>

#include "platform/allocation_scope.h"
#include "platform/gdi_internal.h"
#include "platform/host_files.h"
#include "platform/window_table.h"

namespace {

// Draws the frame and caption of a top-level window, which the stand-in has no
// non-client painting for: a one-pixel frame, a caption bar with the title.
void PaintFrame(HWND window) {
    std::shared_ptr<WindowRecord> record = QvexFindWindow(window);
    if (!record || (record->style & WS_CHILD)) return;
    RECT whole, client;
    GetWindowRect(window, &whole);
    OffsetRect(&whole, -whole.left, -whole.top);
    GetClientRect(window, &client);
    POINT at = QvexClientOrigin(window);
    RECT screen;
    GetWindowRect(window, &screen);
    OffsetRect(&client, at.x - screen.left, at.y - screen.top);
    HDC dc = GetWindowDC(window);
    FillRect(dc, &whole, GetSysColorBrush(COLOR_BTNFACE));
    if (client.left > 0 || client.top > 0) FrameRect(dc, &whole, GetSysColorBrush(COLOR_WINDOWFRAME));
    if (client.top > client.left) {
        RECT caption{client.left, client.left, client.right, client.top};
        FillRect(dc, &caption, GetSysColorBrush(2));  // the active caption colour
        SelectObject(dc, GetStockObject(DEFAULT_GUI_FONT));
        SetBkMode(dc, TRANSPARENT);
        SetTextColor(dc, GetSysColor(9));  // the caption text colour
        caption.left += 4;
        WCHAR title[256] = {};
        GetWindowTextW(window, title, 256);
        DrawTextW(dc, title, -1, &caption, DT_LEFT | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX | DT_END_ELLIPSIS);
    }
    ReleaseDC(window, dc);
}

// Paints `window` into its window bitmap: erase and paint the whole client area.
void PaintNow(HWND window) {
    PaintFrame(window);
    SendMessageW(window, WM_NCPAINT, 1, 0);
    InvalidateRect(window, nullptr, TRUE);
    SendMessageW(window, WM_PAINT, 0, 0);
    // A procedure that does not validate must not leave a paint pending forever.
    ValidateRect(window, nullptr);
}

// Paints the visible children of `window`, bottom of the z-order first, each
// followed by its own children.
void PaintChildren(HWND window) {
    std::vector<HWND> children;
    {
        std::lock_guard<std::recursive_mutex> guard(QvexUserLock());
        if (auto record = QvexFindWindow(window)) children = record->children;
    }
    for (auto it = children.rbegin(); it != children.rend(); ++it) {
        std::shared_ptr<WindowRecord> child = QvexFindWindow(*it);
        if (!child || !(child->style & WS_VISIBLE)) continue;
        PaintNow(*it);
        PaintChildren(*it);
    }
}

bool WritePng(const std::string& path, INT width, INT height, const std::function<DWORD(INT, INT)>& pixel) {
    // A picture saved below the machine root is made through no link.
    const int fd = QvexOpenHostFile(path, O_WRONLY | O_CREAT | O_TRUNC, 0666);
    FILE* file = fd >= 0 ? fdopen(fd, "wb") : nullptr;
    if (file == nullptr) {
        if (fd >= 0) close(fd);
        return false;
    }
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png ? png_create_info_struct(png) : nullptr;
    std::vector<png_byte> row(static_cast<size_t>(width) * 4);
    bool ok = false;
    if (info != nullptr && !setjmp(png_jmpbuf(png))) {
        png_init_io(png, file);
        png_set_IHDR(png, info, static_cast<png_uint_32>(width), static_cast<png_uint_32>(height), 8, PNG_COLOR_TYPE_RGBA,
                     PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
        png_write_info(png, info);
        for (INT y = 0; y < height; ++y) {
            for (INT x = 0; x < width; ++x) {
                DWORD argb = pixel(x, y);
                row[x * 4 + 0] = static_cast<png_byte>(argb >> 16);
                row[x * 4 + 1] = static_cast<png_byte>(argb >> 8);
                row[x * 4 + 2] = static_cast<png_byte>(argb);
                row[x * 4 + 3] = static_cast<png_byte>(argb >> 24);
            }
            png_write_row(png, row.data());
        }
        png_write_end(png, nullptr);
        ok = true;
    }
    png_destroy_write_struct(&png, info ? &info : nullptr);
    return std::fclose(file) == 0 && ok;
}

}  // namespace

BOOL QvexSaveBitmapPng(HBITMAP handle, const std::string& path) {
    const QvexPlatformScope platformScope;
    std::lock_guard<std::recursive_mutex> guard(QvexGdiLock());
    std::shared_ptr<GdiBitmap> bitmap = QvexGdiFindAs<GdiBitmap>(handle);
    if (!bitmap) {
        SetLastError(ERROR_INVALID_HANDLE);
        return FALSE;
    }
    // Drawing never sets the fourth byte, so every pixel is opaque.
    bool ok = WritePng(path, bitmap->width, bitmap->height, [&](INT x, INT y) {
        COLORREF c = QvexBitmapColor(*bitmap, x, y);
        return 0xFF000000u | (static_cast<DWORD>(GetRValue(c)) << 16) | (static_cast<DWORD>(GetGValue(c)) << 8) | GetBValue(c);
    });
    if (!ok) SetLastError(ERROR_ACCESS_DENIED);
    return ok;
}

HBITMAP QvexRenderWindow(HWND window) {
    const QvexPlatformScope platformScope;
    if (!QvexCheckWindow(window)) return nullptr;
    PaintNow(window);
    PaintChildren(window);
    RECT whole;
    GetWindowRect(window, &whole);
    INT width = whole.right - whole.left, height = whole.bottom - whole.top;
    if (width <= 0 || height <= 0) return nullptr;
    HDC screen = GetWindowDC(window);
    HDC memory = CreateCompatibleDC(screen);
    auto bitmap = QvexNewBitmap(width, height, 32);
    HBITMAP handle = QvexGdiAdd(bitmap);
    HGDIOBJ old = SelectObject(memory, handle);
    BitBlt(memory, 0, 0, width, height, screen, 0, 0, SRCCOPY);
    SelectObject(memory, old);
    DeleteDC(memory);
    ReleaseDC(window, screen);
    return handle;
}

BOOL QvexSaveWindowPng(HWND window, const std::string& path) {
    const QvexPlatformScope platformScope;
    HBITMAP bitmap = QvexRenderWindow(window);
    if (bitmap == nullptr) return FALSE;
    BOOL ok = QvexSaveBitmapPng(bitmap, path);
    DeleteObject(bitmap);
    return ok;
}

BOOL QvexReadPng(const std::string& path, INT* width, INT* height, std::vector<DWORD>* pixels) {
    const QvexPlatformScope platformScope;
    if (width == nullptr || height == nullptr || pixels == nullptr) return FALSE;
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_file(&image, path.c_str())) {
        SetLastError(ERROR_FILE_NOT_FOUND);
        return FALSE;
    }
    image.format = PNG_FORMAT_BGRA;  // little-endian words read 0xAARRGGBB
    pixels->assign(static_cast<size_t>(image.width) * image.height, 0);
    if (!png_image_finish_read(&image, nullptr, pixels->data(), 0, nullptr)) {
        png_image_free(&image);
        SetLastError(ERROR_INVALID_DATA);
        return FALSE;
    }
    *width = static_cast<INT>(image.width);
    *height = static_cast<INT>(image.height);
    return TRUE;
}
