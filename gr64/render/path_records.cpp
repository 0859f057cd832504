// Paths: the engine's point batches laid out as sub-paths of line and Bézier
// segments, in a path record reserved at its worst-case size and trimmed, or in a
// caller's buffer for glyph outlines. The engine's batches come from the
// application's coordinates, so every write is checked against the space given.

#include "gr64/render/path_records.h"

#include <cstring>

#include "gr64/pdev/pdev.h"
#include "gr64/render/drawing_records.h"
#include "gr64/stream/display_list_records.h"

namespace {

constexpr DWORD PATH_FLAG_CLOSED = 0x08;
constexpr DWORD PATH_FLAG_SUBPATHS = 0x10;
constexpr DWORD SEGMENT_LINE = 0;
constexpr DWORD SEGMENT_BEZIER = 1;

// Bytes a path may take at most: 40 per curve plus `extra`; 0 when that is not a
// size the channel can hold.
DWORD WorstCaseBytes(const PATHOBJ* path, DWORD extra) {
    uint64_t bytes = uint64_t(path->cCurves) * 40 + extra;
    return bytes > 0x7FFFFFF0u ? 0 : DWORD(bytes);
}

// Writes sub-paths into [at, end): a segment count and the start point, then the
// segments, with every coordinate moved by (dx, dy).
struct SubPathWriter {
    BYTE* at;
    BYTE* end;
    LONG dx = 0;
    LONG dy = 0;
    BYTE* countField = nullptr;
    DWORD segments = 0;
    DWORD lines = 0;
    DWORD curves = 0;
    DWORD subPaths = 0;
    bool closed = false;

    bool Put(LONG value) {
        if (end - at < LONG(sizeof value)) return false;
        std::memcpy(at, &value, sizeof value);
        at += sizeof value;
        return true;
    }
    bool PutPoint(const POINTFIX& p) { return Put(LONG(ULONG(p.x) + ULONG(dx))) && Put(LONG(ULONG(p.y) + ULONG(dy))); }
    // Stores the open sub-path's segment count.
    void CloseCount() {
        if (countField != nullptr) std::memcpy(countField, &segments, sizeof segments);
    }
    bool Begin(const POINTFIX& start) {
        CloseCount();
        countField = at;
        segments = 0;
        ++subPaths;
        return Put(0) && PutPoint(start);
    }
    bool Line(const POINTFIX& p) {
        ++segments;
        ++lines;
        return Put(SEGMENT_LINE) && PutPoint(p);
    }
    bool Bezier(const POINTFIX* p) {
        ++segments;
        ++curves;
        return Put(SEGMENT_BEZIER) && PutPoint(p[0]) && PutPoint(p[1]) && PutPoint(p[2]);
    }
    // Words the receiver's work estimate counts for what was written.
    DWORD WordCount() const {
        DWORD further = subPaths > 0 ? subPaths - 1 : 0;
        return 3 * lines + 7 * curves + 3 * further + 3 + (further != 0 ? 1 : 0);
    }
};

// What a walk over the batches reports at each sub-path start: the sink may then
// move the writer to a record of its own.
using SubPathStart = bool (*)(void* context, SubPathWriter* writer);

// Walks every batch of `path` into `writer`; false for a batch without points, a
// batch that continues no sub-path, Bézier points that are not whole curves, or
// data that does not fit.
bool WalkPath(PATHOBJ* path, SubPathWriter* writer, SubPathStart onStart, void* context) {
    PATHOBJ_vEnumStart(path);
    PATHDATA data;
    BOOL more;
    bool open = false;
    do {
        more = PATHOBJ_bEnum(path, &data);
        if (data.count == 0 || data.pptfx == nullptr) return false;
        const POINTFIX* points = data.pptfx;
        ULONG count = data.count;
        if (data.flags & PD_BEGINSUBPATH) {
            if (onStart != nullptr && !onStart(context, writer)) return false;
            if (!writer->Begin(points[0])) return false;
            open = true;
            ++points;
            --count;
        } else if (!open) {
            return false;
        }
        if (data.flags & PD_BEZIERS) {
            if (count % 3 != 0) return false;
            for (ULONG i = 0; i < count; i += 3)
                if (!writer->Bezier(points + i)) return false;
        } else {
            for (ULONG i = 0; i < count; ++i)
                if (!writer->Line(points[i])) return false;
        }
        if (data.flags & PD_CLOSEFIGURE) writer->closed = true;
        if (data.flags & PD_ENDSUBPATH) writer->CloseCount();
    } while (more);
    writer->CloseCount();
    return true;
}

// Fills the head of a path record that ends at `end`, and gives the rest of its
// reservation back.
void FinishPathRecord(OutputChannel* channel, PATHOBJ* path, BYTE* record, BYTE* end, BYTE opcode, DWORD flags,
                      DWORD words) {
    RECTFX bounds;
    PATHOBJ_vGetBounds(path, &bounds);
    DWORD used = DWORD(end - record);
    DlPathHead head{opcode, 0, BYTE(flags), 0, (used + 3) & ~DWORD(3),
                    RECTL{bounds.xLeft >> 4, bounds.yTop >> 4, bounds.xRight >> 4, bounds.yBottom >> 4}, words};
    std::memcpy(record, &head, sizeof head);
    std::memset(end, 0, head.size - used);
    TrimLastRecord(channel, end);
}

// One record per sub-path: each start closes the record before it and reserves the
// next.
struct SplitRecords {
    OutputChannel* channel;
    PATHOBJ* path;
    DWORD reserve;
    BYTE* record = nullptr;
    DWORD lines = 0;
    DWORD curves = 0;
    bool curvesSeen = false;

