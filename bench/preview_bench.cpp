// How long a paper preview takes to draw: a base layer and eight transparent layers
// composed off screen for a 216 x 182 picture control and stretched onto it once;
// and the same on a palette display, where the base layer's adjusted palette is
// realised. Beside it the same layers composed with pixman in the same process
// (each picture decoded from its resource bytes, the key colour made transparent,
// laid over the base and the whole stretched once), and the ratio between the two.

#include <benchmark/benchmark.h>
#include <pixman.h>

#include <cstring>
#include <string>
#include <vector>

#include "bench/ratio_reporter.h"

#include "core/settings/core_locks.h"
#include "core/settings/settings_context.h"
#include "core/store/message_texts.h"
#include "platform/machine.h"
#include "platform/spooler.h"
#include "platform/wingdi.h"
#include "tools/printer_install.h"
#include "platform/resources.h"
#include "ui64/preview/preview.h"
#include "ui64/preview/preview_bitmaps.h"
#include "ui64/preview/preview_colour.h"
#include "ui64/preview/preview_dib.h"
#include "ui64/preview/preview_layers.h"

namespace {

// A machine root for the whole run with a Lineo 520 installed, one context of it and
// the picture control.
struct BenchMachine {
    HANDLE printer = nullptr;
    SettingsContext* ctx = nullptr;
    HWND control = nullptr;

