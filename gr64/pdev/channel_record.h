// The output channel's record, which the device record holds in place: the chain of
// memory chunks the page's display-list records collect in, what is pending since the
// last flush, and the output side the chunks leave through. The job stream's output
// channel (gr64/stream/output_channel.h) works on it.
#pragma once

#include "platform/wintypes.h"

struct Pdev;

// Bytes in the data area of the channel's own first chunk; further chunks take the
// smallest multiple of this that holds the record that made them.
inline constexpr DWORD CHANNEL_CHUNK_BYTES = 10240;

// Header of a chunk; the data area follows it.
struct ChannelChunk {
    ChannelChunk* next;   // next chunk, or null
    BYTE* writePosition;  // where the next record goes
    BYTE* dataEnd;        // end of the data area
};
static_assert(sizeof(ChannelChunk) == 24);

// The output side's write entry: DrvSplWritePrinter of the output module, or the
// write entry of the filter interface.
using ChannelWriteFn = BOOL (*)(HANDLE job, LPVOID bytes, DWORD length, DWORD* written);

struct OutputChannel {
    HANDLE printer;                           // spooler handle given to DrvEnablePDEV
    Pdev* pdev;                               // owner: its pool, flags and page counter
    ChannelChunk firstChunk;                  // held in the channel itself...
    BYTE firstData[CHANNEL_CHUNK_BYTES];      // ...with its data area
    ChannelChunk* head;                       // first chunk of the list (always firstChunk)
    ChannelChunk* current;                    // chunk that receives the next record
    DWORD pending;                            // record bytes reserved since the last flush
    DWORD recordCount;                        // records reserved since the last flush
    HMODULE outputModule;                     // output module or filter plug-in, null before the document
    HANDLE job;                               // value of the output side's start of document
    ChannelWriteFn write;                     // null until the output side is open
};
