// Data protection over libsodium. A blob is "QVDP", a version byte, a scope byte
// (machine or user), a 24-byte nonce and an XChaCha20-Poly1305 secretbox of the
// description (length-prefixed UTF-16) and the data. The key is the machine key
// (<root>/.qvex/protect/machine.key, 32 random bytes, mode 0600, made on first
// use), narrowed by BLAKE2b to the user for user scope and to the entropy when one
// is given, so a blob opens only where and for whom it was made.

#include "platform/dpapi.h"

#include <fcntl.h>
#include <sodium.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <cstring>
#include <mutex>
#include <string>
#include <vector>

#include "platform/allocation_scope.h"
#include "platform/host_files.h"
#include "platform/local_memory.h"
#include "platform/machine.h"
#include "platform/security.h"

namespace {

constexpr BYTE kMagic[4] = {'Q', 'V', 'D', 'P'};
constexpr BYTE kVersion = 1;
constexpr BYTE kScopeUser = 0;
constexpr BYTE kScopeMachine = 1;
constexpr size_t kKeyBytes = crypto_secretbox_xchacha20poly1305_KEYBYTES;
constexpr size_t kNonceBytes = crypto_secretbox_xchacha20poly1305_NONCEBYTES;
constexpr size_t kMacBytes = crypto_secretbox_xchacha20poly1305_MACBYTES;
constexpr size_t kHeaderBytes = sizeof(kMagic) + 2 + kNonceBytes;
static_assert(kKeyBytes == 32 && kNonceBytes == 24 && kMacBytes == 16);

using Key = std::array<unsigned char, kKeyBytes>;

bool ReadWhole(int fd, unsigned char* out, size_t size) {
    size_t done = 0;
    while (done < size) {
        ssize_t got = read(fd, out + done, size - done);
        if (got < 0 && errno == EINTR) continue;
        if (got <= 0) return false;
        done += static_cast<size_t>(got);
    }
    return true;
}

// Makes the machine key file: written whole into a private temporary file, then
// linked into place, so that a racing process either wins or reads a whole key.
void MakeMachineKey(const std::string& folder, const std::string& path) {
    // A name no other process makes, made new through no link.
    unsigned char tag[8];
    randombytes_buf(tag, sizeof tag);
    std::string temporary = folder + "/.key-";
    for (unsigned char byte : tag) temporary += "0123456789abcdef"[byte >> 4], temporary += "0123456789abcdef"[byte & 15];
    int fd = QvexOpenHostFile(temporary, O_WRONLY | O_CREAT | O_EXCL, 0600);
    if (fd < 0) return;
    Key key;
    randombytes_buf(key.data(), key.size());
    bool written = write(fd, key.data(), key.size()) == static_cast<ssize_t>(key.size()) && fsync(fd) == 0;
    sodium_memzero(key.data(), key.size());
    close(fd);
    if (written) QvexLinkHostFile(temporary, path);  // EEXIST: another process made it first
    unlink(temporary.c_str());
}

// The machine key of the current root, made when missing; ERROR_SUCCESS or the error.
DWORD MachineKey(Key* key) {
    std::string root = QvexGetMachineRoot();
    if (root.empty()) return ERROR_PATH_NOT_FOUND;
    std::string folder = root + "/.qvex/protect";
    if (!QvexMakeHostFolders(folder)) return ERROR_ACCESS_DENIED;
    const int made = QvexOpenHostFile(folder, O_RDONLY | O_DIRECTORY);
    if (made < 0) return ERROR_ACCESS_DENIED;
    if (fchmod(made, 0700) != 0) {
        // A folder of another owner keeps its mode; the key file is 0600 whatever it is.
    }
    close(made);
    std::string path = folder + "/machine.key";
    for (int attempt = 0; attempt < 2; ++attempt) {
        int fd = QvexOpenHostFile(path, O_RDONLY);
        if (fd >= 0) {
            struct stat info;
            bool whole = fstat(fd, &info) == 0 && info.st_size == static_cast<off_t>(key->size()) &&
                         ReadWhole(fd, key->data(), key->size());
            close(fd);
            // A damaged key is never replaced: every blob sealed with it would be lost.
            return whole ? ERROR_SUCCESS : ERROR_FILE_INVALID;
        }
        if (errno != ENOENT) return ERROR_ACCESS_DENIED;
        MakeMachineKey(folder, path);
    }
    return ERROR_ACCESS_DENIED;
}

// The sealing key of one blob: the machine key narrowed to the user (user scope)
// and to the entropy.
DWORD SealingKey(BYTE scope, const DATA_BLOB* entropy, Key* key) {
    static std::once_flag initialised;
    static bool sodiumReady = false;
    std::call_once(initialised, [] { sodiumReady = sodium_init() >= 0; });
    if (!sodiumReady) return ERROR_NOT_SUPPORTED;
    Key machine;
    DWORD error = MachineKey(&machine);
    if (error != ERROR_SUCCESS) return error;
    *key = machine;
    if (scope == kScopeUser) {
        WCHAR name[260];
        DWORD size = 260;
        if (!GetUserNameW(name, &size)) return GetLastError();
        std::string label = "user:";
        label.append(reinterpret_cast<const char*>(name), (size - 1) * sizeof(WCHAR));
        crypto_generichash(key->data(), key->size(), reinterpret_cast<const unsigned char*>(label.data()),
                           label.size(), machine.data(), machine.size());
    }
    if (entropy != nullptr && entropy->cbData != 0) {
        Key narrowed;
        crypto_generichash(narrowed.data(), narrowed.size(), entropy->pbData, entropy->cbData, key->data(),
                           key->size());
        *key = narrowed;
    }
    sodium_memzero(machine.data(), machine.size());
    return ERROR_SUCCESS;
}

bool BlobIsReadable(const DATA_BLOB* blob) {
    return blob != nullptr && (blob->cbData == 0 || blob->pbData != nullptr);
}

BOOL Fail(DWORD error) {
    SetLastError(error);
    return FALSE;
}

}  // namespace

