// How long the basic page's paper preview takes to draw with a watermark over the
// paper: a tiled text watermark rotated by 30 degrees, and a tiled picture
// watermark read from a ".bmp" file, each composed for the 108 x 91 preview.

#include <benchmark/benchmark.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>

#include "core/model/node_queries.h"
#include "core/settings/companion_tables.h"
#include "core/settings/control_fields.h"
#include "core/settings/core_locks.h"
#include "core/settings/field_access.h"
#include "core/settings/field_catalogue.h"
#include "core/settings/setting_id_names.h"
#include "core/settings/settings_context.h"
#include "core/settings/table_fixups.h"
#include "platform/files.h"
#include "platform/machine.h"
#include "platform/spooler.h"
#include "platform/wingdi.h"
#include "tools/printer_install.h"
#include "ui64/preview/value_pictures.h"

namespace {

// A 64 x 32 8-bit ".bmp" of two colours in stripes.
std::string StripedBmp() {
    const LONG width = 64, height = 32;
    // Room for the 14-byte file header, left zero until the palette and pixels are in and the
    // offsets are known.
    std::string out(14, '\0');
    BITMAPINFOHEADER info{};
    info.biSize = 40;
    info.biWidth = width;
    info.biHeight = height;
    info.biPlanes = 1;
    info.biBitCount = 8;
    // Rows of an 8-bit bitmap are padded to 4 bytes; 64 is a multiple of 4, so width times height,
    // 2048, is the whole size. Another width could need padding here and in the pixel loop.
    info.biSizeImage = width * height;
    out.append(reinterpret_cast<const char*>(&info), sizeof(info));
    for (int i = 0; i < 256; ++i) {
        // Palette entries are stored blue, green, red, zero: entry 1 is a blue, every other entry
        // white.
        const BYTE quad[4] = {static_cast<BYTE>(i == 1 ? 200 : 255), static_cast<BYTE>(i == 1 ? 60 : 255),
                              static_cast<BYTE>(i == 1 ? 60 : 255), 0};
        out.append(reinterpret_cast<const char*>(quad), 4);
    }
    // The pixels start after header, info and palette: 14 + 40 + 256 * 4 = 1078.
    const DWORD offset = static_cast<DWORD>(out.size());
    // The index flips every 8 pixels both ways: (0, 0) gives 0, (8, 0) gives 1 and (8, 8) gives 0
    // again.
    for (LONG y = 0; y < height; ++y)
        for (LONG x = 0; x < width; ++x) out.push_back(static_cast<char>((x / 8 + y / 8) % 2));
    out[0] = 'B';
    out[1] = 'M';
    const DWORD size = static_cast<DWORD>(out.size());
    // File size at byte 2 and pixel offset at byte 10, copied in the host's byte order, which must
    // be little-endian as the format is.
    std::memcpy(&out[2], &size, 4);
    std::memcpy(&out[10], &offset, 4);
    return out;
}

// A machine root for the whole run with a Lineo 520 installed, one context of it and
// the basic page's paper preview bound to its picture item.
struct BenchMachine {
    HANDLE printer = nullptr;
    SettingsContext* ctx = nullptr;
    HWND window = nullptr;
    // Stays null when the context or the control could not be had; both benchmarks test it before
    // they draw.
    DialogControlRow* preview = nullptr;

