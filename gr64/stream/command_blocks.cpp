// Command blocks of the job stream: the expanded job-start, page-start and page-end
// command text, each framed as one block and handed to the output side in one piece
// once both passes of its expander have succeeded.

#include "gr64/stream/command_blocks.h"

#include <cstring>

#include "gr64/pdev/pdev.h"
#include "gr64/stream/command_templates.h"
#include "gr64/stream/output_channel.h"

BOOL WriteCommandBlock(OutputChannel* channel, SettingsContext* ctx, BYTE type, CommandExpander expander) {
    int length = 0;
    if (expander(ctx, 0, nullptr, &length) < 0 || length < 0) return FALSE;
    // The header, the text and the expander's closing zero byte, with room to spare.
    MemoryPool* pool = channel->pdev->pool;
    auto* block = static_cast<BYTE*>(PoolAlloc(pool, SIZE_T(length) + 12));
    if (block == nullptr) return FALSE;
    int written = 0;
    BOOL result = FALSE;
    if (expander(ctx, length, reinterpret_cast<char*>(block + sizeof(StreamBlockHeader)), &written) >= 0) {
        // The printer data may change between the passes (another process writes it), so
        // the text can come out shorter than measured: the block carries what was written,
        // never the pool's uncleared rest.
        if (written < 0) written = 0;
        if (written > length) written = length;
        StreamBlockHeader header{type, {0, 0, 0}, DWORD(written)};
        std::memcpy(block, &header, sizeof header);
        result = WriteOutput(channel, block, DWORD(written) + DWORD(sizeof header));
    }
    PoolFree(pool, block);
    return result;
}

BOOL WriteJobStartBlock(OutputChannel* channel, SettingsContext* ctx) {
    return WriteCommandBlock(channel, ctx, BLOCK_JOB_COMMANDS, ExpandJobStartCommands);
}

BOOL WritePageStartBlock(OutputChannel* channel, SettingsContext* ctx) {
    if (!WriteCommandBlock(channel, ctx, BLOCK_PAGE_COMMANDS, ExpandPageStartCommands)) return FALSE;
    StreamBlockHeader pageData{BLOCK_PAGE_DATA, {0, 0, 0}, 0};
    return WriteOutput(channel, &pageData, sizeof pageData);
}

BOOL WritePageEndBlock(OutputChannel* channel, SettingsContext* ctx) {
    return WriteCommandBlock(channel, ctx, BLOCK_PAGE_END_COMMANDS, ExpandPageEndCommands);
}
