// Choice of the printer's colour-matching data file for a command template: a file of
// the driver folder picked by model group and the job's colour settings, or the path
// of a user's own profile. Serves the value-handler kinds 101 and 102.
#pragma once

#include "gr64/stream/command_templates.h"
#include "platform/wintypes.h"

// Value-handler kinds 101 and 102: names the colour-matching data file. 1 handled,
// 0 for any other kind.
int SelectColourMatchingFile(CommandOutput* out, SettingCommand* s);
