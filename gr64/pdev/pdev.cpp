// The device record's checks: its signatures at run time, and at compile time that
// the signature opens it and that the output channel keeps its first chunk's data
// area right behind the chunk's header.

#include <cstddef>

#include "gr64/pdev/pdev.h"

static_assert(offsetof(Pdev, signature) == 0);
static_assert(offsetof(OutputChannel, firstData) == offsetof(OutputChannel, firstChunk) + sizeof(ChannelChunk));

BOOL IsValidPdev(const Pdev* pdev) {
    return pdev != nullptr && pdev->signature == PDEV_SIGNATURE && pdev->endSignature == PDEV_SIGNATURE;
}

Pdev* PdevOfSurface(const SURFOBJ* surface) {
    Pdev* pdev = surface != nullptr ? static_cast<Pdev*>(surface->dhpdev) : nullptr;
    return IsValidPdev(pdev) ? pdev : nullptr;
}
