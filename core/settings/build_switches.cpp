// Build switches: the feature bitmap is stated as the list of switches that are on,
// and checked against the word the header states.

#include "core/settings/build_switches.h"

#include <iterator>

namespace {

// Switches that are on in word 0 of the feature bitmap.
constexpr int kSwitchesOn[] = {2, 6, 7, 9, 11, 14, 16, 17, 18, 20, 22, 23, 24, 25, 26, 27, 30};
constexpr DWORD BitmapOf(const int* first, const int* last) {
    DWORD word = 0;
    for (; first != last; ++first) word |= 1u << *first;
    return word;
}
static_assert(BitmapOf(std::begin(kSwitchesOn), std::end(kSwitchesOn)) == kBuildFeatureWord0);

constexpr DWORD kBuildFeatureBitmap[2] = {kBuildFeatureWord0, 0};

}  // namespace

int IsBuildSwitchOn(int n) {
    if (n < 0 || n > 63) return 0;
    return (kBuildFeatureBitmap[n / 32] >> (n % 32)) & 1;
}

int IsFeatureCompiledIn(const SettingsContext* /*ctx*/, int feature) {
    return feature >= 0 && feature <= 5 ? 1 : 0;
}

int GetBuildSwitchOn() {
    return 1;
}

int GetBuildSwitchOff() {
    return 0;
}

DWORD GetSystemFlagsWord() {
    return kSystemFlagsWord;
}
