// Fuzz target: glyph compression on arbitrary bitmap bytes into a buffer whose size
// the input's first two bytes give. It must never write past the buffer, and what
// it encodes must decode, through the job-stream reader, to the bitmap again.
//
// Rate per CPU second (libFuzzer from the committed corpus, -seed=1, 20,000 inputs,
// the CPU time of a run of the corpus alone taken off): 7,270 at a load of 22 on 8
// processors.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <vector>

#include "gr64/stream/display_list_records.h"
#include "gr64/stream/glyph_compression.h"
#include "tools/job_stream_reader.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 2 || size > (1u << 20)) return 0;
    DWORD capacity = DWORD(data[0] | data[1] << 8);
    const BYTE* bits = data + 2;
    DWORD length = DWORD(size - 2);
    // Exactly `capacity` bytes, so that the sanitizer sees any byte written past it.
    std::unique_ptr<BYTE[]> out(new BYTE[capacity == 0 ? 1 : capacity]);
    int encoded = CompressGlyphBits(bits, length, capacity == 0 ? nullptr : out.get(), capacity);
    if (encoded < 0) return 0;
    if (DWORD(encoded) > capacity || encoded > 65535) std::abort();
    // Rows of one byte: the decoder fills the zero tail the encoder left out.
    std::vector<BYTE> decoded;
    if (!DecompressGlyphBits(out.get(), size_t(encoded), 8, int64_t(length), &decoded)) std::abort();
    if (decoded != std::vector<BYTE>(bits, bits + length)) std::abort();
    return 0;
}
