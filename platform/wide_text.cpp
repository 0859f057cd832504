// Name helpers shared inside the stand-in's own areas.

#include "platform/wide_text.h"

#include "platform/allocation_scope.h"
#include "platform/unicode.h"

namespace widetext {

size_t Length(LPCWSTR text) {
    const QvexPlatformScope platformScope;
    size_t n = 0;
    if (text != nullptr)
        while (text[n] != 0) ++n;
    return n;
}

std::u16string Lower(std::u16string_view text) {
    const QvexPlatformScope platformScope;
    std::u16string out(text);
    for (auto& c : out)
        if ((c >= u'A' && c <= u'Z') || (c >= 0xC0 && c <= 0xDE && c != 0xD7)) c = char16_t(c + 32);
    return out;
}

std::string ToUtf8(std::u16string_view text) {
    const QvexPlatformScope platformScope;
    std::string out;
    if (QvexUtf16ToUtf8(text.data(), text.size(), &out)) return out;
    // A lone surrogate has no UTF-8 spelling: spell it as U+FFFD.
    out.clear();
    std::u16string repaired(text);
    for (size_t i = 0; i < repaired.size(); ++i) {
        char16_t c = repaired[i];
        bool high = c >= 0xD800 && c <= 0xDBFF, low = c >= 0xDC00 && c <= 0xDFFF;
        if (high && i + 1 < repaired.size() && repaired[i + 1] >= 0xDC00 && repaired[i + 1] <= 0xDFFF) ++i;
        else if (high || low) repaired[i] = 0xFFFD;
    }
    QvexUtf16ToUtf8(repaired.data(), repaired.size(), &out);
    return out;
}

std::string FileNameOf(std::u16string_view name) {
    const QvexPlatformScope platformScope;
    static const char hex[] = "0123456789abcdef";
    std::string out;
    for (unsigned char c : ToUtf8(Lower(name))) {
        if ((c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '.' || c == '-') {
            out.push_back(char(c));
        } else {
            out.push_back('_');
            out.push_back(hex[c >> 4]);
            out.push_back(hex[c & 15]);
        }
    }
    // Keep within the host's limit of 255 bytes a name; names this long are not
    // used in practice, so a hash of the whole spelling stands in for the tail.
    if (out.size() > 200) {
        uint64_t hash = 1469598103934665603ull;
        for (unsigned char c : out) hash = (hash ^ c) * 1099511628211ull;
        out.resize(180);
        out.push_back('_');
        for (int shift = 60; shift >= 0; shift -= 4) out.push_back(hex[(hash >> shift) & 15]);
    }
    // "", "." and ".." cannot name a file.
    if (out.empty() || out == "." || out == "..") out = "_" + out;
    return out;
}

}  // namespace widetext
