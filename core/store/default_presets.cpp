// Default presets.

#include "core/store/default_presets.h"

// Until the conversion is built the target stays as it is.
void ConvertSettingsFile(LPCWSTR /*target*/, LPCWSTR /*source*/, DWORD /*flags*/, SettingsContext* /*ctx*/) {}
