// Raw resources of a resource library: FindResourceW, LoadResource, LockResource,
// SizeofResource and FreeResource for RT_BITMAP, whose data is the packed DIB of
// the bitmap's file (its header, colour table and rows, without the file header).

#include <map>
#include <memory>
#include <mutex>
#include <string>

#include "platform/allocation_scope.h"
#include "platform/machine.h"
#include "platform/resources.h"
#include "platform/winuser.h"

namespace {

constexpr size_t kFileHeaderBytes = 14;

struct FoundResource {
    HMODULE module = nullptr;
    std::shared_ptr<const std::string> packed;  // its own block, so the DIB starts aligned
};

std::mutex tableLock;
uintptr_t nextFound = 0x5B0000000;
std::map<uintptr_t, FoundResource>& Found() {
    static auto* found = new std::map<uintptr_t, FoundResource>();
    return *found;
}

const FoundResource* Lookup(HRSRC resource) {
    auto it = Found().find(reinterpret_cast<uintptr_t>(resource));
    return it == Found().end() ? nullptr : &it->second;
}

}  // namespace

HRSRC FindResourceW(HMODULE module, LPCWSTR name, LPCWSTR type) {
    const QvexPlatformScope platformScope;
    if (type != RT_BITMAP) {
        SetLastError(ERROR_RESOURCE_TYPE_NOT_FOUND);
        return nullptr;
    }
    std::shared_ptr<const std::string> file;
    if (!QvexResourceBitmapFile(module, name, &file)) return nullptr;
    if (file->size() <= kFileHeaderBytes) {
        SetLastError(ERROR_RESOURCE_DATA_NOT_FOUND);
        return nullptr;
    }
    std::lock_guard<std::mutex> guard(tableLock);
    // One record per resource and module, as a resource's handle is fixed on Windows.
    for (const auto& [value, found] : Found())
        if (found.module == module && found.packed->compare(0, std::string::npos, *file, kFileHeaderBytes) == 0)
            return reinterpret_cast<HRSRC>(value);
    nextFound += 0x10;
    Found()[nextFound] = FoundResource{module, std::make_shared<const std::string>(file->substr(kFileHeaderBytes))};
    return reinterpret_cast<HRSRC>(nextFound);
}

HGLOBAL LoadResource(HMODULE module, HRSRC resource) {
    const QvexPlatformScope platformScope;
    std::lock_guard<std::mutex> guard(tableLock);
    const FoundResource* found = Lookup(resource);
    if (found == nullptr || (module != nullptr && module != found->module)) {
        SetLastError(ERROR_RESOURCE_DATA_NOT_FOUND);
        return nullptr;
    }
    // As on Windows, the loaded resource's handle is the address of its data.
    return const_cast<char*>(found->packed->data());
}

LPVOID LockResource(HGLOBAL data) {
    const QvexPlatformScope platformScope;
    return data;
}

DWORD SizeofResource(HMODULE module, HRSRC resource) {
    const QvexPlatformScope platformScope;
    std::lock_guard<std::mutex> guard(tableLock);
    const FoundResource* found = Lookup(resource);
    if (found == nullptr || (module != nullptr && module != found->module)) {
        SetLastError(ERROR_RESOURCE_DATA_NOT_FOUND);
        return 0;
    }
    return static_cast<DWORD>(found->packed->size());
}

BOOL FreeResource(HGLOBAL) {
    const QvexPlatformScope platformScope;
    // Resources stay with their library until it is unloaded; FALSE is success.
    return FALSE;
}

void QvexResetResourceData() {
    const QvexPlatformScope platformScope;
    std::lock_guard<std::mutex> guard(tableLock);
    Found().clear();
}
