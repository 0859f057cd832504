// Resource scripts of the stand-in: a cache of parsed scripts by file (a file that
// changes is parsed again) with their bitmaps and cursors decoded from the files
// beside them, and the resource calls over the file a module was loaded from.

#include "platform/resources.h"

#include <dirent.h>
#include <sys/stat.h>

#include <algorithm>
#include <cstring>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>

#include "platform/allocation_scope.h"
#include "platform/debug.h"
#include "platform/gdi_internal.h"
#include "platform/host_files.h"
#include "platform/machine.h"
#include "platform/modules.h"
#include "platform/unicode.h"

namespace {

struct ParsedScript {
    bool parsed = false;
    long long modified = 0;
    long long size = 0;
    bool valid = false;
    ResourceScript script;
    std::map<UINT, std::shared_ptr<const DecodedBitmap>> bitmaps;
    std::map<UINT, std::shared_ptr<const std::string>> bitmapFiles;  // the BMP files as read
    std::map<UINT, std::shared_ptr<const DecodedBitmap>> cursors;
    std::map<UINT, std::shared_ptr<const DecodedBitmap>> icons;
};

// A loaded cursor or icon handle.
struct ResourceImage {
    std::shared_ptr<const DecodedBitmap> pixels;
    LONG hotX = 0;
    LONG hotY = 0;
    bool icon = false;
};

std::mutex cacheLock;
std::map<std::string, ParsedScript>& Cache() {
    static auto* cache = new std::map<std::string, ParsedScript>();
    return *cache;
}
std::map<uintptr_t, ResourceImage>& Images() {
    static auto* images = new std::map<uintptr_t, ResourceImage>();
    return *images;
}
uintptr_t nextImage = 0x5A0000000;

// Decodes picture `file` beside the script at `hostPath`.
bool DecodeBeside(const std::string& hostPath, const std::string& file, std::shared_ptr<const DecodedBitmap>* out,
                  std::string* error, std::shared_ptr<const std::string>* fileBytes = nullptr) {
    std::string folder = hostPath.substr(0, hostPath.rfind('/') + 1);
    // Names resolve case-insensitively, as every path under the root does.
    std::string mapped = folder + file;
    struct stat exact;
    // A file named exactly so needs no search of the folder, which may hold many pictures.
    if (stat(mapped.c_str(), &exact) != 0) {
        if (DIR* listing = opendir(folder.c_str())) {
            while (dirent* entry = readdir(listing)) {
                if (QvexNamesEqual(QvexUtf8ToUtf16(entry->d_name), QvexUtf8ToUtf16(file))) {
                    mapped = folder + entry->d_name;
                    break;
                }
            }
            closedir(listing);
        }
    }
    std::string bytes;
    if (!QvexReadHostFile(mapped, &bytes)) {
        *error = "\"" + file + "\" cannot be read";
        return false;
    }
    auto bitmap = std::make_shared<DecodedBitmap>();
    std::string why;
    if (!QvexDecodeBmp(reinterpret_cast<const BYTE*>(bytes.data()), bytes.size(), bitmap.get(), &why)) {
        *error = "\"" + file + "\": " + why;
        return false;
    }
    *out = bitmap;
    if (fileBytes != nullptr) *fileBytes = std::make_shared<const std::string>(std::move(bytes));
    return true;
}

// Whether a refused file is worth a report: any script that got past the start of
// a statement. Other files (a program's stand-in text) are simply not scripts.
bool LooksLikeScript(const std::string& error) {
    return error.find("a resource statement expected") == std::string::npos &&
           error.find("holds no resources") == std::string::npos;
}

// Parses the script and decodes its pictures; false with the reason.
bool ParseWithPictures(const std::string& hostPath, const std::string& bytes, ParsedScript* entry, std::string* error) {
    if (!QvexParseResourceScript(bytes, &entry->script, error)) return false;
    for (const auto& [id, file] : entry->script.bitmaps) {
        if (!DecodeBeside(hostPath, file, &entry->bitmaps[id], error, &entry->bitmapFiles[id])) {
            *error = "bitmap " + std::to_string(id) + ": " + *error;
            return false;
        }
    }
    for (const auto& [id, file] : entry->script.icons) {
        if (!DecodeBeside(hostPath, file, &entry->icons[id], error)) {
            *error = "icon " + std::to_string(id) + ": " + *error;
            return false;
        }
    }
    for (const auto& [id, cursor] : entry->script.cursors) {
        if (!DecodeBeside(hostPath, cursor.file, &entry->cursors[id], error)) {
            *error = "cursor " + std::to_string(id) + ": " + *error;
            return false;
        }
    }
    return true;
}

// The parsed script of a host file, parsed again when the file changed; null when
// the file is missing or is not a resource script. Called under cacheLock.
const ParsedScript* LoadScript(const std::string& hostPath, struct stat* looked = nullptr) {
    struct stat own;
    struct stat& info = looked != nullptr ? *looked : own;
    if (stat(hostPath.c_str(), &info) != 0 || !S_ISREG(info.st_mode)) return nullptr;
    ParsedScript& entry = Cache()[hostPath];
    long long modified = static_cast<long long>(info.st_mtim.tv_sec) * 1000000000LL + info.st_mtim.tv_nsec;
    if (!entry.parsed || entry.modified != modified || entry.size != static_cast<long long>(info.st_size)) {
        entry = ParsedScript{};
        entry.parsed = true;
        entry.modified = modified;
        entry.size = static_cast<long long>(info.st_size);
        std::string bytes, error;
        entry.valid = QvexReadHostFile(hostPath, &bytes) && ParseWithPictures(hostPath, bytes, &entry, &error);
        if (!entry.valid) {
            if (!error.empty() && LooksLikeScript(error))
                OutputDebugStringA(("resource script " + hostPath + " does not load: " + error + "\n").c_str());
            ParsedScript failed;
            failed.parsed = true;
            failed.modified = modified;
            failed.size = entry.size;
            entry = std::move(failed);
        }
    }
    return entry.valid ? &entry : nullptr;
}

// The host file a module's path was mapped to. Mapping walks the path on the
// disk (and the folder's listing when the spelling differs), and a library asks for
// its strings one at a time: the mapping is used again while the root and the path
// are the same and the host path still names the very file the mapping found (a
// link or a new file put in its place since is mapped afresh).
struct MappedModule {
    bool known = false;
    std::string root;
    std::string hostPath;
    dev_t device = 0;
    ino_t inode = 0;
};

// The script of the file `module` was loaded from; null with the Windows error set.
// Called under cacheLock.
const ParsedScript* ScriptOfModule(HINSTANCE module) {
    // A few libraries ask; past this many paths the mappings go.
    constexpr size_t kMappedLimit = 32;
    static auto* mapped = new std::map<std::u16string, MappedModule, std::less<>>();
    WCHAR windowsPath[MAX_PATH];
    DWORD length = GetModuleFileNameW(module, windowsPath, MAX_PATH);
    const ParsedScript* script = nullptr;
    if (length != 0 && length < MAX_PATH) {
        const std::u16string_view path(windowsPath, length);
        const std::string root = QvexGetMachineRoot();
        struct stat info;
        bool reused = false;
        auto found = mapped->find(path);
        if (found == mapped->end()) {
            if (mapped->size() >= kMappedLimit) mapped->clear();
            found = mapped->emplace(std::u16string(path), MappedModule{}).first;
        }
        MappedModule& last = found->second;
        if (last.known && last.root == root) {
            script = LoadScript(last.hostPath, &info);
            reused = script != nullptr && info.st_dev == last.device && info.st_ino == last.inode;
        }
        if (!reused) {
            last.known = false;
            script = nullptr;
            std::string hostPath;
            if (QvexMapPath(windowsPath, &hostPath)) script = LoadScript(hostPath, &info);
            if (script != nullptr) {
                last.root = root;
                last.hostPath = std::move(hostPath);
                last.device = info.st_dev;
                last.inode = info.st_ino;
                last.known = true;
            }
        }
    }
    if (script == nullptr) SetLastError(ERROR_RESOURCE_DATA_NOT_FOUND);
    return script;
}

// The numeric id of a resource name; false for names given as text, which the
// project's libraries never use.
bool IdOf(LPCWSTR name, UINT* id) {
    if (name == nullptr || (reinterpret_cast<ULONG_PTR>(name) >> 16) != 0) return false;
    *id = static_cast<UINT>(reinterpret_cast<ULONG_PTR>(name));
    return true;
}

template <typename Map>
auto FindById(const Map& map, LPCWSTR name) -> decltype(&map.begin()->second) {
    UINT id;
    if (IdOf(name, &id)) {
        auto it = map.find(id);
        if (it != map.end()) return &it->second;
    }
    SetLastError(ERROR_RESOURCE_NAME_NOT_FOUND);
    return nullptr;
}

HANDLE NewImage(std::shared_ptr<const DecodedBitmap> pixels, LONG hotX, LONG hotY, bool icon = false) {
    uintptr_t value = nextImage;
    nextImage += 0x10;
    Images()[value] = ResourceImage{std::move(pixels), hotX, hotY, icon};
    return reinterpret_cast<HANDLE>(value);
}

}  // namespace

