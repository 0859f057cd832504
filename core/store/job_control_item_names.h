// The one name of every job-control item and of its mask bit: kJobItem_ + the
// item's setting name without its prefix for the item code, kJobMask_ + it for the
// bit a request mask sets for the item (kJobItem_AuthenticationUserName 9,
// kJobMask_AuthenticationUserName 0x800), generated from the item table into
// job_control_item_names.inc.
#pragma once

#include "platform/wintypes.h"

#define JOB_CONTROL_ITEM_NAME(name, item, mask) \
    inline constexpr DWORD kJobItem_##name = item; \
    inline constexpr DWORD kJobMask_##name = mask;
#include "core/store/job_control_item_names.inc"
#undef JOB_CONTROL_ITEM_NAME
