// Walks every record of a model image the way its readers do, with plain unchecked
// reads from the block, so that the sanitizers catch any reference that leads
// outside it and a cycle shows as a hang.
#pragma once

#include "platform/wintypes.h"

struct ModelImage;

// Visits every record, text and program reachable from the header; answers a sum of
// what it read, so nothing is optimised away.
ULONGLONG WalkModelImage(const ModelImage* image);
