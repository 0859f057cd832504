// wsprintfW: the Windows user library's small formatter. The driver builds paths
// and stamps with it ("%%SystemDrive%%\_qvex\%ws", "%04d%02d"), so only those
// conversions are known; an unknown one is written as it stands.

#include "platform/format.h"
#include "platform/allocation_scope.h"

#include <algorithm>
#include <cstdarg>
#include <string>

namespace {

constexpr size_t kMaxOutput = 1024;  // characters, terminator included

// Appends `text` padded to `width` (left-aligned with `left`, zeros with `zero`
// after any sign).
void AppendPadded(std::u16string* out, const std::u16string& text, size_t width, bool left, bool zero) {
    if (text.size() >= width) {
        *out += text;
    } else if (left) {
        *out += text;
        out->append(width - text.size(), u' ');
    } else if (zero) {
        size_t sign = !text.empty() && text[0] == u'-' ? 1 : 0;
        *out += text.substr(0, sign);
        out->append(width - text.size(), u'0');
        *out += text.substr(sign);
    } else {
        out->append(width - text.size(), u' ');
        *out += text;
    }
}

std::u16string Digits(unsigned long long value, unsigned base, bool upper) {
    const char* digits = upper ? "0123456789ABCDEF" : "0123456789abcdef";
    std::u16string text;
    do {
        text.insert(text.begin(), char16_t(digits[value % base]));
        value /= base;
    } while (value != 0);
    return text;
}

}  // namespace

int wsprintfW(LPWSTR buffer, LPCWSTR format, ...) {
    const QvexPlatformScope platformScope;
    if (buffer == nullptr || format == nullptr) return 0;
    va_list args;
    va_start(args, format);
    std::u16string out;
    for (const WCHAR* p = format; *p != 0 && out.size() < kMaxOutput; ++p) {
        if (*p != u'%') {
            out.push_back(*p);
            continue;
        }
        const WCHAR* start = p++;
        bool left = false, zero = false;
        for (; *p == u'-' || *p == u'0'; ++p) (*p == u'-' ? left : zero) = true;
        size_t width = 0;
        for (; *p >= u'0' && *p <= u'9'; ++p) width = std::min<size_t>(width * 10 + size_t(*p - u'0'), kMaxOutput);
        if (*p == u'l' || *p == u'h') ++p;  // size letters: every integer is 32 bits here
        if (*p == u'w' && p[1] == u's') ++p;   // "%ws" is "%s" in the wide formatter
        switch (*p) {
        case u'%':
            out.push_back(u'%');
            break;
        case u's': {
            const WCHAR* text = va_arg(args, const WCHAR*);
            AppendPadded(&out, text ? std::u16string(text) : std::u16string(u"(null)"), width, left, false);
            break;
        }
        case u'd':
        case u'i': {
            // An int and a 32-bit long are the same on Windows; "%ld" takes the same word.
            int value = va_arg(args, int);
            std::u16string text = Digits(value < 0 ? 0ull - static_cast<unsigned long long>(static_cast<long long>(value))
                                                   : static_cast<unsigned long long>(value), 10, false);
            if (value < 0) text.insert(text.begin(), u'-');
            AppendPadded(&out, text, width, left, zero);
            break;
        }
        case u'u':
        case u'x':
        case u'X': {
            unsigned value = va_arg(args, unsigned);
            AppendPadded(&out, Digits(value, *p == u'u' ? 10 : 16, *p == u'X'), width, left, zero);
            break;
        }
        default:
            // Not a conversion: the text stands as written, and a format ending in
            // '%' ends here.
            out.append(start, p + (*p != 0 ? 1 : 0));
            if (*p == 0) --p;
            break;
        }
    }
    va_end(args);
    if (out.size() > kMaxOutput - 1) out.resize(kMaxOutput - 1);
    std::copy(out.begin(), out.end(), buffer);
    buffer[out.size()] = 0;
    return static_cast<int>(out.size());
}
