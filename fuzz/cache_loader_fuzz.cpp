// Fuzz target: arbitrary bytes as the cache file beside a model description, loaded
// through the cache reader and its check. A cache file is outside input, so whatever
// it holds, an image the reader accepts must be walkable by its readers without
// leaving the block. Unless byte 36 (a reserved header byte) is set, the input's size
// field is made to match its length and the description's source record is put
// after it, so that the image check itself is what gets fuzzed.

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

#include "core/model/model_image_access.h"
#include "core/model/model_image_cache.h"
#include "fuzz/fuzz_machine.h"
#include "fuzz/image_walk.h"
#include "platform/heap.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const WCHAR model[] = u"C:\\fuzz\\MODEL.QPD";
    const WCHAR cache[] = u"C:\\fuzz\\MODEL.BCS";
    static const bool described = [&] {
        const char text[] = "*FileVersion: 7.99\n";
        return WriteFuzzInput(model, reinterpret_cast<const uint8_t*>(text), sizeof(text) - 1);
    }();
    if (!described) return 0;
    static ModelImageSource source{};
    static const bool sourced = DescribeModelSource(model, &source);
    std::vector<uint8_t> bytes(data, data + size);
    if (size >= 40 && bytes[36] == 0 && sourced) {
        auto length = static_cast<uint32_t>(size);
        std::memcpy(bytes.data() + 32, &length, sizeof(length));
        const auto* record = reinterpret_cast<const uint8_t*>(&source);
        bytes.insert(bytes.end(), record, record + sizeof(source));
    }
    if (!WriteFuzzInput(cache, bytes.data(), bytes.size())) return 0;
    if (ModelImage* image = ReadCacheFile(model)) {
        WalkModelImage(image);
        GlobalFree(image);
    }
    return 0;
}
