// Row bytes of an engine bitmap, which the device context's surfaces share with the
// temporary bitmaps of image rendering: whole bytes rounded up to 4, 32-bit rows 4
// bytes a pixel.

#include "gr64/render/drawing_records.h"

LONG RowBytesForFormat(ULONG format, LONG width) {
    ULONG bits = format == BMF_1BPP ? 1 : format == BMF_4BPP ? 4 : format == BMF_8BPP ? 8 : format == BMF_16BPP ? 16
               : format == BMF_24BPP ? 24 : format == BMF_32BPP ? 32 : 0;
    if (bits == 32) return 4 * width;
    return LONG(((int64_t(bits) * width + 7) / 8 + 3) & ~int64_t(3));
}
