// The image record writer: an image goes into the output channel either in one
// piece (the print modes that send the settings record or serve the programming
// interface) or as its header and batches of rows of at most 1 MB, so that the
// channel can flush between batches and no image needs its whole size in memory.
// A 24-bit image for a monochrome page travels as eight-bit grey in the batched form.

#include "gr64/stream/image_records.h"

#include <cstring>

#include "gr64/pdev/pdev.h"
#include "gr64/stream/display_list_records.h"

namespace {

constexpr DWORD BATCH_BYTES = 1048576;
constexpr DWORD IMAGE_HEAD_BYTES = sizeof(DlImageHead);
// The one-bit form with its 6-byte palette: the rows start right behind the
// palette, at 62, so every row stands two bytes before its 4-byte boundary.
constexpr DWORD ONE_BIT_SHIFT = 2;

// Bits per pixel of a pixel format, 0 for one the record does not know.
DWORD BitsPerPixel(DWORD format) {
    switch (format & IMAGE_FORMAT_MASK) {
        case 0: return 1;
        case 1: return 4;
        case 2: return 8;
        case 4: return 24;
        default: return 0;
    }
}

// Palette bytes of a pixel format: 3 per entry.
DWORD PaletteBytes(DWORD bits) {
    return bits == 1 ? 6 : bits == 4 ? 48 : bits == 8 ? 768 : 0;
}

// How the rows of one image are taken from the source and laid into the record.
struct ImageRows {
    const BYTE* firstRow;
    ptrdiff_t sourceStep;   // bytes from one source row to the next, negative bottom-up
    DWORD sourceBytes;      // bytes of a source row
    DWORD recordBytes;      // bytes of a record row
    DWORD pixels;
    bool grey;              // 24-bit source rows become one grey byte per pixel
    bool shifted;           // the one-bit palette form

    const BYTE* Source(DWORD row) const { return firstRow + ptrdiff_t(row) * sourceStep; }

    // Record row `row` into `out` (recordBytes), as the receiver reads it.
    void Fill(DWORD row, BYTE* out) const {
        const BYTE* source = Source(row);
        if (!grey) {
            std::memcpy(out, source, recordBytes);
            return;
        }
        // Grey level = (306 R + 601 G + 117 B) / 1024; the source holds B, G, R.
        for (DWORD p = 0; p < pixels; ++p) {
            const BYTE* bgr = source + 3 * p;
            out[p] = BYTE((306 * DWORD(bgr[2]) + 601 * DWORD(bgr[1]) + 117 * DWORD(bgr[0])) / 1024);
        }
        std::memset(out + pixels, 0, recordBytes - pixels);
    }

    // Record rows [first, first + count) into `out`, where the one-bit palette form
    // places the rest of each row and the first two bytes of the next; the last row
    // is followed by two zero bytes.
    void FillBatch(DWORD first, DWORD count, DWORD rows, BYTE* out) const {
        for (DWORD row = first; row < first + count; ++row, out += recordBytes) {
            if (!shifted) {
                Fill(row, out);
                continue;
            }
            std::memcpy(out, Source(row) + ONE_BIT_SHIFT, recordBytes - ONE_BIT_SHIFT);
            BYTE* tail = out + recordBytes - ONE_BIT_SHIFT;
            if (row + 1 < rows)
                std::memcpy(tail, Source(row + 1), ONE_BIT_SHIFT);
            else
                std::memset(tail, 0, ONE_BIT_SHIFT);
        }
    }
};

// The one-piece form writes no grey and converts nothing: the settings-record and
// programming-interface modes and the print methods 5 and 7 take the image as sent.
bool WritesInOnePiece(const Pdev* pdev) {
    return pdev->printMethod == 5 || pdev->printMethod == 7 || pdev->apiUse != 0 ||
           pdev->settingsRecordCondition != 0;
}

// The record cannot be taken back once it is cut: the job fails and the channel
// drops what it holds.
void CutJob(OutputChannel* channel) {
    channel->pdev->flags |= PDEV_JOB_FAILED;
    FreeChunks(channel);
    ResetChannel(channel);
}

}  // namespace

