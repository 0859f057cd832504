// Device-independent bitmaps on the drawing area: CreateDIBitmap and
// SetDIBitsToDevice read a header, its colour table and the pixel rows through the
// resource area's BMP reader, so that compressed rows and every size a caller
// gives are checked the same way a bitmap file's are before a pixel is drawn.

#include <algorithm>
#include <cstring>
#include <string>
#include <unordered_map>
#include <vector>

#include "platform/allocation_scope.h"
#include "platform/bmp_reader.h"
#include "platform/eng_draw.h"
#include "platform/gdi_internal.h"

namespace {

void PutLe32(std::string* out, DWORD v) {
    for (int i = 0; i < 4; ++i) out->push_back(static_cast<char>((v >> (8 * i)) & 0xFF));
}

// Decodes a DIB given as its header, the colour table after it and its rows, with
// `rows` rows (the header's height keeps its sign, top-down when negative). The
// pieces are put together as a bitmap file for the BMP reader, which refuses what
// does not hold together.
bool DecodeDib(const BITMAPINFO* info, const void* bits, LONG rows, DecodedBitmap* out) {
    if (info == nullptr || bits == nullptr) return false;
    BITMAPINFOHEADER header = info->bmiHeader;
    WORD depth = header.biBitCount;
    if (header.biSize < sizeof(BITMAPINFOHEADER) || header.biPlanes != 1 || header.biWidth <= 0 ||
        header.biWidth > kBmpMaxSide || rows <= 0 || rows > kBmpMaxSide ||
        (depth != 1 && depth != 4 && depth != 8 && depth != 24 && depth != 32))
        return false;
    DWORD colours = 0;
    if (depth <= 8) colours = header.biClrUsed ? std::min<DWORD>(header.biClrUsed, 1u << depth) : 1u << depth;
    size_t dataBytes;
    if (header.biCompression == BI_RGB) {
        dataBytes = size_t((header.biWidth * size_t(depth) + 31) / 32) * 4 * size_t(rows);
    } else if (header.biCompression == BI_RLE8 || header.biCompression == BI_RLE4) {
        // A compressed stream says its own length; without one it cannot be read safely.
        if (header.biSizeImage == 0) return false;
        dataBytes = header.biSizeImage;
    } else {
        return false;
    }
    header.biSize = sizeof(BITMAPINFOHEADER);
    header.biHeight = header.biHeight < 0 ? -rows : rows;
    header.biClrUsed = colours;
    header.biSizeImage = static_cast<DWORD>(dataBytes);
    DWORD offset = 14 + sizeof(BITMAPINFOHEADER) + 4 * colours;
    std::string file = "BM";
    PutLe32(&file, static_cast<DWORD>(offset + dataBytes));
    PutLe32(&file, 0);
    PutLe32(&file, offset);
    file.append(reinterpret_cast<const char*>(&header), sizeof(header));
    // The colour table follows the header, whatever size the header says it has.
    file.append(reinterpret_cast<const char*>(info) + info->bmiHeader.biSize, 4 * size_t(colours));
    file.append(static_cast<const char*>(bits), dataBytes);
    std::string error;
    return QvexDecodeBmp(reinterpret_cast<const BYTE*>(file.data()), file.size(), out, &error);
}

// The number of rows a header's height stands for, whichever its sign.
LONGLONG RowsOf(LONG height) {
    return height < 0 ? -LONGLONG(height) : LONGLONG(height);
}

COLORREF ColourOfPixel(DWORD pixel) {
    return RGB(static_cast<BYTE>(pixel >> 16), static_cast<BYTE>(pixel >> 8), static_cast<BYTE>(pixel));
}

// The value a decoded pixel (0x00RRGGBB) takes in a bitmap: the colour as it stands in
// a true-colour one, else the bitmap's nearest value, remembered for the colours seen.
class PixelValues {
public:
    explicit PixelValues(const GdiBitmap& bitmap) : bitmap_(bitmap) {}
    ULONG operator()(DWORD pixel) {
        if (bitmap_.bitsPerPixel >= 24) return pixel & 0xFFFFFF;
        auto found = seen_.find(pixel & 0xFFFFFF);
        if (found != seen_.end()) return found->second;
        ULONG value = QvexBitmapValueOf(bitmap_, ColourOfPixel(pixel));
        seen_.emplace(pixel & 0xFFFFFF, value);
        return value;
    }

private:
    const GdiBitmap& bitmap_;
    std::unordered_map<DWORD, ULONG> seen_;
};

}  // namespace

HBITMAP QvexBitmapFromPixels(const DecodedBitmap& picture) {
    const QvexPlatformScope platformScope;
    if (picture.width <= 0 || picture.height <= 0 || static_cast<LONGLONG>(picture.width) * picture.height > 0x4000000)
        return nullptr;
    auto bitmap = QvexNewBitmap(picture.width, picture.height, 32);
    std::vector<ULONG> row(static_cast<size_t>(picture.width));
    for (LONG y = 0; y < picture.height; ++y) {
        const DWORD* from = picture.pixels.data() + size_t(y) * size_t(picture.width);
        for (LONG x = 0; x < picture.width; ++x) row[size_t(x)] = from[x] & 0xFFFFFF;
        QvexWriteRow(QvexBitmapRow(*bitmap, y), 32, 0, picture.width, row.data());
    }
    return QvexGdiAdd(bitmap);
}

