// The output channel's writes that the pass-through escape calls, kept here until the
// channel's own operations are built: nothing pending flushes at once, and bytes go
// through the output side's write entry in pieces of at most 4,096.

#include "gr64/pdev/pdev.h"
#include "gr64/stream/output_channel.h"

BOOL WriteOutput(OutputChannel* channel, const void* bytes, DWORD n) {
    if (channel == nullptr || channel->write == nullptr) return FALSE;
    const auto* at = static_cast<const BYTE*>(bytes);
    while (n > 0) {
        const DWORD piece = n < 4096 ? n : 4096;
        DWORD written = 0;
        if (!channel->write(channel->job, const_cast<BYTE*>(at), piece, &written) || written != piece) {
            if (channel->pdev != nullptr) channel->pdev->flags |= PDEV_JOB_FAILED;
            return FALSE;
        }
        at += piece;
        n -= piece;
    }
    return TRUE;
}

// Pending records cannot be framed before the display-list blocks exist: refused.
BOOL FlushChannel(OutputChannel* channel) {
    return channel != nullptr && channel->pending == 0;
}
