// FormatMessageW over the table of the stand-in's own error texts.

#include "platform/error_text.h"

#include <cstring>
#include <string>

#include "platform/allocation_scope.h"
#include "platform/local_memory.h"

namespace {

// Finds a system error code in a fixed table by linear search and hands its text out with a line
// ending, either in the caller's buffer or in a newly allocated block. Each exit sets the last
// error here, success included, except the one after a failed allocation.
struct ErrorText {
    DWORD code;
    const char16_t* text;
};
constexpr ErrorText kErrorTexts[] = {
#include "platform/error_texts.inc"
};
static_assert(sizeof(kErrorTexts) / sizeof(kErrorTexts[0]) == 70);

const char16_t* TextOf(DWORD code) {
    for (const ErrorText& row : kErrorTexts)
        if (row.code == code) return row.text;
    return nullptr;
}

}  // namespace

DWORD FormatMessageW(DWORD flags, LPCVOID, DWORD messageId, DWORD, LPWSTR buffer, DWORD size, void*) {
    const QvexPlatformScope platformScope;
    if (!(flags & FORMAT_MESSAGE_FROM_SYSTEM) || (flags & (FORMAT_MESSAGE_FROM_STRING | FORMAT_MESSAGE_FROM_HMODULE)) ||
        buffer == nullptr) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    const char16_t* found = TextOf(messageId);
    if (found == nullptr) {
        SetLastError(ERROR_MR_MID_NOT_FOUND);
        return 0;
    }
    std::u16string text = std::u16string(found) + u"\r\n";
    size_t bytes = (text.size() + 1) * sizeof(WCHAR);
    if (flags & FORMAT_MESSAGE_ALLOCATE_BUFFER) {
        // The requested size acts as a minimum: a text of 7 characters with its line ending needs
        // 16 bytes, but a size of 20 allocates 40.
        auto* block = static_cast<LPWSTR>(LocalAlloc(LPTR, bytes < size * sizeof(WCHAR) ? size * sizeof(WCHAR) : bytes));
        if (block == nullptr) return 0;
        std::memcpy(block, text.c_str(), bytes);
        std::memcpy(buffer, &block, sizeof(block));  // the caller's LPWSTR* came as LPWSTR
    } else {
        // The terminator counts too, so 7 characters need a size of 8; otherwise the buffer stays
        // untouched.
        if (text.size() + 1 > size) {
            SetLastError(ERROR_INSUFFICIENT_BUFFER);
            return 0;
        }
        std::memcpy(buffer, text.c_str(), bytes);
    }
    SetLastError(ERROR_SUCCESS);
    return static_cast<DWORD>(text.size());
}
