// Pictures of a resource library as the preview takes them: a bitmap's packed DIB
// found, locked and sized, made into a bitmap (compressed rows too) or drawn
// straight onto a context, bitmaps loaded by id into a memory context, and icons.

#include <cstring>

#include "platform/wingdi.h"
#include "tests/platform/dialog_fixture.h"
#include "tests/support/gdi_canvas.h"

namespace {

// A 2 x 2 RLE8 picture: a red top row over a blue bottom row (palette blue, red).
std::string RleBitmap(int32_t height) {
    return MakeBmp(2, height, 8, 1, {0x0000FF, 0xFF0000},
                   std::string("\x02\x00\x00\x00"   // bottom row: two of entry 0, end of line
                               "\x02\x01\x00\x01",  // top row: two of entry 1, end of picture
                               8));
}

const char kPictureScript[] = R"(7 BITMAP "small.bmp"
9 BITMAP "rle.bmp"
20 ICON "small.bmp"
)";

class ResourceDibs : public DialogTest {
protected:
    void SetUp() override {
        DialogTest::SetUp();
        ASSERT_TRUE(WriteMachineFile(u"C:\\Pics\\SMALL.BMP", SmallBitmap()));
        ASSERT_TRUE(WriteMachineFile(u"C:\\Pics\\RLE.BMP", RleBitmap(2)));
        ASSERT_TRUE(WriteMachineFile(u"C:\\Pics\\PICS.DLL", kPictureScript));
        pictures_ = LoadLibraryExW(u"C:\\Pics\\PICS.DLL", nullptr, LOAD_LIBRARY_AS_DATAFILE);
        ASSERT_NE(pictures_, nullptr) << QvexDebugOutputText();
    }
    void TearDown() override {
        FreeLibrary(pictures_);
        EXPECT_EQ(QvexGdiObjectCount(), 0u) << "a drawing object leaked";
        DialogTest::TearDown();
    }

    // The locked packed DIB of bitmap `id`, and its size.
    const BITMAPINFO* PackedDib(UINT id, DWORD* size) {
        HRSRC found = FindResourceW(pictures_, MAKEINTRESOURCEW(id), RT_BITMAP);
        if (found == nullptr) return nullptr;
        *size = SizeofResource(pictures_, found);
        return static_cast<const BITMAPINFO*>(LockResource(LoadResource(pictures_, found)));
    }

    // The pixel at (x, y) of `bitmap`, read through a memory context.
    static COLORREF PixelOf(HBITMAP bitmap, INT x, INT y) {
        HDC memory = CreateCompatibleDC(nullptr);
        HGDIOBJ old = SelectObject(memory, bitmap);
        COLORREF colour = old ? GetPixel(memory, x, y) : CLR_INVALID;
        SelectObject(memory, old);
        DeleteDC(memory);
        return colour;
    }

    HMODULE pictures_ = nullptr;
};

constexpr COLORREF kRed = RGB(255, 0, 0), kGreen = RGB(0, 255, 0), kBlue = RGB(0, 0, 255);

TEST_F(ResourceDibs, PackedDibIsFoundLockedSizedAndDrawn) {
    DWORD size = 0;
    const BITMAPINFO* dib = PackedDib(7, &size);
    ASSERT_NE(dib, nullptr);
    EXPECT_EQ(size, SmallBitmap().size() - 14);
    EXPECT_EQ(reinterpret_cast<uintptr_t>(dib) % 4, 0u);
    EXPECT_EQ(dib->bmiHeader.biSize, 40u);
    EXPECT_EQ(dib->bmiHeader.biWidth, 2);
    EXPECT_EQ(dib->bmiHeader.biHeight, 2);
    EXPECT_EQ(dib->bmiHeader.biBitCount, 24);
    EXPECT_EQ(FindResourceW(pictures_, MAKEINTRESOURCEW(7), RT_BITMAP),
              FindResourceW(pictures_, MAKEINTRESOURCEW(7), RT_BITMAP));
    EXPECT_FALSE(FreeResource(const_cast<BITMAPINFO*>(dib)));

    // As the picture loader makes it: on a display context, rows after the header.
    HDC display = CreateDCW(u"DISPLAY", nullptr, nullptr, nullptr);
    const BYTE* rows = reinterpret_cast<const BYTE*>(dib) + dib->bmiHeader.biSize;
    HBITMAP made = CreateDIBitmap(display, &dib->bmiHeader, CBM_INIT, rows, dib, DIB_RGB_COLORS);
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(PixelOf(made, 0, 0), kRed);
    EXPECT_EQ(PixelOf(made, 1, 0), kGreen);
    EXPECT_EQ(PixelOf(made, 0, 1), kBlue);
    DeleteObject(made);
    DeleteDC(display);

    // Straight onto a context: the bottom source row (sy 0) lands on the last row.
    Canvas canvas(8, 8);
    EXPECT_EQ(SetDIBitsToDevice(canvas.dc, 3, 4, 2, 2, 0, 0, 0, 2, rows, dib, DIB_RGB_COLORS), 2);
    EXPECT_EQ(GetPixel(canvas.dc, 3, 4), kRed);
    EXPECT_EQ(GetPixel(canvas.dc, 4, 5), RGB(255, 255, 255));
    EXPECT_EQ(GetPixel(canvas.dc, 3, 5), kBlue);
    EXPECT_EQ(GetPixel(canvas.dc, 2, 4), RGB(255, 255, 255));

    struct {
        LPCWSTR name;
        LPCWSTR type;
        DWORD error;
    } missing[] = {{MAKEINTRESOURCEW(8), RT_BITMAP, ERROR_RESOURCE_NAME_NOT_FOUND},
                   {MAKEINTRESOURCEW(20), MAKEINTRESOURCEW(14), ERROR_RESOURCE_TYPE_NOT_FOUND}};
    for (const auto& m : missing) {
        EXPECT_EQ(FindResourceW(pictures_, m.name, m.type), nullptr);
        EXPECT_EQ(GetLastError(), m.error);
    }
}

