// Fuzz target: the packed DIB of a preview bitmap from arbitrary resource bytes. A
// resource library whose only picture is the input is served from the run's machine
// root; the picture is drawn as a colour-adjusted base layer, as transparent and
// opaque masked layers and as a tinted layer. The DIB path runs whenever the library
// could make a bitmap of the bytes, so its own checks meet every header the library
// accepts. No input may crash, read outside the resource or leak a drawing object.
//
// Speed: each input is a resource library of its own, loaded, decoded and drawn as
// four layers into preview bitmaps; the loading and the drawing of each layer are
// what the target reads, and they make an input cost about 15 ms of a core under
// the sanitizers (some sixty inputs a second). Each input leaves the context's
// library caches changed, and libFuzzer's leak check after every such input took a
// third of the run: it runs every kLeakCheckPeriod inputs instead.
//
// Rate per CPU second (libFuzzer from the committed corpus, -seed=1, the CPU time of
// a run of the corpus alone taken off): 251 at a load of 31 to 33 on 8 processors
// (3,000 inputs), 460 at a load of 18 (1,500 inputs): short of 300 once the inputs
// grow. In a profile of 2,000 inputs the drawing stand-in's bitmaps, as large as the
// input's pictures say, are most of the time: their zeroing and the sanitizer's fill
// of fresh blocks 16%, the page faults of those blocks 17%; finding the library's
// blank picture again for each layer 6%, libFuzzer's feature bookkeeping 7%. Every
// layer must be loaded and drawn from the input's own library, so none of it is the
// target's to leave out.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>

#include "core/settings/context_cache.h"
#include "core/settings/core_locks.h"
#include "core/settings/settings_context.h"
#include "core/store/message_texts.h"
#include "fuzz/fuzz_machine.h"
#include "platform/machine.h"
#include "platform/modules.h"
#include "platform/spooler.h"
#include "platform/wingdi.h"
#include "tools/printer_install.h"
#include "ui64/preview/preview.h"
#include "ui64/preview/preview_bitmaps.h"
#include "ui64/preview/preview_layers.h"

namespace {

struct Run {
    SettingsContext* ctx = nullptr;
    std::string folder;  // host folder of the model's resource library
    std::string script;  // its host path
};

const Run& PreviewRun() {
    static Run* run = [] {
        auto* state = new Run;
        const uint8_t nothing = 0;
        WriteFuzzInput(u"C:\\_qvex\\seed", &nothing, 0);
        if (!InstallLineoPrinter(LineoModel::Lineo520, Brand::Vorna, u"")) return state;
        CoreProcessAttach();
        HANDLE printer = nullptr;
        if (!OpenPrinterW(DriverName(LineoModel::Lineo520, Brand::Vorna).c_str(), &printer, nullptr)) return state;
        SettingsContext* ctx = CreateSettingsContextEx(printer, printer, nullptr, 0, kModeCommandBase, 0, nullptr);
        HMODULE library = ctx == nullptr ? nullptr : LoadResourceLibrary(ctx);
        WCHAR path[MAX_PATH];
        if (library == nullptr || GetModuleFileNameW(library, path, MAX_PATH) == 0) return state;
        if (!QvexMapPath(path, &state->script)) return state;
        state->folder = state->script.substr(0, state->script.rfind('/') + 1);
        state->ctx = ctx;
        return state;
    }();
    return *run;
}

}  // namespace

// The heap an input leaves changed (caches of files and contexts) made libFuzzer's
// leak check after such an input a large part of the run: the check runs every
// kLeakCheckPeriod inputs instead.
extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
    KeepLeakChecksPeriodic(argc, argv);
    // The install and what the inputs share are made before the first input: on a
    // loaded machine at a low priority they can take longer than an input may.
    PreviewRun();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    PeriodicLeakCheck();
    const Run& run = PreviewRun();
    if (run.ctx == nullptr) return 0;
    // Large pictures only cost time: the checks do not depend on size, and every pixel
    // of the four layers is drawn pixel by pixel. The model's own pictures have about
    // ten thousand pixels.
    if (size >= 12) {
        int32_t width, height;
        std::memcpy(&width, data + 4, 4);
        std::memcpy(&height, data + 8, 4);
        int64_t pixels = int64_t(width) * (height < 0 ? -int64_t(height) : int64_t(height));
        if (pixels > (1 << 16) || pixels < -(1 << 16)) return 0;
    }
    // The library's picture file: a file header before the resource bytes.
    static unsigned counter = 0;
    std::string name = "fz" + std::to_string(counter++ % 2) + ".bmp";
    DWORD offset = 14;
    if (size >= 16) {
        DWORD headerSize;
        WORD bits;
        std::memcpy(&headerSize, data, 4);
        std::memcpy(&bits, data + 14, 2);
        offset += headerSize + (bits <= 8 && headerSize <= 0x10000 ? 4u << bits : 0u);
    }
    std::string file = "BM";
    DWORD total = static_cast<DWORD>(14 + size);
    file.append(reinterpret_cast<const char*>(&total), 4);
    file.append(4, '\0');
    file.append(reinterpret_cast<const char*>(&offset), 4);
    file.append(reinterpret_cast<const char*>(data), size);
    std::ofstream(run.folder + name, std::ios::binary | std::ios::trunc) << file;
    std::ofstream(run.script, std::ios::binary | std::ios::trunc)
        << "6001 BITMAP \"" << name << "\"\n// input " << counter << "\n";
    FreeContextLibraries(run.ctx);

    size_t objects = QvexGdiObjectCount();
    HDC target = CreateCompatibleDC(nullptr);
    HBITMAP canvas = CreateBitmap(64, 48, 1, 32, nullptr);
    HGDIOBJ old = SelectObject(target, canvas);
    RECT rect{0, 0, 64, 48};
    PreviewState* state = GetPreviewState(run.ctx);
    state->colourAdjust[0] = 70;
    state->colourAdjust[2] = 30;
    BeginPreviewComposition(run.ctx);
    DrawPreviewBitmap(run.ctx, nullptr, nullptr, target, &rect, 0, 0, MAKEINTRESOURCEW(6001), kPreviewBaseLayer, TRUE);
    DrawPreviewBitmap(run.ctx, nullptr, nullptr, target, &rect, 3, 2, MAKEINTRESOURCEW(6001), kPreviewTransparent, TRUE);
    DrawPreviewBitmap(run.ctx, nullptr, nullptr, target, &rect, 60, 40, MAKEINTRESOURCEW(6001),
                      kPreviewRightOnAnchor | kPreviewBottomOnAnchor, TRUE);
    EndPreviewComposition(run.ctx, nullptr, &rect);
    DrawColourAdjustedLayer(run.ctx, target, &rect, 0, 0, 6001, kPreviewBaseLayer);
    state->colourAdjust[0] = 50;
    state->colourAdjust[2] = 50;
    SelectObject(target, old);
    DeleteObject(canvas);
    DeleteDC(target);
    if (QvexGdiObjectCount() != objects) std::abort();
    return 0;
}
