// Fuzz target: a model description of arbitrary bytes is read into a parse tree and
// compiled into a model image. Nothing in the file is trusted, so no input may
// crash, hang or leak, and every image the builder makes must pass the check that
// loaded cache files pass and be walkable by its readers.

#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "core/model/model_image_access.h"
#include "core/model/model_image_builder.h"
#include "core/model/model_image_check.h"
#include "core/model/model_parse_tree.h"
#include "core/model/model_reader.h"
#include "fuzz/fuzz_machine.h"
#include "fuzz/image_walk.h"
#include "platform/debug.h"
#include "platform/heap.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const WCHAR path[] = u"C:\\fuzz\\MODEL.QPD";
    if (!WriteFuzzInput(path, data, size)) return 0;
    QvexResetDebugOutput();  // the reader reports refused conditions; keep one input's only
    ModelImage* image = CompileModelImage(ParseModelDescription(path));
    if (image != nullptr) {
        if (!CheckModelImage(ImageBytes(image), image->header.totalSize)) std::abort();
        WalkModelImage(image);
        GlobalFree(image);
    }
    WCHAR version[15];
    ReadModelFileVersion(path, version);
    return 0;
}
