// The compiled model images of the process and their cache files. An image is kept
// at two levels: in the process-wide image list, shared by every settings context
// until the library unloads, and in a cache file beside the model description that
// survives between processes.
#pragma once

#include <cstddef>

#include "platform/wintypes.h"

struct ModelImage;
struct SettingsContext;

// Units of the cache-file name buffer: a data-file path of at most 259 characters.
constexpr int kBcsCacheNameSize = 264;

// What a cached image was built from, kept after the image in the cache file (the
// image itself keeps its layout): the driver build that compiled it and the model
// description's size and a hash of its bytes. A cache whose record names another
// build or another description is never taken, whatever the files' times say.
#pragma pack(push, 1)
struct ModelImageSource {
    char mark[8];           // kModelImageSourceMark
    ULONGLONG buildId;      // the driver build's id
    ULONGLONG modelSize;    // bytes of the model description
    ULONGLONG modelHash;    // a 64-bit hash of those bytes
};
#pragma pack(pop)
static_assert(sizeof(ModelImageSource) == 32);
static_assert(offsetof(ModelImageSource, buildId) == 8);
static_assert(offsetof(ModelImageSource, modelSize) == 16);
static_assert(offsetof(ModelImageSource, modelHash) == 24);
constexpr char kModelImageSourceMark[8] = {'Q', 'V', 'X', 'S', 'R', 'C', '0', '1'};

// The id of this build of the driver: a hash of the core's sources, made by the build.
ULONGLONG GetDriverBuildId();
// The source record of the model description at `path` as this build would write it;
// false when the file cannot be read.
bool DescribeModelSource(LPCWSTR path, ModelImageSource* source);

// The compiled model description of the context's printer, from the list, the cache
// file or a fresh parse; null when the model description cannot be had. The image
// belongs to the list; the context only refers to it. Runs under the global settings
// mutex (when the context takes it) and always under the list's own lock.
const ModelImage* LoadModelImage(SettingsContext* ctx);
// The symbol keys whose first item in the image's item chain belongs to setting `id`,
// as CollectKeysOfSetting answers them (at most `room` into `keys`, -1 when the
// setting's items carry more distinct keys than that), for an image of the list: the
// list's images never change, so their keys are found by one walk at the first ask
// and kept with the image. kNotListedImage for an image the list does not hold, or
// when memory for the keys runs out.
constexpr int kNotListedImage = -2;
int ListedImageKeysOfSetting(const ModelImage* image, WORD id, SHORT* keys, int room);
// The item-key-pair rows of an image of the list (see ItemKeyPairIndex): read at the
// first ask and kept with the image, which never changes. Null for an image the
// list does not hold, or when memory for the rows runs out.
struct ItemKeyPairRows;
const ItemKeyPairRows* ListedImageKeyPairRows(const ModelImage* image);
// Frees every image of the list and leaves the list empty (library detach).
void FreeModelImageCache();

// The cache-file name of the data file `path` into `name` (kBcsCacheNameSize units):
// the path with the extension of its file name replaced by "BCS", or ".BCS" appended
// when the file name has no dot (a dot in a folder name does not count). 0, with
// `name` empty, for an empty path or one longer than 259 characters.
int GetBcsCacheName(LPCWSTR path, WCHAR* name);
// The checked image of the cache file beside `path` (a new block the caller frees
// with GlobalFree), or null when there is no cache file, it is older than the model
// description, either time cannot be read, or its source record names another build
// or a description of another size or other bytes. A cache file not older than the
// description that is not taken (not one whole, sound image followed by the record
// of this build and description) is deleted.
ModelImage* ReadCacheFile(LPCWSTR path);
// Writes `image` and its source record `source` as the cache file beside `path`: to
// a temporary name beside it, renamed into place when whole. Failures are not
// reported.
void WriteCacheFile(const ModelImage* image, LPCWSTR path, const ModelImageSource& source);
// Deletes the cache file beside `path`; failures are not reported.
void DeleteCacheFile(LPCWSTR path);
// Parses and compiles the model description at `path` into a new image (freed with
// GlobalFree), or null. With `writeAllowed` the image is also written as the cache
// file when there is no context or its expected FileVersion is the image's, and the
// description did not change while it was read.
ModelImage* BuildModelImage(const SettingsContext* ctx, LPCWSTR path, bool writeAllowed);
