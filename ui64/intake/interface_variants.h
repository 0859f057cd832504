// The interface library's builds of core operations: its two steps of building
// defaults, its feature-module table (the core's rows without dialog hooks until
// the dialogs come) and its colour-profile selection, bound into the core's table
// of variants at link time so that loading the library runs no settings code.
#pragma once

#include "platform/wintypes.h"

struct SettingsContext;
struct FeatureModule;

// Fills the environment bytes of a new default record; unlike the core's step it
// reads the two companion-program flags from the registry.
void InitEnvironmentFlags(SettingsContext* ctx);
// Puts every setting to its default, the administrator's locked ones included.
// The last step's result is the core's charset setter's, which has none.
void ApplyDefaultSettings(SettingsContext* ctx);
// The feature-module rows of the interface library's contexts; writes the count.
const FeatureModule* GetInterfaceModuleTable(LONG* count);
