// The document and page flow of the graphics library: the hooks themselves are
// declared with the others in gr64/entry/hooks.h; this names the rest it offers.
#pragma once

#include "platform/wintypes.h"

struct SettingsContext;

// The job-name line's fixed parts: its prefix up to and including the opening double
// quote, and the most bytes of name a block of 255 bytes leaves room for.
inline constexpr char kJobNamePrefix[] = "@PJL SET JOBNAME = \"";
inline constexpr DWORD kJobNamePrefixBytes = 20;
inline constexpr DWORD kJobNameMaxBytes = 252 - kJobNamePrefixBytes;
// The settings-record condition item asked at the start of the document.
inline constexpr WORD kSettingsRecordConditionItem = 1507;

// 1 when setting `id` has a usable node in the compiled model image, its item node
// exists and `option` (0: the item itself) is not disabled by its rules; else 0.
int IsSettingEnabled(SettingsContext* ctx, WORD id, DWORD option);
