// Text on a context: every face draws with the platform's built-in bitmap font at
// the height its LOGFONT asks for, so extents are whole cells and tests can work
// them out; bold, italic and the escapement's turn are applied to those cells.
// Text and background colours, extents, ABC widths, metrics, TextOutW, ExtTextOutW
// and DrawTextW with its line breaking, prefixes, tabs and ellipsis.

#include <algorithm>
#include <cmath>

#include "platform/allocation_scope.h"
#include "platform/builtin_font.h"
#include "platform/gdi_internal.h"
#include "platform/window_table.h"

namespace {

// The height a context's font asks for (the default GUI font's without one).
constexpr LONG kDefaultEmHeight = 12;
constexpr INT kTabChars = 8;

LONG EmHeightOf(const LOGFONTW& font) {
    if (font.lfHeight == 0) return kDefaultEmHeight;
    return font.lfHeight < 0 ? -font.lfHeight : font.lfHeight;
}

// A character to draw and whether the prefix mark underlines it. A wide character
// takes two cells: the second (the tail) only holds its place.
struct Cell {
    WCHAR code;
    bool underline;
    bool tail = false;
};
using Line = std::vector<Cell>;

void PushCode(Line* line, WCHAR code, bool underline) {
    line->push_back({code, underline});
    if (QvexBuiltinFontCells(code) == 2) line->push_back({code, underline, true});
}

// The cells of `count` characters of `text`.
LONG CellCount(LPCWSTR text, INT count) {
    LONG cells = 0;
    for (INT i = 0; i < count; ++i) cells += QvexBuiltinFontCells(text[i]);
    return cells;
}

// The pixels of a line before it is turned: 0 untouched, 1 cell background (in
// OPAQUE mode), 2 ink. Cells are laid left to right, each filling its background
// over what the cell before left there, as each character cell is drawn in turn.
struct LineMask {
    INT width = 0;
    INT height = 0;
    std::vector<BYTE> at;
    BYTE& operator()(INT u, INT v) { return at[static_cast<size_t>(v) * width + u]; }
    BYTE value(INT u, INT v) const {
        return u < 0 || v < 0 || u >= width || v >= height ? 0 : at[static_cast<size_t>(v) * width + u];
    }
};

LineMask RenderLine(const LOGFONTW& font, const Line& line, bool opaque) {
    LONG em = EmHeightOf(font);
    BuiltinFontMetrics metrics = QvexBuiltinFontMetrics(em);
    bool bold = font.lfWeight >= FW_BOLD;
    // Italic leans each row right by a quarter of its height above the cell's bottom.
    auto lean = [&](LONG row) -> INT { return font.lfItalic ? static_cast<INT>((metrics.height - 1 - row) / 4) : 0; };
    LineMask mask;
    mask.width = static_cast<INT>(metrics.advance * static_cast<LONG>(line.size())) + lean(0) + (bold ? 1 : 0);
    mask.height = static_cast<INT>(metrics.height);
    mask.at.assign(static_cast<size_t>(mask.width) * mask.height, 0);
    INT x = 0;
    for (const Cell& cell : line) {
        if (cell.tail) {  // its head drew the glyph and the background of both cells
            if (cell.underline || font.lfUnderline)
                for (INT col = 0; col < metrics.advance; ++col)
                    mask(x + col, static_cast<INT>(std::min(metrics.ascent + 1, metrics.height - 1))) = 2;
            x += static_cast<INT>(metrics.advance);
            continue;
        }
        BuiltinGlyph glyph = QvexBuiltinGlyph(cell.code, em);
        if (opaque)
            for (INT row = 0; row < metrics.height; ++row)
                for (INT col = 0; col < glyph.advance && x + col < mask.width; ++col) mask(x + col, row) = 1;
        LONG stride = (glyph.width + 7) / 8;
        for (LONG row = 0; row < glyph.height; ++row)
            for (LONG col = 0; col < glyph.width; ++col) {
                if (!(glyph.bits[static_cast<size_t>(row * stride + col / 8)] & (0x80 >> (col % 8)))) continue;
                LONG v = metrics.ascent + glyph.originY + row;
                if (v < 0 || v >= mask.height) continue;
                INT u = x + static_cast<INT>(glyph.originX + col) + lean(v);
                for (INT extra = 0; extra <= (bold ? 1 : 0); ++extra)
                    if (u + extra >= 0 && u + extra < mask.width) mask(u + extra, static_cast<INT>(v)) = 2;
            }
        if (cell.underline || font.lfUnderline)
            for (INT col = 0; col < metrics.advance; ++col)
                mask(x + col, static_cast<INT>(std::min(metrics.ascent + 1, metrics.height - 1))) = 2;
        x += static_cast<INT>(metrics.advance);
    }
    return mask;
}

// The turn of a font's escapement (tenths of a degree, counter-clockwise), with
// the quarter turns exact so that their pixels map one to one.
struct Turn {
    double c = 1, s = 0;
};

Turn TurnOf(const LOGFONTW& font) {
    LONG tenths = ((font.lfEscapement % 3600) + 3600) % 3600;
    switch (tenths) {
    case 0: return {1, 0};
    case 900: return {0, 1};
    case 1800: return {-1, 0};
    case 2700: return {0, -1};
    default: {
        double angle = tenths * 3.14159265358979323846 / 1800.0;
        return {std::cos(angle), std::sin(angle)};
    }
    }
}

// Where mask point (u, v) lands, relative to the line's reference point; y grows
// downwards, so a counter-clockwise turn takes the baseline direction upwards.
void Forward(const Turn& turn, double u, double v, double* dx, double* dy) {
    *dx = u * turn.c + v * turn.s;
    *dy = -u * turn.s + v * turn.c;
}

// Draws the mask with its reference corner at logical (x, y), turned by the font's
// escapement; each device pixel takes the mask pixel its centre falls in.
void DrawMask(GdiDc* dc, INT x, INT y, const LineMask& mask, const Turn& turn) {
    if (turn.c == 1 && turn.s == 0) {
        for (INT v = 0; v < mask.height; ++v)
            for (INT u = 0; u < mask.width; ++u) {
                BYTE value = mask.value(u, v);
                if (value != 0) QvexDcPlot(dc, x + u, y + v, value == 2 ? dc->state.textColor : dc->state.bkColor, false);
            }
        return;
    }
    double left = 0, top = 0, right = 0, bottom = 0;
    for (int corner = 0; corner < 4; ++corner) {
        double dx, dy;
        Forward(turn, (corner & 1) ? mask.width : 0, (corner & 2) ? mask.height : 0, &dx, &dy);
        left = std::min(left, dx), right = std::max(right, dx), top = std::min(top, dy), bottom = std::max(bottom, dy);
    }
    for (INT py = static_cast<INT>(std::floor(top)) - 1; py <= static_cast<INT>(std::ceil(bottom)); ++py)
        for (INT px = static_cast<INT>(std::floor(left)) - 1; px <= static_cast<INT>(std::ceil(right)); ++px) {
            double dx = px + 0.5, dy = py + 0.5;
            double u = dx * turn.c - dy * turn.s, v = dx * turn.s + dy * turn.c;
            BYTE value = mask.value(static_cast<INT>(std::floor(u)), static_cast<INT>(std::floor(v)));
            if (value != 0) QvexDcPlot(dc, x + px, y + py, value == 2 ? dc->state.textColor : dc->state.bkColor, false);
        }
}

// Adds the outline of the mask's ink to the context's path: one segment for each
// side of an ink pixel that borders no ink, turned as the text would be.
void AddOutline(GdiDc* dc, INT x, INT y, const LineMask& mask, const Turn& turn) {
    auto point = [&](INT u, INT v) {
        double dx, dy;
        Forward(turn, u, v, &dx, &dy);
        return POINT{x + static_cast<LONG>(std::lround(dx)), y + static_cast<LONG>(std::lround(dy))};
    };
    for (INT v = 0; v < mask.height; ++v)
        for (INT u = 0; u < mask.width; ++u) {
            if (mask.value(u, v) != 2) continue;
            if (mask.value(u, v - 1) != 2) QvexPathAddLine(dc, point(u, v), point(u + 1, v));
            if (mask.value(u + 1, v) != 2) QvexPathAddLine(dc, point(u + 1, v), point(u + 1, v + 1));
            if (mask.value(u, v + 1) != 2) QvexPathAddLine(dc, point(u + 1, v + 1), point(u, v + 1));
            if (mask.value(u - 1, v) != 2) QvexPathAddLine(dc, point(u, v + 1), point(u, v));
        }
}

// Draws `line` with its top-left at logical (x, y), turned by the font's
// escapement: the cells in OPAQUE mode, then the glyphs in the text colour. Inside
// a path bracket the glyphs' outlines go into the path instead.
void DrawCells(GdiDc* dc, INT x, INT y, const Line& line, bool opaque) {
    LOGFONTW font = QvexDcFont(*dc);
    Turn turn = TurnOf(font);
    if (dc->pathState == GdiDc::kPathOpen) {
        AddOutline(dc, x, y, RenderLine(font, line, false), turn);
        return;
    }
    DrawMask(dc, x, y, RenderLine(font, line, opaque), turn);
}

Line Plain(LPCWSTR text, INT count) {
    Line line;
    for (INT i = 0; i < count; ++i) PushCode(&line, text[i], false);
    return line;
}

INT Length(LPCWSTR text, INT count) {
    if (count >= 0) return count;
    INT n = 0;
    while (text[n] != 0) ++n;
    return n;
}

// Runs `draw` with the clip cut to logical `rect`, then puts the clip back.
template <typename F>
void WithClip(GdiDc* dc, const RECT* rect, F draw) {
    if (rect == nullptr) {
        draw();
        return;
    }
    ClipRects saved = dc->state.clip;
    RECT cut = *rect;
    OffsetRect(&cut, dc->origin.x, dc->origin.y);
    QvexClipIntersect(&dc->state.clip, cut);
    draw();
    dc->state.clip = saved;
}

}  // namespace

