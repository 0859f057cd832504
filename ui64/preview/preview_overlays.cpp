// The watermark and copy-protect overlays over the paper of a picture control. Each
// draws into a bitmap the size of the paper box, rotated and decorated as the
// printer will place it, and lays that bitmap into the picture's composition, so the
// preview shows the mark at the paper's scale. Colours the display cannot show
// exactly are drawn black on white first and tinted afterwards.

#include "ui64/preview/preview_overlays.h"

#include <algorithm>
#include <string>
#include <vector>

#include "core/settings/companion_tables.h"
#include "core/settings/context_events.h"
#include "core/settings/control_fields.h"
#include "core/settings/field_access.h"
#include "core/settings/field_catalogue.h"
#include "core/settings/modules/module_rows.h"
#include "core/settings/setting_id_names.h"
#include "core/model/node_queries.h"
#include "platform/system.h"
#include "platform/winuser.h"
#include "ui64/preview/preview.h"
#include "ui64/preview/preview_bitmaps.h"

const WORD kPortraitPaperPictures[kPortraitPaperPictureCount + 1] = {
    6001, 6004, 6005, 6008, 6009, 6011, 6013, 6016, 6017, 6019, 6021, 6023,
    6025, 6027, 6029, 6031, 6033, 6037, 6040, 6043, 6046, 7414, 0};
const WORD kLandscapePaperPictures[kLandscapePaperPictureCount + 1] = {
    6002, 6003, 6006, 6007, 6010, 6012, 6014, 6015, 6018, 6020, 6022, 6024, 6026,
    6028, 6030, 6032, 6034, 6035, 6036, 6038, 6039, 6041, 6042, 6044, 6045, 7415, 0};

#define TRIG_ROW(degrees, sine, cosine) sine,
const SHORT kSinTable[kTrigEntries] = {
#include "ui64/preview/preview_trig_rows.inc"
};
#undef TRIG_ROW
#define TRIG_ROW(degrees, sine, cosine) cosine,
const SHORT kCosTable[kTrigEntries] = {
#include "ui64/preview/preview_trig_rows.inc"
};
#undef TRIG_ROW

