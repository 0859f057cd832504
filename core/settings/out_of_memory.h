// The driver's one answer to a standard container that runs out of memory: a call
// made through AnswerOutOfMemory that throws std::bad_alloc answers its caller's
// failure value with ERROR_NOT_ENOUGH_MEMORY, as the platform's allocators do.
#pragma once

#include <new>

#include "platform/wintypes.h"

// Runs `body` and answers what it answers; when it throws std::bad_alloc, answers
// `failure` with last error ERROR_NOT_ENOUGH_MEMORY. An exception must never leave
// one of the driver's entry points (the calling program would end), so each export
// and each inner road that holds a block across a container's growth answers
// through this. The body must free what it took before the throw by itself (its
// containers unwind; a raw block is never held across a growth).
template <class Result, class Body>
Result AnswerOutOfMemory(Result failure, Body&& body) noexcept {
    try {
        return body();
    } catch (const std::bad_alloc&) {
        SetLastError(ERROR_NOT_ENOUGH_MEMORY);
        return failure;
    }
}
