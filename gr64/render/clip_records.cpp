// Clipping: the clip of each drawing as a clip rectangle, a clip path or a clip
// reset, sent only when it differs from the one sent last on the page, and a clip
// region cut into rows of spans for the operations that draw span by span.

#include "gr64/render/clip_records.h"

#include <cstring>

#include "gr64/pdev/pdev.h"
#include "gr64/render/drawing_records.h"
#include "gr64/render/path_records.h"
#include "gr64/stream/display_list_records.h"

namespace {

// What PrepareClip answers for a clip that was sent.
constexpr LONG CLIP_SENT_MARKER = 1;
// Also the size of the entry buffer in EmitClipSpans: 12,000 bytes of narrow entries or 24,000 of
// wide ones.
constexpr DWORD SPANS_PER_RECORD = 2000;

// A record's place in its run, plus the entry width. A region that fits one record carries first
// and last together, 0x0A, or 0x1A with wide entries.
enum : BYTE {
    SPANS_FIRST = 0x02,
    SPANS_CONTINUATION = 0x04,
    SPANS_LAST = 0x08,
    SPANS_WIDE = 0x10,
};

bool SameRect(const RECTL& a, const RECTL& b) {
    return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
}

bool FitsShort(LONG value) {
    return value >= -0x8000 && value <= 0x7FFF;
}

// Writes one span record of `count` entries of `entryBytes` from `entries`.
BYTE* WriteSpanRecord(OutputChannel* channel, const RECTL* target, BYTE flags, const BYTE* entries, DWORD count,
                      DWORD entryBytes) {
    DWORD used = DWORD(sizeof(DlSpansHead)) + count * entryBytes;
    // Rounding up to a multiple of four adds at most three bytes, which are zeroed below so that
    // no stale channel memory goes out.
    DWORD size = (used + 3) & ~DWORD(3);
    BYTE* record = AppendRecord(channel, size);
    if (record == nullptr) return nullptr;
    DlSpansHead head{DL_SPANS, 0, flags, 0, size, *target};
    std::memcpy(record, &head, sizeof head);
    std::memcpy(record + sizeof head, entries, count * entryBytes);
    std::memset(record + used, 0, size - used);
    return record;
}

}  // namespace

BOOL CreateClipTracker(Pdev* pdev) {
    auto* tracker = static_cast<ClipTracker*>(PoolAlloc(pdev->pool, sizeof(ClipTracker)));
    if (tracker == nullptr) return FALSE;
    // With `valid` zero, the first rectangle or region is written whatever the other fields hold.
    std::memset(tracker, 0, sizeof *tracker);
    pdev->clipTracker = tracker;
    return TRUE;
}

void FreeClipTracker(Pdev* pdev) {
    PoolFree(pdev->pool, pdev->clipTracker);
    pdev->clipTracker = nullptr;
}

LONG PrepareClip(Pdev* pdev, CLIPOBJ* clip) {
    ClipTracker* tracker = pdev->clipTracker;
    if (tracker == nullptr) return -1;
    OutputChannel* channel = &pdev->channel;
    BYTE complexity = clip != nullptr ? clip->iDComplexity : BYTE(DC_TRIVIAL);
    if (complexity == DC_RECT) {
        // Rectangles are compared by value, not by id, so two clip objects with equal bounds share
        // one record.
        if (tracker->valid && tracker->kind == CLIP_KIND_RECT && SameRect(tracker->rect, clip->rclBounds))
            return LONG(tracker->marker);
        if (WriteFillRectRecord(channel, &clip->rclBounds, nullptr, RECT_KIND_CLIP) == nullptr) return 0;
        // The tracker changes only after a successful write; a failed one leaves the old state,
        // and the next call tries again.
        tracker->valid = TRUE;
        tracker->uniq = clip->iUniq;
        tracker->marker = CLIP_SENT_MARKER;
        tracker->kind = CLIP_KIND_RECT;
        tracker->rect = clip->rclBounds;
        return CLIP_SENT_MARKER;
    }
    if (complexity == DC_COMPLEX) {
        // Id 0 names no region for sure: such a clip is sent every time.
        if (clip->iUniq != 0 && tracker->valid && tracker->kind == CLIP_KIND_COMPLEX && tracker->uniq == clip->iUniq)
            return LONG(tracker->marker);
        PATHOBJ* path = CLIPOBJ_ppoGetPath(clip);
        if (path == nullptr) return -1;
        BYTE* record = EmitPathRecord(pdev, path, PATH_MODE_CLIP);
        // The path belongs to this call and is deleted before the result is tested, so both
        // outcomes release it.
        EngDeletePath(path);
        if (record == nullptr) return 0;
        tracker->valid = TRUE;
        tracker->uniq = clip->iUniq;
        tracker->marker = CLIP_SENT_MARKER;
        tracker->kind = CLIP_KIND_COMPLEX;
        return CLIP_SENT_MARKER;
    }
    if (tracker->kind == CLIP_KIND_NONE) return 0;
    if (WriteClipResetRecord(channel) == nullptr) return -1;
    // `valid` and the old rectangle or id stay behind, but the kind no longer matches, so the same
    // clip is written again after a reset.
    tracker->kind = CLIP_KIND_NONE;
    return 0;
}

