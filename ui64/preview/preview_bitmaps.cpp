// The preview's tables and the loading of its pictures: which resource library holds
// a bitmap id, the layer rows, bitmaps and packed DIBs from the libraries, ".bmp"
// files and icons. Files and resources are outside data: their headers are checked
// before anything is allocated or read on their word.

#include "ui64/preview/preview_bitmaps.h"

#include "ui64/preview/preview.h"

#include <cstdio>
#include <cstring>

#include "core/settings/settings_context.h"
#include "core/settings/text_buffers.h"
#include "core/store/message_texts.h"
#include "platform/debug.h"
#include "platform/files.h"
#include "platform/handles.h"
#include "platform/heap.h"
#include "platform/resources.h"
#include "ui64/base/ui_state.h"
#include "ui64/messages/resource_strings.h"
#include "ui64/preview/preview_dib.h"

namespace {

// Turns a bitmap id, a resource name or a file path into a picture the preview can draw. An id is
// looked up in the range table to find its library, while a named bitmap comes straight from the
// common one. The pixel count a resource announces is checked before its bitmap is made or its
// data handed out. Bitmap files and packed DIBs in memory share one stricter header check, which
// also yields the sizes that later reads rely on. The layer row pointer is shared by the whole
// process; the colour state belongs to the context's interface state and is set up on first
// request.
constexpr PreviewBitmapRange kRanges[] = {
#include "ui64/preview/preview_bitmap_ranges.inc"
    {0, 0, 0},
};
// The extra row is the terminator: the range search stops at `first` 0, so no real range may start
// at 0.
static_assert(sizeof(kRanges) / sizeof(kRanges[0]) == kPreviewBitmapRangeCount + 1);

constexpr PreviewLayerRow kLayers[] = {
#include "ui64/preview/preview_layer_rows.inc"
    {0, 0, 0, 0, 0, 0, 0, 0, 0, 0},
};
// The last row's id 0 ends the search in FindPreviewLayerRow, which has no other bound.
static_assert(sizeof(kLayers) / sizeof(kLayers[0]) == kPreviewLayerCount + 1);

constexpr DWORD kFileChunk = 16384;

// The layer rows searched; a test may put rows of its own in place of the shipped ones.
const PreviewLayerRow* layerRows = kLayers;

// The library of range row `row`, or null when it cannot be had.
HMODULE LibraryOfRange(SettingsContext* ctx, int row) {
    return kRanges[row].library == kPreviewModelLibrary ? LoadResourceLibrary(ctx) : GetCommonResourceModule(ctx);
}

// The library that holds `id`: the first range row holding it whose library can be
// had; null when none can.
HMODULE LibraryOfBitmap(SettingsContext* ctx, UINT id) {
    // Integer resource ids are 16 bits wide, and MAKEINTRESOURCEW would cut a larger one down to
    // some other picture's id.
    if (id == 0 || id > 0xFFFF) return nullptr;
    // Ranges may overlap: passing the last hit back in resumes the search behind it, so a library
    // that cannot be had gives way to the next range holding the id.
    for (int row = FindPreviewBitmapRange(static_cast<LONG>(id)); row >= 0;
         row = FindPreviewBitmapRange(static_cast<LONG>(id), row))
        if (HMODULE library = LibraryOfRange(ctx, row)) return library;
    return nullptr;
}

// Whether the packed DIB of `size` bytes at `bytes` announces more pixels than a
// resource picture may have; a header that cannot be read announces nothing (the
// loader judges it as before).
bool AnnouncesTooManyPixels(const BYTE* bytes, DWORD size) {
    if (bytes == nullptr || size < sizeof(DWORD)) return false;
    DWORD headerSize = 0;
    std::memcpy(&headerSize, bytes, sizeof(headerSize));
    ULONGLONG width = 0, height = 0;
    constexpr DWORD kCoreHeaderSize = 12;  // size, then 16-bit width and height
    // The old core header stores its sides as unsigned 16-bit values at offset 4, so it needs its
    // own reading.
    if (headerSize == kCoreHeaderSize && size >= kCoreHeaderSize) {
        WORD core[2];
        std::memcpy(core, bytes + 4, sizeof(core));
        width = core[0];
        height = core[1];
    } else if (headerSize >= sizeof(BITMAPINFOHEADER) && size >= sizeof(BITMAPINFOHEADER)) {
        BITMAPINFOHEADER info;
        std::memcpy(&info, bytes, sizeof(info));
        // Widening before negating gives the magnitude even of the lowest LONG, which has no
        // positive counterpart in 32 bits. A width of -5 becomes 5.
        width = info.biWidth < 0 ? 0 - static_cast<ULONGLONG>(static_cast<LONGLONG>(info.biWidth))
                                 : static_cast<ULONGLONG>(info.biWidth);
        height = info.biHeight < 0 ? 0 - static_cast<ULONGLONG>(static_cast<LONGLONG>(info.biHeight))
                                   : static_cast<ULONGLONG>(info.biHeight);
    }
    // Each side is at most 2^31, so the product cannot overflow 64 bits. An unread header leaves
    // both at 0 and passes here.
    if (width * height <= kPreviewMaxResourcePixels) return false;
    // Said where the driver's messages go, so that a picture missing from a page has
    // its reason on record.
    char text[160];
    std::snprintf(text, sizeof text,
                  "qvex: a resource picture of %llu x %llu pixels is larger than a preview draws (%llu pixels at "
                  "most); it is left out\n",
                  static_cast<unsigned long long>(width), static_cast<unsigned long long>(height),
                  static_cast<unsigned long long>(kPreviewMaxResourcePixels));
    OutputDebugStringA(text);
    return true;
}

// Whether bitmap resource `name` of `library` may be loaded: present and not larger
// than a preview picture may be.
bool ResourcePictureFits(HMODULE library, LPCWSTR name) {
    HRSRC resource = FindResourceW(library, name, RT_BITMAP);
    if (resource == nullptr) return true;  // the loader finds nothing either
    HGLOBAL data = LoadResource(library, resource);
    if (data == nullptr) return true;
    const auto* bytes = static_cast<const BYTE*>(LockResource(data));
    bool fits = !AnnouncesTooManyPixels(bytes, SizeofResource(library, resource));
    FreeResource(data);
    return fits;
}

}  // namespace

