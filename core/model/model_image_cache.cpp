// The process-wide image list and the cache file beside each model description.
// Parsing and compiling a description costs far more than anything else in building
// a settings context, so a process compiles each description once and shares the
// image, and a new process loads the cache file instead of parsing, unless the
// description is newer, of another version, or the cache is not a sound image. The
// list is keyed on the description's full path, compared without regard to case as
// Windows paths are, and guarded by a lock of its own besides the global mutex.

#include "core/model/model_image_cache.h"

#include <cstring>
#include <mutex>

#include "core/model/model_image_access.h"
#include "core/model/model_image_builder.h"
#include "core/model/model_image_check.h"
#include "core/model/model_parse_tree.h"
#include "core/model/model_reader.h"
#include "core/settings/core_locks.h"
#include "core/settings/settings_context.h"
#include "core/settings/wide_text_ops.h"
#include "platform/files.h"
#include "platform/handles.h"
#include "platform/heap.h"
#include "platform/system.h"

namespace {

struct ModelImageCacheEntry {
    ModelImageCacheEntry* next;
    ModelImage* image;
    WCHAR* path;  // the model description's full path
};

ModelImageCacheEntry* listHead = nullptr;
ModelImageCacheEntry* listTail = nullptr;

// Guards the list and every parse inside the process, also for contexts that do not
// take the global mutex.
std::mutex& ImageListLock() {
    static std::mutex lock;
    return lock;
}

// The FileVersion the driver expects of its model descriptions.
LPCWSTR ExpectedFileVersion(const SettingsContext* ctx) {
    const ModelRecord* record = ctx != nullptr && ctx->modelRecord != nullptr ? ctx->modelRecord : &kModelRecord;
    return record->slots[kSlotModelFileVersion].text;
}

// The image's FileVersion as a terminated text.
void ImageFileVersion(const ModelImage* image, WCHAR (&version)[16]) {
    std::memcpy(version, ImageBytes(image), sizeof(version));
    version[15] = 0;
}

// Below 0 when `a` is earlier than `b`, 0 when equal, above 0 when later.
int CompareFileTimes(const FILETIME& a, const FILETIME& b) {
    ULONGLONG ta = (static_cast<ULONGLONG>(a.dwHighDateTime) << 32) | a.dwLowDateTime;
    ULONGLONG tb = (static_cast<ULONGLONG>(b.dwHighDateTime) << 32) | b.dwLowDateTime;
    return ta < tb ? -1 : (ta > tb ? 1 : 0);
}

bool ReadLastWriteTime(HANDLE file, FILETIME* time) {
    return file != INVALID_HANDLE_VALUE && GetFileTime(file, nullptr, nullptr, time);
}

HANDLE OpenForReading(LPCWSTR path) {
    return CreateFileW(path, GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
}

ModelImage* FindListedImage(LPCWSTR path) {
    for (ModelImageCacheEntry* entry = listHead; entry != nullptr; entry = entry->next) {
        if (wtext::EqualNoCase(entry->path, path)) return entry->image;
    }
    return nullptr;
}

// Enters the image at the list's tail; false when memory runs out (nothing changes).
bool AddListedImage(ModelImage* image, LPCWSTR path) {
    int length = wtext::Length(path);
    auto* entry = static_cast<ModelImageCacheEntry*>(GlobalAlloc(GPTR, sizeof(ModelImageCacheEntry)));
    auto* copy = static_cast<WCHAR*>(GlobalAlloc(GPTR, sizeof(WCHAR) * (static_cast<SIZE_T>(length) + 1)));
    if (entry == nullptr || copy == nullptr) {
        GlobalFree(entry);
        GlobalFree(copy);
        return false;
    }
    std::memcpy(copy, path, sizeof(WCHAR) * static_cast<SIZE_T>(length));
    entry->image = image;
    entry->path = copy;
    if (listTail == nullptr) {
        listHead = entry;
    } else {
        listTail->next = entry;
    }
    listTail = entry;
    return true;
}

// The image of a description that is not listed yet: from its cache file when that
// is current and of the right version, else freshly built; entered in the list.
ModelImage* LoadUnlistedImage(const SettingsContext* ctx, LPCWSTR path) {
    bool writeAllowed = true;
    ModelImage* image = ReadCacheFile(path);
    if (image != nullptr) {
        WCHAR version[15];
        bool found = ReadModelFileVersion(path, version) != 0;
        bool matches = found && wtext::EqualNoCase(ExpectedFileVersion(ctx), version);
        WCHAR cached[16];
        ImageFileVersion(image, cached);
        if (!(matches && wtext::EqualNoCase(cached, version))) {
            // Another version, in the cache or in the description: never kept.
            GlobalFree(image);
            image = nullptr;
            DeleteCacheFile(path);
            writeAllowed = matches;
        }
    }
    if (image == nullptr) image = BuildModelImage(ctx, path, writeAllowed);
    if (image != nullptr && !AddListedImage(image, path)) {
        // An image no list holds would never be freed.
        GlobalFree(image);
        image = nullptr;
    }
    return image;
}

}  // namespace

int GetBcsCacheName(LPCWSTR path, WCHAR* name) {
    name[0] = 0;
    int length = wtext::Length(path);
    if (length == 0 || length > kBcsCacheNameSize - 5) return 0;
    // Only the file name's own extension is replaced: with a dot in a folder name
    // alone, every dotless data file there would share one cache in the parent.
    int keep = length;
    for (int i = length - 1; i >= 0 && path[i] != u'\\' && path[i] != u'/'; --i) {
        if (path[i] == u'.') {
            keep = i;
            break;
        }
    }
    std::memcpy(name, path, sizeof(WCHAR) * static_cast<size_t>(keep));
    std::memcpy(name + keep, u".BCS", sizeof(u".BCS"));
    return 1;
}

ModelImage* ReadCacheFile(LPCWSTR path) {
    WCHAR cacheName[kBcsCacheNameSize];
    if (!GetBcsCacheName(path, cacheName)) return nullptr;
    HANDLE model = OpenForReading(path);
    HANDLE cache = OpenForReading(cacheName);
    FILETIME modelTime{}, cacheTime{};
    // A cache as old as its description is current; one whose times cannot be read is not.
    bool current = ReadLastWriteTime(model, &modelTime) && ReadLastWriteTime(cache, &cacheTime) &&
                   CompareFileTimes(cacheTime, modelTime) >= 0;
    if (model != INVALID_HANDLE_VALUE) CloseHandle(model);
    ModelImage* image = nullptr;
    bool damaged = false;
    if (current) {
        // The cache is read through the handle its time came from: one open, one read.
        DWORD high = 0;
        DWORD size = GetFileSize(cache, &high);
        damaged = size == INVALID_FILE_SIZE || high != 0 || size <= kModelImageHeaderSize || size >= kModelImageLimit;
        auto* block = damaged ? nullptr : static_cast<BYTE*>(GlobalAlloc(GMEM_FIXED, size));
        DWORD read = 0;
        if (block != nullptr && ReadFile(cache, block, size, &read, nullptr) && read == size) {
            DWORD recorded = 0;
            std::memcpy(&recorded, block + offsetof(ModelImageHeader, totalSize), sizeof(recorded));
            if (recorded == size && CheckModelImage(block, size)) {
                image = reinterpret_cast<ModelImage*>(block);
            } else {
                damaged = true;
            }
        }
        if (image == nullptr) GlobalFree(block);
    }
    if (cache != INVALID_HANDLE_VALUE) CloseHandle(cache);
    if (damaged) DeleteCacheFile(path);
    return image;
}

void WriteCacheFile(const ModelImage* image, LPCWSTR path) {
    WCHAR cacheName[kBcsCacheNameSize];
    if (image == nullptr || !GetBcsCacheName(path, cacheName)) return;
    // The temporary name carries the process id, so writers of two processes never
    // share one, and readers only ever see a whole cache.
    WCHAR temporary[kBcsCacheNameSize + 16];
    int length = wtext::Length(cacheName);
    std::memcpy(temporary, cacheName, sizeof(WCHAR) * static_cast<size_t>(length));
    DWORD pid = GetCurrentProcessId();
    temporary[length++] = u'.';
    for (int shift = 28; shift >= 0; shift -= 4) temporary[length++] = u"0123456789abcdef"[(pid >> shift) & 15];
    std::memcpy(temporary + length, u".tmp", sizeof(u".tmp"));

    HANDLE file = CreateFileW(temporary, GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) return;
    DWORD size = image->header.totalSize;
    DWORD written = 0;
    bool whole = WriteFile(file, image, size, &written, nullptr) && written == size;
    CloseHandle(file);
    if (!whole || !MoveFileExW(temporary, cacheName, MOVEFILE_REPLACE_EXISTING)) DeleteFileW(temporary);
}

void DeleteCacheFile(LPCWSTR path) {
    WCHAR cacheName[kBcsCacheNameSize];
    if (GetBcsCacheName(path, cacheName)) DeleteFileW(cacheName);
}

ModelImage* BuildModelImage(const SettingsContext* ctx, LPCWSTR path, bool writeAllowed) {
    ModelParseTree* tree = ParseModelDescription(path);
    if (tree == nullptr) return nullptr;
    ModelImage* image = CompileModelImage(tree);
    if (image != nullptr && writeAllowed) {
        WCHAR version[16];
        ImageFileVersion(image, version);
        if (ctx == nullptr || wtext::EqualNoCase(ExpectedFileVersion(ctx), version)) WriteCacheFile(image, path);
    }
    return image;
}

const ModelImage* LoadModelImage(SettingsContext* ctx) {
    if (ctx == nullptr) return nullptr;
    const ModelImage* image = nullptr;
    AcquireSettingsMutex(ctx);
    {
        std::lock_guard<std::mutex> guard(ImageListLock());
        LPWSTR path = GetModelDataFileName(ctx->printer);
        if (path != nullptr) {
            image = FindListedImage(path);
            if (image == nullptr) image = LoadUnlistedImage(ctx, path);
            GlobalFree(path);
        }
    }
    ReleaseSettingsMutex(ctx);
    return image;
}

void FreeModelImageCache() {
    std::lock_guard<std::mutex> guard(ImageListLock());
    for (ModelImageCacheEntry* entry = listHead; entry != nullptr;) {
        ModelImageCacheEntry* next = entry->next;
        GlobalFree(entry->image);
        GlobalFree(entry->path);
        GlobalFree(entry);
        entry = next;
    }
    listHead = nullptr;
    listTail = nullptr;
}
