// Debug output of the stand-in.

#include "platform/debug.h"

#include <cstdio>
#include <cstdlib>
#include <mutex>

namespace {

std::mutex outputLock;
std::string& Output() {
    static auto* output = new std::string();
    return *output;
}

void Append(const std::string& text) {
    std::lock_guard<std::mutex> guard(outputLock);
    Output() += text;
    if (std::getenv("QVEX_DEBUG_OUTPUT") != nullptr) std::fputs(text.c_str(), stderr);
}

}  // namespace

void OutputDebugStringA(LPCSTR text) {
    if (text != nullptr) Append(text);
}

void OutputDebugStringW(LPCWSTR text) {
    if (text == nullptr) return;
    std::string utf8;
    for (const WCHAR* p = text; *p != 0; ++p) {
        char32_t c = *p;
        if (c >= 0xD800 && c < 0xDC00 && p[1] >= 0xDC00 && p[1] < 0xE000) {
            c = 0x10000 + ((c - 0xD800) << 10) + (p[1] - 0xDC00);
            ++p;
        }
        if (c < 0x80) {
            utf8 += static_cast<char>(c);
        } else if (c < 0x800) {
            utf8 += static_cast<char>(0xC0 | (c >> 6));
            utf8 += static_cast<char>(0x80 | (c & 0x3F));
        } else if (c < 0x10000) {
            utf8 += static_cast<char>(0xE0 | (c >> 12));
            utf8 += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
            utf8 += static_cast<char>(0x80 | (c & 0x3F));
        } else {
            utf8 += static_cast<char>(0xF0 | (c >> 18));
            utf8 += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
            utf8 += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
            utf8 += static_cast<char>(0x80 | (c & 0x3F));
        }
    }
    Append(utf8);
}

std::string QvexDebugOutput() {
    std::lock_guard<std::mutex> guard(outputLock);
    return Output();
}

void QvexResetDebugOutput() {
    std::lock_guard<std::mutex> guard(outputLock);
    Output().clear();
}