namespace {

// The copy-protect sample pictures are known by their names, whatever ids the
// dialog's tables give them: the printed sheet shows a swatch of the colour, the
// copy the pattern the copier brings out.
SHORT SampleKey(LPCSTR name) {
    const SymbolRow* row = FindSymbolByName(name);
    return row != nullptr ? row->symbolKey : SHORT{-1};
}
// Raw effect numbers of the watermark.
constexpr ULONGLONG kEffectFrame = 1, kEffectCircle = 2, kEffectOutline = 3;
// Raster operations of the tint: pattern AND destination, pattern OR destination.
constexpr DWORD kRopPatternAnd = 0xA000C9, kRopPatternOr = 0xFA0089;

DWORD OptionOf(SettingsContext* ctx, WORD id) { return id == 0 ? 0 : GetFieldOptionValueById(ctx, id); }
ULONGLONG RawOf(SettingsContext* ctx, WORD id) { return id == 0 ? 0 : GetFieldValue(ctx, id); }

// The text of setting `id` (empty without one).
std::u16string TextOf(SettingsContext* ctx, WORD id) {
    const FieldDescriptor* field = id == 0 ? nullptr : FindFieldDescriptor(ctx, id);
    if (field == nullptr) return {};
    std::vector<WCHAR> buffer(std::max<size_t>(GetPackedSize(field->packed), 6) + 1, 0);
    if (GetFieldText(ctx, field, buffer.data()) == nullptr) return {};
    return std::u16string(buffer.data());
}

// The shorter paper side in dots over the resolution (both counted as at least 1,
// so a damaged setting divides by nothing), and the two factors themselves.
struct PaperScale {
    INT shortSide;   // S, at least 1
    INT resolution;  // R, at least 1
    INT ratio;       // S / R, at least 1
};
PaperScale ReadPaperScale(SettingsContext* ctx) {
    const DWORD width = GetFieldOptionValueById(ctx, kId_qdmDstPaperWidthDot);
    const DWORD length = GetFieldOptionValueById(ctx, kId_qdmDstPaperLengthDot);
    PaperScale scale{};
    const DWORD shorter = width < length ? width : length;
    scale.shortSide = shorter == 0 || shorter > 0x7FFFFFFF ? 1 : static_cast<INT>(shorter);
    const auto resolution = static_cast<INT>(static_cast<DWORD>(GetFieldValue(ctx, kId_qdmDstResolutionW)));
    scale.resolution = resolution <= 0 ? 1 : resolution;
    scale.ratio = std::max(1, scale.shortSide / scale.resolution);
    return scale;
}

// An angle in degrees brought into 0-359.
INT Degrees(LONGLONG angle) { return static_cast<INT>(((angle % 360) + 360) % 360); }

// Where an overlay's bitmap sits in the composition: centred on the target, with the
// small offsets that keep it inside the paper picture's frame.
POINT OverlayOrigin(const RECT& target, INT w, INT h, INT dx, INT upright, INT sideways) {
    const INT cx = (target.left + target.right) / 2, cy = (target.top + target.bottom) / 2;
    return POINT{cx - w / 2 - dx, cy - h / 2 - (w < h ? upright : sideways)};
}

// The font of a mark: the parent window's font with the given face, height from
// points at the paper's scale, escapement and style.
HFONT MakeMarkFont(DialogControlRow* control, const std::u16string& face, bool sized, LONGLONG points,
                   const PaperScale& scale, LONG escapement, ULONGLONG style, LOGFONTW* made) {
    LOGFONTW font{};
    HWND window = GetControlWindow(control);
    HWND parent = window != nullptr ? GetParent(window) : nullptr;
    if (parent != nullptr) {
        auto current = reinterpret_cast<HFONT>(SendMessageW(parent, WM_GETFONT, 0, 0));
        if (current != nullptr) GetObjectW(current, sizeof(font), &font);
    }
    font.lfCharSet = 1;
    font.lfPitchAndFamily = 0;
    std::fill(std::begin(font.lfFaceName), std::end(font.lfFaceName), u'\0');
    face.copy(font.lfFaceName, std::min<size_t>(face.size(), 31));
    if (sized) font.lfHeight = MulDiv(static_cast<INT>(points), 50, 72) / scale.ratio;
    font.lfEscapement = escapement;
    if (escapement != 0) {
        if (font.lfHeight <= 2) font.lfHeight = 3;
    } else if (font.lfHeight <= 1) {
        font.lfHeight = 2;
    }
    if (style == 1 || style == 3) font.lfWeight = FW_BOLD;
    if (style == 2 || style == 3) font.lfItalic = 1;
    *made = font;
    return CreateFontIndirectW(&font);
}

// The width of a text as drawn: the larger of its extent and the sum of its
// characters' A + B + C, widened by the overhang of the first and last character.
INT MeasuredWidth(HDC dc, const std::u16string& text, INT extent) {
    LONGLONG sum = 0;
    for (size_t i = 0; i < text.size(); ++i) {
        ABC abc{};
        if (!GetCharABCWidthsW(dc, text[i], text[i], &abc)) continue;
        sum += abc.abcA + static_cast<LONGLONG>(abc.abcB) + abc.abcC;
        if (i == 0 && abc.abcA < 0) sum -= abc.abcA;
        if (i + 1 == text.size() && text.size() > 1 && abc.abcC < 0) sum -= abc.abcC;
    }
    return static_cast<INT>(std::max<LONGLONG>(extent, std::min<LONGLONG>(sum, 0x3FFFFFFF)));
}

// A text box rotated by `angle` degrees: its four corners P0-P3, the text origin P4
// and the size of the box that holds them.
struct RotatedBox {
    POINT p[5];
    INT width;
    INT height;
};

POINT Rotate(POINT point, INT angle) {
    const LONGLONG c = kCosTable[angle], s = kSinTable[angle];
    return POINT{static_cast<LONG>((c * point.x - s * point.y) / 100), static_cast<LONG>((s * point.x + c * point.y) / 100)};
}

// The box of a text of `width` x `height` with its origin at `origin`, rotated by
// `angle` (0-359) about the origin and moved so that its smallest coordinates are 0.
RotatedBox RotateAboutOrigin(INT width, INT height, POINT origin, INT angle) {
    RotatedBox box{{{0, 0}, {0, height}, {width, height}, {width, 0}, origin}, 0, 0};
    for (int i = 1; i < 5; ++i) box.p[i] = Rotate(box.p[i], angle);
    LONG minX = box.p[0].x, minY = box.p[0].y;
    for (const POINT& q : box.p) minX = std::min(minX, q.x), minY = std::min(minY, q.y);
    LONG maxX = 0, maxY = 0;
    for (POINT& q : box.p) {
        q.x -= minX;
        q.y -= minY;
        maxX = std::max(maxX, q.x);
        maxY = std::max(maxY, q.y);
    }
    box.width = maxX;
    box.height = maxY;
    return box;
}

// The circle effect's box: a square round the text, rotated about its centre.
RotatedBox RotateInCircle(INT width, INT height, INT angle) {
    const INT side = std::max(width, height) + 12, c = side / 2;
    const POINT p0{c - width / 2, c - height / 2};
    RotatedBox box{{p0, {p0.x, p0.y + height}, {p0.x + width, p0.y + height}, {p0.x + width, p0.y}, {p0.x + 1, p0.y + 5}},
                   side, side};
    for (POINT& q : box.p) {
        const POINT moved = Rotate(POINT{q.x - c, q.y - c}, angle);
        q = POINT{moved.x + c, moved.y + c};
    }
    return box;
}

// A w x h bitmap in its own memory DC, compatible with `like`.
struct Canvas {
    HDC dc = nullptr;
    HBITMAP bitmap = nullptr;
    HGDIOBJ replaced = nullptr;
    bool Make(HDC like, INT w, INT h) {
        dc = CreateCompatibleDC(like);
        bitmap = dc == nullptr ? nullptr : CreateCompatibleBitmap(like, w, h);
        replaced = bitmap == nullptr ? nullptr : SelectObject(dc, bitmap);
        if (replaced != nullptr) return true;
        Free();
        return false;
    }
    void Free() {
        if (replaced != nullptr) SelectObject(dc, replaced);
        if (bitmap != nullptr) DeleteObject(bitmap);
        if (dc != nullptr) DeleteDC(dc);
        *this = Canvas{};
    }
};

// The drawing state of one mark: where its text goes (the overlay's own bitmap, or
// a black-on-white bitmap tinted afterwards), the pen and the restored objects.
struct MarkPen {
    HDC target = nullptr;
    Canvas tint;
    COLORREF colour = 0;
    HPEN pen = nullptr;
    HGDIOBJ oldPen = nullptr;
    COLORREF oldText = 0;
    INT oldMode = 0;

