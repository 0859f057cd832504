// The growable text buffer of the command-base interface: every text it hands out is
// built here, and a buffer that cannot grow keeps what it holds.

#include "exclude/exc/text_buffer.h"

#include <cstring>

#include "exclude/exc/exc_frame.h"
#include "platform/heap.h"

// Collects bytes in a zero-filled global-heap block, with length marking where the next write
// goes. Both appends reserve room before writing, so a failed one leaves length and the stored
// bytes unchanged. Initialisation must come first, because the other functions read the fields.
int InitTextBuffer(TextBuffer* buffer) {
    buffer->capacity = 0;
    buffer->length = 0;
    buffer->data = static_cast<char*>(GlobalAlloc(GPTR, kTextBufferStep));
    if (buffer->data == nullptr) return -1;
    buffer->capacity = kTextBufferStep;
    return 0;
}

int ReserveTextBuffer(TextBuffer* buffer, LONG extra) {
    if (extra < 0) return -1;
    // Summed in 64 bits, since length plus extra can exceed a LONG.
    while (static_cast<LONGLONG>(buffer->length) + extra > buffer->capacity) {
        if (buffer->capacity > 0x7FFFFFFF - kTextBufferStep) return -1;
        const LONG capacity = buffer->capacity + kTextBufferStep;
        auto* data = static_cast<char*>(GlobalAlloc(GPTR, static_cast<SIZE_T>(capacity)));
        if (data == nullptr) return -1;
        if (buffer->data != nullptr) {
            std::memcpy(data, buffer->data, static_cast<size_t>(buffer->capacity));
            GlobalFree(buffer->data);
        }
        buffer->data = data;
        buffer->capacity = capacity;
    }
    return 0;
}

int AppendText(TextBuffer* buffer, const char* text) {
    const size_t length = std::strlen(text);
    // The limit leaves room for the NUL: 0x7FFFFFFE + 1 still fits a LONG.
    if (length > 0x7FFFFFFE || ReserveTextBuffer(buffer, static_cast<LONG>(length) + 1) != 0) return -1;
    std::memcpy(buffer->data + buffer->length, text, length + 1);
    buffer->length += static_cast<LONG>(length);
    return 0;
}

int AppendByte(TextBuffer* buffer, BYTE value) {
    if (ReserveTextBuffer(buffer, 1) != 0) return -1;
    // After AppendText adds "ab" to an empty buffer, a zero here overwrites the uncounted NUL and
    // makes length 3, so the next text starts behind it.
    buffer->data[buffer->length++] = static_cast<char>(value);
    return 0;
}

void FreeTextBuffer(TextBuffer* buffer) {
    if (buffer->data != nullptr) GlobalFree(buffer->data);
    // With the fields cleared, a second free does nothing and a later append allocates afresh.
    buffer->data = nullptr;
    buffer->capacity = 0;
    buffer->length = 0;
}
