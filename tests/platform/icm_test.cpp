// Colour profiles in memory and identity transforms: what is accepted, what is
// refused with which error, and handles of the wrong kind.

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "platform/files.h"
#include "platform/icm.h"
#include "tests/platform/machine_root_fixture.h"

namespace {

using ColorProfileTest = MachineRootTest;

// The signature goes in at byte 36, where an ICC profile header keeps it, and it ends at byte 40.
// A shorter buffer, such as the 12-byte case, stays all zero, so the copy never runs past its end.
std::vector<BYTE> ProfileData(size_t size, const char* signature) {
    std::vector<BYTE> data(size, 0);
    if (size >= 40) std::memcpy(data.data() + 36, signature, 4);
    return data;
}

// The vector comes by reference, so the pointer put in PROFILE is into the caller's own buffer,
// which outlives this call.
HPROFILE Open(std::vector<BYTE>& data) {
    PROFILE profile = {PROFILE_MEMBUFFER, data.data(), static_cast<DWORD>(data.size())};
    return OpenColorProfileW(&profile, PROFILE_READ, FILE_SHARE_READ, OPEN_EXISTING);
}

TEST_F(ColorProfileTest, MemoryProfileMakesAnIdentityTransform) {
    std::vector<BYTE> data = ProfileData(128, "acsp");
    HPROFILE profile = Open(data);
    ASSERT_NE(profile, nullptr);
    LOGCOLORSPACEW space = {};
    space.lcsSignature = LCS_SIGNATURE;
    space.lcsSize = sizeof(space);
    HTRANSFORM transform = CreateColorTransformW(&space, profile, nullptr, BEST_MODE);
    ASSERT_NE(transform, nullptr);
    // Each handle is given to the other kind's closing call. Both calls must fail and leave the
    // handles open, since the proper calls right after still succeed.
    EXPECT_FALSE(CloseColorProfile(transform));
    EXPECT_FALSE(DeleteColorTransform(profile));
    EXPECT_EQ(GetLastError(), ERROR_INVALID_HANDLE);
    EXPECT_TRUE(DeleteColorTransform(transform));
    EXPECT_TRUE(CloseColorProfile(profile));
    // A handle already closed is refused the second time.
    EXPECT_FALSE(CloseColorProfile(profile));
}

TEST_F(ColorProfileTest, BadProfilesAndArgumentsAreRefused) {
    // Each case breaks one rule or more: 12 bytes cannot even hold the signature, 127 is one byte
    // short of the 128-byte header despite a right signature, and 128 is long enough but signed
    // wrongly.
    struct {
        size_t size;
        const char* signature;
    } bad[] = {{12, "acsp"}, {127, "acsp"}, {128, "xxxx"}};
    for (auto c : bad) {
        std::vector<BYTE> data = ProfileData(c.size, c.signature);
        // Cleared so that the code left by the case before cannot pass for this one's.
        SetLastError(0);
        EXPECT_EQ(Open(data), nullptr) << c.size;
        EXPECT_EQ(GetLastError(), ERROR_INVALID_PROFILE) << c.size;
    }
    std::vector<BYTE> good = ProfileData(128, "acsp");
    PROFILE byName = {PROFILE_FILENAME, good.data(), 128};
    EXPECT_EQ(OpenColorProfileW(&byName, PROFILE_READ, FILE_SHARE_READ, OPEN_EXISTING), nullptr);
    EXPECT_EQ(GetLastError(), ERROR_NOT_SUPPORTED);
    PROFILE memory = {PROFILE_MEMBUFFER, good.data(), 128};
    // Creation mode 1 is CREATE_NEW, while the calls that succeed pass OPEN_EXISTING.
    EXPECT_EQ(OpenColorProfileW(&memory, PROFILE_READ, FILE_SHARE_READ, 1), nullptr);
    EXPECT_EQ(OpenColorProfileW(nullptr, PROFILE_READ, FILE_SHARE_READ, OPEN_EXISTING), nullptr);
    EXPECT_EQ(GetLastError(), ERROR_INVALID_PARAMETER);

    HPROFILE profile = Open(good);
    // The zeroed colour space is tried with a good profile first. Once its signature is set, the
    // made-up handle is what remains to be refused.
    LOGCOLORSPACEW space = {};
    EXPECT_EQ(CreateColorTransformW(&space, profile, nullptr, BEST_MODE), nullptr);
    EXPECT_EQ(GetLastError(), ERROR_INVALID_COLORSPACE);
    space.lcsSignature = LCS_SIGNATURE;
    EXPECT_EQ(CreateColorTransformW(&space, reinterpret_cast<HPROFILE>(0x77), nullptr, BEST_MODE), nullptr);
    EXPECT_EQ(GetLastError(), ERROR_INVALID_HANDLE);
    CloseColorProfile(profile);
}

}  // namespace
