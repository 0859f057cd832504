// The pictures of the property sheets: which library a bitmap comes from, the layer
// table, layers placed by their rows and cut out by their key colour, the composition
// shown with one stretch, the themed or plain background, colour adjustment, the
// palette display and ".bmp" files, read back from the windows' bitmaps.

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <set>
#include <string>
#include <vector>

#include "core/settings/companion_tables.h"
#include "core/settings/control_fields.h"
#include "core/settings/field_access.h"
#include "core/settings/setting_id_names.h"
#include "core/store/message_texts.h"
#include "platform/debug.h"
#include "platform/files.h"
#include "platform/machine.h"
#include "platform/modules.h"
#include "platform/resources.h"
#include "platform/themes.h"
#include "platform/wingdi.h"
#include "tests/support/context_fixture.h"
#include "ui64/messages/resource_strings.h"
#include "ui64/preview/preview.h"
#include "ui64/preview/preview_bitmaps.h"
#include "ui64/preview/preview_colour.h"
#include "ui64/preview/preview_layers.h"

namespace {

// Checks the preview's tables, bitmap loading, layer drawing, composition and colour adjustment by
// drawing into a real control and reading its pixels back. The fixture builds a sheet, a page and
// a picture control, and binds the control to page_ and row_, which the drawing calls take. A
// layer drawn on its own appears at once; between BeginPreviewComposition and
// EndPreviewComposition layers are collected and reach the control at the end. Tests paint the
// control first, mostly red, so that untouched pixels can be told from drawn ones. Switches for
// theme, palette and layer table outlive a test, so TearDown puts them back.
constexpr COLORREF kFrame = RGB(64, 64, 64);   // the placeholders' and pages' border
constexpr COLORREF kFill = RGB(230, 230, 230); // the placeholders' face
constexpr COLORREF kRed = RGB(255, 0, 0);

// A BMP file: file header, 40-byte info header, `colours` palette entries and `bits`.
std::string BmpFile(LONG width, LONG height, WORD bitCount, const std::vector<COLORREF>& colours,
                    const std::vector<BYTE>& bits, DWORD compression = BI_RGB, DWORD infoSize = 40) {
    // Room for the 14-byte file header, filled in at the end when the size and the offset of the
    // bits are known.
    std::string out(14, '\0');
    BITMAPINFOHEADER info{};
    // Only the size field changes with infoSize; 40 bytes are written regardless. A test can so
    // claim a 12-byte header.
    info.biSize = infoSize;
    info.biWidth = width;
    info.biHeight = height;
    info.biPlanes = 1;
    info.biBitCount = bitCount;
    info.biCompression = compression;
    info.biSizeImage = static_cast<DWORD>(bits.size());
    out.append(reinterpret_cast<const char*>(&info), sizeof(info));
    for (COLORREF c : colours) {
        // Palette entries are stored blue first, with a fourth byte of zero.
        BYTE quad[4] = {GetBValue(c), GetGValue(c), GetRValue(c), 0};
        out.append(reinterpret_cast<const char*>(quad), 4);
    }
    // Taken before the bits are appended, so it is their offset: with 16 colours 14 + 40 + 64 =
    // 118.
    DWORD offset = static_cast<DWORD>(out.size());
    out.append(bits.begin(), bits.end());
    out[0] = 'B';
    out[1] = 'M';
    DWORD size = static_cast<DWORD>(out.size());
    // The packed file header has the file size at byte 2 and the offset of the bits at byte 10.
    std::memcpy(&out[2], &size, 4);
    std::memcpy(&out[10], &offset, 4);
    return out;
}

// A palette of 2^bits entries: `first` at index 0, blue at 1, the rest black.
std::vector<COLORREF> Palette(WORD bits, COLORREF first, COLORREF second = RGB(0, 0, 255)) {
    // One entry for each value a pixel can take: 4 bits give 16.
    std::vector<COLORREF> colours(size_t(1) << bits, 0);
    colours[0] = first;
    colours[1] = second;
    return colours;
}

class Preview : public OpenContextTest {
protected:
    void SetUp() override {
        OpenContextTest::SetUp();
        // A fatal failure in the base's SetUp returns from that function only, so it is asked for
        // here before the context is used.
        if (HasFatalFailure()) return;
        state_ = GetPreviewState(ctx_);
        ASSERT_NE(state_, nullptr);
        // A property sheet whose page holds the picture control, as the dialog engine shows one.
        sheet_ = CreateWindowExW(0, u"STATIC", u"", WS_POPUP | WS_VISIBLE, 0, 0, 400, 320, nullptr, nullptr, nullptr,
                                 nullptr);
        pageWindow_ = CreateWindowExW(0, u"STATIC", u"", WS_CHILD | WS_VISIBLE, 10, 30, 380, 280, sheet_, nullptr,
                                      nullptr, nullptr);
        ASSERT_NE(pageWindow_, nullptr);
        // Twice the 108 x 91 of the paper pictures, so a stretched composition has whole 2 x 2
        // blocks to check.
        control_ = MakeControl(216, 182);
    }
    void TearDown() override {
        UsePreviewLayerTable(nullptr);
        QvexSetThemeActive(FALSE);
        QvexSetCommonControlsVersion(6, 0);
        QvexSetPaletteDisplay(FALSE);
        // The answer about the display is remembered, so it is forgotten after the palette display
        // is switched off; the next question then sees the plain display.
        ForgetPreviewDisplayTest();
        // Destroying the sheet takes its child windows with it. The sheet can still be null when
        // SetUp stopped early.
        if (sheet_ != nullptr) DestroyWindow(sheet_);
        OpenContextTest::TearDown();
    }