LOGFONTW QvexDcFont(const GdiDc& dc) {
    const QvexPlatformScope platformScope;
    auto font = QvexGdiFindAs<GdiFont>(dc.state.font);
    if (font) return font->font;
    LOGFONTW none{};
    none.lfHeight = -kDefaultEmHeight;
    return none;
}

HFONT QvexWindowFont(HWND window) {
    const QvexPlatformScope platformScope;
    HFONT font = reinterpret_cast<HFONT>(SendMessageW(window, WM_GETFONT, 0, 0));
    return font != nullptr && QvexGdiFindAs<GdiFont>(font) ? font : GetStockObject(SYSTEM_FONT);
}

namespace {

// Sets one value of a context's state; answers the previous one, or `failure`.
template <typename T>
T SetStateValue(HDC handle, T DcState::*member, T value, T failure) {
    std::lock_guard<std::recursive_mutex> guard(QvexGdiLock());
    std::shared_ptr<GdiDc> dc = QvexFindDc(handle);
    if (!dc) return failure;
    T previous = dc->state.*member;
    dc->state.*member = value;
    return previous;
}

template <typename T>
T GetStateValue(HDC handle, T DcState::*member, T failure) {
    std::shared_ptr<GdiDc> dc = QvexFindDc(handle);
    return dc ? dc->state.*member : failure;
}

}  // namespace

