// Listing the allowed values of a setting's command-base option row.

#include "core/settings/option_values.h"

// Until the option rows arrive no setting has one, so nothing is listed.
int ListOptionValues(SettingsContext* /*ctx*/, WORD /*id*/, int /*capacity*/, int* /*values*/, int* count) {
    if (count != nullptr) *count = 0;
    return 0;
}