    void Begin(HDC overlay, INT w, INT h, COLORREF wanted) {
        colour = wanted;
        target = overlay;
        COLORREF ink = colour;
        if (GetNearestColor(overlay, colour) != colour && tint.Make(overlay, w, h)) {
            PatBlt(tint.dc, 0, 0, w, h, WHITENESS);
            target = tint.dc;
            ink = 0;
        }
        oldText = SetTextColor(target, ink);
        oldMode = SetBkMode(target, TRANSPARENT);
        pen = CreatePen(PS_SOLID, 1, ink);
        oldPen = pen == nullptr ? nullptr : SelectObject(target, pen);
    }
    // Restores the DC, then tints the black-on-white text into the overlay when one
    // was needed.
    void End(HDC overlay, INT w, INT h, bool opaque) {
        SetTextColor(target, oldText);
        SetBkMode(target, oldMode);
        if (oldPen != nullptr) SelectObject(target, oldPen);
        if (pen != nullptr) DeleteObject(pen);
        if (tint.dc == nullptr) return;
        HBRUSH brush = CreateSolidBrush(colour);
        HGDIOBJ oldBrush = brush == nullptr ? nullptr : SelectObject(tint.dc, brush);
        if (opaque) {
            BitBlt(overlay, 0, 0, w, h, tint.dc, 0, 0, SRCAND);
            PatBlt(tint.dc, 0, 0, w, h, DSTINVERT);
            PatBlt(tint.dc, 0, 0, w, h, kRopPatternAnd);
            BitBlt(overlay, 0, 0, w, h, tint.dc, 0, 0, SRCPAINT);
        } else {
            PatBlt(tint.dc, 0, 0, w, h, kRopPatternOr);
            BitBlt(overlay, 0, 0, w, h, tint.dc, 0, 0, SRCAND);
        }
        if (oldBrush != nullptr) SelectObject(tint.dc, oldBrush);
        if (brush != nullptr) DeleteObject(brush);
        tint.Free();
    }
};

// The overlay's bitmap, held in the preview's overlay slot while it is drawn, and
// where it goes in the composition.
struct OverlayArea {
    PreviewState* state = nullptr;
    HDC composition = nullptr;
    Canvas canvas;
    INT w = 0, h = 0;
    POINT at{};

