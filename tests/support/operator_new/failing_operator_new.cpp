// The test programs' operator new and delete: while a test has QvexCountOperatorNew
// on, each new counts against the platform heap's armed allocation failure
// (QvexFailNthAllocation), so a failure-injection loop also fails the driver's
// standard containers and runs its bad_alloc branches.
// Linked into every test program (not into the test-support archive, whose members
// are only taken when something names them). The blocks come from malloc, so every
// delete here goes back to free.

#include <cstdlib>
#include <new>

#include "platform/allocation_scope.h"
#include "platform/heap.h"

namespace {

// Whether this allocation is to fail. Every allocation counts; when the one due is
// the platform stand-in's own, the failure passes to the next one of the driver's.
// The platform plays the system's libraries, whose calls answer failure and never
// throw, so its own containers are never failed: it opens its allocation scope at
// every entry and leaves it around every call into code it was handed (a window
// procedure, a callback, a hook), which allocates as the driver's.
bool FailsNow() {
    if (!QvexCountsOperatorNew() || QvexPendingAllocationFailure() == 0) return false;
    if (QvexPendingAllocationFailure() == 1 && QvexInPlatformScope()) return false;
    return QvexTakeNewFailure();
}

void* Allocate(std::size_t bytes) noexcept {
    if (FailsNow()) return nullptr;
    return std::malloc(bytes != 0 ? bytes : 1);
}

void* AllocateAligned(std::size_t bytes, std::align_val_t alignment) noexcept {
    if (FailsNow()) return nullptr;
    const std::size_t align = static_cast<std::size_t>(alignment);
    const std::size_t rounded = ((bytes != 0 ? bytes : 1) + align - 1) / align * align;
    return std::aligned_alloc(align, rounded);
}

}  // namespace

void* operator new(std::size_t bytes) {
    if (void* block = Allocate(bytes)) return block;
    throw std::bad_alloc();
}
void* operator new[](std::size_t bytes) {
    if (void* block = Allocate(bytes)) return block;
    throw std::bad_alloc();
}
void* operator new(std::size_t bytes, const std::nothrow_t&) noexcept { return Allocate(bytes); }
void* operator new[](std::size_t bytes, const std::nothrow_t&) noexcept { return Allocate(bytes); }
void* operator new(std::size_t bytes, std::align_val_t alignment) {
    if (void* block = AllocateAligned(bytes, alignment)) return block;
    throw std::bad_alloc();
}
void* operator new[](std::size_t bytes, std::align_val_t alignment) {
    if (void* block = AllocateAligned(bytes, alignment)) return block;
    throw std::bad_alloc();
}
void* operator new(std::size_t bytes, std::align_val_t alignment, const std::nothrow_t&) noexcept {
    return AllocateAligned(bytes, alignment);
}
void* operator new[](std::size_t bytes, std::align_val_t alignment, const std::nothrow_t&) noexcept {
    return AllocateAligned(bytes, alignment);
}

void operator delete(void* block) noexcept { std::free(block); }
void operator delete[](void* block) noexcept { std::free(block); }
void operator delete(void* block, std::size_t) noexcept { std::free(block); }
void operator delete[](void* block, std::size_t) noexcept { std::free(block); }
void operator delete(void* block, const std::nothrow_t&) noexcept { std::free(block); }
void operator delete[](void* block, const std::nothrow_t&) noexcept { std::free(block); }
void operator delete(void* block, std::align_val_t) noexcept { std::free(block); }
void operator delete[](void* block, std::align_val_t) noexcept { std::free(block); }
void operator delete(void* block, std::size_t, std::align_val_t) noexcept { std::free(block); }
void operator delete[](void* block, std::size_t, std::align_val_t) noexcept { std::free(block); }
void operator delete(void* block, std::align_val_t, const std::nothrow_t&) noexcept { std::free(block); }
void operator delete[](void* block, std::align_val_t, const std::nothrow_t&) noexcept { std::free(block); }
