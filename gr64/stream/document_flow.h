// The document and page flow of the graphics library: the document and page hooks
// the engine calls through the hook table, and the rest the flow offers.
#pragma once

#include "platform/winddi.h"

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

// Starts a document: rebuilds the job's settings, loads and opens the output side and
// keeps the job name. FALSE when the output side cannot be loaded or opened.
BOOL DrvStartDoc(SURFOBJ* surface, LPWSTR documentName, DWORD jobId);
// Ends a document: closes and unloads the output side.
BOOL DrvEndDoc(SURFOBJ* surface, FLONG flags);
// Starts a page: the job-level blocks where they are due, the page-start blocks and
// the page's set-up record.
BOOL DrvStartPage(SURFOBJ* surface);
// Ends a page: its end record, its display list and its page-end block.
BOOL DrvSendPage(SURFOBJ* surface);