    bool Make(SettingsContext* ctx, INT boxWidth, INT boxHeight, const RECT* rect, INT dx, INT upright, INT sideways) {
        state = GetPreviewState(ctx);
        w = boxWidth - 2;
        h = boxHeight - 2;
        if (state == nullptr || state->compositionDc == nullptr || rect == nullptr || w <= 0 || h <= 0) return false;
        composition = state->compositionDc;
        if (!canvas.Make(composition, w, h)) return false;
        state->overlaySlot = canvas.bitmap;
        at = OverlayOrigin(*rect, w, h, dx, upright, sideways);
        return true;
    }
    void Finish(DWORD rop) {
        BitBlt(composition, at.x, at.y, w, h, canvas.dc, 0, 0, rop);
        canvas.Free();
        state->overlaySlot = nullptr;
    }
};

// Text mark of the watermark: the text of word 1 in the record's font, rotated,
// decorated, tiled or placed.
void DrawWatermarkText(SettingsContext* ctx, DialogControlRow* control, const WatermarkOverlayRecord& record,
                       const PaperScale& scale, OverlayArea& area, bool opaque) {
    const INT grey = MulDiv(255, 100 - static_cast<INT>(OptionOf(ctx, record.density)), 100);
    MarkPen mark;
    mark.Begin(area.canvas.dc, area.w, area.h, OverlayColour(grey, RawOf(ctx, record.colour)));
    HDC dc = mark.target;
    const LONG escapement = static_cast<LONG>(static_cast<INT>(OptionOf(ctx, record.angle))) * 10;
    LOGFONTW made{};
    HFONT font = MakeMarkFont(control, TextOf(ctx, record.fontName), record.fontPoints != 0,
                              static_cast<INT>(OptionOf(ctx, record.fontPoints)), scale, escapement,
                              RawOf(ctx, record.fontStyle), &made);
    HGDIOBJ oldFont = font == nullptr ? nullptr : SelectObject(dc, font);
    const ULONGLONG effect = RawOf(ctx, record.effect);
    if (effect == kEffectOutline) BeginPath(dc);

    const std::u16string text = TextOf(ctx, record.text);
    SIZE extent{};
    const INT length = static_cast<INT>(std::min<size_t>(text.size(), 0x7FFF));
    if (length > 0 && GetTextExtentPoint32W(dc, text.c_str(), length, &extent) && extent.cx > 0 && extent.cy > 0) {
        const INT width = MeasuredWidth(dc, text, extent.cx) + 2, height = extent.cy + 10;
        const INT angle = Degrees(360 - static_cast<LONGLONG>(escapement / 10));
        const RotatedBox box = effect == kEffectCircle ? RotateInCircle(width, height, angle)
                                                      : RotateAboutOrigin(width, height, POINT{1, 5}, angle);
        auto drawAt = [&](INT x, INT y) {
            TextOutW(dc, box.p[4].x + x, box.p[4].y + y, text.c_str(), length);
            if (effect == kEffectFrame) {
                POINT frame[5];
                for (int i = 0; i < 5; ++i) frame[i] = POINT{box.p[i % 4].x + x, box.p[i % 4].y + y};
                Polyline(dc, frame, 5);
            } else if (effect == kEffectCircle) {
                Arc(dc, x, y, x + box.width, y + box.height, x + box.width, y + box.height / 2, x + box.width,
                    y + box.height / 2);
            }
        };
        if (RawOf(ctx, record.tiling) == 1) {
            for (INT y = 0; y < area.h; y += box.height + 1)
                for (INT x = 0; x < area.w; x += box.width + 1) drawAt(x, y);
        } else {
            const POINT at = OverlayPosition(RawOf(ctx, record.position), area.w, area.h, box.width, box.height);
            drawAt(at.x, at.y);
        }
    }
    if (effect == kEffectOutline && EndPath(dc)) StrokePath(dc);
    if (oldFont != nullptr) SelectObject(dc, oldFont);
    if (font != nullptr) DeleteObject(font);
    mark.End(area.canvas.dc, area.w, area.h, opaque);
}

// Picture mark of the watermark: the file of word 9 at its scale and the paper's,
// tiled or placed.
void DrawWatermarkPicture(SettingsContext* ctx, const WatermarkOverlayRecord& record, const PaperScale& scale,
                          OverlayArea& area) {
    const std::u16string path = TextOf(ctx, record.pictureFile);
    if (path.empty()) return;
    INT fileWidth = 0, fileHeight = 0;
    HBITMAP file = LoadBitmapFile(path.c_str(), &fileWidth, &fileHeight);
    if (file == nullptr) return;
    const LONGLONG percent = OptionOf(ctx, record.pictureScale);
    auto scaled = [&](INT size) {
        LONGLONG value = (size * percent / 100) * (scale.resolution / 100);
        value = value * 50 / scale.shortSide;
        if (value < 1 && size > 0) value = 1;
        return value;
    };
    // A tile never exceeds the drawing area.
    const INT pw = static_cast<INT>(std::min<LONGLONG>(scaled(fileWidth), area.w));
    const INT ph = static_cast<INT>(std::min<LONGLONG>(scaled(fileHeight), area.h));
    HDC fileDc = pw > 0 && ph > 0 ? CreateCompatibleDC(area.canvas.dc) : nullptr;
    HGDIOBJ replaced = fileDc == nullptr ? nullptr : SelectObject(fileDc, file);
    if (replaced != nullptr) {
        if (RawOf(ctx, record.tiling) == 1) {
            Canvas tile;
            if (tile.Make(area.canvas.dc, pw, ph)) {
                StretchBlt(tile.dc, 0, 0, pw, ph, fileDc, 0, 0, fileWidth, fileHeight, SRCCOPY);
                for (INT y = 0; y < area.h; y += ph)
                    for (INT x = 0; x < area.w; x += pw) BitBlt(area.canvas.dc, x, y, pw, ph, tile.dc, 0, 0, SRCCOPY);
                tile.Free();
            }
        } else {
            const POINT at = OverlayPosition(RawOf(ctx, record.position), area.w, area.h, pw, ph);
            StretchBlt(area.canvas.dc, at.x, at.y, pw, ph, fileDc, 0, 0, fileWidth, fileHeight, SRCCOPY);
        }
        SelectObject(fileDc, replaced);
    }
    if (fileDc != nullptr) DeleteDC(fileDc);
    DeleteObject(file);
}

}  // namespace