    BenchMachine() {
        QvexSetMachineRoot(std::string(QVEX_BINARY_DIR) + "/bench-preview-machine");
        CoreProcessAttach();
        InstallLineoPrinter(LineoModel::Lineo520, Brand::Vorna, u"");
        OpenPrinterW(DriverName(LineoModel::Lineo520, Brand::Vorna).c_str(), &printer, nullptr);
        ctx = CreateSettingsContextEx(printer, printer, nullptr, 0, kModeCommandBase, 0, nullptr);
        control = CreateWindowExW(0, u"STATIC", u"", WS_POPUP | WS_VISIBLE, 0, 0, 216, 182, nullptr, nullptr,
                                  nullptr, nullptr);
    }
};

BenchMachine& Machine() {
    static BenchMachine machine;
    return machine;
}

constexpr UINT kBase = 6001;
constexpr UINT kMarks[] = {6050u, 6061u, 6070u, 6080u, 6091u, 6100u, 6057u, 6065u};

void DrawPaperPreview(BenchMachine& m) {
    BeginPreviewComposition(m.ctx);
    DrawPreviewLayer(m.ctx, nullptr, nullptr, m.control, nullptr, kBase, kPreviewBaseLayer, FALSE);
    for (UINT mark : kMarks)
        DrawPreviewLayer(m.ctx, nullptr, nullptr, m.control, nullptr, mark, kPreviewTransparent, FALSE);
    EndPreviewComposition(m.ctx, m.control, nullptr);
}

// The packed DIB bytes of picture `id`, copied out of its resource; empty when missing.
std::vector<BYTE> DibBytes(BenchMachine& m, UINT id) {
    DWORD size = 0;
    HGLOBAL resource = FindPreviewBitmapResource(m.ctx, id, &size);
    if (resource == nullptr) return {};
    const auto* data = static_cast<const BYTE*>(LockResource(resource));
    std::vector<BYTE> bytes(data, data + size);
    FreeResource(resource);
    return bytes;
}

// Decodes an uncompressed DIB of 4 or 8 bits into a new pixman image, opaque
// (a8r8g8b8 with alpha 255) except, when `keyed`, the pixels of the key colour.
pixman_image_t* DecodeToPixman(const std::vector<BYTE>& bytes, bool keyed) {
    PreviewDib dib;
    if (!ReadPreviewDib(bytes.data(), bytes.size(), &dib) || dib.shape.compressed ||
        (dib.shape.bitCount != 4 && dib.shape.bitCount != 8))
        return nullptr;
    const LONG w = dib.shape.width, h = dib.shape.height;
    const DWORD entries = dib.shape.paletteBytes / 4;
    uint32_t colours[256];
    for (DWORD i = 0; i < entries; ++i) {
        const BYTE* e = dib.palette + 4 * i;
        colours[i] = 0xFF000000u | uint32_t(e[2]) << 16 | uint32_t(e[1]) << 8 | e[0];
    }
    if (keyed) {
        const uint32_t key = dib.shape.bitCount == 4
                                 ? colours[dib.bits[0] >> 4]
                                 : 0xFF000000u | (kPreviewKeyColour & 0xFF) << 16 | (kPreviewKeyColour & 0xFF00) |
                                       (kPreviewKeyColour >> 16 & 0xFF);
        for (DWORD i = 0; i < entries; ++i)
            if (colours[i] == key) colours[i] = 0;
    }
    pixman_image_t* image = pixman_image_create_bits(PIXMAN_a8r8g8b8, w, h, nullptr, 0);
    auto* out = reinterpret_cast<uint32_t*>(pixman_image_get_data(image));
    const int stride = pixman_image_get_stride(image) / 4;
    const size_t rowBytes = (size_t(w) * dib.shape.bitCount + 31) / 32 * 4;
    const bool bottomUp = dib.header.biHeight > 0;
    for (LONG y = 0; y < h; ++y) {
        const BYTE* row = dib.bits + rowBytes * size_t(bottomUp ? h - 1 - y : y);
        uint32_t* to = out + size_t(y) * stride;
        if (dib.shape.bitCount == 8) {
            for (LONG x = 0; x < w; ++x) to[x] = colours[row[x]];
        } else {
            for (LONG x = 0; x < w; ++x) to[x] = colours[(row[x / 2] >> (x % 2 ? 0 : 4)) & 0xF];
        }
    }
    return image;
}

// The same layers composed with pixman: the base decoded, each mark decoded with
// its key colour transparent and laid over it, the whole stretched (nearest pixel)
// onto a 216 x 182 target.
bool ComposeWithPixman(const std::vector<std::vector<BYTE>>& pictures, pixman_image_t* target) {
    pixman_image_t* base = DecodeToPixman(pictures[0], false);
    if (base == nullptr) return false;
    const int bw = pixman_image_get_width(base), bh = pixman_image_get_height(base);
    for (size_t i = 1; i < pictures.size(); ++i) {
        pixman_image_t* layer = DecodeToPixman(pictures[i], true);
        if (layer == nullptr) continue;
        pixman_image_composite32(PIXMAN_OP_OVER, layer, nullptr, base, 0, 0, 0, 0, 0, 0,
                                 pixman_image_get_width(layer), pixman_image_get_height(layer));
        pixman_image_unref(layer);
    }
    const int tw = pixman_image_get_width(target), th = pixman_image_get_height(target);
    pixman_transform_t scale;
    pixman_transform_init_scale(&scale, pixman_double_to_fixed(double(bw) / tw), pixman_double_to_fixed(double(bh) / th));
    pixman_image_set_transform(base, &scale);
    pixman_image_set_filter(base, PIXMAN_FILTER_NEAREST, nullptr, 0);
    pixman_image_composite32(PIXMAN_OP_SRC, base, nullptr, target, 0, 0, 0, 0, 0, 0, tw, th);
    pixman_image_unref(base);
    return true;
}

void PixmanComposition(benchmark::State& state) {
    BenchMachine& m = Machine();
    std::vector<std::vector<BYTE>> pictures;
    if (m.ctx != nullptr) {
        pictures.push_back(DibBytes(m, kBase));
        for (UINT mark : kMarks) pictures.push_back(DibBytes(m, mark));
    }
    pixman_image_t* target = pixman_image_create_bits(PIXMAN_x8r8g8b8, 216, 182, nullptr, 0);
    if (pictures.empty() || !ComposeWithPixman(pictures, target)) {
        pixman_image_unref(target);
        state.SkipWithError("no preview pictures");
        return;
    }
    for (auto _ : state) {
        ComposeWithPixman(pictures, target);
        benchmark::DoNotOptimize(pixman_image_get_data(target));
    }
    pixman_image_unref(target);
}
BENCHMARK(PixmanComposition)->Unit(benchmark::kMicrosecond);

void PaperPreview(benchmark::State& state) {
    BenchMachine& m = Machine();
    HBITMAP base = m.ctx == nullptr ? nullptr : LoadPreviewBitmap(m.ctx, 6001);
    if (base == nullptr) {
        state.SkipWithError("no preview pictures");
        return;
    }
    DeleteObject(base);
    for (auto _ : state) DrawPaperPreview(m);
}
BENCHMARK(PaperPreview)->Unit(benchmark::kMicrosecond);

void PaperPreviewOnPaletteDisplay(benchmark::State& state) {
    BenchMachine& m = Machine();
    QvexSetPaletteDisplay(TRUE);
    ForgetPreviewDisplayTest();
    GetPreviewState(m.ctx)->colourAdjust[1] = 60;
    for (auto _ : state) DrawPaperPreview(m);
    GetPreviewState(m.ctx)->colourAdjust[1] = 50;
    QvexSetPaletteDisplay(FALSE);
    ForgetPreviewDisplayTest();
}
BENCHMARK(PaperPreviewOnPaletteDisplay)->Unit(benchmark::kMicrosecond);

void PrintRatios(BenchMeans& m) {
    PrintRatio(m, "paper preview / the same layers composed with pixman", "PaperPreview", "PixmanComposition");
    PrintRatio(m, "paper preview on a palette display / pixman", "PaperPreviewOnPaletteDisplay", "PixmanComposition");
}

}  // namespace

int main(int argc, char** argv) {
    return RunWithRatios(argc, argv, PrintRatios);
}
