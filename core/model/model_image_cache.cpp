// The process-wide image list and the cache file beside each model description.
// Parsing and compiling a description costs far more than anything else in building
// a settings context, so a process compiles each description once and shares the
// image, and a new process loads the cache file instead of parsing, unless the
// description is newer, of another version, or the cache is not a sound image. The
// list is keyed on the description's full path, compared without regard to case as
// Windows paths are, and guarded by a lock of its own besides the global mutex. A
// cache file ends in a record of what its image was built from (the build, the
// description's size and hash), so an image of an earlier build, or of a description
// replaced without getting newer, is rebuilt rather than taken. A load from the cache
// file keeps nothing for a later one: the list empties only when the library unloads,
// and everything the library holds goes with it, so each load from the file is a
// process's first and makes every check. It opens both files, looks at each once
// (size and write time), reads each once into the block it is used from, hashes the
// description's bytes and checks the image.

#include "core/model/model_image_cache.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <mutex>
#include <new>
#include <unordered_map>
#include <vector>

// The description's hash takes 256-bit vector instructions on x86-64 processors
// that have them (see ModelBytesHash).
#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))
#include <immintrin.h>
#define QVEX_HASH_VECTORS 1
#else
#define QVEX_HASH_VECTORS 0
#endif

#include "core/model/driver_build_id.h"
#include "core/model/model_description_check.h"
#include "core/model/model_image_access.h"
#include "core/model/model_image_builder.h"
#include "core/model/model_image_check.h"
#include "core/model/model_parse_tree.h"
#include "core/model/model_reader.h"
#include "core/model/node_queries.h"
#include "core/settings/core_locks.h"
#include "core/settings/settings_context.h"
#include "core/settings/wide_text_ops.h"
#include "platform/debug.h"
#include "platform/files.h"
#include "platform/handles.h"
#include "platform/heap.h"
#include "platform/system.h"