    // A picture control of `width` x `height` on the page, bound to the page's row.
    HWND MakeControl(INT width, INT height) {
        HWND window = CreateWindowExW(0, u"STATIC", u"", WS_CHILD | WS_VISIBLE, 20, 20, width, height, pageWindow_,
                                      nullptr, nullptr, nullptr);
        // Page and row are cleared and bound to the new window. The caller must store the returned
        // handle in control_ itself, since Pixel, Layer and the fills use that member.
        std::memset(&page_, 0, sizeof(page_));
        std::memset(&row_, 0, sizeof(row_));
        page_.window = pageWindow_;
        SetControlSlot(&row_, kControlWindowOffset, reinterpret_cast<ULONG_PTR>(window));
        return window;
    }
    COLORREF Pixel(INT x, INT y) {
        HDC dc = GetDC(control_);
        COLORREF colour = GetPixel(dc, x, y);
        ReleaseDC(control_, dc);
        return colour;
    }
    void Fill(DWORD rop) {
        HDC dc = GetDC(control_);
        RECT client;
        GetClientRect(control_, &client);
        PatBlt(dc, 0, 0, client.right, client.bottom, rop);
        ReleaseDC(control_, dc);
    }
    void FillColour(COLORREF colour) {
        HDC dc = GetDC(control_);
        RECT client;
        GetClientRect(control_, &client);
        // The brush is deleted again, so painting does not disturb the counts of GDI objects that
        // some tests compare.
        HBRUSH brush = CreateSolidBrush(colour);
        FillRect(dc, &client, brush);
        DeleteObject(brush);
        ReleaseDC(control_, dc);
    }
    BOOL Layer(UINT id, DWORD flags, BOOL external = FALSE) {
        // No DC is passed: the layer goes to the control, or into the composition while one is
        // open on ctx_.
        return DrawPreviewLayer(ctx_, &page_, &row_, control_, nullptr, id, flags, external);
    }
    // Writes `bytes` to `windowsPath` under the machine root.
    static void PutFile(const std::u16string& windowsPath, const std::string& bytes) {
        std::string host;
        ASSERT_TRUE(QvexMapPath(windowsPath.c_str(), &host));
        std::error_code error;
        // The error is not looked at here; a folder that could not be made shows up as a failed
        // write below.
        std::filesystem::create_directories(std::filesystem::path(host).parent_path(), error);
        std::ofstream out(host, std::ios::binary | std::ios::trunc);
        out << bytes;
        ASSERT_TRUE(out.good());
    }
    // Saves what the control shows (a copy: rendering the window would repaint it).
    void SavePng(const std::string& name) {
        RECT client;
        GetClientRect(control_, &client);
        HDC dc = GetDC(control_);
        HDC copy = CreateCompatibleDC(dc);
        HBITMAP bitmap = CreateCompatibleBitmap(dc, client.right, client.bottom);
        HGDIOBJ old = SelectObject(copy, bitmap);
        BitBlt(copy, 0, 0, client.right, client.bottom, dc, 0, 0, SRCCOPY);
        // The bitmap is taken out of the memory DC before it is saved and deleted, as a bitmap
        // still selected into a DC cannot be deleted.
        SelectObject(copy, old);
        EXPECT_TRUE(QvexSaveBitmapPng(bitmap, std::string(QVEX_BINARY_DIR) + "/" + name));
        DeleteObject(bitmap);
        DeleteDC(copy);
        ReleaseDC(control_, dc);
    }

public:
    // Public because the cases of the theme test are plain functions that change these members
    // through a Preview pointer.
    PreviewState* state_ = nullptr;
    HWND sheet_ = nullptr, pageWindow_ = nullptr, control_ = nullptr;
    DialogPage page_{};
    DialogControlRow row_{};
};

TEST(PreviewTables, RangeTableChoosesTheLibraryInRowOrder) {
    // The ids sit on edges: 8212 and 8213 are neighbours in different libraries, and 6000 and
    // 10001 lie just outside the ranges.
    struct {
        LONG id;
        LONG library;  // -1: in no range
    } cases[] = {{8213, kPreviewCommonLibrary}, {8212, kPreviewModelLibrary}, {6229, kPreviewCommonLibrary},
                 {6001, kPreviewModelLibrary},  {7414, kPreviewCommonLibrary}, {10000, kPreviewCommonLibrary},
                 {6000, -1},                    {220, -1},                    {10001, -1}};
    for (auto c : cases) {
        // A negative row means that no range holds the id, so it must not be used as an index.
        int row = FindPreviewBitmapRange(c.id);
        EXPECT_EQ(row < 0 ? -1 : GetPreviewBitmapRangeTable()[row].library, c.library) << c.id;
        // No later row holds the id: the search after a row whose library is missing ends empty.
        if (row >= 0) {
            EXPECT_EQ(FindPreviewBitmapRange(c.id, row), -1) << c.id;
        }
    }
    // A row whose first id is 0 ends the table; the rows before it must match the published count.
    int rows = 0;
    while (GetPreviewBitmapRangeTable()[rows].first != 0) ++rows;
    EXPECT_EQ(rows, kPreviewBitmapRangeCount);
}

TEST(PreviewTables, LayerTableHoldsItsRows) {
    const PreviewLayerRow* rows = GetPreviewLayerTable();
    std::set<WORD> ids;
    int count = 0, flags20 = 0, flags20Plain = 0, flags0 = 0, flags0Offset = 0, flags50 = 0, flags10 = 0;
    // minDy starts above any offset expected so that the first row lowers it. The other three
    // start at 0.
    int minDx = 0, maxDx = 0, minDy = 1000, maxDy = 0;
    for (; rows[count].id != 0; ++count) {
        const PreviewLayerRow& r = rows[count];
        EXPECT_TRUE(ids.insert(r.id).second) << r.id;
        EXPECT_TRUE(r.id >= 6001 && r.id <= 9986) << r.id;
        // The OR of the four fields is 0 only when each of them is 0.
        EXPECT_EQ(r.underlay | r.kind | r.reserved | r.colour, 0u) << r.id;
        bool offset = r.dx != 0 || r.dy != 0;
        switch (r.flags) {
        case 0x20:
            ++flags20;
            // Adds 1 for a row without an offset, so the rest of the 0x20 rows, 1040 - 592 = 448,
            // are shifted.
            flags20Plain += !offset;
            minDx = std::min<int>(minDx, r.dx), maxDx = std::max<int>(maxDx, r.dx);
            minDy = std::min<int>(minDy, r.dy), maxDy = std::max<int>(maxDy, r.dy);
            break;
        case 0:
            ++flags0;
            flags0Offset += offset;
            break;
        case 0x50:
            ++flags50;
            EXPECT_FALSE(offset) << r.id;
            break;
        case 0x10:
            ++flags10;
            EXPECT_EQ(r.id, 7413);
            break;
        // Any other flag value fails, so the four tallies together cover the table: 1040 + 826 +
        // 261 + 1 = 2128 rows.
        default: ADD_FAILURE() << r.id << " flags " << r.flags;
        }
    }
    EXPECT_EQ(count, kPreviewLayerCount);
    // Two of the 1,043 plain right-anchored rows are the density sample's layers and
    // one the colour sample, each drawn in place (flags 0x0).
    EXPECT_EQ(flags20, 1040);
    EXPECT_EQ(flags20Plain, 592);
    EXPECT_EQ(flags0, 826);
    EXPECT_EQ(flags0Offset, 11);
    EXPECT_EQ(flags50, 261);
    EXPECT_EQ(flags10, 1);
    EXPECT_EQ(minDx, -281);
    EXPECT_EQ(maxDx, 158);
    EXPECT_EQ(minDy, 0);
    EXPECT_EQ(maxDy, 88);
    const PreviewLayerRow* upright = FindPreviewLayerRow(6001);
    const PreviewLayerRow* sideways = FindPreviewLayerRow(6002);
    ASSERT_TRUE(upright && sideways);
    EXPECT_EQ(upright->flags, 0u);
    EXPECT_EQ(sideways->flags, 0x50u);
    // Width and height are packed into one number: 108 * 1000 + 91 = 108091. Both orientations use
    // pictures of the same size.
    EXPECT_EQ(upright->width * 1000 + upright->height, 108091);
    EXPECT_EQ(sideways->width * 1000 + sideways->height, 108091);
    EXPECT_EQ(FindPreviewLayerRow(220), nullptr);
}

TEST_F(Preview, EveryLayerHasAPictureOfItsRowsSize) {
    // The common library may be absent. Rows that belong to it must then load nothing, while the
    // model library's rows are still checked in full.
    bool common = GetCommonResourceModule(ctx_) != nullptr;
    for (const PreviewLayerRow* r = GetPreviewLayerTable(); r->id != 0; ++r) {
        int range = FindPreviewBitmapRange(r->id);
        ASSERT_GE(range, 0) << r->id;
        HBITMAP bitmap = LoadPreviewBitmap(ctx_, r->id);
        if (GetPreviewBitmapRangeTable()[range].library == kPreviewCommonLibrary && !common) {
            // Without the common library the search finds no other row: nothing.
            EXPECT_EQ(bitmap, nullptr) << r->id;
            continue;
        }
        ASSERT_NE(bitmap, nullptr) << r->id;
        BITMAP info{};
        GetObjectW(bitmap, sizeof(info), &info);
        // The marks, the colour-mode entries and the slider tracks are drawn at a size of their own.
        if (r->id != 6162 && r->id != 6163 && r->id != 7005 && r->id != 7006 &&
            (r->id < 7445 || r->id > 7452)) {
            EXPECT_EQ(info.bmWidth, r->width) << r->id;
            EXPECT_EQ(info.bmHeight, r->height) << r->id;
        }
        // The caller owns each bitmap LoadPreviewBitmap returns, and this loop goes through the
        // whole table.
        DeleteObject(bitmap);
    }
    for (UINT id : {220u, 221u, 222u, 6000u, 10001u}) EXPECT_EQ(LoadPreviewBitmap(ctx_, id), nullptr) << id;
    DWORD size = 0;
    HGLOBAL dib = FindPreviewBitmapResource(ctx_, 6001, &size);
    ASSERT_NE(dib, nullptr);
    // A row of 108 pixels at 4 bits takes 54 bytes, padded to 56; 40 + 64 + 56 * 91 = 5200 bytes.
    EXPECT_EQ(size, 40u + 64u + 56u * 91u);  // 4 bits: 16 colours, rows of 56 bytes
}

TEST_F(Preview, RightAnchoredLayerSitsItsOffsetLeftOfTheRightEdge) {
    const PreviewLayerRow* row = FindPreviewLayerRow(6200);
    ASSERT_NE(row, nullptr);
    ASSERT_EQ(row->flags, 0x20u);
    ASSERT_EQ(row->dx, -179);
    // A control 300 wide leaves room on both sides of the layer, so the columns just outside it
    // can be read.
    control_ = MakeControl(300, 120);
    ASSERT_TRUE(Layer(6200, 0));
    COLORREF plain = GetSysColor(COLOR_BTNFACE);
    // 300 - 179 = 121, so the layer's last column is 120 and its first is 121 less its width.
    INT right = 300 - 179;  // one past the layer's last column
    EXPECT_EQ(Pixel(right - 1, row->dy), kFrame);
    EXPECT_EQ(Pixel(right - row->width, row->dy), kFrame);
    EXPECT_EQ(Pixel(right - 2, row->dy + 1), kFill);
    // The pixels next to the layer on the right, above and on the left show the button face, which
    // pins its position to the pixel.
    EXPECT_EQ(Pixel(right, row->dy), plain);
    EXPECT_EQ(Pixel(right - 1, row->dy - 1), plain);
    EXPECT_EQ(Pixel(right - row->width - 1, row->dy), plain);
    // The placeholder's bottom row is its key colour: the background shows.
    EXPECT_EQ(Pixel(right - 1, row->dy + row->height - 1), plain);
}

TEST_F(Preview, PaperPreviewIsComposedAtBaseSizeAndStretchedOnce) {
    FillColour(kRed);
    // Counted before the composition begins, so the comparison after its end covers the DC and
    // bitmaps made in between.
    size_t objects = QvexGdiObjectCount();
    BeginPreviewComposition(ctx_);
    // The base layer comes first: it fixes the composition's size at 108 x 91, in which the marks
    // are then placed.
    ASSERT_TRUE(Layer(6001, kPreviewBaseLayer));
    EXPECT_EQ(state_->baseSizeSet, 1);
    EXPECT_EQ(state_->baseWidth * 1000 + state_->baseHeight, 108091);
    for (UINT mark : {6050u, 6061u, 6070u, 6080u, 6091u, 6100u, 6057u, 6065u}) ASSERT_TRUE(Layer(mark, kPreviewTransparent));
    EXPECT_EQ(Pixel(1, 1), kRed);  // nothing shown before the end
    EndPreviewComposition(ctx_, control_, nullptr);
    EXPECT_EQ(state_->compositionDc, nullptr);
    // The size is forgotten at the end, so the next composition takes it from its own base layer.
    EXPECT_EQ(state_->baseSizeSet, 0);
    EXPECT_EQ(QvexGdiObjectCount(), objects);
    SavePng("preview-paper.png");
    // 108 x 91 onto 216 x 182: every picture pixel is a 2 x 2 block.
    EXPECT_EQ(Pixel(2 * 78, 2 * 40), kFrame);       // the page's right border
    // The second pixel of the same block has the same colour, so the stretch repeats pixels and
    // does not blend them.
    EXPECT_EQ(Pixel(2 * 78 + 1, 2 * 40 + 1), kFrame);
    EXPECT_EQ(Pixel(2 * 29, 2 * 40), RGB(100, 60, 20));  // the binding mark over the left border
    EXPECT_EQ(Pixel(2 * 60, 2 * 12), RGB(255, 255, 255));
    // The base layer is copied whole; the marks on white and on the key colour are
    // cut out, so the base's ground stays around the page.
    EXPECT_EQ(Pixel(4, 4), kPreviewKeyColour);
    EXPECT_EQ(Pixel(2 * 100, 2 * 85), kPreviewKeyColour);
    EXPECT_EQ(Pixel(2 * 32, 2 * 19), kFrame);       // staple of the 4-bit mark on white
    EXPECT_EQ(Pixel(2 * 33, 2 * 19), RGB(0, 0, 0));
}

TEST_F(Preview, EndingACompositionWithoutLayersDrawsAndFreesNothing) {
    FillColour(kRed);
    size_t objects = QvexGdiObjectCount();
    // Ending without a beginning must be harmless, as must ending a composition that received no
    // layer.
    EndPreviewComposition(ctx_, control_, nullptr);  // none begun
    BeginPreviewComposition(ctx_);
    EndPreviewComposition(ctx_, control_, nullptr);
    EXPECT_EQ(QvexGdiObjectCount(), objects);
    EXPECT_EQ(Pixel(100, 100), kRed);
    EXPECT_EQ(state_->compositionActive, 0);
}

TEST_F(Preview, LayersAreCutOutByTheirKeyColour) {
    // The two pictures differ in their ground, white in one and the key colour in the other, yet
    // both must leave the red visible around the mark.
    struct {
        UINT id;
        const char* what;
    } cases[] = {{6050, "4-bit staple on white"}, {6057, "8-bit staple on the key colour"}};
    for (auto c : cases) {
        FillColour(kRed);
        ASSERT_TRUE(Layer(c.id, kPreviewTransparent)) << c.what;
        EXPECT_EQ(Pixel(10, 10), kRed) << c.what;
        EXPECT_EQ(Pixel(50, 50), kRed) << c.what;
        // The same picture positions as in the composed paper, here unscaled because the layer is
        // drawn straight to the control.
        EXPECT_EQ(Pixel(32, 19), kFrame) << c.what;
        EXPECT_EQ(Pixel(33, 19), RGB(0, 0, 0)) << c.what;
    }
}

TEST_F(Preview, RunLengthPictureIsCutOutByTheColourOfItsFirstPixel) {
    HMODULE library = LoadResourceLibrary(ctx_);
    ASSERT_NE(library, nullptr);
    // The library's path leads to a text script of resource lines. The test adds a picture beside
    // it and a line that names the picture.
    WCHAR path[MAX_PATH];
    ASSERT_GT(GetModuleFileNameW(library, path, MAX_PATH), 0u);
    std::string script;
    ASSERT_TRUE(QvexMapPath(path, &script));
    // 8 x 2, bottom row: 3 pixels of colour 0 (green, the key), 5 blue; top row blue.
    std::vector<BYTE> runs = {3, 0x00, 5, 0x11, 0, 0, 8, 0x11, 0, 0, 0, 1};
    PutFile(std::u16string(path, path + std::char_traits<char16_t>::length(path)).substr(
                0, std::u16string(path).rfind(u'\\') + 1) + u"rle4.bmp",
            BmpFile(8, 2, 4, Palette(4, RGB(0, 255, 0)), runs, BI_RLE4));
    std::ofstream(script, std::ios::binary | std::ios::app) << "8101 BITMAP \"rle4.bmp\"\n";
    // Drops the library already loaded, so that the next use reads the script with the added line.
    FreeContextLibraries(ctx_);
    FillColour(kRed);
    RECT rect{0, 0, 216, 182};
    HDC dc = GetDC(control_);
    DrawPreviewBitmap(ctx_, &page_, &row_, dc, &rect, 0, 0, MAKEINTRESOURCEW(8101), kPreviewTransparent, FALSE);
    ReleaseDC(control_, dc);
    EXPECT_EQ(Pixel(0, 1), kRed);
    EXPECT_EQ(Pixel(2, 1), kRed);
    // Column 3 is the first after the three key pixels; the blue run starts there.
    EXPECT_EQ(Pixel(3, 1), RGB(0, 0, 255));
    EXPECT_EQ(Pixel(0, 0), RGB(0, 0, 255));
}

TEST_F(Preview, IconOfTheModelLibraryIsDrawnAtTheWindowsCorner) {
    HMODULE library = LoadResourceLibrary(ctx_);
    ASSERT_NE(library, nullptr);
    WCHAR path[MAX_PATH];
    ASSERT_GT(GetModuleFileNameW(library, path, MAX_PATH), 0u);
    std::string script;
    ASSERT_TRUE(QvexMapPath(path, &script));
    // The icon reuses the placeholder picture of layer 6200, whose border and face are easy to
    // recognise.
    std::ofstream(script, std::ios::binary | std::ios::app) << "101 ICON \"pv6200.bmp\"\n";
    FreeContextLibraries(ctx_);
    FillColour(kRed);
    size_t objects = QvexGdiObjectCount();
    DrawIconOnWindow(ctx_, control_, 0x50000 | 101);  // only the low 16 bits name the icon
    EXPECT_EQ(Pixel(0, 0), kFrame);
    EXPECT_EQ(Pixel(1, 1), kFill);
    // Beyond the icon the red stays, so the icon is not stretched over the control.
    EXPECT_EQ(Pixel(30, 30), kRed);
    // A missing icon and a null window are both passed over, and the count below shows that
    // neither leaves an object behind.
    DrawIconOnWindow(ctx_, control_, 102);  // no such icon
    DrawIconOnWindow(ctx_, nullptr, 101);
    EXPECT_EQ(QvexGdiObjectCount(), objects);
}

TEST_F(Preview, UnderlayIsDrawnBeneathItsLayer) {
    // No shipped row has an underlay: the placeholder 6200 over the upright paper.
    PreviewLayerRow rows[2] = {{6200, 6001, 0, 0, 0, 24, 12, 0, 0, 0}, {}};
    // The table is a local of this test and must stay alive while layers are drawn; TearDown
    // returns to the built-in one.
    UsePreviewLayerTable(rows);
    // On black, D | ~S gives the inverse of the source, so the underlay's key ground (204, 0, 51)
    // becomes (51, 255, 204).
    Fill(BLACKNESS);
    ASSERT_TRUE(Layer(6200, 0));
    // The underlay merges (D | ~S) into black, then the layer is ANDed over it.
    EXPECT_EQ(Pixel(100, 85), RGB(51, 255, 204));   // ~key colour, outside the layer
    // The face of 230 is ANDed with that: 51 & 230 = 34, 255 & 230 = 230 and 204 & 230 = 196.
    EXPECT_EQ(Pixel(1, 1), RGB(51 & 230, 255 & 230, 204 & 230));
}

TEST_F(Preview, RowOfKindThreeDrawsOnItsColourAndPutsTheBackgroundBack) {
    PreviewLayerRow rows[2] = {{6050, 0, 0, 0, 0, 108, 91, kPreviewLayerKindBackground, 0, RGB(9, 99, 199)}, {}};
    UsePreviewLayerTable(rows);
    // The row's colour serves as background for this one layer, so the previous value is kept to
    // show that it returns.
    COLORREF before = state_->background;
    ASSERT_TRUE(Layer(6050, 0));
    EXPECT_EQ(Pixel(10, 10), RGB(9, 99, 199));
    EXPECT_EQ(Pixel(32, 19), kFrame);
    EXPECT_EQ(state_->background, before);
}

TEST(PreviewColour, AdjustsByTheSixParameters) {
    // 50 is neutral in every place. Contrast 60 gives 276 * c / 256 - 10 in whole numbers, held
    // within 0 to 255: 100 becomes 107 - 10 = 97, 0 would be -10 and stays 0, and 255 would be 264
    // and stays 255. The grey 124 in the last row is the luminance of the input (200, 100, 50),
    // not of the colour after the red balance, which would be about 127.
    struct {
        INT p[6];
        COLORREF in;
        BOOL grey;
        COLORREF out;
    } cases[] = {
        {{50, 50, 50, 50, 50, 50}, RGB(200, 100, 50), TRUE, RGB(200, 100, 50)},  // neutral even with grey
        {{50, 60, 50, 50, 50, 50}, RGB(100, 0, 255), FALSE, RGB(276 * 100 / 256 - 10, 0, 255)},
        {{50, 60, 50, 50, 50, 50}, RGB(128, 40, 10), FALSE,
         RGB(276 * 128 / 256 - 10, 276 * 40 / 256 - 10, 276 * 10 / 256 - 10)},
        {{60, 50, 50, 50, 50, 50}, RGB(100, 100, 100), FALSE, RGB(111, 111, 111)},  // brightness +10
        {{50, 50, 70, 50, 50, 50}, RGB(200, 100, 50), FALSE, RGB(217, 93, 33)},     // saturation +20
        {{50, 50, 50, 60, 50, 50}, RGB(200, 100, 50), FALSE, RGB(210, 100, 50)},    // red balance
        {{50, 50, 50, 60, 50, 50}, RGB(200, 100, 50), TRUE, RGB(124, 124, 124)},    // grey: the luminance
    };
    for (const auto& c : cases) {
        // The adjustment needs no window or context, only a state with the six parameters filled
        // in.
        PreviewState state{};
        std::memcpy(state.colourAdjust, c.p, sizeof(c.p));
        EXPECT_EQ(AdjustPreviewColourWith(&state, c.in, c.grey), c.out) << c.p[0] << " " << c.p[1] << " " << c.p[2];
    }
}

TEST_F(Preview, MonochromeModelTurnsTheBasePaletteGrey) {
    SetFieldOptionValueById(ctx_, kId_qdmMachineTypeColor, 0);
    // Confirms that the option took effect; otherwise the grey checks below would test a colour
    // model.
    ASSERT_EQ(GetFieldOptionValueById(ctx_, kId_qdmMachineTypeColor), 0u);
    // Neutral parameters return a colour unchanged even when grey is asked for, so one of them has
    // to be moved for the palette to turn grey.
    state_->colourAdjust[0] = 60;  // brightness off neutral
    BeginPreviewComposition(ctx_);
    ASSERT_TRUE(Layer(6001, kPreviewBaseLayer));
    EndPreviewComposition(ctx_, control_, nullptr);
    // The key ground (204, 0, 51): luminance 66, brightened to 73.
    EXPECT_EQ(Pixel(4, 4), RGB(73, 73, 73));
    EXPECT_EQ(Pixel(2 * 60, 2 * 12), RGB(255, 255, 255));
}

TEST_F(Preview, ThemedPaneOnlyWhenEveryConditionHolds) {
    ASSERT_TRUE(PutSystemFiles());
    struct Case {
        const char* what;
        void (*change)(Preview*);
        bool themed;
    } cases[] = {
        {"all hold", [](Preview*) {}, true},
        {"theme off", [](Preview*) { QvexSetThemeActive(FALSE); }, false},
        {"common controls 5.82", [](Preview*) { QvexSetCommonControlsVersion(5, 82); }, false},
        {"background not the button face", [](Preview* t) { t->state_->background = RGB(1, 2, 3); }, false},
        {"page shown as a dialog of its own",
         [](Preview* t) { SetWindowLongW(t->pageWindow_, GWL_STYLE, WS_POPUP | WS_VISIBLE); }, false},
        {"no theme library",
         [](Preview*) {
             std::string host;
             QvexMapPath(u"C:\\Windows\\System32\\UxTheme.DLL", &host);
             std::remove(host.c_str());
         },
         false},
    };
    for (const auto& c : cases) {
        // Theme, common controls version and background are shared by all cases, so these three
        // are set back before each case makes its change.
        QvexSetThemeActive(TRUE);
        QvexSetCommonControlsVersion(6, 0);
        state_->background = GetSysColor(COLOR_BTNFACE);
        c.change(this);
        FillColour(kRed);
        ASSERT_TRUE(Layer(6050, 0)) << c.what;
        // Outside the mark the layer's ground is replaced by the background: the tab pane's colour
        // when themed, the state's plain colour otherwise.
        EXPECT_EQ(Pixel(10, 10), c.themed ? kQvexTabPaneColour : state_->background) << c.what;
        EXPECT_EQ(Pixel(32, 19), kFrame) << c.what;
        if (c.themed) {
            // With the external flag set the plain button face is used although the theme
            // conditions still hold.
            ASSERT_TRUE(Layer(6050, 0, TRUE)) << "drawn into another DC";
            EXPECT_EQ(Pixel(10, 10), GetSysColor(COLOR_BTNFACE));
        }
    }
}

TEST_F(Preview, PaletteDisplayRealisesTheAdjustedPalette) {
    EXPECT_EQ(GetPreviewPalette(nullptr, 0, 0), nullptr);  // exact colours
    HDC dc = GetDC(control_);
    EXPECT_EQ(GetPreviewPalette(dc, -1, 0), nullptr);
    ReleaseDC(control_, dc);

    QvexSetPaletteDisplay(TRUE);
    // The earlier calls have already settled what kind of display this is, so that answer is
    // dropped for the switch to be noticed.
    ForgetPreviewDisplayTest();
    // Without a DC the result is the value 1, not a handle to a palette, so it must not be passed
    // to GDI or deleted.
    EXPECT_EQ(GetPreviewPalette(nullptr, 0, 0), reinterpret_cast<HPALETTE>(1));
    // A colour model keeps the palette from turning grey, which would hide the colour looked for.
    SetFieldOptionValueById(ctx_, kId_qdmMachineTypeColor, 1);  // a colour model
    ASSERT_EQ(GetFieldOptionValueById(ctx_, kId_qdmMachineTypeColor), 1u);
    // The key ground (204, 0, 51) at contrast +10 is (209, 0, 44), which the display's
    // palette lacks until the adjusted palette is realised.
    const COLORREF adjusted = RGB(209, 0, 44);
    HDC display = CreateDCW(u"DISPLAY", nullptr, nullptr, nullptr);
    // Checked before drawing, so the exact match at the end can be credited to the realised
    // palette.
    EXPECT_NE(GetNearestColor(display, adjusted), adjusted);
    // Counted after the display DC was made, as that DC lives on beyond the comparison.
    size_t objects = QvexGdiObjectCount();
    // For the key ground 276 * 204 / 256 = 219, less 10 is 209; 276 * 51 / 256 = 54, less 10 is
    // 44; and 0 stays at 0.
    state_->colourAdjust[1] = 60;
    BeginPreviewComposition(ctx_);
    ASSERT_TRUE(Layer(6001, kPreviewBaseLayer));
    EndPreviewComposition(ctx_, control_, nullptr);
    EXPECT_EQ(QvexGdiObjectCount(), objects);  // the palettes made were deleted
    EXPECT_EQ(GetNearestColor(display, adjusted), adjusted);
    EXPECT_EQ(Pixel(4, 4), adjusted);
    DeleteDC(display);
}

TEST_F(Preview, BitmapFilesAreCheckedBeforeTheyAreRead) {
    // Four pixels at 4 bits need 2 bytes, padded to 4, so two rows take 8; the cut-short case
    // supplies 7.
    std::vector<BYTE> row4(4 * 2, 0x01);  // 4 x 2 at 4 bits: rows of 4 bytes
    // Three pixels at 24 bits need 9 bytes, padded to 12. The negative height marks rows stored
    // top down, and the size must come back as a positive 3.
    std::vector<BYTE> row24(12 * 3, 0xFF);
    struct {
        const char* what;
        std::string bytes;
        INT width, height;  // 0: refused
    } cases[] = {
        {"4-bit", BmpFile(4, 2, 4, Palette(4, RGB(1, 2, 3)), row4), 4, 2},
        {"24-bit top-down", BmpFile(3, -3, 24, {}, row24), 3, 3},
        {"core header of 12 bytes", BmpFile(4, 2, 4, Palette(4, 0), row4, BI_RGB, 12), 0, 0},
        {"zero width", BmpFile(0, 2, 4, Palette(4, 0), row4), 0, 0},
        {"negative width", BmpFile(-4, 2, 4, Palette(4, 0), row4), 0, 0},
        {"zero height", BmpFile(4, 0, 4, Palette(4, 0), row4), 0, 0},
        {"3 bits", BmpFile(4, 2, 3, Palette(3, 0), row4), 0, 0},
        {"overflowing size", BmpFile(0x7FFFFFFF, 0x7FFFFFFF, 32, {}, row4), 0, 0},
        {"bits cut short", BmpFile(4, 2, 4, Palette(4, 0), std::vector<BYTE>(7, 0)), 0, 0},
        {"palette cut short", BmpFile(4, 2, 8, Palette(4, 0), {}), 0, 0},
    };
    for (const auto& c : cases) {
        PutFile(u"C:\\pictures\\test.bmp", c.bytes);
        // Starting at -1 shows that a refused file sets both sizes to 0 and does not leave them
        // alone.
        INT w = -1, h = -1;
        HBITMAP bitmap = LoadBitmapFile(u"C:\\pictures\\test.bmp", &w, &h);
        EXPECT_EQ(bitmap != nullptr, c.width != 0) << c.what;
        EXPECT_EQ(w, c.width) << c.what;
        EXPECT_EQ(h, c.height) << c.what;
        if (bitmap != nullptr) DeleteObject(bitmap);
    }
    // Both size pointers may be null, here together with a file that does not exist.
    EXPECT_EQ(LoadBitmapFile(u"C:\\pictures\\missing.bmp", nullptr, nullptr), nullptr);
}

TEST_F(Preview, FileSourceIsStretchedOntoTheWholeRectangleAsABaseLayer) {
    // 2 x 2: bottom row red, top row blue.
    std::vector<BYTE> pixels = {0, 0, 255, 0, 0, 255, 0, 0,   // bottom row: two red pixels, padding
                                255, 0, 0, 255, 0, 0, 0, 0};  // top row: two blue pixels
    PutFile(u"C:\\pictures\\sample.bmp", BmpFile(2, 2, 24, {}, pixels));
    // Right and bottom are exclusive: the picture covers columns 10 to 109 and rows 20 to 79, and
    // its two source rows meet at 20 + 60 / 2 = 50.
    RECT rect{10, 20, 110, 80};
    HDC dc = GetDC(control_);
    // The source is a path here where other tests pass a resource number.
    DrawPreviewBitmap(ctx_, &page_, &row_, dc, &rect, 0, 0, u"C:\\pictures\\sample.bmp", kPreviewBaseLayer, FALSE);
    ReleaseDC(control_, dc);
    EXPECT_EQ(Pixel(10, 20), RGB(0, 0, 255));
    EXPECT_EQ(Pixel(109, 49), RGB(0, 0, 255));
    EXPECT_EQ(Pixel(10, 50), RGB(255, 0, 0));
    EXPECT_EQ(Pixel(109, 79), RGB(255, 0, 0));
    // Drawing a base layer outside a composition must not leave a base size behind for a later
    // one.
    EXPECT_EQ(state_->baseSizeSet, 0);
}

// A resource picture with more pixels than a preview shows is refused before it is
// decoded: nothing is loaded or drawn. One of exactly the limit still loads whole.
TEST_F(Preview, AResourcePictureLargerThanAPreviewShowsIsRefused) {
    HMODULE library = LoadResourceLibrary(ctx_);
    ASSERT_NE(library, nullptr);
    WCHAR path[MAX_PATH];
    ASSERT_GT(GetModuleFileNameW(library, path, MAX_PATH), 0u);
    std::string script;
    ASSERT_TRUE(QvexMapPath(path, &script));
    const std::u16string folder = std::u16string(path).substr(0, std::u16string(path).rfind(u'\\') + 1);
    const LONG side = 1024;  // side x side pixels: the limit
    // 1024 pixels at 3 bytes make 3072, already a multiple of 4, so these rows need no padding.
    PutFile(folder + u"edge.bmp", BmpFile(side, side, 24, {}, std::vector<BYTE>(size_t(side) * side * 3, 0x40)));
    // 1025 * 3 = 3075 is rounded up to 3076, the row length a BMP file requires.
    const size_t wideRow = (size_t(side + 1) * 3 + 3) / 4 * 4;
    PutFile(folder + u"wide.bmp", BmpFile(side + 1, side, 24, {}, std::vector<BYTE>(wideRow * side, 0x40)));
    // 512 x 4096 is 2,097,152 pixels, twice the limit of 1,048,576, although its width is half
    // that of the accepted picture. At 4 bits a row takes 256 bytes.
    PutFile(folder + u"tall.bmp",
            BmpFile(side / 2, side * 4, 4, Palette(4, kRed), std::vector<BYTE>(size_t(side) / 4 * side * 4, 0x11)));
    std::ofstream(script, std::ios::binary | std::ios::app)
        << "8102 BITMAP \"edge.bmp\"\n8103 BITMAP \"wide.bmp\"\n8104 BITMAP \"tall.bmp\"\n";
    FreeContextLibraries(ctx_);

    HBITMAP edge = LoadPreviewBitmap(ctx_, 8102);
    ASSERT_NE(edge, nullptr);
    BITMAP info{};
    ASSERT_NE(GetObjectW(edge, sizeof(info), &info), 0);
    EXPECT_EQ(info.bmWidth, side);
    EXPECT_EQ(info.bmHeight, side);
    DeleteObject(edge);
    for (UINT id : {8103u, 8104u}) {
        // Clears earlier output, so the message found below belongs to this load.
        QvexResetDebugOutput();
        EXPECT_EQ(LoadPreviewBitmap(ctx_, id), nullptr) << id;
        // The refusal is said, with the picture's size.
        EXPECT_NE(QvexDebugOutput().find(id == 8103u ? "of 1025 x 1024 pixels is larger than a preview draws"
                                                     : "of 512 x 4096 pixels is larger than a preview draws"),
                  std::string::npos)
            << QvexDebugOutput();
        // Any value but 0, to show that a refusal resets the size.
        DWORD size = 7;
        EXPECT_EQ(FindPreviewBitmapResource(ctx_, id, &size), nullptr) << id;
        EXPECT_EQ(size, 0u) << id;
        FillColour(kRed);
        RECT rect{0, 0, 64, 48};
        HDC dc = GetDC(control_);
        DrawPreviewBitmap(ctx_, &page_, &row_, dc, &rect, 0, 0, MAKEINTRESOURCEW(id), kPreviewBaseLayer, FALSE);
        // Base and transparent layers are both tried, as neither may draw a part of the refused
        // picture.
        DrawPreviewBitmap(ctx_, &page_, &row_, dc, &rect, 0, 0, MAKEINTRESOURCEW(id), kPreviewTransparent, FALSE);
        ReleaseDC(control_, dc);
        EXPECT_EQ(Pixel(0, 0), kRed) << id;
        EXPECT_EQ(Pixel(63, 47), kRed) << id;
    }
}

}  // namespace
