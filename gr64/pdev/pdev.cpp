// Compile-time checks of the device record: the signature opens it, and the output
// channel keeps its first chunk's data area right behind the chunk's header.

#include <cstddef>

#include "gr64/pdev/pdev.h"

static_assert(offsetof(Pdev, signature) == 0);
static_assert(offsetof(OutputChannel, firstData) == offsetof(OutputChannel, firstChunk) + sizeof(ChannelChunk));