TEST_F(ResourceDibs, CompressedDibIsDecodedAndATopDownOneRefused) {
    DWORD size = 0;
    const BITMAPINFO* dib = PackedDib(9, &size);
    ASSERT_NE(dib, nullptr);
    ASSERT_EQ(dib->bmiHeader.biCompression, BI_RLE8);
    const BYTE* rows = reinterpret_cast<const BYTE*>(dib) + 40 + 4 * 2;
    HDC display = CreateDCW(u"DISPLAY", nullptr, nullptr, nullptr);
    HBITMAP made = CreateDIBitmap(display, &dib->bmiHeader, CBM_INIT, rows, dib, DIB_RGB_COLORS);
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(PixelOf(made, 1, 0), kRed);
    EXPECT_EQ(PixelOf(made, 1, 1), kBlue);
    DeleteObject(made);

    // Run-length rows run bottom-up only, and a stream must say its length.
    std::string topDown = RleBitmap(-2).substr(14);
    auto* flipped = reinterpret_cast<BITMAPINFO*>(topDown.data());
    SetLastError(0);
    EXPECT_EQ(CreateDIBitmap(display, &flipped->bmiHeader, CBM_INIT, topDown.data() + 48, flipped, DIB_RGB_COLORS), nullptr);
    EXPECT_EQ(GetLastError(), DWORD(ERROR_INVALID_PARAMETER));
    std::string unsized = RleBitmap(2).substr(14);
    auto* noLength = reinterpret_cast<BITMAPINFO*>(unsized.data());
    noLength->bmiHeader.biSizeImage = 0;
    EXPECT_EQ(CreateDIBitmap(display, &noLength->bmiHeader, CBM_INIT, unsized.data() + 48, noLength, DIB_RGB_COLORS),
              nullptr);
    Canvas canvas(4, 4);
    EXPECT_EQ(SetDIBitsToDevice(canvas.dc, 0, 0, 2, 2, 0, 0, 0, 2, unsized.data() + 48, noLength, DIB_RGB_COLORS), 0);
    DeleteDC(display);
}

TEST_F(ResourceDibs, LoadedBitmapsSelectIntoAContextAndIconsDraw) {
    HBITMAP bitmap = static_cast<HBITMAP>(LoadBitmapW(pictures_, MAKEINTRESOURCEW(9)));
    ASSERT_NE(bitmap, nullptr);
    BITMAP info;
    ASSERT_EQ(GetObjectW(bitmap, sizeof(info), &info), static_cast<INT>(sizeof(info)));
    EXPECT_EQ(info.bmWidth, 2);
    EXPECT_EQ(PixelOf(bitmap, 0, 0), kRed);
    EXPECT_TRUE(DeleteObject(bitmap));

    HICON icon = LoadIconW(pictures_, MAKEINTRESOURCEW(20));
    ASSERT_NE(icon, nullptr);
    EXPECT_EQ(LoadIconW(pictures_, MAKEINTRESOURCEW(21)), nullptr);
    EXPECT_EQ(GetLastError(), DWORD(ERROR_RESOURCE_NAME_NOT_FOUND));
    EXPECT_EQ(LoadIconW(nullptr, MAKEINTRESOURCEW(20)), nullptr);
    Canvas canvas(6, 6);
    ASSERT_TRUE(DrawIcon(canvas.dc, 2, 3, icon));
    EXPECT_EQ(GetPixel(canvas.dc, 2, 3), kRed);
    EXPECT_EQ(GetPixel(canvas.dc, 3, 3), kGreen);
    EXPECT_EQ(GetPixel(canvas.dc, 3, 4), RGB(255, 255, 255));
    EXPECT_EQ(GetPixel(canvas.dc, 1, 3), RGB(255, 255, 255));
    EXPECT_TRUE(DestroyIcon(icon));
    EXPECT_FALSE(DestroyIcon(icon));
    EXPECT_FALSE(DrawIcon(canvas.dc, 0, 0, icon));
}

}  // namespace
