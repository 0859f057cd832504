// Output channel: display-list records are reserved in place in memory chunks of the
// PDEV, leave as display-list blocks when the channel is flushed, and every byte of
// the job reaches the output side's write function in pieces of at most 4,096 bytes.

#include "gr64/stream/output_channel.h"

#include <cstring>

#include "gr64/pdev/pdev.h"

namespace {

// Data bytes of a chunk made for a request of `n` bytes (n >= 1): the smallest
// multiple of the first chunk's size that holds it.
SIZE_T ChunkBytesFor(SIZE_T n) {
    return (n - 1) / CHANNEL_CHUNK_BYTES * CHANNEL_CHUNK_BYTES + CHANNEL_CHUNK_BYTES;
}

BYTE* ChunkData(ChannelChunk* chunk) {
    return reinterpret_cast<BYTE*>(chunk + 1);
}

}  // namespace

BYTE* AppendRecord(OutputChannel* channel, DWORD n) {
    if (n == 0) return nullptr;  // no record is empty
    ChannelChunk* current = channel->current;
    // A record must leave at least one byte of its chunk free.
    if (SIZE_T(current->dataEnd - current->writePosition) <= n) {
        SIZE_T bytes = ChunkBytesFor(n);
        if (channel->pending > CHANNEL_FLUSH_THRESHOLD && !FlushChannel(channel)) return nullptr;
        auto* chunk = static_cast<ChannelChunk*>(PoolAlloc(channel->pdev->pool, sizeof(ChannelChunk) + bytes));
        if (chunk == nullptr) return nullptr;
        chunk->next = nullptr;
        chunk->writePosition = ChunkData(chunk);
        chunk->dataEnd = chunk->writePosition + bytes;
        // After a flush the current chunk is the emptied first chunk.
        channel->current->next = chunk;
        channel->current = chunk;
        current = chunk;
    }
    BYTE* record = current->writePosition;
    current->writePosition += n;
    channel->pending += n;
    channel->recordCount += 1;
    return record;
}

void TrimLastRecord(OutputChannel* channel, BYTE* end) {
    ChannelChunk* current = channel->current;
    BYTE* data = ChunkData(current);
    // Only a place inside what the current chunk holds can be a record's end.
    if (end < data || end > current->writePosition) return;
    SIZE_T used = SIZE_T(end - data);
    used = (used + 3) & ~SIZE_T(3);
    current->writePosition = data + used;
}

void ResetChannel(OutputChannel* channel) {
    channel->firstChunk.next = nullptr;
    channel->firstChunk.writePosition = channel->firstData;
    channel->firstChunk.dataEnd = channel->firstData + CHANNEL_CHUNK_BYTES;
    channel->head = &channel->firstChunk;
    channel->current = &channel->firstChunk;
    channel->pending = 0;
    channel->recordCount = 0;
}

void FreeChunks(OutputChannel* channel) {
    ChannelChunk* chunk = channel->firstChunk.next;
    channel->firstChunk.next = nullptr;
    while (chunk != nullptr) {
        ChannelChunk* next = chunk->next;
        PoolFree(channel->pdev->pool, chunk);
        chunk = next;
    }
}

BOOL WriteOutput(OutputChannel* channel, const void* bytes, DWORD n) {
    Pdev* pdev = channel->pdev;
    // After a failed write the stream the output side holds is already broken.
    if ((pdev->flags & PDEV_JOB_FAILED) != 0) return FALSE;
    const BYTE* at = static_cast<const BYTE*>(bytes);
    while (n > 0) {
        DWORD piece = n < OUTPUT_PIECE_BYTES ? n : OUTPUT_PIECE_BYTES;
        if (channel->outputModule != nullptr && channel->write != nullptr) {
            DWORD written = 0;
            if (!channel->write(channel->job, const_cast<BYTE*>(at), piece, &written) || written != piece) {
                pdev->flags |= PDEV_JOB_FAILED;
                return FALSE;
            }
        }
        at += piece;
        n -= piece;
    }
    return TRUE;
}

BOOL WriteDisplayListBlocks(OutputChannel* channel) {
    Pdev* pdev = channel->pdev;
    // PageWeaver mode: the first page's records are discarded.
    if ((pdev->pageWeaver & 1) != 0 && pdev->pageCounter == 1) return TRUE;
    for (ChannelChunk* chunk = channel->head; chunk != nullptr; chunk = chunk->next) {
        DWORD length = DWORD(chunk->writePosition - ChunkData(chunk));
        StreamBlockHeader header{BLOCK_DISPLAY_LIST, {0, 0, 0}, length};
        if (!WriteOutput(channel, &header, sizeof header)) return FALSE;
        if (!WriteOutput(channel, ChunkData(chunk), length)) return FALSE;
    }
    return TRUE;
}

BOOL FlushChannel(OutputChannel* channel) {
    if (channel->pending == 0) return TRUE;
    BOOL written = WriteDisplayListBlocks(channel);
    FreeChunks(channel);
    ResetChannel(channel);
    return written;
}
