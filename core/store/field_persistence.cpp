// Field persistence of settings contexts.

#include "core/store/field_persistence.h"

// Until stored settings can be read, loads nothing and leaves the built values in place.
int LoadStoredSettings(HANDLE /*printer*/, int /*group*/, SettingsContext* /*ctx*/) {
    return 1;
}
