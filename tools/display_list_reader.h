// The display-list half of the job-stream reader, which the block reader feeds
// each page's display-list blocks as they arrive.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "tools/job_stream_reader.h"

// Cuts one page's display-list bytes into records and checks each; records'
// offsets are within `list`. False with the fault and its offset in `list`.
bool ReadDisplayList(const std::vector<BYTE>& list, std::vector<DisplayListRecord>* records, size_t* faultAt,
                     std::string* fault);

// One page's display list read as its blocks arrive: each record is checked and
// handed on as soon as it is whole, and only the start of a record that goes on in
// the next block is kept, so a page costs no more than its largest record. Offsets
// given and answered are the stream's.
class DisplayListWalker {
public:
    using Take = std::function<void(DisplayListRecord&&)>;

    // `keepBytes` false: the records handed on carry their decoded fields but not
    // their bytes, for a reader that keeps no record (a large image is then not
    // copied to be thrown away).
    explicit DisplayListWalker(bool keepBytes = true) : keepBytes_(keepBytes) {}

    // Reads the records `bytes` (the list's next `size` bytes, the first at stream
    // offset `offset`) finish. False with the fault and the offset of its record.
    bool Add(const BYTE* bytes, size_t size, size_t offset, const Take& take, size_t* faultAt, std::string* fault);
    // The list's end, at stream offset `endOffset`: a record still cut short is a
    // fault at its offset; a page without records or without DL_PAGE_END one at
    // `endOffset`.
    bool End(size_t endOffset, const Take& take, size_t* faultAt, std::string* fault);

private:
    enum class Step { Record, NeedMore, Fault };
    Step Next(const BYTE* b, size_t left, bool final, DisplayListRecord* record, std::string* fault);
    bool Walk(const BYTE* bytes, size_t size, size_t offset, bool final, const Take& take, size_t* faultAt,
              std::string* fault);

    std::vector<BYTE> pending_;  // the start of a record not whole yet
    size_t pendingOffset_ = 0;   // its offset in the stream
    size_t count_ = 0;
    BYTE lastOpcode_ = 0;
    bool keepBytes_ = true;
};

// The same check on a whole list, handing each record to `take` as it is read
// instead of keeping it.
bool WalkDisplayList(const BYTE* list, size_t size, const std::function<void(DisplayListRecord&&)>& take,
                     size_t* faultAt, std::string* fault);

// "0x1F".
std::string HexByte(BYTE value);