COLORREF OverlayColour(INT grey, ULONGLONG number) {
    const BYTE g = static_cast<BYTE>(std::clamp(grey, 0, 255));
    BYTE r = g, gr = g, b = g;
    switch (number) {
    case 1: r = 255; break;
    case 2: gr = 255; break;
    case 3: b = 255; break;
    case 4: gr = b = 255; break;
    case 5: r = b = 255; break;
    case 6: r = gr = 255; break;
    default: break;
    }
    return RGB(r, gr, b);
}

POINT OverlayPosition(ULONGLONG number, INT w, INT h, INT bw, INT bh) {
    const INT hw = w / 2, hh = h / 2;
    switch (number) {
    case 0: return POINT{hw - bw / 2, hh - bh / 2};
    case 2: return POINT{hw - bw / 2, 0};
    case 4: return POINT{w - bw, 0};
    case 8: return POINT{0, h - bh};
    case 16: return POINT{hw - bw / 2, h - bh};
    case 32: return POINT{w - bw, h - bh};
    default: return POINT{0, 0};
    }
}

INT DrawWatermarkOverlay(SettingsContext* ctx, DialogControlRow* control, INT boxWidth, INT boxHeight, HDC,
                         const RECT* rect) {
    const auto* record = reinterpret_cast<const WatermarkOverlayRecord*>(GetControlExtra(control, kWatermarkExtraKind));
    if (ctx == nullptr || record == nullptr || GetFieldOptionValueById(ctx, kId_qdmFuncSelectWaterMark) == 0) return 0;
    const PaperScale scale = ReadPaperScale(ctx);
    OverlayArea area;
    if (!area.Make(ctx, boxWidth, boxHeight, rect, 1, 2, 3)) return 0;
    const bool opaque = OptionOf(ctx, record->opaque) != 0;
    if (opaque)
        BitBlt(area.canvas.dc, 0, 0, area.w, area.h, area.composition, area.at.x, area.at.y, SRCCOPY);
    else
        PatBlt(area.canvas.dc, 0, 0, area.w, area.h, WHITENESS);
    const DWORD kind = GetFieldOptionValueById(ctx, kId_qdmWmKind);
    if (kind == 1) DrawWatermarkText(ctx, control, *record, scale, area, opaque);
    else if (kind == 2 && record->pictureFile != 0) DrawWatermarkPicture(ctx, *record, scale, area);
    // White leaves the preview as it is unless the mark is opaque.
    area.Finish(opaque ? SRCCOPY : SRCAND);
    return 1;
}

