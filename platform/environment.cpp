// The platform's environment table. It is copied from the process environment
// once and then kept apart from it: setenv is not safe beside other threads that
// read the environment, and a test must not leave its PATH behind.

#include "platform/environment.h"

#include <mutex>
#include <string>
#include <vector>

#include "platform/allocation_scope.h"
#include "platform/unicode.h"

extern char** environ;

namespace {

std::mutex tableLock;
bool seeded = false;
std::vector<std::pair<std::u16string, std::u16string>>& Table() {
    static auto* table = new std::vector<std::pair<std::u16string, std::u16string>>();
    return *table;
}

// Copies the process environment into the table on first use; tableLock is held.
void Seed() {
    if (seeded) return;
    seeded = true;
    Table().clear();
    for (char** entry = environ; entry != nullptr && *entry != nullptr; ++entry) {
        std::string text = *entry;
        size_t equals = text.find('=');
        if (equals == std::string::npos || equals == 0) continue;
        Table().emplace_back(QvexUtf8ToUtf16(text.substr(0, equals)), QvexUtf8ToUtf16(text.substr(equals + 1)));
    }
}

// The entry named `name`, or end.
std::vector<std::pair<std::u16string, std::u16string>>::iterator Find(const std::u16string& name) {
    auto& table = Table();
    for (auto it = table.begin(); it != table.end(); ++it) {
        if (QvexNamesEqual(it->first, name)) return it;
    }
    return table.end();
}

}  // namespace

DWORD GetEnvironmentVariableW(LPCWSTR name, LPWSTR buffer, DWORD size) {
    const QvexPlatformScope platformScope;
    if (name == nullptr || name[0] == 0) {
        SetLastError(ERROR_ENVVAR_NOT_FOUND);
        return 0;
    }
    std::lock_guard<std::mutex> guard(tableLock);
    Seed();
    auto it = Find(name);
    if (it == Table().end()) {
        SetLastError(ERROR_ENVVAR_NOT_FOUND);
        return 0;
    }
    const std::u16string& value = it->second;
    if (buffer == nullptr || size <= value.size()) return static_cast<DWORD>(value.size() + 1);
    value.copy(buffer, value.size());
    buffer[value.size()] = 0;
    return static_cast<DWORD>(value.size());
}

BOOL SetEnvironmentVariableW(LPCWSTR name, LPCWSTR value) {
    const QvexPlatformScope platformScope;
    if (name == nullptr || name[0] == 0 || std::u16string_view(name).find(u'=') != std::u16string_view::npos) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    std::lock_guard<std::mutex> guard(tableLock);
    Seed();
    auto it = Find(name);
    if (value == nullptr) {
        if (it != Table().end()) Table().erase(it);
        return TRUE;
    }
    if (it == Table().end()) Table().emplace_back(name, value);
    else it->second = value;
    return TRUE;
}

void QvexResetEnvironment() {
    const QvexPlatformScope platformScope;
    std::lock_guard<std::mutex> guard(tableLock);
    seeded = false;
    Table().clear();
}
