// Fuzz target: the core's checked formatter, which fills the message templates of
// the resource libraries (outside data that may be replaced) with a caller's texts
// and numbers. Any template, any mix of argument kinds and any destination size
// must leave the output inside the destination, terminated, and a template
// without conversions copied as it stands.
//
// Input: two bytes of destination size (little-endian, 0-1,023 characters), one
// byte of argument count (0-15), two bytes of kind bits (bit i set: argument i is a
// text); then each argument: a number as 8 bytes little-endian, a text as one byte
// of length n and n UTF-16 units; the rest are the template's UTF-16 units.

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <vector>

#include "core/store/message_texts.h"

namespace {

void Fail(const char* what) {
    std::fprintf(stderr, "format_text: %s\n", what);
    std::abort();
}

// Reads input bytes in order; past the end everything reads as zero.
struct Reader {
    const uint8_t* data;
    size_t size;
    size_t at = 0;

    uint8_t Byte() { return at < size ? data[at++] : 0; }
    unsigned Word() {
        const unsigned low = Byte();
        return low | static_cast<unsigned>(Byte()) << 8;
    }
    WCHAR Unit() { return static_cast<WCHAR>(Word()); }
    bool More() const { return at + 1 < size; }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    Reader in{data, size};
    const int destination = in.Word() & 0x3FF;
    const int count = in.Byte() & 0x0F;
    const unsigned kinds = in.Word();

    std::vector<std::vector<WCHAR>> texts(count);
    std::vector<FormatArg> args(count);
    for (int i = 0; i < count; ++i) {
        if ((kinds >> i & 1) != 0) {
            const int length = in.Byte();
            for (int n = 0; n < length; ++n) texts[i].push_back(in.Unit());
            texts[i].push_back(0);
            args[i] = {0, texts[i].data()};
        } else {
            ULONGLONG number = 0;
            for (int b = 0; b < 8; ++b) number |= static_cast<ULONGLONG>(in.Byte()) << (8 * b);
            args[i] = {static_cast<LONGLONG>(number), nullptr};
        }
    }
    std::vector<WCHAR> format;
    bool plain = true;
    while (in.More()) {
        const WCHAR unit = in.Unit();
        if (unit == 0) break;
        plain = plain && unit != u'%';
        format.push_back(unit);
    }
    format.push_back(0);

    // The destination is exactly its size, so any write past it is caught; a size
    // of 0 gets one guarded unit that must stay untouched.
    const int allocated = destination > 0 ? destination : 1;
    std::unique_ptr<WCHAR[]> buffer(new WCHAR[allocated]);
    for (int i = 0; i < allocated; ++i) buffer[i] = u'#';
    FormatText(buffer.get(), destination, format.data(), count > 0 ? args.data() : nullptr, count);
    if (destination == 0) {
        if (buffer[0] != u'#') Fail("a destination of size 0 was written");
        return 0;
    }
    int length = 0;
    while (length < destination && buffer[length] != 0) ++length;
    if (length == destination) Fail("the output is not terminated inside the destination");
    if (plain) {
        // Without conversions the template is copied, cut to the destination.
        const int expected = static_cast<int>(format.size()) - 1 < destination - 1
                                 ? static_cast<int>(format.size()) - 1
                                 : destination - 1;
        if (length != expected) Fail("a template without conversions was not copied as it stands");
        for (int i = 0; i < length; ++i)
            if (buffer[i] != format[i]) Fail("a template without conversions was changed");
    }
    return 0;
}