namespace {

// Which symbol keys name items of each setting in one image, made by one walk of its
// item chain: the distinct keys of each setting's items in the order the chain first
// names them, and those of them whose first item in the chain is the setting's.
struct SettingKeyIndex {
    struct Keys {
        int candidates = 0;
        std::vector<SHORT> kept;
    };
    std::unordered_map<WORD, Keys> settings;
};

struct ModelImageCacheEntry {
    ModelImageCacheEntry* next;
    ModelImage* image;
    WCHAR* path;  // the model description's full path
    SettingKeyIndex* keys;  // made at the first ask, freed with the entry
    ItemKeyPairRows* pairs;  // likewise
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

HANDLE OpenForReading(LPCWSTR path) {
    return CreateFileW(path, GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
}

// The hash of a model description's bytes, which a first load in every process
// computes over the whole file: each 32-byte block is four 64-bit lanes, each lane
// mixed with a key that changes from block to block (so that blocks moved around give
// another hash), its two halves multiplied together and added, with the word beside
// it, into a running sum of its own; the sums, the length and the tail are mixed at
// the end. The lanes are independent and take 32-bit multiplies, so a block is one
// step of 256-bit vector instructions where the processor has them (the hash then
// costs about half as much as the 64-bit multiplies before), and the same sums word
// by word elsewhere. Fed in any split, the same bytes give the same hash.
class ModelBytesHash {
public:
    void Add(const BYTE* bytes, size_t count) {
        total_ += count;
        while (count > 0) {
            if (held_ == 0 && count >= kBlock) {
                // Whole blocks straight from the input, without the copy.
                const size_t blocks = count / kBlock;
                Blocks(bytes, blocks);
                bytes += blocks * kBlock;
                count -= blocks * kBlock;
                continue;
            }
            const size_t take = std::min(count, kBlock - held_);
            std::memcpy(pending_ + held_, bytes, take);
            held_ += take;
            bytes += take;
            count -= take;
            if (held_ == kBlock) {
                Blocks(pending_, 1);
                held_ = 0;
            }
        }
    }
    ULONGLONG Finish() const {
        ULONGLONG hash = total_ * kPrime1;
        for (ULONGLONG sum : sums_) hash = Round(hash, sum);
        for (size_t i = 0; i < held_; ++i) hash = (hash ^ pending_[i]) * kPrime2;
        hash ^= hash >> 33;
        hash *= kPrime1;
        return hash ^ (hash >> 29);
    }

private:
    static constexpr size_t kBlock = 32;
    static constexpr ULONGLONG kPrime1 = 0x9E3779B185EBCA87ULL;
    static constexpr ULONGLONG kPrime2 = 0xC2B2AE3D27D4EB4FULL;
    static constexpr ULONGLONG kPrime3 = 0x165667B19E3779F9ULL;
    static constexpr ULONGLONG kPrime4 = 0x85EBCA77C2B2AE63ULL;
    // The four lanes' own keys; block n adds n times kPrime2 to each.
    static constexpr ULONGLONG kLaneKeys[4] = {kPrime1, kPrime3, kPrime4, kPrime2 ^ kPrime3};

    static ULONGLONG Round(ULONGLONG lane, ULONGLONG word) {
        lane += word * kPrime2;
        lane = (lane << 31) | (lane >> 33);
        return lane * kPrime1;
    }
    static ULONGLONG Word(const BYTE* at) {
        ULONGLONG word = 0;
        for (int i = 7; i >= 0; --i) word = (word << 8) | at[i];  // little-endian on any host
        return word;
    }

    // Folds `count` blocks at `at`, the first of them block `number` + 1, into `sums`.
    static void WordBlocks(const BYTE* at, size_t count, ULONGLONG number, ULONGLONG sums[4]) {
        ULONGLONG key = number * kPrime2;
        for (; count > 0; --count, at += kBlock) {
            key += kPrime2;
            ULONGLONG words[4];
            for (int lane = 0; lane < 4; ++lane) words[lane] = Word(at + 8 * lane);
            for (int lane = 0; lane < 4; ++lane) {
                const ULONGLONG keyed = words[lane] ^ (kLaneKeys[lane] + key);
                sums[lane] += (keyed & 0xFFFFFFFFu) * (keyed >> 32) + words[lane ^ 1];
            }
        }
    }
#if QVEX_HASH_VECTORS
    // The same fold, the four lanes in one register.
    [[gnu::target("avx2")]] static void WideBlocks(const BYTE* at, size_t count, ULONGLONG number,
                                                   ULONGLONG sums[4]) {
        const __m256i step = _mm256_set1_epi64x(static_cast<long long>(kPrime2));
        __m256i keys = _mm256_add_epi64(
            _mm256_set_epi64x(static_cast<long long>(kLaneKeys[3]), static_cast<long long>(kLaneKeys[2]),
                              static_cast<long long>(kLaneKeys[1]), static_cast<long long>(kLaneKeys[0])),
            _mm256_set1_epi64x(static_cast<long long>(number * kPrime2)));
        __m256i sum = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(sums));
        for (; count > 0; --count, at += kBlock) {
            keys = _mm256_add_epi64(keys, step);
            const __m256i words = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(at));
            const __m256i keyed = _mm256_xor_si256(words, keys);
            sum = _mm256_add_epi64(sum, _mm256_add_epi64(_mm256_mul_epu32(keyed, _mm256_srli_epi64(keyed, 32)),
                                                         _mm256_shuffle_epi32(words, _MM_SHUFFLE(1, 0, 3, 2))));
        }
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(sums), sum);
    }
#endif

    // Folds `count` whole blocks at `at` into the sums, numbering them on.
    void Blocks(const BYTE* at, size_t count) {
#if QVEX_HASH_VECTORS
        static const bool wide = __builtin_cpu_supports("avx2");
        if (wide && count > 1) {
            WideBlocks(at, count, blocks_, sums_);
            blocks_ += count;
            return;
        }
#endif
        WordBlocks(at, count, blocks_, sums_);
        blocks_ += count;
    }

    ULONGLONG sums_[4] = {kPrime3, kPrime4, kPrime1, kPrime2};
    ULONGLONG blocks_ = 0;
    BYTE pending_[kBlock] = {};
    size_t held_ = 0;
    ULONGLONG total_ = 0;
};

// The FileVersion statement of a description, when a read through it for its record
// scanned the very bytes the record was made of.
struct ScannedVersion {
    bool scanned = false;
    int found = 0;
    WCHAR text[15] = {};
};

// Descriptions up to this size are read in one block, hashed and scanned for their
// version from it; larger ones are read in chunks and not scanned.
constexpr LONGLONG kWholeReadLimit = 16 << 20;

