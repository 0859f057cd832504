// Blocks below 2 GB for the records whose address the driver interface answers as a
// 32-bit result: a small pool of 64-KB chunks reserved at chosen low addresses with
// VirtualAlloc, each cut into slots of one record.
#pragma once

#include <cstdint>

#include "platform/wintypes.h"

// The slot size: one all-capabilities record. Slots start on 8-byte boundaries.
constexpr SIZE_T kLowBlockBytes = 1256;
// Chunks are asked for at the 64-KB steps of this window, lowest first, and a chunk
// is never placed elsewhere; the whole window lies below 2 GB, so an address from
// the pool is never negative as a 32-bit result.
constexpr uintptr_t kLowPoolFirstAddress = 0x50000000;
constexpr SIZE_T kLowPoolWindowBytes = 0x01000000;
constexpr SIZE_T kLowPoolChunkBytes = 0x10000;
// At most this many chunks are held at once.
constexpr int kLowPoolChunks = 16;

// A zero-filled block of kLowBlockBytes below 2 GB, or null when no slot is free and
// no chunk can be reserved.
void* TakeLowBlock();
// True when `block` is a block the pool handed out and that is still taken.
bool IsLiveLowBlock(const void* block);
// Gives a live block back and answers true; any other address answers false and
// nothing is done. A chunk none of whose blocks is taken is released, unless it is
// the one empty chunk the pool keeps for the next block.
bool GiveBackLowBlock(void* block);
// Releases the chunks no block is taken from (the one kept): before the library goes.
void ReleaseIdleLowChunks();
// Some block still taken, or null when none is.
void* AnyLiveLowBlock();