INT DrawCopyProtectOverlay(SettingsContext* ctx, DialogControlRow* control, INT boxWidth, INT boxHeight, HDC,
                           const RECT* rect) {
    if (ctx == nullptr || control == nullptr) return 0;
    static const SHORT printedKey = SampleKey("QPD_IDC_ILLEGALCOPY_PROTECT_STATIC_PRINDED_PREVIEW");
    static const SHORT copiedKey = SampleKey("QPD_IDC_ILLEGALCOPY_PROTECT_STATIC_COPIED_PREVIEW");
    const bool printed = control->symbolKey == printedKey;
    if ((!printed && control->symbolKey != copiedKey) ||
        GetFieldOptionValueById(ctx, kId_qdmFuncSelectCopyProtect) == 0)
        return 0;
    const PaperScale scale = ReadPaperScale(ctx);
    OverlayArea area;
    if (!area.Make(ctx, boxWidth, boxHeight, rect, 2, 2, 1)) return 0;
    BitBlt(area.canvas.dc, 0, 0, area.w, area.h, area.composition, area.at.x, area.at.y, SRCCOPY);

    const bool guard = GetFieldValue(ctx, kId_qdmCopyProtectFuncSelectCopyGuard) != 0;
    const LONGLONG density = !printed && guard ? GetItemDefault(kId_qdmCopyProtectDensity, ctx)
                                               : static_cast<LONGLONG>(static_cast<INT>(
                                                     GetFieldOptionValueById(ctx, kId_qdmCopyProtectDensity)));
    const INT grey = MulDiv(255, 5 - static_cast<INT>(density), 5);
    MarkPen mark;
    mark.Begin(area.canvas.dc, area.w, area.h, OverlayColour(grey, GetFieldValue(ctx, kId_qdmCopyProtectColor)));
    HDC dc = mark.target;
    auto fill = [&] {
        HBRUSH brush = CreateSolidBrush(dc == area.canvas.dc ? mark.colour : 0);
        if (brush == nullptr) return;
        const RECT all{0, 0, area.w, area.h};
        FillRect(dc, &all, brush);
        DeleteObject(brush);
    };
    if (printed) {
        fill();
    } else {
        if (guard) fill();
        const LONG escapement =
            static_cast<LONG>(static_cast<INT>(GetFieldOptionValueById(ctx, kId_qdmCopyProtectAngle))) * 10;
        const std::u16string face = TextOf(ctx, kId_qdmCopyProtectFontName);
        const LONGLONG points = static_cast<INT>(GetFieldOptionValueById(ctx, kId_qdmCopyProtectFontPoint));
        const ULONGLONG style = GetFieldValue(ctx, kId_qdmCopyProtectFontStyle);
        LOGFONTW normalFont{}, reversedFont{};
        HFONT font = MakeMarkFont(control, face, true, points, scale, escapement, style, &normalFont);
        const bool reverse = GetFieldValue(ctx, kId_qdmCopyProtectFuncSelectReverse) == 1;
        const LONG turned = escapement < 1800 ? escapement + 1800 : escapement - 1800;
        HFONT reversed = reverse ? MakeMarkFont(control, face, true, points, scale, turned, style, &reversedFont) : nullptr;
        HGDIOBJ oldFont = font == nullptr ? nullptr : SelectObject(dc, font);
        const bool outline = GetFieldValue(ctx, kId_qdmCopyProtectFuncSelectOutline) != 0;
        if (outline) BeginPath(dc);

        const std::u16string text = TextOf(ctx, kId_qdmCopyProtectChar);
        const INT length = static_cast<INT>(std::min<size_t>(text.size(), 0x7FFF));
        SIZE extent{};
        if (length > 0 && GetTextExtentPoint32W(dc, text.c_str(), length, &extent) && extent.cx > 0 && extent.cy > 0) {
            const INT width = MeasuredWidth(dc, text, extent.cx), height = extent.cy;
            const INT angle = Degrees(360 - static_cast<LONGLONG>(escapement / 10));
            const RotatedBox box = RotateAboutOrigin(width, height, POINT{0, 0}, angle);
            const RotatedBox back = RotateAboutOrigin(width, height, POINT{0, 0}, Degrees(360 - turned / 10));
            const INT pitch = static_cast<INT>(std::min<ULONGLONG>(GetFieldValue(ctx, kId_qdmCopyProtectLinePitch), 0x7FFFFFFF) / 70);
            if (GetFieldValue(ctx, kId_qdmCopyProtectFuncSelectRepeat) == 1) {
                int row = 1;
                for (INT y = 0; y < area.h; y += pitch + box.height, ++row) {
                    if (reverse && row % 2 == 0 && reversed != nullptr) {
                        SelectObject(dc, reversed);
                        for (INT x = area.w; x > 0; x -= back.width + 1)
                            TextOutW(dc, x - box.p[4].x, y + back.p[4].y, text.c_str(), length);
                        SelectObject(dc, font);
                    } else {
                        for (INT x = 0; x < area.w; x += box.width + 1)
                            TextOutW(dc, box.p[4].x + x, box.p[4].y + y, text.c_str(), length);
                    }
                }
            } else {
                const POINT at = OverlayPosition(GetFieldValue(ctx, kId_qdmCopyProtectPosi), area.w, area.h, box.width,
                                                 box.height);
                TextOutW(dc, box.p[4].x + at.x, box.p[4].y + at.y, text.c_str(), length);
            }
        }
        if (outline && EndPath(dc)) StrokePath(dc);
        if (oldFont != nullptr) SelectObject(dc, oldFont);
        if (font != nullptr) DeleteObject(font);
        if (reversed != nullptr) DeleteObject(reversed);
    }
    mark.End(area.canvas.dc, area.w, area.h, true);
    area.Finish(SRCCOPY);
    return 1;
}

int AnswerStampOverlayEvent(SettingsContext* ctx, DWORD event, void* record, void* privateData) {
    if (event != kEventValuePicture7) {
        return kStampsModuleRow.event != nullptr ? kStampsModuleRow.event(ctx, event, record, privateData) : 0;
    }
    auto* request = static_cast<OverlayRequestEvent*>(record);
    if (request != nullptr) {
        auto* control = static_cast<DialogControlRow*>(request->control);
        const auto width = static_cast<INT>(std::min<ULONGLONG>(request->boxWidth, 0x7FFF));
        const auto height = static_cast<INT>(std::min<ULONGLONG>(request->boxHeight, 0x7FFF));
        DrawWatermarkOverlay(ctx, control, width, height, static_cast<HDC>(request->dc), request->rect);
        DrawCopyProtectOverlay(ctx, control, width, height, static_cast<HDC>(request->dc), request->rect);
    }
    return 1;
}
