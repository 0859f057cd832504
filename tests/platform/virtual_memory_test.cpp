// Memory at a chosen address: a block where the caller asks, low enough for a
// 32-bit address, refused where the range is in use and free again after release.

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>

#include "platform/virtual_memory.h"

namespace {

TEST(VirtualMemory, BlockAtAChosenAddressIsRefusedWhileInUseAndFreeAfterRelease) {
    // Low in the address space, away from where the host maps programs and heaps.
    const uintptr_t asked = 0x2345ABCD;
    const uintptr_t start = 0x23450000;
    void* block = VirtualAlloc(reinterpret_cast<LPVOID>(asked), 100000, MEM_RESERVE | MEM_COMMIT, PAGE_READWRITE);
    ASSERT_EQ(reinterpret_cast<uintptr_t>(block), start) << GetLastError();
    EXPECT_LT(reinterpret_cast<uintptr_t>(block), uintptr_t{1} << 31);
    auto* bytes = static_cast<unsigned char*>(block);
    const size_t covered = asked - start + 100000;
    EXPECT_EQ(bytes[0], 0);
    EXPECT_EQ(bytes[covered - 1], 0);
    std::memset(bytes, 0x5A, covered);
    EXPECT_EQ(bytes[covered - 1], 0x5A);

    // Any overlap is refused, from the start or from inside the block.
    for (uintptr_t other : {start, start + 0x10000, start - 0x10000}) {
        SetLastError(ERROR_SUCCESS);
        EXPECT_EQ(VirtualAlloc(reinterpret_cast<LPVOID>(other), 0x20000, MEM_RESERVE | MEM_COMMIT, PAGE_READWRITE),
                  nullptr)
            << std::hex << other;
        EXPECT_EQ(GetLastError(), DWORD(ERROR_INVALID_ADDRESS));
    }

    EXPECT_FALSE(VirtualFree(bytes + 0x10000, 0, MEM_RELEASE));
    EXPECT_EQ(GetLastError(), DWORD(ERROR_INVALID_ADDRESS));
    EXPECT_FALSE(VirtualFree(block, 100000, MEM_RELEASE));
    EXPECT_EQ(GetLastError(), DWORD(ERROR_INVALID_PARAMETER));
    ASSERT_TRUE(VirtualFree(block, 0, MEM_RELEASE));

    void* again = VirtualAlloc(reinterpret_cast<LPVOID>(start), 0x20000, MEM_RESERVE | MEM_COMMIT, PAGE_READWRITE);
    EXPECT_EQ(again, block);
    EXPECT_EQ(static_cast<unsigned char*>(again)[0], 0);  // fresh memory, not the old bytes
    EXPECT_TRUE(VirtualFree(again, 0, MEM_RELEASE));
}

}  // namespace
