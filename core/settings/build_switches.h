// Build switches: the product's feature bitmap and system flags word, fixed when the
// driver is built, which the core asks instead of testing compile-time symbols.
#pragma once

#include "platform/wintypes.h"

struct SettingsContext;

// The build switches and optional features by name, from build_switch_names.tsv: a
// switch or feature is always passed by its name, never as a bare number.
enum BuildSwitch : int {
#define BUILD_SWITCH(name, number, on) name = number,
#include "core/settings/build_switch_names.inc"
#undef BUILD_SWITCH
};
enum OptionalFeature : int {
#define OPTIONAL_FEATURE(name, number) name = number,
#include "core/settings/build_switch_names.inc"
#undef OPTIONAL_FEATURE
};

// Word 0 of the build feature bitmap; word 1 is 0.
constexpr DWORD kBuildFeatureWord0 = 0x4FD74AC4;
// The process-wide system flags word: bit 0 would turn the terminal-services test
// off, bit 1 steers the job-control exchange; both are off.
constexpr DWORD kSystemFlagsWord = 8;
// Answers 1 when build switch `n` (0-63) is on, else 0.
int IsBuildSwitchOn(int n);
// Answers 1 for the optional features 0-5, all present in this product.
int IsFeatureCompiledIn(const SettingsContext* ctx, int feature);
// Fixed answers: the job-control exchange is on; the user-code defaults are off.
int GetBuildSwitchOn();
int GetBuildSwitchOff();
// The process-wide system flags word.
DWORD GetSystemFlagsWord();
