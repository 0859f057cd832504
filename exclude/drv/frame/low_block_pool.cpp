// The pool of blocks below 2 GB. A chunk keeps one bit per slot; a slot is zeroed when
// it is taken, so a record never shows what an earlier one held. A chunk goes back to
// the system once its last slot is given back, except one kept for the next record:
// a program that builds and frees one record at a time would otherwise map, fault in
// and unmap a chunk for every record.

#include "exclude/drv/frame/low_block_pool.h"

#include <cstring>

#include "platform/virtual_memory.h"

namespace {

constexpr int kSlotsPerChunk = static_cast<int>(kLowPoolChunkBytes / kLowBlockBytes);
static_assert(kLowBlockBytes % 8 == 0, "slots must stay 8-byte aligned");
static_assert(kSlotsPerChunk <= 64, "a chunk's slots are one 64-bit word of bits");
static_assert(kLowPoolFirstAddress % kLowPoolChunkBytes == 0);
static_assert(kLowPoolFirstAddress + kLowPoolWindowBytes <= 0x80000000u, "the window must lie below 2 GB");

struct Chunk {
    BYTE* base;      // null: no chunk in this entry
    uint64_t taken;  // bit n: slot n is handed out
};

Chunk gChunks[kLowPoolChunks] = {};

// Reserves a chunk at the first free step of the window; null when every step is in use.
BYTE* ReserveChunk() {
    for (uintptr_t at = kLowPoolFirstAddress; at < kLowPoolFirstAddress + kLowPoolWindowBytes;
         at += kLowPoolChunkBytes) {
        void* chunk = VirtualAlloc(reinterpret_cast<LPVOID>(at), kLowPoolChunkBytes, MEM_RESERVE | MEM_COMMIT,
                                   PAGE_READWRITE);
        if (chunk != nullptr) return static_cast<BYTE*>(chunk);
    }
    return nullptr;
}

// The chunk entry and slot of `block`, false unless it is the start of a taken slot.
bool FindTakenSlot(const void* block, Chunk** chunk, int* slot) {
    const auto address = reinterpret_cast<uintptr_t>(block);
    for (Chunk& entry : gChunks) {
        if (entry.base == nullptr) continue;
        const auto base = reinterpret_cast<uintptr_t>(entry.base);
        if (address < base || address >= base + kSlotsPerChunk * kLowBlockBytes) continue;
        if ((address - base) % kLowBlockBytes != 0) return false;
        const int index = static_cast<int>((address - base) / kLowBlockBytes);
        if ((entry.taken & (uint64_t{1} << index)) == 0) return false;
        *chunk = &entry;
        *slot = index;
        return true;
    }
    return false;
}

}  // namespace

void* TakeLowBlock() {
    Chunk* free = nullptr;
    for (Chunk& entry : gChunks) {
        if (entry.base == nullptr) {
            if (free == nullptr) free = &entry;
            continue;
        }
        for (int slot = 0; slot < kSlotsPerChunk; ++slot) {
            if ((entry.taken & (uint64_t{1} << slot)) != 0) continue;
            entry.taken |= uint64_t{1} << slot;
            BYTE* block = entry.base + slot * kLowBlockBytes;
            std::memset(block, 0, kLowBlockBytes);
            return block;
        }
    }
    if (free == nullptr) return nullptr;
    free->base = ReserveChunk();
    if (free->base == nullptr) return nullptr;
    free->taken = 1;  // a fresh chunk is zero-filled already
    return free->base;
}

bool IsLiveLowBlock(const void* block) {
    Chunk* chunk = nullptr;
    int slot = 0;
    return FindTakenSlot(block, &chunk, &slot);
}

bool GiveBackLowBlock(void* block) {
    Chunk* chunk = nullptr;
    int slot = 0;
    if (!FindTakenSlot(block, &chunk, &slot)) return false;
    chunk->taken &= ~(uint64_t{1} << slot);
    if (chunk->taken == 0) {
        bool keptAlready = false;
        for (const Chunk& entry : gChunks)
            if (&entry != chunk && entry.base != nullptr && entry.taken == 0) keptAlready = true;
        if (keptAlready) {
            VirtualFree(chunk->base, 0, MEM_RELEASE);
            chunk->base = nullptr;
        }
    }
    return true;
}

void ReleaseIdleLowChunks() {
    for (Chunk& entry : gChunks) {
        if (entry.base == nullptr || entry.taken != 0) continue;
        VirtualFree(entry.base, 0, MEM_RELEASE);
        entry.base = nullptr;
    }
}

void* AnyLiveLowBlock() {
    for (const Chunk& entry : gChunks) {
        if (entry.base == nullptr || entry.taken == 0) continue;
        for (int slot = 0; slot < kSlotsPerChunk; ++slot)
            if ((entry.taken & (uint64_t{1} << slot)) != 0) return entry.base + slot * kLowBlockBytes;
    }
    return nullptr;
}