// Accepts only a plain 40-byte info header, with sides from 1 to kPreviewMaxSide and a height that
// may be negative for top-down rows. It judges the header alone; callers must still compare the
// sizes in `shape` with the data they have. `shape` is written only on success.
bool CheckPreviewDibHeader(const BYTE* bytes, size_t size, PreviewDibShape* shape) {
    BITMAPINFOHEADER header;
    if (bytes == nullptr || size < sizeof(header)) return false;
    std::memcpy(&header, bytes, sizeof(header));
    if (header.biSize != sizeof(header) || header.biWidth <= 0 || header.biWidth > kPreviewMaxSide ||
        header.biHeight == 0 || header.biHeight < -kPreviewMaxSide || header.biHeight > kPreviewMaxSide)
        return false;
    WORD bits = header.biBitCount;
    if (bits != 1 && bits != 4 && bits != 8 && bits != 16 && bits != 24 && bits != 32) return false;
    bool compressed = header.biCompression == BI_RLE4 || header.biCompression == BI_RLE8;
    if (header.biCompression != BI_RGB && !(header.biCompression == BI_RLE4 && bits == 4) &&
        !(header.biCompression == BI_RLE8 && bits == 8))
        return false;
    // A run-length picture is stored bottom-up only.
    if (compressed && header.biHeight < 0) return false;
    PreviewDibShape out;
    out.width = header.biWidth;
    // The range check above keeps this negation from overflowing.
    out.height = header.biHeight < 0 ? -header.biHeight : header.biHeight;
    out.bitCount = bits;
    out.compressed = compressed;
    out.headerBytes = sizeof(header);
    // Four bytes per colour for the full table of the depth: 8 bytes at 1 bit, 64 at 4 bits, 1024
    // at 8 bits, none above that.
    out.paletteBytes = bits <= 8 ? 4u << bits : 0;
    // Rows are padded to four bytes: 5 pixels at 24 bits are 120 bits, rounded up to 4 DWORDs, so
    // 16 bytes a row.
    ULONGLONG image = (static_cast<ULONGLONG>(out.width) * bits + 31) / 32 * 4 * static_cast<ULONGLONG>(out.height);
    // The length of run-length data does not follow from the sides, so the header's own figure is
    // taken; 0 is refused below.
    if (compressed) image = header.biSizeImage;
    if (image == 0 || image > kPreviewMaxImageBytes) return false;
    out.imageBytes = static_cast<DWORD>(image);
    *shape = out;
    return true;
}