// Reads the rest of `file` into `block` (room for `room` bytes) and adds it to the
// hash; false when it cannot be read, or holds more than fits. With `filled` true a
// full block is the whole file (its size was known to be `room`), else it means the
// file grew past its size while being read.
bool ReadModelBlock(HANDLE file, BYTE* block, DWORD room, bool filled, ModelBytesHash* hash, ULONGLONG* total) {
    for (;;) {
        DWORD read = 0;
        const DWORD asked = room - static_cast<DWORD>(*total);
        if (!ReadFile(file, block + *total, asked, &read, nullptr)) return false;
        *total += read;
        if (*total == room) {
            if (filled) break;
            return false;
        }
        // A read of a file that gives fewer bytes than asked has met the file's end.
        if (read < asked) break;
    }
    hash->Add(block, *total);
    return true;
}

// The source record of the file open as `file`, read whole from where it stands (a
// fresh handle: its start); false when it cannot be read to its end. `scanned`
// (optional) gets the FileVersion statement of the bytes read. `knownSize` (optional)
// is the file's size as the caller has just looked at it, which spares another look.
bool DescribeOpenModel(HANDLE file, ModelImageSource* source, ScannedVersion* scanned = nullptr,
                       const ULONGLONG* knownSize = nullptr) {
    LARGE_INTEGER size{};
    if (knownSize != nullptr && *knownSize <= 0x7FFFFFFFFFFFFFFFull) size.QuadPart = static_cast<LONGLONG>(*knownSize);
    else if (file == INVALID_HANDLE_VALUE || !GetFileSizeEx(file, &size) || size.QuadPart < 0) return false;
    if (file == INVALID_HANDLE_VALUE) return false;
    ModelBytesHash hash;
    ULONGLONG total = 0;
    // The size the caller has just looked at is read, in one read: the record answers
    // for the bytes the file held at that look (a write after it leaves the file newer
    // than its cache, and the next process rebuilds), and it is compared once, never
    // kept. Without such a look one byte more than the size is asked, so that a file
    // that grew while being read shows at once.
    const bool looked = knownSize != nullptr;
    const DWORD room =
        size.QuadPart < kWholeReadLimit ? static_cast<DWORD>(size.QuadPart) + (looked ? 0 : 1) : 0;
    auto* block = room != 0 ? static_cast<BYTE*>(GlobalAlloc(GMEM_FIXED, room)) : nullptr;
    if (block != nullptr) {
        const bool whole = ReadModelBlock(file, block, room, looked, &hash, &total) &&
                           total == static_cast<ULONGLONG>(size.QuadPart);
        if (whole && scanned != nullptr) {
            scanned->found = ReadModelFileVersionOfBytes(block, static_cast<DWORD>(total), scanned->text);
            scanned->scanned = true;
        }
        GlobalFree(block);
        if (!whole) return false;
    } else {
        BYTE chunk[16384];
        for (;;) {
            DWORD read = 0;
            if (!ReadFile(file, chunk, sizeof(chunk), &read, nullptr)) return false;
            if (read == 0) break;
            hash.Add(chunk, read);
            total += read;
        }
        // A file that grew or shrank while it was read gives no record.
        if (total != static_cast<ULONGLONG>(size.QuadPart)) return false;
    }
    std::memcpy(source->mark, kModelImageSourceMark, sizeof(source->mark));
    source->buildId = GetDriverBuildId();
    source->modelSize = total;
    source->modelHash = hash.Finish();
    return true;
}

bool SameSource(const ModelImageSource& a, const ModelImageSource& b) {
    return std::memcmp(&a, &b, sizeof(ModelImageSource)) == 0;
}

