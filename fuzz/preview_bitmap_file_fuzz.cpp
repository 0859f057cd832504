// Fuzz target: a ".bmp" file the preview loads (a watermark picture, a file source)
// from arbitrary bytes. No input may crash, read outside the file or leak a handle;
// a loaded picture has the size its header gave, and a refused one reports none.
//
// Rate per CPU second (libFuzzer from the committed corpus, -seed=1, 6,000 inputs,
// the CPU time of a run of the corpus alone taken off): 2,495 at a load of 23 on 8
// processors.

#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "fuzz/fuzz_machine.h"
#include "platform/wingdi.h"
#include "ui64/preview/preview.h"
#include "ui64/preview/preview_bitmaps.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const char16_t path[] = u"C:\\pictures\\input.bmp";
    if (!WriteFuzzInput(path, data, size)) return 0;
    size_t objects = QvexGdiObjectCount();
    INT width = -1, height = -1;
    HBITMAP bitmap = LoadBitmapFile(path, &width, &height);
    if (bitmap != nullptr) {
        BITMAP info{};
        if (width <= 0 || height <= 0 || GetObjectW(bitmap, sizeof(info), &info) == 0 || info.bmWidth != width ||
            info.bmHeight != height)
            std::abort();
        DeleteObject(bitmap);
    } else if (width != 0 || height != 0) {
        std::abort();
    }
    if (QvexGdiObjectCount() != objects) std::abort();
    return 0;
}