bool QvexIsResourceScript(const std::string& hostPath) {
    const QvexPlatformScope platformScope;
    std::lock_guard<std::mutex> guard(cacheLock);
    return LoadScript(hostPath) != nullptr;
}

int LoadStringW(HINSTANCE module, UINT id, LPWSTR buffer, int size) {
    const QvexPlatformScope platformScope;
    if (buffer == nullptr || size < 1) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    buffer[0] = 0;
    std::lock_guard<std::mutex> guard(cacheLock);
    const ParsedScript* script = ScriptOfModule(module);
    if (script == nullptr) return 0;
    auto it = script->script.strings.find(id & 0xFFFF);
    if (id > 0xFFFF || it == script->script.strings.end()) {
        SetLastError(ERROR_RESOURCE_NAME_NOT_FOUND);
        return 0;
    }
    size_t copied = std::min(it->second.size(), static_cast<size_t>(size - 1));
    std::memcpy(buffer, it->second.data(), copied * sizeof(WCHAR));
    buffer[copied] = 0;
    SetLastError(ERROR_SUCCESS);
    return static_cast<int>(copied);
}

HANDLE LoadBitmapW(HINSTANCE module, LPCWSTR name) {
    const QvexPlatformScope platformScope;
    std::lock_guard<std::mutex> guard(cacheLock);
    const ParsedScript* script = ScriptOfModule(module);
    if (script == nullptr) return nullptr;
    auto* pixels = FindById(script->bitmaps, name);
    return pixels ? QvexBitmapFromPixels(**pixels) : nullptr;
}

