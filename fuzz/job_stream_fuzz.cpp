// Fuzz target: the job-stream reader on arbitrary bytes. What reaches it is what a
// driver wrote, damaged or not, so every input must give a decoded stream or the
// first fault with an offset inside the input, without reading outside it; the read
// for the summary only (what the host program's --read-stream does) must print what
// the full read prints.
//
// Rate per CPU second (libFuzzer from the committed corpus, -seed=1, 6,000 inputs,
// the CPU time of a run of the corpus alone taken off): 1,668 at a load of 23 on 8
// processors.

#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "tools/job_stream_reader.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    JobStream stream;
    bool ok = ReadJobStream(data, size, &stream);
    if (ok != stream.ok || (!ok && (stream.error.empty() || stream.errorOffset > size))) std::abort();
    for (const StreamPage& page : stream.pages)
        for (const DisplayListRecord& record : page.records)
            if (record.offset >= size || record.size % 4 != 0) std::abort();
    JobStream summary;
    if (ReadJobStream(data, size, &summary, JobStreamDetail::Summary) != ok) std::abort();
    if (!summary.blocks.empty() || SummarizeJobStream(summary) != SummarizeJobStream(stream)) std::abort();
    return 0;
}