    void Finish(SubPathWriter* writer) {
        curvesSeen = curvesSeen || writer->curves != curves;
        DWORD words = 3 * (writer->lines - lines) + 7 * (writer->curves - curves) + 3;
        FinishPathRecord(channel, path, record, writer->at, curvesSeen ? DL_PATH_CURVES : DL_PATH_LINES,
                         writer->closed ? PATH_FLAG_CLOSED : 0, words);
        lines = writer->lines;
        curves = writer->curves;
    }
    static bool OnStart(void* context, SubPathWriter* writer) {
        auto* self = static_cast<SplitRecords*>(context);
        if (self->record != nullptr) {
            writer->CloseCount();
            self->Finish(writer);
        }
        self->record = AppendRecord(self->channel, self->reserve);
        if (self->record == nullptr) return false;
        writer->at = self->record + sizeof(DlPathHead);
        writer->end = self->record + self->reserve;
        writer->countField = nullptr;
        writer->closed = false;
        return true;
    }
};

}  // namespace

BYTE* EmitPathRecord(Pdev* pdev, PATHOBJ* path, DWORD mode) {
    if (path == nullptr) return nullptr;
    OutputChannel* channel = &pdev->channel;
    DWORD reserve = WorstCaseBytes(path, 40);
    if (reserve == 0) return nullptr;
    BYTE* record = AppendRecord(channel, reserve);
    if (record == nullptr) return nullptr;
    SubPathWriter writer{record + sizeof(DlPathHead), record + reserve};
    if (!WalkPath(path, &writer, nullptr, nullptr)) {
        // Nothing of a refused path stays in the stream.
        TrimLastRecord(channel, record);
        return nullptr;
    }
    if (!(mode == PATH_MODE_STROKE && writer.closed && writer.subPaths > 1)) {
        DWORD flags = mode | (writer.subPaths > 1 ? PATH_FLAG_SUBPATHS : 0) | (writer.closed ? PATH_FLAG_CLOSED : 0);
        FinishPathRecord(channel, path, record, writer.at, writer.curves != 0 ? DL_PATH_CURVES : DL_PATH_LINES, flags,
                         writer.WordCount());
        return record;
    }
    // A stroke of several closed figures goes figure by figure, so that each closes
    // on its own start point.
    TrimLastRecord(channel, record);
    SplitRecords split{channel, path, reserve};
    SubPathWriter each{nullptr, nullptr};
    if (!WalkPath(path, &each, SplitRecords::OnStart, &split)) {
        if (split.record != nullptr) TrimLastRecord(channel, split.record);
        return nullptr;
    }
    split.Finish(&each);
    return split.record;
}

SIZE_T PathBufferBytes(const PATHOBJ* path) {
    return SIZE_T(path->cCurves) * 40 + 16;
}

DWORD EncodePathToBuffer(Pdev*, PATHOBJ* path, BOOL* closed, BYTE* buffer, LONG dx, LONG dy) {
    *closed = FALSE;
    if (path == nullptr || buffer == nullptr) return 0;
    DWORD capacity = WorstCaseBytes(path, 16);
    if (capacity < sizeof(DWORD)) return 0;
    SubPathWriter writer{buffer + sizeof(DWORD), buffer + capacity, dx, dy};
    if (!WalkPath(path, &writer, nullptr, nullptr)) return 0;
    DWORD words = writer.WordCount();
    std::memcpy(buffer, &words, sizeof words);
    *closed = writer.closed ? TRUE : FALSE;
    DWORD used = DWORD(writer.at - buffer);
    DWORD rounded = (used + 3) & ~DWORD(3);
    if (rounded > capacity) return 0;
    std::memset(writer.at, 0, rounded - used);
    return rounded;
}

BOOL IsPathWithinLimit(Pdev* pdev, PATHOBJ* path) {
    return pdev->curveLimit == 0 || path == nullptr || path->cCurves <= PATH_CURVE_LIMIT;
}
