// The display-list half of the job-stream reader, which the block reader calls
// once per page.
#pragma once

#include <string>
#include <vector>

#include "tools/job_stream_reader.h"

// Cuts one page's display-list bytes into records and checks each; records'
// offsets are within `list`. False with the fault and its offset in `list`.
bool ReadDisplayList(const std::vector<BYTE>& list, std::vector<DisplayListRecord>* records, size_t* faultAt,
                     std::string* fault);

// "0x1F".
std::string HexByte(BYTE value);
