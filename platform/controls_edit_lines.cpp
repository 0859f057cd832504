// The lines of a multi-line edit by character position, and the caret keys' moves
// through them. The breaking follows the
// drawing's word break cell by cell: tabs expand to the next multiple of eight
// cells within their line, a wide character takes two cells, and a line longer
// than the width breaks after its last space that fits.

#include "platform/controls_edit_lines.h"

#include <algorithm>

#include "platform/allocation_scope.h"
#include "platform/builtin_font.h"
#include "platform/winuser.h"

namespace {

constexpr size_t kTabCells = 8;  // as DrawTextW's DT_EXPANDTABS

struct Cell {
    WCHAR code;
    size_t owner;  // the character the cell shows
};

// The line of characters start .. start + length shown by cells from .. stop.
EditLine Piece(const std::vector<Cell>& cells, size_t from, size_t stop, size_t start, size_t length) {
    EditLine line;
    line.start = start;
    line.length = length;
    line.column.resize(length + 1);
    size_t c = from;
    for (size_t k = 0; k <= length; ++k) {
        while (c < stop && cells[c].owner < start + k) ++c;
        line.column[k] = static_cast<INT>(c - from);
    }
    return line;
}

}  // namespace

std::vector<EditLine> QvexEditLines(const std::u16string& text, INT fit) {
    const QvexPlatformScope platformScope;
    const size_t width = static_cast<size_t>(std::max(fit, 1));
    std::vector<EditLine> lines;
    size_t at = 0;
    for (;;) {
        size_t end = at;
        while (end < text.size() && text[end] != u'\r' && text[end] != u'\n') ++end;
        std::vector<Cell> cells;
        for (size_t i = at; i < end; ++i) {
            if (text[i] == u'\t') {
                do cells.push_back({u' ', i});
                while (cells.size() % kTabCells != 0);
                continue;
            }
            cells.push_back({text[i], i});
            if (QvexBuiltinFontCells(text[i]) == 2) cells.push_back({text[i], i});
        }
        size_t from = 0;
        while (cells.size() - from > width) {
            size_t cut = width;
            while (cut > 0 && cells[from + cut].code != u' ') --cut;
            if (cut == 0) {
                // A word wider than the line stays whole, up to the space after it.
                cut = width;
                while (from + cut < cells.size() && cells[from + cut].code != u' ') ++cut;
                if (from + cut >= cells.size()) break;
            }
            const size_t start = cells[from].owner;
            lines.push_back(Piece(cells, from, from + cut, start, cells[from + cut].owner - start));
            // The spaces at the break stay behind on this line.
            from += cut;
            while (from < cells.size() && cells[from].code == u' ') ++from;
        }
        const size_t start = from < cells.size() ? cells[from].owner : end;
        lines.push_back(Piece(cells, from, cells.size(), start, end - start));
        if (end >= text.size()) break;
        at = end + (text[end] == u'\r' && end + 1 < text.size() && text[end + 1] == u'\n' ? 2 : 1);
    }
    return lines;
}

size_t QvexEditLineOf(const std::vector<EditLine>& lines, size_t at) {
    const QvexPlatformScope platformScope;
    size_t line = 0;
    while (line + 1 < lines.size() && lines[line + 1].start <= at) ++line;
    return line;
}

size_t QvexEditPositionAt(const EditLine& line, INT column) {
    const QvexPlatformScope platformScope;
    size_t k = 0;
    while (k < line.length && line.column[k + 1] <= column) ++k;
    return line.start + k;
}

size_t QvexEditCaretAfterKey(const std::u16string& text, const std::vector<EditLine>& lines, size_t caret, UINT key,
                             bool control) {
    const QvexPlatformScope platformScope;
    caret = std::min(caret, text.size());
    const bool pairBefore = caret >= 2 && text[caret - 2] == u'\r' && text[caret - 1] == u'\n';
    const bool pairAfter = caret + 1 < text.size() && text[caret] == u'\r' && text[caret + 1] == u'\n';
    if (key == VK_LEFT) return caret == 0 ? 0 : caret - (pairBefore ? 2 : 1);
    if (key == VK_RIGHT) return std::min(caret + (pairAfter ? 2 : 1), text.size());
    if (lines.empty()) return caret;
    if (control && key == VK_HOME) return 0;
    if (control && key == VK_END) return text.size();
    const size_t index = QvexEditLineOf(lines, caret);
    const EditLine& line = lines[index];
    switch (key) {
    case VK_HOME: return line.start;
    case VK_END: return line.start + line.length;
    case VK_UP:
    case VK_DOWN: {
        if (key == VK_UP ? index == 0 : index + 1 >= lines.size()) return caret;
        const INT column = line.column[std::min(caret - line.start, line.length)];
        return QvexEditPositionAt(lines[key == VK_UP ? index - 1 : index + 1], column);
    }
    default: return caret;
    }
}