    BenchMachine() {
        // The root comes first, so that the installation and everything after it work under this
        // benchmark's own directory.
        QvexSetMachineRoot(std::string(QVEX_BINARY_DIR) + "/bench-overlays-machine");
        CoreProcessAttach();
        InstallLineoPrinter(LineoModel::Lineo520, Brand::Vorna, u"");
        OpenPrinterW(DriverName(LineoModel::Lineo520, Brand::Vorna).c_str(), &printer, nullptr);
        ctx = CreateSettingsContextEx(printer, printer, nullptr, 0, kModeInterfaceLibrary, 0, nullptr);
        if (ctx == nullptr) return;
        FixUpContextTables(ctx);
        preview = FindControlById(ctx, FindDialogPage(ctx, 1002), 2039);
        window = CreateWindowExW(0, u"STATIC", u"", WS_POPUP | WS_VISIBLE, 0, 0, 108, 91, nullptr, nullptr, nullptr,
                                 nullptr);
        if (preview == nullptr) return;
        SetControlItemNode(preview, FindSettingItemNode(ctx, preview->symbolKey));
        SetControlWindow(preview, window);
        // 4800 / 600 = 8 and 6600 / 600 = 11, so the sheet is 8 x 11 at that resolution.
        SetFieldValue(ctx, kId_qdmDstPaperWidthDot, 4800);
        SetFieldValue(ctx, kId_qdmDstPaperLengthDot, 6600);
        SetFieldValue(ctx, kId_qdmDstResolutionW, 600);
        // Watermark settings common to both benchmarks; the kind and its own fields are set by
        // each before its loop.
        SetFieldValue(ctx, kId_qdmFuncSelectWaterMark, 1);
        SetFieldValue(ctx, kId_wdmWmPosiTile, 1);
        SetFieldValue(ctx, kId_wdmWmDensity, 60);
        SetFieldValue(ctx, kId_wdmWmColor, 3);
        std::string host;
        if (QvexMapPath(u"C:\\bench\\mark.bmp", &host)) {
            // An output stream creates no directories, so the parent must exist first. The
            // temporary stream closes at the end of its statement, leaving the file complete
            // before a benchmark runs.
            std::filesystem::create_directories(std::filesystem::path(host).parent_path());
            std::ofstream(host, std::ios::binary) << StripedBmp();
        }
    }
    void SetText(WORD id, const WCHAR* text) { SetFieldText(ctx, FindFieldDescriptor(ctx, id), text); }
};

// Built on the first call and shared by both benchmarks, so a field set by one keeps its value for
// the next.
BenchMachine& Machine() {
    static BenchMachine machine;
    return machine;
}

void PaperPreviewWithTextWatermark(benchmark::State& state) {
    BenchMachine& m = Machine();
    if (m.preview == nullptr || GetControlItemNode(m.preview) == 0) {
        state.SkipWithError("no paper preview");
        return;
    }
    // Kind 1 goes with the text fields below. All are set ahead of the loop, so only the
    // composition is timed.
    SetFieldValue(m.ctx, kId_qdmWmKind, 1);
    m.SetText(kId_wdmWmChar, u"CONFIDENTIAL");
    m.SetText(kId_wdmWmFontName, u"Arial");
    SetFieldValue(m.ctx, kId_wdmWmFontPoint, 48);
    SetFieldValue(m.ctx, kId_wdmWmAngle, 30);
    SetFieldValue(m.ctx, kId_wdmWmEffect, 1);
    for (auto _ : state) ComposeValuePicture(m.ctx, nullptr, m.preview, nullptr, nullptr);
}
BENCHMARK(PaperPreviewWithTextWatermark)->Unit(benchmark::kMicrosecond);

void PaperPreviewWithPictureWatermark(benchmark::State& state) {
    BenchMachine& m = Machine();
    if (m.preview == nullptr || GetControlItemNode(m.preview) == 0) {
        state.SkipWithError("no paper preview");
        return;
    }
    SetFieldValue(m.ctx, kId_qdmWmKind, 2);
    // The same path the constructor writes the striped bitmap to; the two must change together.
    m.SetText(kId_wdmWmImage, u"C:\\bench\\mark.bmp");
    SetFieldValue(m.ctx, kId_wdmWmFontScale, 100);
    for (auto _ : state) ComposeValuePicture(m.ctx, nullptr, m.preview, nullptr, nullptr);
}
BENCHMARK(PaperPreviewWithPictureWatermark)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
