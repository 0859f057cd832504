// Fuzz target: path records and glyph outlines of paths whose batches, flags,
// points and curve count come from the input, as an application's coordinates reach
// the engine. Nothing may be written outside the record's reservation or the
// caller's buffer, and every record left in the channel must check with the reader.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>

#include "gr64/render/drawing_records.h"
#include "gr64/render/path_records.h"
#include "gr64/stream/command_blocks.h"
#include "gr64/stream/display_list_records.h"
#include "platform/eng_objects.h"
#include "tests/support/pdev_stream_fixture.h"
#include "tools/job_stream_reader.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 3 || size > 65536) return 0;
    DWORD mode = data[0] % 6;
    ULONG curves = ULONG(data[1] | data[2] << 8);
    PATHOBJ* path = QvexCreatePath(0);
    size_t at = 3;
    while (at + 2 <= size) {
        FLONG flags = data[at] & 0x1F;
        ULONG count = data[at + 1] % 16;
        at += 2;
        if (at + count * sizeof(POINTFIX) > size) count = ULONG((size - at) / sizeof(POINTFIX));
        POINTFIX points[16];
        std::memcpy(points, data + at, count * sizeof(POINTFIX));
        at += count * sizeof(POINTFIX);
        QvexPathAddBatch(path, flags, points, count);
    }
    // The curve count is the engine's word; the input may make it wrong.
    if (curves < 4096) path->cCurves = curves;

    StreamRecorder recorder;
    Pdev* pdev = CreateStreamPdev(&recorder);
    if (pdev == nullptr) std::abort();
    OutputChannel* channel = &pdev->channel;
    if (!WriteJobStartBlock(channel, nullptr) || !WritePageStartBlock(channel, nullptr) ||
        WritePageSetupRecord(channel, 4800, 6600, 600, 600) == nullptr)
        std::abort();
    EmitPathRecord(pdev, path, mode);

    // Exactly the bytes a caller gives, so that the sanitizer sees a write past them.
    SIZE_T bytes = PathBufferBytes(path);
    std::unique_ptr<BYTE[]> buffer(new BYTE[bytes]);
    BOOL closed;
    DWORD used = EncodePathToBuffer(pdev, path, &closed, buffer.get(), 16, -16);
    if (used > bytes || used % 4 != 0) std::abort();

    if (WritePageEndRecord(channel) == nullptr || !FlushChannel(channel) || !WritePageEndBlock(channel, nullptr))
        std::abort();
    JobStream stream;
    if (!ReadJobStream(recorder.bytes.data(), recorder.bytes.size(), &stream)) std::abort();
    DestroyStreamPdev(pdev);
    QvexResetEngine();
    return 0;
}
