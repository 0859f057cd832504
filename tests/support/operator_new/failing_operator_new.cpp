// The test programs' operator new and delete: while a test has QvexCountOperatorNew
// on, each new counts against the platform heap's armed allocation failure
// (QvexFailNthAllocation), so a failure-injection loop also fails the driver's
// standard containers and runs its bad_alloc branches.
// Linked into every test program (not into the test-support archive, whose members
// are only taken when something names them). The blocks come from malloc, so every
// delete here goes back to free.

#include <dlfcn.h>
#include <execinfo.h>

#include <cstdlib>
#include <cstring>
#include <new>

#include "platform/heap.h"

namespace {

// Frames within which a platform frame makes an allocation the platform's: the
// standard templates a call goes through before it reaches operator new.
constexpr int kNearFrames = 12;

bool IsDriverLibrary(const char* path) {
    if (path == nullptr) return false;
    const char* name = std::strrchr(path, '/');
    name = name != nullptr ? name + 1 : path;
    return std::strcmp(name, "qvexui.so") == 0 || std::strcmp(name, "qvexgr.so") == 0 ||
           std::strcmp(name, "qvexexc.so") == 0;
}

// Whether the allocation is the platform stand-in's own. The platform plays the
// system's libraries, whose calls answer failure and never throw, so its own
// containers are not failed. The innermost frame in a library of ours decides: the
// platform's, or a driver library's (a callback the platform makes into a driver
// library is the driver's). The test program's own frames (the core and the
// libraries' static copies, with the standard templates they instantiate, which
// the platform's calls may also bind to) decide nothing, so a platform frame close
// by makes the allocation the platform's.
bool FromPlatform() {
    static const void* platformBase = [] {
        Dl_info info{};
        return dladdr(reinterpret_cast<void*>(&QvexTakeNewFailure), &info) != 0 ? info.dli_fbase : nullptr;
    }();
    void* frames[64];
    const int count = backtrace(frames, 64);
    for (int i = 0; i < count; ++i) {
        Dl_info info{};
        if (dladdr(frames[i], &info) == 0) continue;
        if (info.dli_fbase == platformBase) return i < kNearFrames;
        if (IsDriverLibrary(info.dli_fname)) return false;
    }
    return false;
}

// Whether this allocation is to fail. Every allocation counts; when the one due is
// the platform's, the failure passes to the next one of the driver's.
bool FailsNow() {
    if (!QvexCountsOperatorNew() || QvexPendingAllocationFailure() == 0) return false;
    if (QvexPendingAllocationFailure() == 1 && FromPlatform()) return false;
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