BYTE* WriteImageRecord(OutputChannel* channel, LONG destX, LONG destY, LONG destWidth, LONG destHeight, LONG sourceX,
                       LONG sourceY, DWORD pixelsPerRow, DWORD rows, DWORD format, const BYTE* firstRow,
                       const BYTE* palette, BOOL bottomUp) {
    const Pdev* pdev = channel->pdev;
    DWORD bits = BitsPerPixel(format);
    if (pixelsPerRow == 0 || bits == 0) return nullptr;
    bool onePiece = WritesInOnePiece(pdev);
    bool grey = !onePiece && format == 4 && (pdev->machineColour == 0 || pdev->colourMode == 1);
    DWORD paletteBytes = palette != nullptr && !grey && (format & IMAGE_NO_PALETTE) == 0 ? PaletteBytes(bits) : 0;

    uint64_t sourceRowBytes = (uint64_t(pixelsPerRow) * bits + 31) / 32 * 4;
    uint64_t recordRowBytes = grey ? (uint64_t(pixelsPerRow) + 3) / 4 * 4 : sourceRowBytes;
    DWORD headBytes = (IMAGE_HEAD_BYTES + paletteBytes + 3) & ~DWORD(3);
    uint64_t size = headBytes + recordRowBytes * rows;
    if (size > 0xFFFFFFF0u) return nullptr;

    DWORD finalFormat = format;
    if (paletteBytes == 0) finalFormat |= IMAGE_NO_PALETTE;
    if (grey) finalFormat = (finalFormat & 0xF0) | 2 | IMAGE_GREY | IMAGE_NO_PALETTE;
    if (pdev->banding != 0) finalFormat |= IMAGE_BANDING;

    DlImageHead head{};
    head.opcode = DL_IMAGE;
    head.formatHigh = BYTE(finalFormat >> 16);
    head.formatLow = BYTE(finalFormat);
    head.formatMid = BYTE(finalFormat >> 8);
    head.size = DWORD(size);
    head.destination = {destX, destY, destX + destWidth, destY + destHeight};
    head.sourceX = sourceX;
    head.sourceY = sourceY;
    head.pixelsPerRow = pixelsPerRow;
    head.rows = rows;
    head.destX = destX;
    head.destY = destY;
    head.destWidth = destWidth;
    head.destHeight = destHeight;

    ImageRows image{firstRow,
                    bottomUp ? -ptrdiff_t(sourceRowBytes) : ptrdiff_t(sourceRowBytes),
                    DWORD(sourceRowBytes),
                    DWORD(recordRowBytes),
                    pixelsPerRow,
                    grey,
                    paletteBytes == 6};
    // The rows' first byte in the record: right behind the palette.
    DWORD rowsAt = IMAGE_HEAD_BYTES + paletteBytes;

    if (onePiece) {
        BYTE* record = AppendRecord(channel, DWORD(size));
        if (record == nullptr) return nullptr;
        std::memcpy(record, &head, sizeof head);
        if (paletteBytes != 0) std::memcpy(record + IMAGE_HEAD_BYTES, palette, paletteBytes);
        for (DWORD row = 0; row < rows; ++row) image.Fill(row, record + rowsAt + row * uint64_t(recordRowBytes));
        BYTE* end = record + rowsAt + rows * uint64_t(recordRowBytes);
        std::memset(end, 0, size_t(record + size - end));
        return record;
    }

    BYTE* record = AppendRecord(channel, headBytes);
    if (record == nullptr) return nullptr;
    std::memcpy(record, &head, sizeof head);
    if (paletteBytes != 0) std::memcpy(record + IMAGE_HEAD_BYTES, palette, paletteBytes);
    std::memset(record + rowsAt, 0, headBytes - rowsAt);
    if (image.shifted && rows != 0) std::memcpy(record + rowsAt, firstRow, ONE_BIT_SHIFT);

    // As many rows as fit in 1 MB, at least one, batch after batch. A flush between
    // batches may take the header away, so the last part reserved is the answer.
    DWORD batchRows = BATCH_BYTES / image.recordBytes;
    if (batchRows == 0) batchRows = 1;
    BYTE* last = record;
    for (DWORD first = 0; first < rows; first += batchRows) {
        DWORD count = rows - first < batchRows ? rows - first : batchRows;
        last = AppendRecord(channel, count * image.recordBytes);
        if (last == nullptr) {
            CutJob(channel);
            return nullptr;
        }
        image.FillBatch(first, count, rows, last);
    }
    return last;
}