// The key index of `image`, or null when memory runs out. The walk is the one
// FindItemNodeByKey makes, so a key's first item is the one that search answers.
SettingKeyIndex* BuildSettingKeyIndex(const ModelImage* image) {
    try {
        auto index = std::make_unique<SettingKeyIndex>();
        std::unordered_map<WORD, std::vector<SHORT>> distinct;
        std::unordered_map<SHORT, WORD> firstSetting;
        ItemNode node;
        FindInImageChain(image, PlainOffset(image->header.firstItem), &node, PlainNext<ItemNode>,
                         [&](const ItemNode& item) {
                             firstSetting.try_emplace(item.symbolKey, item.settingId);
                             std::vector<SHORT>& keys = distinct[item.settingId];
                             if (std::find(keys.begin(), keys.end(), item.symbolKey) == keys.end())
                                 keys.push_back(item.symbolKey);
                             return false;
                         });
        for (const auto& [setting, keys] : distinct) {
            SettingKeyIndex::Keys& entry = index->settings[setting];
            entry.candidates = static_cast<int>(keys.size());
            for (SHORT key : keys)
                if (firstSetting[key] == setting) entry.kept.push_back(key);
        }
        return index.release();
    } catch (const std::bad_alloc&) {
        return nullptr;
    }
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

ModelImage* ReadCheckedCacheFile(LPCWSTR path, ScannedVersion* scanned);

// The image of a description that is not listed yet: from its cache file when that
// is current and of the right version, else freshly built; entered in the list.
ModelImage* LoadUnlistedImage(const SettingsContext* ctx, LPCWSTR path) {
    bool writeAllowed = true;
    ScannedVersion scanned;
    ModelImage* image = ReadCheckedCacheFile(path, &scanned);
    if (image != nullptr) {
        WCHAR version[15];
        // The version of the bytes the cache's record was matched against, when they
        // were read for it; else scanned now.
        if (scanned.scanned) std::memcpy(version, scanned.text, sizeof(version));
        bool found = scanned.scanned ? scanned.found != 0 : ReadModelFileVersion(path, version) != 0;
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

namespace {

// ReadCacheFile, telling the caller in `scanned` the description's FileVersion
// statement when it read the description through.
ModelImage* ReadCheckedCacheFile(LPCWSTR path, ScannedVersion* scanned) {
    WCHAR cacheName[kBcsCacheNameSize];
    if (!GetBcsCacheName(path, cacheName)) return nullptr;
    HANDLE model = OpenForReading(path);
    HANDLE cache = OpenForReading(cacheName);
    // One look at each open file answers everything below: the sizes to read and
    // both write times. A cache as old as its description is current; one whose
    // times cannot be read is not.
    BY_HANDLE_FILE_INFORMATION modelInfo{}, cacheInfo{};
    const bool current = model != INVALID_HANDLE_VALUE && cache != INVALID_HANDLE_VALUE &&
                         GetFileInformationByHandle(model, &modelInfo) &&
                         GetFileInformationByHandle(cache, &cacheInfo) &&
                         CompareFileTimes(cacheInfo.ftLastWriteTime, modelInfo.ftLastWriteTime) >= 0;
    ModelImage* image = nullptr;
    if (current) {
        // The cache is read through the handle it was looked at by: one open, one
        // read, into the block that becomes the image.
        constexpr DWORD kSourceSize = sizeof(ModelImageSource);
        const DWORD size = cacheInfo.nFileSizeLow;
        const ULONGLONG modelSize = (static_cast<ULONGLONG>(modelInfo.nFileSizeHigh) << 32) | modelInfo.nFileSizeLow;
        const bool sized = cacheInfo.nFileSizeHigh == 0 && size > kModelImageHeaderSize + kSourceSize &&
                           size < kModelImageLimit;
        auto* block = sized ? static_cast<BYTE*>(GlobalAlloc(GMEM_FIXED, size)) : nullptr;
        DWORD read = 0;
        if (block != nullptr && ReadFile(cache, block, size, &read, nullptr) && read == size) {
            const DWORD imageSize = size - kSourceSize;
            DWORD recorded = 0;
            std::memcpy(&recorded, block + offsetof(ModelImageHeader, totalSize), sizeof(recorded));
            ModelImageSource cached{};
            std::memcpy(&cached, block + imageSize, kSourceSize);
            // The record's mark, build and size compare first; only then is the
            // description read through to compare its bytes' hash, and only then is
            // the image walked.
            ModelImageSource described{};
            if (recorded == imageSize && std::memcmp(cached.mark, kModelImageSourceMark, sizeof(cached.mark)) == 0 &&
                cached.buildId == GetDriverBuildId() && cached.modelSize == modelSize &&
                DescribeOpenModel(model, &described, scanned, &modelSize) && SameSource(described, cached) &&
                CheckModelImage(block, imageSize))
                image = reinterpret_cast<ModelImage*>(block);
        }
        if (image == nullptr) GlobalFree(block);
    }
    if (model != INVALID_HANDLE_VALUE) CloseHandle(model);
    if (cache != INVALID_HANDLE_VALUE) CloseHandle(cache);
    // A current cache that is not taken (damaged, of an earlier format, of another
    // build or description) is of no use to anyone: it goes, and the build that
    // follows writes a sound one when it may.
    if (current && image == nullptr) DeleteCacheFile(path);
    return image;
}

}  // namespace

ModelImage* ReadCacheFile(LPCWSTR path) {
    ScannedVersion scanned;
    return ReadCheckedCacheFile(path, &scanned);
}

void WriteCacheFile(const ModelImage* image, LPCWSTR path, const ModelImageSource& source) {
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
    DWORD written = 0, recordWritten = 0;
    bool whole = WriteFile(file, image, size, &written, nullptr) && written == size &&
                 WriteFile(file, &source, sizeof(source), &recordWritten, nullptr) && recordWritten == sizeof(source);
    CloseHandle(file);
    if (!whole || !MoveFileExW(temporary, cacheName, MOVEFILE_REPLACE_EXISTING)) DeleteFileW(temporary);
}

void DeleteCacheFile(LPCWSTR path) {
    WCHAR cacheName[kBcsCacheNameSize];
    if (GetBcsCacheName(path, cacheName)) DeleteFileW(cacheName);
}

ULONGLONG GetDriverBuildId() { return kDriverBuildId; }

bool DescribeModelSource(LPCWSTR path, ModelImageSource* source) {
    HANDLE model = OpenForReading(path);
    const bool described = DescribeOpenModel(model, source);
    if (model != INVALID_HANDLE_VALUE) CloseHandle(model);
    return described;
}

ModelImage* BuildModelImage(const SettingsContext* ctx, LPCWSTR path, bool writeAllowed) {
    // The description is described before and after it is parsed: a cache is written
    // only for bytes that stood still the whole time, so its record names what the
    // image was really built from.
    ModelImageSource before{};
    const bool described = writeAllowed && DescribeModelSource(path, &before);
    ModelParseTree* tree = ParseModelDescription(path);
    // A description that does not give the driver what it needs is never built,
    // listed or cached: every load refuses it, saying why.
    char why[512];
    if (!IsModelDescriptionUsable(path, tree, why, sizeof why)) {
        OutputDebugStringA("qvex: the model description ");
        OutputDebugStringW(path);
        OutputDebugStringA(" is not usable: ");
        OutputDebugStringA(why);
        OutputDebugStringA("\n");
        FreeModelParseTree(tree);
        SetLastError(ERROR_BAD_FORMAT);
        return nullptr;
    }
    ModelImage* image = CompileModelImage(tree);
    if (image != nullptr && described) {
        WCHAR version[16];
        ImageFileVersion(image, version);
        ModelImageSource after{};
        if ((ctx == nullptr || wtext::EqualNoCase(ExpectedFileVersion(ctx), version)) &&
            DescribeModelSource(path, &after) && SameSource(before, after))
            WriteCacheFile(image, path, before);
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

int ListedImageKeysOfSetting(const ModelImage* image, WORD id, SHORT* keys, int room) {
    if (image == nullptr) return kNotListedImage;
    std::lock_guard<std::mutex> guard(ImageListLock());
    ModelImageCacheEntry* entry = listHead;
    while (entry != nullptr && entry->image != image) entry = entry->next;
    if (entry == nullptr) return kNotListedImage;
    if (entry->keys == nullptr) entry->keys = BuildSettingKeyIndex(image);
    if (entry->keys == nullptr) return kNotListedImage;
    const auto found = entry->keys->settings.find(id);
    if (found == entry->keys->settings.end()) return 0;
    if (found->second.candidates > room) return -1;
    const std::vector<SHORT>& kept = found->second.kept;
    std::copy(kept.begin(), kept.end(), keys);
    return static_cast<int>(kept.size());
}

const ItemKeyPairRows* ListedImageKeyPairRows(const ModelImage* image) {
    if (image == nullptr) return nullptr;
    std::lock_guard<std::mutex> guard(ImageListLock());
    ModelImageCacheEntry* entry = listHead;
    while (entry != nullptr && entry->image != image) entry = entry->next;
    if (entry == nullptr) return nullptr;
    if (entry->pairs == nullptr) {
        try {
            auto rows = std::make_unique<ItemKeyPairRows>();
            ReadItemKeyPairRows(image, rows.get());
            entry->pairs = rows.release();
        } catch (const std::bad_alloc&) {
            return nullptr;
        }
    }
    return entry->pairs;
}

void FreeModelImageCache() {
    std::lock_guard<std::mutex> guard(ImageListLock());
    for (ModelImageCacheEntry* entry = listHead; entry != nullptr;) {
        ModelImageCacheEntry* next = entry->next;
        GlobalFree(entry->image);
        GlobalFree(entry->path);
        delete entry->keys;
        delete entry->pairs;
        GlobalFree(entry);
        entry = next;
    }
    listHead = nullptr;
    listTail = nullptr;
}
