// Colour-matching profiles. Until the profile list is built, a printer keeps no
// profiles: the count is 0 and loading a profile changes nothing.

#include "core/store/cmm_profiles.h"

int GetCmmCount(SettingsContext* /*ctx*/) {
    return 0;
}

void LoadCmmProfileByItemId(SettingsContext* /*ctx*/, int /*index*/) {}