// `palette` and `bits` point into `data`, which must therefore outlive `dib`; only the header is
// copied. `dib` is left untouched on failure.
bool ReadPreviewDib(const void* data, size_t size, PreviewDib* dib) {
    const BYTE* bytes = static_cast<const BYTE*>(data);
    PreviewDibShape shape;
    if (!CheckPreviewDibHeader(bytes, size, &shape)) return false;
    if (static_cast<ULONGLONG>(shape.headerBytes) + shape.paletteBytes + shape.imageBytes > size) return false;
    dib->shape = shape;
    std::memcpy(&dib->header, bytes, sizeof(dib->header));
    // Uncompressed pictures may carry 0 here, so the computed size replaces it.
    dib->header.biSizeImage = shape.imageBytes;
    dib->palette = bytes + shape.headerBytes;
    dib->bits = bytes + shape.headerBytes + shape.paletteBytes;
    return true;
}

PreviewState* GetPreviewState(SettingsContext* ctx) {
    InterfaceUiState* ui = GetInterfaceUiState(ctx);
    if (ui == nullptr) return nullptr;
    PreviewState* state = &ui->preview;
    // Defaults are set once per state; later calls return the same state, with any changes made to
    // it kept. This relies on `ready` starting at 0.
    if (!state->ready) {
        for (INT& parameter : state->colourAdjust) parameter = kPreviewColourNeutral;
        state->background = GetSysColor(COLOR_BTNFACE);
        state->ready = 1;
    }
    return state;
}

const PreviewBitmapRange* GetPreviewBitmapRangeTable() { return kRanges; }

// Hands out the shipped rows even while UsePreviewLayerTable has others in place.
const PreviewLayerRow* GetPreviewLayerTable() { return kLayers; }

const PreviewLayerRow* FindPreviewLayerRow(WORD id) {
    if (id == 0) return nullptr;
    for (const PreviewLayerRow* row = layerRows; row->id != 0; ++row)
        if (row->id == id) return row;
    return nullptr;
}

// The pointer is kept, not the rows: they must stay alive while in use and end with a row of id 0.
// Null brings the shipped table back.
void UsePreviewLayerTable(const PreviewLayerRow* rows) { layerRows = rows == nullptr ? kLayers : rows; }

int FindPreviewBitmapRange(LONG id, int from) {
    // The search starts behind `from`, so -1 begins at the first row.
    for (int row = from + 1; row >= 0 && kRanges[row].first != 0; ++row)
        if (kRanges[row].first <= id && id <= kRanges[row].last) return row;
    return -1;
}

// The size is judged from the resource data before LoadBitmapW creates a bitmap of it. The caller
// owns the result and frees it with DeleteObject.
HBITMAP LoadPreviewBitmap(SettingsContext* ctx, UINT id) {
    HMODULE library = LibraryOfBitmap(ctx, id);
    if (library == nullptr || !ResourcePictureFits(library, MAKEINTRESOURCEW(id))) return nullptr;
    return static_cast<HBITMAP>(LoadBitmapW(library, MAKEINTRESOURCEW(id)));
}

// Returns the resource's data handle, to be read through LockResource. `size` stays 0 whenever
// null is returned.
HGLOBAL FindPreviewBitmapResource(SettingsContext* ctx, UINT id, DWORD* size) {
    if (size != nullptr) *size = 0;
    HMODULE library = LibraryOfBitmap(ctx, id);
    if (library == nullptr) return nullptr;
    HRSRC resource = FindResourceW(library, MAKEINTRESOURCEW(id), RT_BITMAP);
    if (resource == nullptr) return nullptr;
    HGLOBAL data = LoadResource(library, resource);
    const DWORD bytes = SizeofResource(library, resource);
    if (data != nullptr && AnnouncesTooManyPixels(static_cast<const BYTE*>(LockResource(data)), bytes)) {
        FreeResource(data);
        return nullptr;
    }
    if (size != nullptr && data != nullptr) *size = bytes;
    return data;
}

HBITMAP LoadNamedPreviewBitmap(SettingsContext* ctx, LPCWSTR name) {
    HMODULE library = GetCommonResourceModule(ctx);
    if (library == nullptr || !ResourcePictureFits(library, name)) return nullptr;
    return static_cast<HBITMAP>(LoadBitmapW(library, name));
}

// Reads from the current file position, so the caller positions the file first, and `block` must
// hold at least `count` bytes. 40000 bytes arrive as 16384, 16384 and 7232. A short read counts as
// failure.
BOOL ReadFileInChunks(HANDLE file, HGLOBAL block, DWORD count) {
    BYTE* memory = static_cast<BYTE*>(GlobalLock(block));
    if (memory == nullptr) return FALSE;
    BOOL complete = TRUE;
    for (DWORD done = 0; done < count;) {
        DWORD piece = count - done < kFileChunk ? count - done : kFileChunk;
        DWORD read = 0;
        if (!ReadFile(file, memory + done, piece, &read, nullptr) || read != piece) {
            complete = FALSE;
            break;
        }
        done += read;
    }
    GlobalUnlock(block);
    return complete;
}