BOOL CryptProtectData(DATA_BLOB* dataIn, LPCWSTR description, DATA_BLOB* entropy, PVOID /*reserved*/,
                      CRYPTPROTECT_PROMPTSTRUCT* /*prompt*/, DWORD flags, DATA_BLOB* dataOut) {
    const QvexPlatformScope platformScope;
    if (!BlobIsReadable(dataIn) || dataOut == nullptr || (entropy != nullptr && !BlobIsReadable(entropy))) {
        return Fail(ERROR_INVALID_PARAMETER);
    }
    dataOut->cbData = 0;
    dataOut->pbData = nullptr;
    BYTE scope = (flags & CRYPTPROTECT_LOCAL_MACHINE) ? kScopeMachine : kScopeUser;
    Key key;
    DWORD error = SealingKey(scope, entropy, &key);
    if (error != ERROR_SUCCESS) return Fail(error);

    std::u16string text = description ? description : u"";
    auto textLength = static_cast<uint32_t>(text.size());
    std::vector<unsigned char> clear(4 + text.size() * sizeof(WCHAR) + dataIn->cbData);
    std::memcpy(clear.data(), &textLength, 4);  // little-endian on every host this builds on
    std::memcpy(clear.data() + 4, text.data(), text.size() * sizeof(WCHAR));
    if (dataIn->cbData != 0) std::memcpy(clear.data() + 4 + text.size() * sizeof(WCHAR), dataIn->pbData, dataIn->cbData);

    size_t total = kHeaderBytes + kMacBytes + clear.size();
    if (total > 0xFFFFFFFFu) return Fail(ERROR_INVALID_PARAMETER);
    auto* out = static_cast<BYTE*>(LocalAlloc(LMEM_FIXED, total));
    if (out == nullptr) return Fail(ERROR_NOT_ENOUGH_MEMORY);
    std::memcpy(out, kMagic, sizeof(kMagic));
    out[4] = kVersion;
    out[5] = scope;
    randombytes_buf(out + 6, kNonceBytes);
    crypto_secretbox_xchacha20poly1305_easy(out + kHeaderBytes, clear.data(), clear.size(), out + 6, key.data());
    sodium_memzero(clear.data(), clear.size());
    sodium_memzero(key.data(), key.size());
    dataOut->cbData = static_cast<DWORD>(total);
    dataOut->pbData = out;
    return TRUE;
}

BOOL CryptUnprotectData(DATA_BLOB* dataIn, LPWSTR* description, DATA_BLOB* entropy, PVOID /*reserved*/,
                        CRYPTPROTECT_PROMPTSTRUCT* /*prompt*/, DWORD /*flags*/, DATA_BLOB* dataOut) {
    const QvexPlatformScope platformScope;
    if (!BlobIsReadable(dataIn) || dataOut == nullptr || (entropy != nullptr && !BlobIsReadable(entropy))) {
        return Fail(ERROR_INVALID_PARAMETER);
    }
    dataOut->cbData = 0;
    dataOut->pbData = nullptr;
    if (description != nullptr) *description = nullptr;
    const BYTE* in = dataIn->pbData;
    if (dataIn->cbData < kHeaderBytes + kMacBytes + 4 || std::memcmp(in, kMagic, sizeof(kMagic)) != 0 ||
        in[4] != kVersion || (in[5] != kScopeUser && in[5] != kScopeMachine)) {
        return Fail(ERROR_INVALID_DATA);
    }
    Key key;
    DWORD error = SealingKey(in[5], entropy, &key);
    if (error != ERROR_SUCCESS) return Fail(error);
    std::vector<unsigned char> clear(dataIn->cbData - kHeaderBytes - kMacBytes);
    int opened = crypto_secretbox_xchacha20poly1305_open_easy(clear.data(), in + kHeaderBytes,
                                                              dataIn->cbData - kHeaderBytes, in + 6, key.data());
    sodium_memzero(key.data(), key.size());
    uint32_t textLength = 0;
    if (opened == 0) std::memcpy(&textLength, clear.data(), 4);
    if (opened != 0 || textLength > (clear.size() - 4) / sizeof(WCHAR)) {
        sodium_memzero(clear.data(), clear.size());
        return Fail(ERROR_INVALID_DATA);
    }
    size_t textBytes = size_t{textLength} * sizeof(WCHAR);
    size_t dataBytes = clear.size() - 4 - textBytes;
    auto* data = static_cast<BYTE*>(LocalAlloc(LMEM_FIXED, dataBytes));
    LPWSTR text = description ? static_cast<LPWSTR>(LocalAlloc(LMEM_FIXED, textBytes + sizeof(WCHAR))) : nullptr;
    if (data == nullptr || (description != nullptr && text == nullptr)) {
        LocalFree(data);
        LocalFree(text);
        sodium_memzero(clear.data(), clear.size());
        return Fail(ERROR_NOT_ENOUGH_MEMORY);
    }
    if (dataBytes != 0) std::memcpy(data, clear.data() + 4 + textBytes, dataBytes);
    if (text != nullptr) {
        std::memcpy(text, clear.data() + 4, textBytes);
        text[textLength] = 0;
        *description = text;
    }
    sodium_memzero(clear.data(), clear.size());
    dataOut->cbData = static_cast<DWORD>(dataBytes);
    dataOut->pbData = data;
    return TRUE;
}
