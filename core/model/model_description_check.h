// The check of a parsed model description before its image is built: whether it gives
// the driver what every context needs. Every load that parses a description asks it,
// and so does the host program, so a description is refused everywhere for one reason.
#pragma once

#include <cstddef>

#include "platform/wintypes.h"

struct ModelParseTree;

// True when the parse `tree` of the description at `path` (null: it could not be
// read) can be built into an image. Otherwise false, with why it cannot in `why`
// (`capacity` bytes, always ended), in words for a user.
bool IsModelDescriptionUsable(LPCWSTR path, const ModelParseTree* tree, char* why, size_t capacity);
