// Build switches: the feature bitmap is stated as the named switches that are on,
// and checked against the word the header states.

#include "core/settings/build_switches.h"

namespace {

// Word 0 of the feature bitmap as the named switches state it.
constexpr DWORD BitmapOfNamedSwitches() {
    DWORD word = 0;
#define BUILD_SWITCH(name, number, on) word |= (on ? 1u : 0u) << name;
#include "core/settings/build_switch_names.inc"
#undef BUILD_SWITCH
    return word;
}
static_assert(BitmapOfNamedSwitches() == kBuildFeatureWord0);

constexpr DWORD kBuildFeatureBitmap[2] = {kBuildFeatureWord0, 0};

}  // namespace

int IsBuildSwitchOn(int n) {
    if (n < 0 || n > 63) return 0;
    return (kBuildFeatureBitmap[n / 32] >> (n % 32)) & 1;
}

int IsFeatureCompiledIn(const SettingsContext* /*ctx*/, int feature) {
    return feature >= kFeatureAuthentication && feature <= kFeatureCustomMedia ? 1 : 0;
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
