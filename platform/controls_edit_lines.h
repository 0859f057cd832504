// The lines of a multi-line edit as it shows them, by character position: where
// each line starts and at which cell of the fixed-pitch font each of its
// characters stands, and where the caret keys move the caret through them. The
// lines are broken exactly as the edit's drawing breaks its text.
#pragma once

#include <string>
#include <vector>

#include "platform/wintypes.h"

struct EditLine {
    size_t start = 0;         // the line's first character
    size_t length = 0;        // its characters, without the line end or the spaces a wrap leaves behind
    std::vector<INT> column;  // the cell before character start + k, for k = 0 .. length
};

// The lines `text` shows in at `fit` cells a line (at least one cell), broken as
// DrawTextW breaks it with DT_WORDBREAK | DT_EXPANDTABS | DT_NOPREFIX: at each line
// end (CR LF, CR or LF), and after the last space that fits; a word wider than the
// line stays whole. At least one line; the text's end starts an empty last line
// after a line end.
std::vector<EditLine> QvexEditLines(const std::u16string& text, INT fit);
// The line that holds character position `at` (the last line for a position past it).
size_t QvexEditLineOf(const std::vector<EditLine>& lines, size_t at);
// The position in `line` nearest to cell `column` without passing it, or the line's
// end when the line is shorter.
size_t QvexEditPositionAt(const EditLine& line, INT column);
// Where caret key `key` (VK_LEFT, VK_RIGHT, VK_UP, VK_DOWN, VK_HOME, VK_END; with
// Ctrl for `control`) moves the caret from `caret` in `text` shown as `lines`: Up
// and Down to the same column of the line above or below (its end when shorter;
// nowhere past the first or last line), Home and End to the line's start and end,
// Ctrl+Home and Ctrl+End to the text's; Left and Right step over a line end whole.
size_t QvexEditCaretAfterKey(const std::u16string& text, const std::vector<EditLine>& lines, size_t caret, UINT key,
                             bool control);
