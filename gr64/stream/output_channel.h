// Output channel of a device context: the display-list records of a page collect in
// memory chunks inside the PDEV (the channel's record, gr64/pdev/channel_record.h) and
// leave as framed blocks of the job stream through the output module's (or output
// filter's) write function.
#pragma once

#include <cstddef>

#include "gr64/pdev/channel_record.h"
#include "platform/wintypes.h"

// Pending record bytes above which a new chunk is preceded by a flush.
inline constexpr DWORD CHANNEL_FLUSH_THRESHOLD = 1048576;
// Largest piece handed to the output side's write function in one call.
inline constexpr DWORD OUTPUT_PIECE_BYTES = 4096;

// Block types of the job stream.
enum : BYTE {
    BLOCK_PAGE_DATA = 0xF0,          // no payload; follows every page-start command block
    BLOCK_PAGE_END_COMMANDS = 0xF1,  // expanded page-end command text
    BLOCK_JOB_COMMANDS = 0xF3,       // job-start command text, the job-name or the notification line
    BLOCK_PAGE_COMMANDS = 0xF4,      // expanded page-start command text
    BLOCK_DISPLAY_LIST = 0xF5,       // one chunk of display-list records; may be empty
    BLOCK_SETTINGS_RECORD = 0xF7,    // the whole settings record
};

// The frame before every block's payload. The reserved bytes are written as zero,
// so the header reads as the {32-bit type, 32-bit length} pair as well.
#pragma pack(push, 1)
struct StreamBlockHeader {
    BYTE type;
    BYTE reserved[3];
    DWORD length;  // payload bytes, header not included
};
#pragma pack(pop)
static_assert(sizeof(StreamBlockHeader) == 8);
static_assert(offsetof(StreamBlockHeader, length) == 4);

struct SettingsContext;

// An expander of command templates: with capacity 0 and no buffer it answers the text
// length; otherwise it writes the text; a negative answer is a failure.
using CommandExpander = int (*)(SettingsContext* ctx, int capacity, char* buffer, int* length);

// Answers the address of `n` bytes for one record in the current chunk (a new chunk
// when it does not fit), or null when memory is short or a needed flush failed.
BYTE* AppendRecord(OutputChannel* channel, DWORD n);
// Sets the current chunk's write position back to `end`, rounded up to 4 bytes; the
// pending count keeps the bytes first reserved.
void TrimLastRecord(OutputChannel* channel, BYTE* end);
// Writes every pending chunk as a display-list block and empties the channel.
BOOL FlushChannel(OutputChannel* channel);
// Makes the first chunk the only, empty one; nothing pending.
void ResetChannel(OutputChannel* channel);
// Gives back every chunk after the first to the PDEV's pool.
void FreeChunks(OutputChannel* channel);
// Writes `n` bytes through the output side in pieces of at most 4,096 bytes. A short
// or failed write marks the job failed; a failed job writes nothing more.
BOOL WriteOutput(OutputChannel* channel, const void* bytes, DWORD n);
// Writes each chunk as a display-list block.
BOOL WriteDisplayListBlocks(OutputChannel* channel);