bool QvexResourceBitmapFile(HINSTANCE module, LPCWSTR name, std::shared_ptr<const std::string>* bytes) {
    const QvexPlatformScope platformScope;
    std::lock_guard<std::mutex> guard(cacheLock);
    const ParsedScript* script = ScriptOfModule(module);
    if (script == nullptr) return false;
    auto* file = FindById(script->bitmapFiles, name);
    if (file == nullptr) return false;
    *bytes = *file;
    return true;
}

HANDLE QvexLoadResourceIcon(HINSTANCE module, LPCWSTR name) {
    const QvexPlatformScope platformScope;
    std::lock_guard<std::mutex> guard(cacheLock);
    const ParsedScript* script = ScriptOfModule(module);
    if (script == nullptr) return nullptr;
    auto* pixels = FindById(script->icons, name);
    return pixels ? NewImage(*pixels, 0, 0, true) : nullptr;
}

bool QvexFreeResourceIcon(HANDLE icon) {
    const QvexPlatformScope platformScope;
    std::lock_guard<std::mutex> guard(cacheLock);
    auto it = Images().find(reinterpret_cast<uintptr_t>(icon));
    if (it == Images().end() || !it->second.icon) return false;
    Images().erase(it);
    return true;
}

HANDLE QvexLoadResourceCursor(HINSTANCE module, LPCWSTR name) {
    const QvexPlatformScope platformScope;
    std::lock_guard<std::mutex> guard(cacheLock);
    const ParsedScript* script = ScriptOfModule(module);
    if (script == nullptr) return nullptr;
    auto* pixels = FindById(script->cursors, name);
    if (pixels == nullptr) return nullptr;
    const CursorTemplate& cursor = script->script.cursors.at(static_cast<UINT>(reinterpret_cast<ULONG_PTR>(name)));
    return NewImage(*pixels, cursor.hotX, cursor.hotY);
}

