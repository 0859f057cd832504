// Text on a context: every face draws with the platform's built-in bitmap font at
// the height its LOGFONT asks for, so extents are whole cells and tests can work
// them out. Text and background colours, extents, metrics, TextOutW, ExtTextOutW
// and DrawTextW with its line breaking, prefixes, tabs and ellipsis.

#include <algorithm>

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

// A character to draw and whether the prefix mark underlines it.
struct Cell {
    WCHAR code;
    bool underline;
};
using Line = std::vector<Cell>;

// Draws `line` with its top-left at logical (x, y): the cells in OPAQUE mode,
// then the glyphs in the text colour.
void DrawCells(GdiDc* dc, INT x, INT y, const Line& line, bool opaque) {
    LOGFONTW font = QvexDcFont(*dc);
    LONG em = EmHeightOf(font);
    BuiltinFontMetrics metrics = QvexBuiltinFontMetrics(em);
    for (const Cell& cell : line) {
        if (opaque)
            for (INT row = 0; row < metrics.height; ++row)
                for (INT col = 0; col < metrics.advance; ++col) QvexDcPlot(dc, x + col, y + row, dc->state.bkColor, false);
        BuiltinGlyph glyph = QvexBuiltinGlyph(cell.code, em);
        LONG stride = (glyph.width + 7) / 8;
        for (LONG row = 0; row < glyph.height; ++row)
            for (LONG col = 0; col < glyph.width; ++col) {
                if (!(glyph.bits[static_cast<size_t>(row * stride + col / 8)] & (0x80 >> (col % 8)))) continue;
                INT px = x + glyph.originX + col, py = y + metrics.ascent + glyph.originY + row;
                QvexDcPlot(dc, px, py, dc->state.textColor, false);
                if (font.lfWeight >= FW_BOLD) QvexDcPlot(dc, px + 1, py, dc->state.textColor, false);
            }
        if (cell.underline || font.lfUnderline)
            for (INT col = 0; col < metrics.advance; ++col)
                QvexDcPlot(dc, x + col, y + std::min(metrics.ascent + 1, metrics.height - 1), dc->state.textColor, false);
        x += metrics.advance;
    }
}

Line Plain(LPCWSTR text, INT count) {
    Line line;
    for (INT i = 0; i < count; ++i) line.push_back({text[i], false});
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
    auto font = QvexGdiFindAs<GdiFont>(dc.state.font);
    if (font) return font->font;
    LOGFONTW none{};
    none.lfHeight = -kDefaultEmHeight;
    return none;
}

HFONT QvexWindowFont(HWND window) {
    HFONT font = reinterpret_cast<HFONT>(SendMessageW(window, WM_GETFONT, 0, 0));
    return font != nullptr && QvexGdiFind(font) ? font : GetStockObject(DEFAULT_GUI_FONT);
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
    return SetStateValue(handle, &DcState::textColor, color & 0xFFFFFF, CLR_INVALID);
}

COLORREF GetTextColor(HDC handle) {
    return GetStateValue(handle, &DcState::textColor, CLR_INVALID);
}

COLORREF SetBkColor(HDC handle, COLORREF color) {
    return SetStateValue(handle, &DcState::bkColor, color & 0xFFFFFF, CLR_INVALID);
}

COLORREF GetBkColor(HDC handle) {
    return GetStateValue(handle, &DcState::bkColor, CLR_INVALID);
}

INT SetBkMode(HDC handle, INT mode) {
    if (mode != TRANSPARENT && mode != OPAQUE) return 0;
    return SetStateValue(handle, &DcState::bkMode, mode, 0);
}

INT GetBkMode(HDC handle) {
    return GetStateValue(handle, &DcState::bkMode, 0);
}

BOOL GetTextExtentPoint32W(HDC handle, LPCWSTR text, INT count, SIZE* size) {
    std::shared_ptr<GdiDc> dc = QvexFindDc(handle);
    if (!dc || size == nullptr || count < 0 || (text == nullptr && count > 0)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    BuiltinFontMetrics metrics = QvexBuiltinFontMetrics(EmHeightOf(QvexDcFont(*dc)));
    size->cx = metrics.advance * count;
    size->cy = metrics.height;
    return TRUE;
}

void QvexTextMetricsOf(const LOGFONTW& font, TEXTMETRICW* tm) {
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
    std::shared_ptr<GdiDc> dc = QvexFindDc(handle);
    if (!dc || tm == nullptr) return FALSE;
    QvexTextMetricsOf(QvexDcFont(*dc), tm);
    return TRUE;
}

BOOL TextOutW(HDC handle, INT x, INT y, LPCWSTR text, INT count) {
    return ExtTextOutW(handle, x, y, 0, nullptr, text, static_cast<UINT>(std::max(count, 0)), nullptr);
}

BOOL ExtTextOutW(HDC handle, INT x, INT y, UINT options, const RECT* rect, LPCWSTR text, UINT count, const INT*) {
    std::lock_guard<std::recursive_mutex> guard(QvexGdiLock());
    std::shared_ptr<GdiDc> dc = QvexFindDc(handle);
    if (!dc || (text == nullptr && count > 0)) return FALSE;
    if ((options & ETO_OPAQUE) && rect != nullptr) {
        RECT fill = *rect;
        for (INT py = fill.top; py < fill.bottom; ++py)
            for (INT px = fill.left; px < fill.right; ++px) QvexDcPlot(dc.get(), px, py, dc->state.bkColor, false);
    }
    Line line = Plain(text, static_cast<INT>(count));
    WithClip(dc.get(), (options & ETO_CLIPPED) ? rect : nullptr,
             [&] { DrawCells(dc.get(), x, y, line, dc->state.bkMode == OPAQUE && !(options & ETO_OPAQUE)); });
    return TRUE;
}

INT DrawTextW(HDC handle, LPCWSTR text, INT count, RECT* rect, UINT format) {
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
                all.push_back({text[i + 1], true});
                ++i;
            }
            continue;
        }
        all.push_back({text[i], false});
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
