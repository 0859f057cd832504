// The display-list half of the job-stream reader, which the block reader calls
// once per page.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "tools/job_stream_reader.h"

// Cuts one page's display-list bytes into records and checks each; records'
// offsets are within `list`. False with the fault and its offset in `list`.
bool ReadDisplayList(const std::vector<BYTE>& list, std::vector<DisplayListRecord>* records, size_t* faultAt,
                     std::string* fault);

// The same check, handing each record to `take` as it is read instead of keeping it.
bool WalkDisplayList(const BYTE* list, size_t size, const std::function<void(DisplayListRecord&&)>& take,
                     size_t* faultAt, std::string* fault);

// "0x1F".
std::string HexByte(BYTE value);
