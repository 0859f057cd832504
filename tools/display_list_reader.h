// The display-list half of the job-stream reader, which the block reader feeds
// each page's display-list blocks as they arrive.
#pragma once

#include <functional>
#include <memory>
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
    // `after`: how many bytes the stream can still hold after these, which bounds the
    // room kept for a record that goes on past them.
    bool Add(const BYTE* bytes, size_t size, size_t offset, const Take& take, size_t* faultAt, std::string* fault,
             size_t after = 0);
    // The list's end, at stream offset `endOffset`: a record still cut short is a
    // fault at its offset; a page without records or without DL_PAGE_END one at
    // `endOffset`.
    bool End(size_t endOffset, const Take& take, size_t* faultAt, std::string* fault);

private:
    enum class Step { Record, NeedMore, Fault };
    Step Next(const BYTE* b, size_t left, bool final, DisplayListRecord* record, std::string* fault);
    bool Walk(const BYTE* bytes, size_t size, size_t offset, bool final, const Take& take, size_t* faultAt,
              std::string* fault, size_t after);
    // Makes `pending_` hold the `n` bytes at `from` (which may lie in it) with room
    // for `room` bytes in all.
    void Hold(const BYTE* from, size_t n, size_t room);
    // Adds `n` bytes at the held bytes' end, making room when there is too little.
    void Append(const BYTE* from, size_t n);

    // The start of a record not whole yet: `pendingSize_` bytes of a block with room
    // for `pendingRoom_`. Its room is the record's size where its header tells it
    // (never more than the stream can still hold), so a large record is joined by
    // one copy of each piece into one block.
    std::unique_ptr<BYTE[]> pending_;
    size_t pendingSize_ = 0;
    size_t pendingRoom_ = 0;
    size_t pendingOffset_ = 0;   // its offset in the stream
    DisplayListRecord record_;   // the record being read, handed on when whole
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
