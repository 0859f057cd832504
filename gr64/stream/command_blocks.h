// Command blocks of the job stream: the expanded job-start, page-start and page-end
// command text, each framed as one block and handed to the output side in one piece
// once both passes of its expander have succeeded.
#pragma once

#include "gr64/pdev/channel_record.h"
#include "gr64/stream/output_channel.h"
#include "platform/wintypes.h"

struct SettingsContext;

// Builds one command-text block of `type` with `expander` and writes it.
BOOL WriteCommandBlock(OutputChannel* channel, SettingsContext* ctx, BYTE type, CommandExpander expander);
// The three command blocks of the job, page start and page end.
BOOL WriteJobStartBlock(OutputChannel* channel, SettingsContext* ctx);
BOOL WritePageStartBlock(OutputChannel* channel, SettingsContext* ctx);
BOOL WritePageEndBlock(OutputChannel* channel, SettingsContext* ctx);
