// Fuzz target: the job-stream reader fed a piece at a time, as the host program
// feeds it a saved stream. Byte 0 holds the piece size (1 to 256, or 0: the sizes
// come from a second reading of the stream's own bytes, so that pieces cut headers,
// records and command lines at every kind of place); the rest is the stream. Every
// split must read as the whole stream does, in either detail: the same result, the
// same fault at the same offset, the same summary, the same records at the same
// offsets. A reader told of fewer bytes than it is fed refuses the surplus.
//
// Speed: two reads of the input per split, each linear in its size.
//
// Rate per CPU second (libFuzzer from the committed corpus, -seed=1, 6,000 inputs,
// the CPU time of a run of the corpus alone taken off): 732 at a load of 22 to 23 on
// 8 processors.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "tools/job_stream_reader.h"

namespace {

// Feeds `size` bytes in pieces: every piece `piece` bytes, or with `piece` 0 each
// piece as long as the stream's byte at its start says (1 to 64).
bool ReadInPieces(const uint8_t* data, size_t size, size_t piece, JobStream* out, JobStreamDetail detail) {
    JobStreamReader reader(size, out, detail);
    for (size_t at = 0; at < size;) {
        const size_t n = std::min(piece != 0 ? piece : size_t(data[at] % 64) + 1, size - at);
        reader.Feed(data + at, n);
        at += n;
    }
    return reader.Finish();
}

bool SameRecords(const JobStream& a, const JobStream& b) {
    if (a.pages.size() != b.pages.size() || a.lines.size() != b.lines.size()) return false;
    for (size_t p = 0; p < a.pages.size(); ++p) {
        const StreamPage& x = a.pages[p];
        const StreamPage& y = b.pages[p];
        if (x.records.size() != y.records.size() || x.commands != y.commands || x.paper != y.paper) return false;
        for (size_t r = 0; r < x.records.size(); ++r)
            if (x.records[r].offset != y.records[r].offset || x.records[r].bytes != y.records[r].bytes) return false;
    }
    for (size_t i = 0; i < a.lines.size(); ++i)
        if (a.lines[i].text != b.lines[i].text || a.lines[i].offset != b.lines[i].offset) return false;
    return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 1) return 0;
    const size_t piece = data[0];
    const uint8_t* stream = data + 1;
    const size_t length = size - 1;

    JobStream whole;
    const bool ok = ReadJobStream(stream, length, &whole);
    const std::string summary = SummarizeJobStream(whole);
    for (JobStreamDetail detail : {JobStreamDetail::Full, JobStreamDetail::Summary}) {
        JobStream split;
        if (ReadInPieces(stream, length, piece, &split, detail) != ok) std::abort();
        if (split.error != whole.error || split.errorOffset != whole.errorOffset) std::abort();
        if (SummarizeJobStream(split) != summary) std::abort();
        if (detail == JobStreamDetail::Full && !SameRecords(split, whole)) std::abort();
    }

    // More bytes than the stream's size: refused, never read.
    if (length > 0) {
        JobStream shorter;
        JobStreamReader reader(length - 1, &shorter);
        if (reader.Feed(stream, length) || shorter.ok || shorter.errorOffset > length) std::abort();
    }
    return 0;
}
