// The clipboard's text formats: ANSI text (CF_TEXT) and Unicode text
// (CF_UNICODETEXT) stand for each other, as Windows synthesises one from the other
// in the system ANSI code page when a reader asks for the form that was not put.

#include "platform/clipboard_text.h"

#include <cstring>
#include <string>

#include "platform/allocation_scope.h"
#include "platform/codepage.h"
#include "platform/heap.h"

namespace {

// The text of a block up to its first terminator, never reading past its size.
template <typename Char>
std::basic_string<Char> TextOfBlock(HANDLE block) {
    SIZE_T bytes = GlobalSize(block);
    auto* at = static_cast<const Char*>(GlobalLock(block));
    if (at == nullptr) return {};
    size_t count = 0, limit = bytes / sizeof(Char);
    while (count < limit && at[count] != 0) ++count;
    std::basic_string<Char> text(at, count);
    GlobalUnlock(block);
    return text;
}

// A new movable block holding `bytes` bytes from `data`; null when memory fails.
HANDLE NewBlock(const void* data, size_t bytes) {
    HGLOBAL block = GlobalAlloc(GHND, bytes);
    if (block == nullptr) return nullptr;
    std::memcpy(GlobalLock(block), data, bytes);
    GlobalUnlock(block);
    return block;
}

}  // namespace

UINT QvexClipboardTextPartner(UINT format) {
    const QvexPlatformScope platformScope;
    if (format == CF_TEXT) return CF_UNICODETEXT;
    if (format == CF_UNICODETEXT) return CF_TEXT;
    return 0;
}

HANDLE QvexSynthesiseClipboardText(UINT wanted, HANDLE source) {
    const QvexPlatformScope platformScope;
    if (wanted == CF_TEXT) {
        std::string ansi = QvexWideToAnsiString(TextOfBlock<WCHAR>(source));
        return NewBlock(ansi.c_str(), ansi.size() + 1);
    }
    if (wanted == CF_UNICODETEXT) {
        std::string ansi = TextOfBlock<char>(source);
        std::u16string wide = QvexAnsiToWideString(ansi.data(), ansi.size());
        return NewBlock(wide.c_str(), (wide.size() + 1) * sizeof(WCHAR));
    }
    return nullptr;
}