// Each enumerated rectangle becomes one entry of row, first column and last column per pixel row.
// `target` goes into the record heads and picks the entry width; it does not trim the spans.
// FillAsClipSpans resets the clip first, so that an earlier one does not cut them.
BYTE* EmitClipSpans(OutputChannel* channel, CLIPOBJ* clip, const RECTL* target) {
    if (clip == nullptr || target == nullptr) return nullptr;
    // One width serves the whole call: a right edge of 40000 makes all entries 12 bytes. The
    // narrow form relies on the clip's own coordinates fitting 16 bits as well.
    bool wide = !(FitsShort(target->left) && FitsShort(target->top) && FitsShort(target->right) &&
                  FitsShort(target->bottom));
    DWORD entryBytes = wide ? 12 : 6;
    BYTE wideFlag = wide ? SPANS_WIDE : 0;
    MemoryPool* pool = channel->pdev->pool;
    auto* entries = static_cast<BYTE*>(PoolAlloc(pool, SIZE_T(SPANS_PER_RECORD) * entryBytes));
    if (entries == nullptr) return nullptr;

    DWORD count = 0;
    BYTE* last = nullptr;
    bool failed = false;
    auto add = [&](LONG row, LONG left, LONG right) {
        // A full buffer is written only when another span arrives, so the closing record has
        // entries to carry the last flag. 4500 spans give records of 2000, 2000 and 500; exactly
        // 2000 give a single one.
        if (count == SPANS_PER_RECORD) {
            BYTE flags = BYTE((last == nullptr ? SPANS_FIRST : SPANS_CONTINUATION) | wideFlag);
            last = WriteSpanRecord(channel, target, flags, entries, count, entryBytes);
            if (last == nullptr) return false;
            count = 0;
        }
        BYTE* at = entries + count * entryBytes;
        if (wide) {
            const LONG entry[3] = {row, left, right};
            std::memcpy(at, entry, sizeof entry);
        } else {
            const SHORT entry[3] = {SHORT(row), SHORT(left), SHORT(right)};
            std::memcpy(at, entry, sizeof entry);
        }
        ++count;
        return true;
    };

    CLIPOBJ_cEnumStart(clip, FALSE, CT_RECTANGLES, CD_ANY, 0);
    // Room for one rectangle, so each enumeration call delivers at most one.
    struct {
        ULONG c;
        RECTL arcl[1];
    } batch;
    BOOL more;
    do {
        batch.c = 0;
        more = CLIPOBJ_bEnum(clip, sizeof batch, reinterpret_cast<ULONG*>(&batch));
        const RECTL& r = batch.arcl[0];
        // A rectangle of no width covers no pixel of any row.
        if (batch.c == 0 || r.left == r.right) continue;
        // Edges are put in order and the exclusive ones made inclusive: left 5, top 10, right 9,
        // bottom 13 gives rows 10 to 12, columns 5 to 8. In 64 bits the subtraction cannot wrap.
        int64_t top = r.top < r.bottom ? r.top : r.bottom;
        int64_t bottom = (r.top < r.bottom ? r.bottom : r.top) - int64_t(1);
        int64_t left = r.left < r.right ? r.left : r.right;
        int64_t right = (r.left < r.right ? r.right : r.left) - int64_t(1);
        if (bottom < 0) bottom = 0;
        if (right < 0) right = 0;
        for (int64_t row = top; row <= bottom && !failed; ++row)
            failed = !add(LONG(row), LONG(left), LONG(right));
    } while (more && !failed);

    if (!failed && count != 0) {
        BYTE flags = BYTE((last == nullptr ? SPANS_FIRST | SPANS_LAST : SPANS_CONTINUATION | SPANS_LAST) | wideFlag);
        last = WriteSpanRecord(channel, target, flags, entries, count, entryBytes);
    }
    PoolFree(pool, entries);
    // Null also stands for a region without spans; FillAsClipSpans then reports the fill as not
    // done, and BlitFill goes on with the ordinary clip and rectangle.
    return failed ? nullptr : last;
}