COLORREF SetTextColor(HDC handle, COLORREF color) {
    const QvexPlatformScope platformScope;
    return SetStateValue(handle, &DcState::textColor, color & 0xFFFFFF, CLR_INVALID);
}

COLORREF GetTextColor(HDC handle) {
    const QvexPlatformScope platformScope;
    return GetStateValue(handle, &DcState::textColor, CLR_INVALID);
}

COLORREF SetBkColor(HDC handle, COLORREF color) {
    const QvexPlatformScope platformScope;
    return SetStateValue(handle, &DcState::bkColor, color & 0xFFFFFF, CLR_INVALID);
}

COLORREF GetBkColor(HDC handle) {
    const QvexPlatformScope platformScope;
    return GetStateValue(handle, &DcState::bkColor, CLR_INVALID);
}

INT SetBkMode(HDC handle, INT mode) {
    const QvexPlatformScope platformScope;
    if (mode != TRANSPARENT && mode != OPAQUE) return 0;
    return SetStateValue(handle, &DcState::bkMode, mode, 0);
}

INT GetBkMode(HDC handle) {
    const QvexPlatformScope platformScope;
    return GetStateValue(handle, &DcState::bkMode, 0);
}

BOOL GetTextExtentPoint32W(HDC handle, LPCWSTR text, INT count, SIZE* size) {
    const QvexPlatformScope platformScope;
    std::shared_ptr<GdiDc> dc = QvexFindDc(handle);
    if (!dc || size == nullptr || count < 0 || (text == nullptr && count > 0)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    BuiltinFontMetrics metrics = QvexBuiltinFontMetrics(EmHeightOf(QvexDcFont(*dc)));
    size->cx = metrics.advance * CellCount(text, count);
    size->cy = metrics.height;
    return TRUE;
}

BOOL GetCharABCWidthsW(HDC handle, UINT first, UINT last, ABC* widths) {
    const QvexPlatformScope platformScope;
    std::shared_ptr<GdiDc> dc = QvexFindDc(handle);
    if (!dc || widths == nullptr || first > last || last > 0xFFFF) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    // Every cell is the font's advance wide with its ink inside it, so a text's
    // widths add up to its extent; a wide character takes two cells.
    BuiltinFontMetrics metrics = QvexBuiltinFontMetrics(EmHeightOf(QvexDcFont(*dc)));
    for (UINT code = first; code <= last; ++code)
        widths[code - first] = {0, static_cast<UINT>(metrics.advance * QvexBuiltinFontCells(static_cast<WCHAR>(code))), 0};
    return TRUE;
}

void QvexTextMetricsOf(const LOGFONTW& font, TEXTMETRICW* tm) {
    const QvexPlatformScope platformScope;
    BuiltinFontMetrics metrics = QvexBuiltinFontMetrics(EmHeightOf(font));
    *tm = {};
    tm->tmHeight = metrics.height;
    tm->tmAscent = metrics.ascent;
    tm->tmDescent = metrics.descent;
    tm->tmAveCharWidth = metrics.advance;
    tm->tmMaxCharWidth = metrics.advance;
    tm->tmWeight = font.lfWeight ? font.lfWeight : FW_NORMAL;
    tm->tmDigitizedAspectX = 96;
    tm->tmDigitizedAspectY = 96;
    tm->tmFirstChar = 0x20;
    tm->tmLastChar = 0xFF;
    tm->tmDefaultChar = 0x1F;
    tm->tmBreakChar = 0x20;
    tm->tmItalic = font.lfItalic;
    tm->tmUnderlined = font.lfUnderline;
    tm->tmStruckOut = font.lfStrikeOut;
    tm->tmPitchAndFamily = FF_MODERN;  // the low bit clear: fixed pitch
    tm->tmCharSet = font.lfCharSet;
}

BOOL GetTextMetricsW(HDC handle, TEXTMETRICW* tm) {
    const QvexPlatformScope platformScope;
    std::shared_ptr<GdiDc> dc = QvexFindDc(handle);
    if (!dc || tm == nullptr) return FALSE;
    QvexTextMetricsOf(QvexDcFont(*dc), tm);
    return TRUE;
}

BOOL TextOutW(HDC handle, INT x, INT y, LPCWSTR text, INT count) {
    const QvexPlatformScope platformScope;
    return ExtTextOutW(handle, x, y, 0, nullptr, text, static_cast<UINT>(std::max(count, 0)), nullptr);
}

BOOL ExtTextOutW(HDC handle, INT x, INT y, UINT options, const RECT* rect, LPCWSTR text, UINT count, const INT*) {
    const QvexPlatformScope platformScope;
    std::lock_guard<std::recursive_mutex> guard(QvexGdiLock());
    std::shared_ptr<GdiDc> dc = QvexFindDc(handle);
    if (!dc || (text == nullptr && count > 0)) return FALSE;
    if ((options & ETO_OPAQUE) && rect != nullptr) {
        QvexDcFillColour(dc.get(), *rect, dc->state.bkColor);
    }
    Line line = Plain(text, static_cast<INT>(count));
    WithClip(dc.get(), (options & ETO_CLIPPED) ? rect : nullptr,
             [&] { DrawCells(dc.get(), x, y, line, dc->state.bkMode == OPAQUE && !(options & ETO_OPAQUE)); });
    return TRUE;
}

INT DrawTextW(HDC handle, LPCWSTR text, INT count, RECT* rect, UINT format) {
    const QvexPlatformScope platformScope;
    std::lock_guard<std::recursive_mutex> guard(QvexGdiLock());
    std::shared_ptr<GdiDc> dc = QvexFindDc(handle);
    if (!dc || rect == nullptr || text == nullptr) return 0;
    count = Length(text, count);
    BuiltinFontMetrics metrics = QvexBuiltinFontMetrics(EmHeightOf(QvexDcFont(*dc)));
    INT advance = metrics.advance, lineHeight = metrics.height;
    INT width = rect->right - rect->left;

    // Prefixes: "&x" underlines x, "&&" is one "&".
    Line all;
    for (INT i = 0; i < count; ++i) {
        if (!(format & DT_NOPREFIX) && text[i] == u'&') {
            if (i + 1 < count && text[i + 1] == u'&') {
                all.push_back({u'&', false});
                ++i;
            } else if (i + 1 < count) {
                PushCode(&all, text[i + 1], true);
                ++i;
            }
            continue;
        }
        PushCode(&all, text[i], false);
    }
    // Lines at line ends (not with DT_SINGLELINE), tabs expanded per line.
    std::vector<Line> lines(1);
    for (size_t i = 0; i < all.size(); ++i) {
        WCHAR c = all[i].code;
        if (!(format & DT_SINGLELINE) && (c == u'\r' || c == u'\n')) {
            if (c == u'\r' && i + 1 < all.size() && all[i + 1].code == u'\n') ++i;
            lines.emplace_back();
            continue;
        }
        if (c == u'\t' && (format & DT_EXPANDTABS)) {
            do lines.back().push_back({u' ', false});
            while (lines.back().size() % kTabChars != 0);
            continue;
        }
        lines.back().push_back(all[i]);
    }
    // Word breaks: a line longer than the rectangle breaks after its last space
    // that fits; a single word wider than the rectangle stays whole.
    if ((format & DT_WORDBREAK) && !(format & DT_SINGLELINE) && advance > 0) {
        size_t fit = static_cast<size_t>(std::max(width / advance, 1));
        std::vector<Line> broken;
        for (Line line : lines) {
            while (line.size() > fit) {
                size_t cut = fit;
                while (cut > 0 && line[cut].code != u' ') --cut;
                if (cut == 0) {
                    cut = fit;
                    while (cut < line.size() && line[cut].code != u' ') ++cut;
                    if (cut >= line.size()) break;
                }
                broken.emplace_back(line.begin(), line.begin() + cut);
                size_t next = cut;
                while (next < line.size() && line[next].code == u' ') ++next;
                line.erase(line.begin(), line.begin() + next);
            }
            broken.push_back(line);
        }
        lines = broken;
    }
    if (format & DT_END_ELLIPSIS) {
        size_t fit = advance > 0 ? static_cast<size_t>(std::max(width / advance, 0)) : 0;
        for (Line& line : lines) {
            if (line.size() <= fit) continue;
            size_t keep = fit >= 3 ? fit - 3 : 0;
            // A wide character whose second cell would be cut goes whole.
            if (keep > 0 && keep < line.size() && line[keep].tail) --keep;
            line.resize(keep);
            for (size_t dots = 0; dots < std::min<size_t>(3, fit); ++dots) line.push_back({u'.', false});
        }
    }
    INT widest = 0;
    for (const Line& line : lines) widest = std::max<INT>(widest, static_cast<INT>(line.size()) * advance);
    INT total = static_cast<INT>(lines.size()) * lineHeight;
    if (format & DT_CALCRECT) {
        rect->right = rect->left + widest;
        rect->bottom = rect->top + total;
        return total;
    }
    INT y = rect->top;
    if (format & DT_SINGLELINE) {
        if (format & DT_VCENTER) y = rect->top + (rect->bottom - rect->top - lineHeight) / 2;
        else if (format & DT_BOTTOM) y = rect->bottom - lineHeight;
    }
    INT top = y;
    WithClip(dc.get(), (format & DT_NOCLIP) ? nullptr : rect, [&] {
        for (const Line& line : lines) {
            INT lineWidth = static_cast<INT>(line.size()) * advance;
            INT x = rect->left;
            if (format & DT_CENTER) x = rect->left + (width - lineWidth) / 2;
            else if (format & DT_RIGHT) x = rect->right - lineWidth;
            DrawCells(dc.get(), x, y, line, dc->state.bkMode == OPAQUE);
            y += lineHeight;
        }
    });
    if ((format & DT_SINGLELINE) && (format & (DT_VCENTER | DT_BOTTOM))) return top - rect->top + total;
    return total;
}
