// Value types of registry values and printer data, shared by both areas.
#pragma once

#include "platform/wintypes.h"

enum : DWORD {
    REG_NONE = 0,
    REG_SZ = 1,
    REG_EXPAND_SZ = 2,
    REG_BINARY = 3,
    REG_DWORD = 4,
    REG_MULTI_SZ = 7,
};