HBITMAP CreateDIBitmap(HDC handle, const BITMAPINFOHEADER* header, DWORD init, const void* bits, const BITMAPINFO* info,
                       UINT usage) {
    const QvexPlatformScope platformScope;
    std::shared_ptr<GdiDc> dc = QvexFindDc(handle);
    if (header == nullptr || header->biWidth <= 0 || header->biHeight == 0 || usage != DIB_RGB_COLORS) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    LONG width = header->biWidth;
    LONG height = static_cast<LONG>(std::min<LONGLONG>(RowsOf(header->biHeight), kBmpMaxSide + 1));
    DecodedBitmap picture;
    LONG infoRows = info ? static_cast<LONG>(std::min<LONGLONG>(RowsOf(info->bmiHeader.biHeight), kBmpMaxSide + 1)) : 0;
    if ((init & CBM_INIT) && !DecodeDib(info, bits, infoRows, &picture)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    if (width > kBmpMaxSide || height > kBmpMaxSide) {
        SetLastError(ERROR_NOT_ENOUGH_MEMORY);
        return nullptr;
    }
    // The bitmap takes the context's format: a memory context still holding its
    // start-up bitmap makes a monochrome one, as on Windows.
    bool mono = dc && dc->surface && dc->surface->monoDevice;
    std::lock_guard<std::recursive_mutex> guard(QvexGdiLock());
    auto bitmap = QvexNewBitmap(width, height, mono ? 1 : 32);
    bitmap->monoDevice = mono;
    if (init & CBM_INIT) {
        PixelValues values(*bitmap);
        const LONG columns = std::min(width, picture.width);
        std::vector<ULONG> row(static_cast<size_t>(std::max<LONG>(columns, 0)));
        for (LONG y = 0; y < std::min(height, picture.height); ++y) {
            const DWORD* from = picture.pixels.data() + size_t(y) * size_t(picture.width);
            for (LONG x = 0; x < columns; ++x) row[size_t(x)] = values(from[x]);
            QvexWriteRow(QvexBitmapRow(*bitmap, y), QvexBitmapDepth(*bitmap), 0, columns, row.data());
        }
    }
    return QvexGdiAdd(bitmap);
}

INT SetDIBitsToDevice(HDC handle, INT x, INT y, DWORD width, DWORD height, INT sx, INT sy, UINT startScan, UINT lines,
                      const void* bits, const BITMAPINFO* info, UINT usage) {
    const QvexPlatformScope platformScope;
    std::shared_ptr<GdiDc> dc = QvexFindDc(handle);
    DecodedBitmap band;
    if (!dc || usage != DIB_RGB_COLORS || lines == 0 || lines > static_cast<UINT>(kBmpMaxSide) ||
        width > static_cast<DWORD>(kBmpMaxSide) || height > static_cast<DWORD>(kBmpMaxSide) ||
        !DecodeDib(info, bits, static_cast<LONG>(lines), &band)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    bool topDown = info->bmiHeader.biHeight < 0;
    std::lock_guard<std::recursive_mutex> guard(QvexGdiLock());
    GdiBitmap* to = dc->surface.get();
    const ULONG depth = QvexBitmapDepth(*to);
    PixelValues values(*to);
    // The columns of the band that exist, in surface coordinates, cut by each clip piece.
    const LONGLONG firstColumn = std::max<LONGLONG>(0, -LONGLONG(sx));
    const LONGLONG endColumn = std::min<LONGLONG>(width, LONGLONG(band.width) - sx);
    RECT limit{0, 0, to->width, to->height};
    std::vector<RECT> pieces;
    if (firstColumn < endColumn) {
        RECT reach{static_cast<LONG>(x + dc->origin.x + firstColumn), static_cast<LONG>(y + dc->origin.y),
                   static_cast<LONG>(x + dc->origin.x + endColumn), static_cast<LONG>(LONGLONG(y) + dc->origin.y + height)};
        for (const RECT& clip : dc->state.clip) {
            RECT cut;
            if (IntersectRect(&cut, &clip, &reach) && IntersectRect(&cut, &cut, &limit)) pieces.push_back(cut);
        }
    }
    std::vector<ULONG> row;
    INT drawn = 0;
    for (DWORD j = 0; j < height; ++j) {
        // The DIB row that lands on destination row y + j: counted from the top in a
        // top-down DIB, from the bottom (sy is the lowest source row) in a bottom-up one.
        LONGLONG dibRow = topDown ? LONGLONG(sy) + j : LONGLONG(sy) + (height - 1 - j);
        LONGLONG inBand = dibRow - startScan;
        if (inBand < 0 || inBand >= band.height) continue;
        ++drawn;
        LONG bandRow = topDown ? static_cast<LONG>(inBand) : band.height - 1 - static_cast<LONG>(inBand);
        const DWORD* from = band.pixels.data() + size_t(bandRow) * size_t(band.width);
        const LONGLONG ty = LONGLONG(y) + dc->origin.y + j;
        for (const RECT& cut : pieces) {
            if (ty < cut.top || ty >= cut.bottom) continue;
            const LONG count = cut.right - cut.left;
            row.resize(size_t(count));
            // Surface column c shows band column c - (x + origin) + sx.
            const DWORD* start = from + (LONGLONG(cut.left) - x - dc->origin.x + sx);
            for (LONG i = 0; i < count; ++i) row[size_t(i)] = values(start[i]);
            QvexWriteRow(QvexBitmapRow(*to, static_cast<INT>(ty)), depth, cut.left, count, row.data());
        }
    }
    return drawn;
}