HANDLE LoadImageW(HINSTANCE module, LPCWSTR name, UINT type, int, int, UINT) {
    const QvexPlatformScope platformScope;
    if (type == 0) return LoadBitmapW(module, name);  // IMAGE_BITMAP
    if (type == IMAGE_CURSOR) return QvexLoadResourceCursor(module, name);
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
}

bool QvexFindDialogTemplate(HINSTANCE module, LPCWSTR name, DialogTemplate* out) {
    const QvexPlatformScope platformScope;
    std::lock_guard<std::mutex> guard(cacheLock);
    const ParsedScript* script = ScriptOfModule(module);
    if (script == nullptr) return false;
    const DialogTemplate* found = FindById(script->script.dialogs, name);
    if (found == nullptr) return false;
    *out = *found;
    return true;
}

bool QvexFindMenuTemplate(HINSTANCE module, LPCWSTR name, std::vector<MenuTemplateItem>* out) {
    const QvexPlatformScope platformScope;
    std::lock_guard<std::mutex> guard(cacheLock);
    const ParsedScript* script = ScriptOfModule(module);
    if (script == nullptr) return false;
    const std::vector<MenuTemplateItem>* found = FindById(script->script.menus, name);
    if (found == nullptr) return false;
    *out = *found;
    return true;
}

bool QvexResourceImagePixels(HANDLE image, DecodedBitmap* pixels, LONG* hotX, LONG* hotY) {
    const QvexPlatformScope platformScope;
    std::lock_guard<std::mutex> guard(cacheLock);
    auto it = Images().find(reinterpret_cast<uintptr_t>(image));
    if (it == Images().end()) {
        // A bitmap of LoadBitmapW is a drawing-area bitmap: its pixels as they stand.
        std::lock_guard<std::recursive_mutex> gdiGuard(QvexGdiLock());
        auto bitmap = QvexGdiFindAs<GdiBitmap>(image);
        if (!bitmap) return false;
        if (pixels) {
            pixels->width = bitmap->width;
            pixels->height = bitmap->height;
            pixels->bitCount = static_cast<WORD>(bitmap->bitsPerPixel);
            pixels->pixels.clear();
            for (INT y = 0; y < bitmap->height; ++y)
                for (INT x = 0; x < bitmap->width; ++x) {
                    COLORREF c = QvexBitmapColor(*bitmap, x, y);
                    pixels->pixels.push_back(DWORD(GetRValue(c)) << 16 | DWORD(GetGValue(c)) << 8 | GetBValue(c));
                }
        }
        if (hotX) *hotX = 0;
        if (hotY) *hotY = 0;
        return true;
    }
    if (pixels) *pixels = *it->second.pixels;
    if (hotX) *hotX = it->second.hotX;
    if (hotY) *hotY = it->second.hotY;
    return true;
}

void QvexResetResourceImages() {
    const QvexPlatformScope platformScope;
    std::lock_guard<std::mutex> guard(cacheLock);
    Images().clear();
}
