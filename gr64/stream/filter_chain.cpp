// The output filter plug-in's side of the document: the chain of library paths the
// first filter receives, the binding of its interface table and the calls through
// it, and the release of both when a document ends or gives the filter up.

#include "gr64/stream/filter_chain.h"

#include <cstring>

#include "core/store/plugin_registry.h"
#include "gr64/pdev/pdev.h"
#include "platform/modules.h"

// Prepares the library paths for the first output filter and manages the interface table that
// filter hands back. BuildFilterChain measures all texts before it allocates, so its two passes
// must skip the same records. BindFilterInterface needs the filter loaded as the channel's output
// module; afterwards FilterEntryAt and CallFilterJobEntry work through the table kept in the PDEV.
// DisposeFilterInterface calls into the library and so must run before it is unloaded. DropFilter
// releases only the list and the chain, not the table.
FilterChain* BuildFilterChain(MemoryPool* pool, const PluginList* plugins, const char* modulePath) {
    if (plugins == nullptr || modulePath == nullptr) return nullptr;
    DWORD installPaths = 0;
    SIZE_T textBytes = std::strlen(modulePath) + 1;
    for (DWORD i = 0; i < plugins->count; ++i) {
        const PluginRecord* record = plugins->records[i];
        if (record == nullptr || record->installPath == nullptr) continue;
        ++installPaths;
        textBytes += std::strlen(record->installPath) + 1;
    }
    const DWORD count = installPaths + 2;
    const SIZE_T listBytes = sizeof(LPSTR) * count;
    auto* block = static_cast<BYTE*>(PoolAlloc(pool, sizeof(FilterChain) + listBytes + textBytes));
    if (block == nullptr) return nullptr;
    auto* chain = reinterpret_cast<FilterChain*>(block);
    chain->count = count;
    chain->paths = reinterpret_cast<LPSTR*>(block + sizeof(FilterChain));
    char* text = reinterpret_cast<char*>(block + sizeof(FilterChain) + listBytes);
    DWORD at = 0;
    auto add = [&](const char* path) {
        const SIZE_T bytes = std::strlen(path) + 1;
        std::memcpy(text, path, bytes);
        chain->paths[at++] = text;
        text += bytes;
    };
    for (DWORD i = 0; i < plugins->count; ++i) {
        const PluginRecord* record = plugins->records[i];
        if (record != nullptr && record->installPath != nullptr) add(record->installPath);
    }
    add(modulePath);
    chain->paths[at] = nullptr;
    return chain;
}

BOOL BindFilterInterface(Pdev* pdev) {
    HMODULE filter = pdev->channel.outputModule;
    FARPROC get = filter != nullptr ? GetProcAddress(filter, kFilterGetInterfaceName) : nullptr;
    if (get == nullptr) return FALSE;
    pdev->filterGetInterface = get;
    // May be null: a filter without this export still binds, and DisposeFilterInterface then just
    // forgets the table.
    pdev->filterDisposeInterface = GetProcAddress(filter, kFilterDisposeInterfaceName);
    BYTE* table = nullptr;
    // Success without a table counts as failure. Both exports are cleared again, so a failed bind
    // leaves no pointers into the filter behind.
    if (!reinterpret_cast<FilterGetInterfaceFn>(get)(kFilterInterfaceVersionAsked, &table) || table == nullptr) {
        pdev->filterGetInterface = nullptr;
        pdev->filterDisposeInterface = nullptr;
        return FALSE;
    }
    pdev->filterInterface = table;
    return TRUE;
}

// The offset is not checked, so it must be one of the FILTER_ENTRY_ values.
void* FilterEntryAt(const Pdev* pdev, size_t offset) {
    if (pdev->filterInterface == nullptr) return nullptr;
    void* entry = nullptr;
    std::memcpy(&entry, static_cast<const BYTE*>(pdev->filterInterface) + offset, sizeof entry);
    return entry;
}

BOOL CallFilterJobEntry(const Pdev* pdev, size_t offset) {
    auto entry = reinterpret_cast<FilterJobEntry>(FilterEntryAt(pdev, offset));
    // A missing table or a null entry counts as success, so callers need not ask first whether a
    // filter is bound.
    return entry != nullptr ? entry(pdev->channel.job) : TRUE;
}

void DisposeFilterInterface(Pdev* pdev) {
    auto dispose = reinterpret_cast<FilterDisposeInterfaceFn>(pdev->filterDisposeInterface);
    // Needs the table as well as the export, so a second call does nothing.
    if (dispose != nullptr && pdev->filterInterface != nullptr) dispose(static_cast<BYTE*>(pdev->filterInterface));
    pdev->filterInterface = nullptr;
    pdev->filterGetInterface = nullptr;
    pdev->filterDisposeInterface = nullptr;
}

void DropFilter(Pdev* pdev) {
    FreePluginList(pdev->filterPlugins);
    pdev->filterPlugins = nullptr;
    // The header, pointers and texts share one block, so this single call frees them all. The
    // chain must have been built from this same pool.
    if (pdev->filterChain != nullptr) PoolFree(pdev->pool, pdev->filterChain);
    pdev->filterChain = nullptr;
    pdev->filterInUse = 0;
}
