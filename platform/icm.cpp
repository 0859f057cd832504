// Colour profiles and identity transforms, kept in the handle table as kinds of
// their own so that a transform handle never passes for a profile.

#include "platform/icm.h"

#include <cstring>
#include <memory>
#include <vector>

#include "platform/allocation_scope.h"
#include "platform/files.h"
#include "platform/handles.h"

namespace {

// The object owns a copy of the profile bytes, so the caller's buffer may go once
// OpenColorProfileW has returned.
struct ColorProfile : KernelObject {
    std::vector<BYTE> data;
};

// The shared pointers keep both profiles alive, so closing a profile handle does not pull the data
// from under a transform. `target` stays empty when none was given.
struct ColorTransform : KernelObject {
    std::shared_ptr<ColorProfile> destination;
    std::shared_ptr<ColorProfile> target;
    DWORD flags = 0;
};

// Size of a profile's header and where its signature sits in it.
constexpr DWORD kProfileHeaderSize = 128;
constexpr DWORD kSignatureOffset = 36;

}  // namespace

HPROFILE OpenColorProfileW(PROFILE* profile, DWORD desiredAccess, DWORD shareMode, DWORD creationMode) {
    const QvexPlatformScope platformScope;
    // The null test comes first because later checks read through the pointer. Access must be
    // exactly 1 or 2, so the two combined (3) fail; a share mode of 0 passes.
    if (profile == nullptr || (desiredAccess != PROFILE_READ && desiredAccess != PROFILE_READWRITE) ||
        (shareMode & ~DWORD(FILE_SHARE_READ | FILE_SHARE_WRITE)) != 0 || creationMode != OPEN_EXISTING) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    if (profile->dwType != PROFILE_MEMBUFFER) {
        SetLastError(ERROR_NOT_SUPPORTED);
        return nullptr;
    }
    const BYTE* bytes = static_cast<const BYTE*>(profile->pProfileData);
    // Size is tested before the signature, since the compare reads bytes 36 to 39. A 40-byte block
    // is refused by size alone.
    if (bytes == nullptr || profile->cbDataSize < kProfileHeaderSize ||
        std::memcmp(bytes + kSignatureOffset, "acsp", 4) != 0) {
        SetLastError(ERROR_INVALID_PROFILE);
        return nullptr;
    }
    auto object = std::make_shared<ColorProfile>();
    object->data.assign(bytes, bytes + profile->cbDataSize);
    return QvexNewHandle(object);
}

BOOL CloseColorProfile(HPROFILE profile) {
    const QvexPlatformScope platformScope;
    // The typed lookup turns away a transform handle before CloseHandle is reached.
    if (!QvexLookupHandleAs<ColorProfile>(profile)) {
        SetLastError(ERROR_INVALID_HANDLE);
        return FALSE;
    }
    return CloseHandle(profile);
}

HTRANSFORM CreateColorTransformW(LOGCOLORSPACEW* colorSpace, HPROFILE destination, HPROFILE target, DWORD flags) {
    const QvexPlatformScope platformScope;
    if (colorSpace == nullptr || colorSpace->lcsSignature != LCS_SIGNATURE) {
        SetLastError(ERROR_INVALID_COLORSPACE);
        return nullptr;
    }
    auto object = std::make_shared<ColorTransform>();
    object->destination = QvexLookupHandleAs<ColorProfile>(destination);
    if (target != nullptr) object->target = QvexLookupHandleAs<ColorProfile>(target);
    // The destination is required, while a missing target is an error only if the caller named
    // one.
    if (!object->destination || (target != nullptr && !object->target)) {
        SetLastError(ERROR_INVALID_HANDLE);
        return nullptr;
    }
    object->flags = flags;
    return QvexNewHandle(object);
}

BOOL DeleteColorTransform(HTRANSFORM transform) {
    const QvexPlatformScope platformScope;
    if (!QvexLookupHandleAs<ColorTransform>(transform)) {
        SetLastError(ERROR_INVALID_HANDLE);
        return FALSE;
    }
    return CloseHandle(transform);
}