HBITMAP LoadBitmapFile(LPCWSTR path, INT* width, INT* height) {
    if (width != nullptr) *width = 0;
    if (height != nullptr) *height = 0;
    HANDLE file = INVALID_HANDLE_VALUE;
    if (!OpenBitmapFile(path, &file)) return nullptr;
    HBITMAP bitmap = nullptr;
    HGLOBAL info = nullptr, bits = nullptr;
    HDC display = nullptr;
    // The loop runs once; each `break` leads to the shared clean-up below, which frees only what
    // was obtained.
    do {
        // The file header is 14 bytes; the info header, palette and bits follow it.
        BYTE header[sizeof(BITMAPINFOHEADER)];
        DWORD read = 0;
        if (SetFilePointer(file, 14, nullptr, FILE_BEGIN) != 14 ||
            !ReadFile(file, header, sizeof(header), &read, nullptr) || read != sizeof(header))
            break;
        DWORD fileSize = GetFileSize(file, nullptr);
        PreviewDibShape shape;
        if (!CheckPreviewDibHeader(header, sizeof(header), &shape)) break;
        // Every piece the header announces must lie in the file.
        ULONGLONG needed = 14ULL + shape.headerBytes + shape.paletteBytes + shape.imageBytes;
        // Checked before allocating, so a short file costs no memory. A 100 x 50 picture at 8 bits
        // needs 14 + 40 + 1024 + 5000 = 6078 bytes.
        if (fileSize == INVALID_FILE_SIZE || needed > fileSize) break;
        info = GlobalAlloc(GHND, shape.headerBytes + shape.paletteBytes);
        bits = GlobalAlloc(GHND, shape.imageBytes);
        if (info == nullptr || bits == nullptr) break;
        BYTE* infoBytes = static_cast<BYTE*>(GlobalLock(info));
        std::memcpy(infoBytes, header, sizeof(header));
        DWORD paletteRead = 0;
        // The file position stands right behind the info header here, and reading the palette
        // moves it on to the bits; the order of these reads matters.
        bool paletteOk = shape.paletteBytes == 0 ||
                         (ReadFile(file, infoBytes + sizeof(header), shape.paletteBytes, &paletteRead, nullptr) &&
                          paletteRead == shape.paletteBytes);
        auto* bitmapInfo = reinterpret_cast<BITMAPINFO*>(infoBytes);
        bitmapInfo->bmiHeader.biSizeImage = shape.imageBytes;
        if (paletteOk && ReadFileInChunks(file, bits, shape.imageBytes)) {
            const void* pixels = GlobalLock(bits);
            // The display DC only sets the format of the new bitmap, which outlives it.
            display = CreateDCW(u"DISPLAY", nullptr, nullptr, nullptr);
            if (display != nullptr)
                bitmap = CreateDIBitmap(display, &bitmapInfo->bmiHeader, CBM_INIT, pixels, bitmapInfo, DIB_RGB_COLORS);
            GlobalUnlock(bits);
        }
        GlobalUnlock(info);
        if (bitmap != nullptr) {
            // The height given back is positive for top-down files too.
            if (width != nullptr) *width = shape.width;
            if (height != nullptr) *height = shape.height;
        }
    } while (false);
    if (display != nullptr) DeleteDC(display);
    if (info != nullptr) GlobalFree(info);
    if (bits != nullptr) GlobalFree(bits);
    CloseHandle(file);
    return bitmap;
}

void DrawResourceIcon(SettingsContext* ctx, HDC dc, INT x, INT y, UINT id) {
    if (dc == nullptr) return;
    // Icons bypass the range table, which covers bitmap ids only.
    HMODULE library = LoadResourceLibrary(ctx);
    if (library == nullptr) return;
    HICON icon = LoadIconW(library, MAKEINTRESOURCEW(id & 0xFFFF));
    if (icon == nullptr) return;
    DrawIcon(dc, x, y, icon);
    DestroyIcon(icon);
}

void DrawIconOnWindow(SettingsContext* ctx, HWND window, UINT id) {
    if (window == nullptr) return;
    HDC dc = GetDC(window);
    if (dc == nullptr) return;
    // Draws straight onto the client area's top left corner, so the icon lasts only until the
    // window next repaints there.
    DrawResourceIcon(ctx, dc, 0, 0, id);
    ReleaseDC(window, dc);
}
