// Reading command lines. Only spaces and tabs are blanks: CR and LF end lines and a
// lone LF ends nothing, so a line the printer would misread is refused here.

#include "exclude/exc/command_grammar.h"

#include <cstring>

namespace {

bool IsBlank(char c) { return c == ' ' || c == '\t'; }
bool EndsToken(char c) { return c == 0 || c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

const char* SkipBlanks(const char* p) {
    while (IsBlank(*p)) ++p;
    return p;
}

// Copies the token at `p` into `out`; the byte after it, or null when it is too long.
const char* ReadToken(const char* p, char* out) {
    int length = 0;
    while (!EndsToken(p[length])) {
        if (length == kCommandTokenMax) return nullptr;
        out[length] = p[length];
        ++length;
    }
    out[length] = 0;
    return p + length;
}

}  // namespace

int ParseCommandLine(const char* text, char* keyword, char* value) {
    keyword[0] = 0;
    value[0] = 0;
    if (text == nullptr) return 0;
    const char* p = SkipBlanks(text);
    if (*p == 0) return 0;
    if (std::strncmp(p, "@PJL", 4) != 0) return -1;
    p = SkipBlanks(p + 4);
    if (std::strncmp(p, "SET", 3) != 0) return -1;
    p = SkipBlanks(p + 3);
    p = ReadToken(p, keyword);
    if (p == nullptr || keyword[0] == 0) return -1;
    p = SkipBlanks(p);
    if (*p != '=') return -1;
    p = SkipBlanks(p + 1);
    p = ReadToken(p, value);
    if (p == nullptr) return -1;
    p = SkipBlanks(p);
    if (p[0] != '\r' || p[1] != '\n') return -1;
    return static_cast<int>(p + 2 - text);
}

int FindCommandValue(const char* text, const char* keyword, char* value) {
    value[0] = 0;
    char lineKeyword[kCommandTokenMax + 1];
    char lineValue[kCommandTokenMax + 1];
    const char* p = text;
    while (p != nullptr) {
        const int length = ParseCommandLine(p, lineKeyword, lineValue);
        if (length <= 0) return 0;
        if (std::strcmp(lineKeyword, keyword) == 0) {
            std::memcpy(value, lineValue, std::strlen(lineValue) + 1);
            return 1;
        }
        p += length;
    }
    return 0;
}
