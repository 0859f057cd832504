// Debug output of the stand-in.

#include "platform/debug.h"

#include "platform/allocation_scope.h"
#include "platform/unicode.h"

#include <cstdio>
#include <cstdlib>
#include <mutex>

namespace {

// Gathers reported text as UTF-8 in one process-wide string. Both output functions end in Append,
// which adds to the string and may echo the text to standard error; the test hooks copy or clear
// the string under the same lock.
std::mutex outputLock;
std::string& Output() {
    // Never deleted, so the string outlives the destruction of static objects at exit.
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
    const QvexPlatformScope platformScope;
    if (text != nullptr) Append(text);
}

void OutputDebugStringW(LPCWSTR text) {
    const QvexPlatformScope platformScope;
    if (text == nullptr) return;
    size_t length = 0;
    while (text[length] != 0) ++length;
    std::string utf8;
    QvexUtf16ToUtf8(text, length, &utf8);
    Append(utf8);
}

std::string QvexDebugOutput() {
    const QvexPlatformScope platformScope;
    std::lock_guard<std::mutex> guard(outputLock);
    return Output();
}

void QvexResetDebugOutput() {
    const QvexPlatformScope platformScope;
    std::lock_guard<std::mutex> guard(outputLock);
    Output().clear();
}
