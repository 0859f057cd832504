// The sample document: each page built from its parts on the page size the driver
// reports, so that it fits any model and resolution; and the run of a document
// through the print-job host as an application's print job makes it.

#include "platform/eng_sample_document.h"
#include "platform/allocation_scope.h"

#include <algorithm>

namespace {

// The option codes and string ids of the three escape text rows.
constexpr WORD kRowCodes[3][2] = {{731, 15000}, {733, 15001}, {735, 15002}};
// A row is two 16-bit codes followed by this many text units, 2 + 2 + 261 * 2 = 526 bytes, which
// is kEscapeTextRowSize; the two constants have to change together.
constexpr size_t kRowTextUnits = 261;

// Stores the low byte first whatever the byte order of the machine. The vector is not grown, so
// `at + 1` must already lie inside it.
void WriteLe16(std::vector<BYTE>* out, size_t at, WORD value) {
    (*out)[at] = BYTE(value & 0xFF);
    (*out)[at + 1] = BYTE(value >> 8);
}

// Path points are in 28.4 fixed point, so pixel 10 becomes 160. Rectangles and text positions stay
// in whole pixels and must not go through here.
POINTFIX Fix(LONG x, LONG y) {
    return POINTFIX{x * 16, y * 16};
}

QvexBrushSpec Solid(ULONG color) {
    QvexBrushSpec brush;
    brush.kind = QvexBrushSpec::Solid;
    brush.color = color;
    return brush;
}

QvexDrawOp FillRect(const RECTL& rect, const QvexBrushSpec& brush) {
    QvexDrawOp op;
    op.kind = QvexDrawKind::BitBlt;
    op.target = rect;
    op.brush = brush;
    op.rop4 = 0xF0F0;  // the brush over everything
    return op;
}

// A closed circle of four Béziers around (cx, cy).
QvexPathSpec Circle(LONG cx, LONG cy, LONG r) {
    // Integer arithmetic that rounds down: r = 100 gives k = 55.
    LONG k = r * 5523 / 10000;  // the control distance of a quarter circle
    QvexPathStep move{QvexPathStep::MoveTo, {Fix(cx + r, cy)}};
    // Twelve points make four quarter arcs, each two control points and an end point. The last end
    // point is the starting point again, so the Close step joins the figure without adding a
    // visible edge.
    QvexPathStep curves{QvexPathStep::BeziersTo,
                        {Fix(cx + r, cy + k), Fix(cx + k, cy + r), Fix(cx, cy + r), Fix(cx - k, cy + r),
                         Fix(cx - r, cy + k), Fix(cx - r, cy), Fix(cx - r, cy - k), Fix(cx - k, cy - r),
                         Fix(cx, cy - r), Fix(cx + k, cy - r), Fix(cx + r, cy - k), Fix(cx + r, cy)}};
    return {move, curves, QvexPathStep{QvexPathStep::Close, {}}};
}

// A 24-bit image of `size` x `size` pixels: red across, green down, blue constant.
QvexBitmapSpec ColourImage(LONG size) {
    QvexBitmapSpec image;
    image.width = size;
    image.height = size;
    image.format = BMF_24BPP;
    // Bitmap rows are padded to a multiple of four bytes: 64 pixels take 1536 bits, exactly 192
    // bytes, while 3 pixels take 9 bytes in a row of 12.
    LONG row = (size * 24 + 31) / 32 * 4;
    image.bits.assign(size_t(row) * size, 0);
    for (LONG y = 0; y < size; ++y) {
        for (LONG x = 0; x < size; ++x) {
            BYTE* pixel = &image.bits[size_t(y) * row + size_t(x) * 3];
            pixel[0] = 0x80;                      // blue
            // Dividing by size - 1 lets the last row and column reach the full 255, and it means
            // `size` must be at least 2.
            pixel[1] = BYTE(y * 255 / (size - 1));  // green
            pixel[2] = BYTE(x * 255 / (size - 1));  // red
        }
    }
    return image;
}

// A one-bit mask of `size` x `size` pixels: a disc set in the middle.
QvexBitmapSpec DiscMask(LONG size) {
    QvexBitmapSpec mask;
    mask.width = size;
    mask.height = size;
    mask.format = BMF_1BPP;
    // One bit a pixel, padded to four bytes again: 64 pixels make a row of 8 bytes.
    LONG row = (size + 31) / 32 * 4;
    mask.bits.assign(size_t(row) * size, 0);
    LONG r = size / 2;
    for (LONG y = 0; y < size; ++y) {
        for (LONG x = 0; x < size; ++x) {
            // The leftmost pixel of a byte is its highest bit, so x = 10 sets 0x20 in byte 1 of
            // the row. For a size of 64 the centre is pixel (32, 32) and the disc reaches the left
            // and top edges.
            if ((x - r) * (x - r) + (y - r) * (y - r) <= r * r) mask.bits[size_t(y) * row + x / 8] |= BYTE(0x80 >> (x % 8));
        }
    }
    return mask;
}

// A 24-bit 8 x 8 pattern brush of three colours in diagonal stripes.
QvexBrushSpec StripePattern() {
    static const BYTE kColours[3][3] = {{0x00, 0x00, 0xC0}, {0x00, 0xC0, 0x00}, {0xC0, 0x00, 0x00}};  // B, G, R
    QvexBrushSpec brush;
    brush.kind = QvexBrushSpec::Pattern;
    brush.pattern.width = 8;
    brush.pattern.height = 8;
    brush.pattern.format = BMF_24BPP;
    for (int y = 0; y < 8; ++y) {
        for (int x = 0; x < 8; ++x) {
            // The colour depends on x + y alone, which gives the diagonals. As 8 is not a multiple
            // of 3, the stripes jump where tiles meet: x = 7 in the top row has colour 1 and the
            // next tile starts with colour 0.
            const BYTE* c = kColours[(x + y) % 3];
            // A row is 8 * 3 = 24 bytes, already a multiple of four, so no padding is added;
            // another width could need some.
            brush.pattern.bits.insert(brush.pattern.bits.end(), c, c + 3);
        }
    }
    return brush;
}

// A font of the built-in design whose transform gives it an em of `emHeight` pixels.
QvexFontSpec ScaledFont(ULONG uniq, const std::u16string& family, LONG emHeight) {
    QvexFontSpec font;
    // The document numbers its fonts 1 to 4. The two Arial fonts get different numbers because
    // their size and transform differ.
    font.uniq = uniq;
    font.familyName = family;
    font.faceName = family;
    font.emHeight = emHeight;
    // The transform maps design units to pixels, so a design of 2048 units at an em of 64 pixels
    // would get a scale of 0.03125.
    const float scale = float(emHeight) / float(font.unitsPerEm);
    font.transform = XFORML{scale, 0.0f, 0.0f, scale, 0.0f, 0.0f};
    return font;
}

// A text run of `text` from (x, baseline) in `font`, each glyph `advance` pixels on.
QvexDrawOp TextRun(const std::u16string& text, LONG x, LONG baseline, const QvexFontSpec& font, LONG advance) {
    QvexDrawOp op;
    op.kind = QvexDrawKind::TextOut;
    op.font = font;
    op.brush = Solid(0x000000);
    op.text.text = text;
    // The flag holds because each glyph below gets the same baseline. A caller that moves the
    // positions off that line has to clear it, as the rotated run does.
    op.text.accel = SO_HORIZONTAL;
    for (size_t i = 0; i < text.size(); ++i) {
        // The glyph handle is the UTF-16 unit itself. The engine's fonts rely on this: they take a
        // handle up to 0xFFFF as the character code to draw.
        op.text.glyphs.push_back(HGLYPH(text[i]));
        op.text.positions.push_back(POINTL{x + LONG(i) * advance, baseline});
    }
    // The box reaches one em above the baseline and a quarter em below it: an em of 40 at baseline
    // 400 covers 360 to 410.
    op.text.background = RECTL{x, baseline - font.emHeight, x + LONG(text.size()) * advance, baseline + font.emHeight / 4};
    return op;
}

}  // namespace

std::vector<BYTE> QvexEscapeTextRows(const std::vector<std::u16string>& texts) {
    const QvexPlatformScope platformScope;
    // Room for four rows, 2104 bytes, of which the loop fills three; the last stays zero and ends
    // the list.
    std::vector<BYTE> rows(4 * kEscapeTextRowSize, 0);
    for (size_t i = 0; i < 3; ++i) {
        size_t at = i * kEscapeTextRowSize;
        WriteLe16(&rows, at, kRowCodes[i][0]);
        WriteLe16(&rows, at + 2, kRowCodes[i][1]);
        // A missing text still yields a row with its two codes and an empty string. Texts after
        // the third are ignored.
        const std::u16string text = i < texts.size() ? texts[i] : std::u16string();
        // At most 260 of the 261 units are copied, so the last one stays zero and even a text that
        // is cut short is terminated.
        for (size_t u = 0; u < text.size() && u + 1 < kRowTextUnits; ++u) WriteLe16(&rows, at + 4 + 2 * u, text[u]);
    }
    return rows;
}

// Nothing reaches the driver here. The result is plain data that QvexPrintSampleDocument plays
// back in order: the escapes before the start, those after it, then the pages.
QvexSampleDocument QvexBuildSampleDocument(LONG width, LONG height, ULONG content) {
    const QvexPlatformScope platformScope;
    QvexSampleDocument document;
    document.name = u"QVEX sample document";
    document.beforeStartDoc.push_back(
        {kEscapeSetOptionTexts, QvexEscapeTextRows({u"Sample text one", u"Sample text two", u"Sample text three"}), 0});
    // The count travels as four bytes, low byte first, so 2 becomes 02 00 00 00.
    std::vector<BYTE> copies(4, 0);
    copies[0] = kQvexSampleCopies;
    document.afterStartDoc.push_back({kEscapeSetCopyCount, copies, 4});

    // Positions are percentages of the page, rounded down: X(10) on a width of 4960 is 496. The
    // product is formed in 64 bits so that a large page cannot overflow it.
    auto X = [width](int percent) { return LONG(LONGLONG(width) * percent / 100); };
    auto Y = [height](int percent) { return LONG(LONGLONG(height) * percent / 100); };
    // One hundredth of the shorter side, the measure for text and the wide pen: 49 on a page of
    // 4960 x 7016. The minimum of 1 keeps font heights and pen width above zero on a tiny or empty
    // page.
    LONG unit = std::max<LONG>(std::min(width, height) / 100, 1);

    std::vector<QvexDrawOp> shapes;
    if (content & kSampleShapes) {
        // The shapes lie in separate bands from 5 to 99 percent of the height, so that each can be
        // judged alone. A new shape needs a free band.
        shapes.push_back(FillRect(RECTL{X(10), Y(5), X(40), Y(12)}, Solid(0x000000)));
        shapes.push_back(FillRect(RECTL{X(50), Y(5), X(90), Y(12)}, Solid(0xFF0000)));
        QvexBrushSpec hatch;
        hatch.kind = QvexBrushSpec::Hatch;
        hatch.hatch = HS_DIAGCROSS;
        hatch.foreground = 0x0000FF;
        shapes.push_back(FillRect(RECTL{X(10), Y(15), X(40), Y(25)}, hatch));
        QvexBrushSpec pattern;
        pattern.kind = QvexBrushSpec::Pattern;
        pattern.pattern.width = 8;
        pattern.pattern.height = 8;
        pattern.pattern.format = BMF_1BPP;
        pattern.pattern.palette = {0x000000, 0xFFFFFF};
        for (int row = 0; row < 8; ++row) {
            // 0xCC is 11001100 and 0x33 is 00110011. Rows 0 and 1 use the first, rows 2 and 3 the
            // second, and so on, so the squares also continue across tile edges.
            BYTE bits = (row / 2) % 2 ? 0x33 : 0xCC;  // a checker of two-pixel squares
            // Eight one-bit pixels fill one byte; the three zeros pad the row to four.
            pattern.pattern.bits.insert(pattern.pattern.bits.end(), {bits, 0, 0, 0});
        }
        shapes.push_back(FillRect(RECTL{X(50), Y(15), X(90), Y(25)}, pattern));
        // A fill clipped to two rectangles of a region.
        QvexDrawOp clipped = FillRect(RECTL{X(10), Y(28), X(90), Y(38)}, Solid(0x008000));
        // The second rectangle is shorter than the fill and the span from 30 to 60 percent is left
        // out, so a driver that ignored the clip would show a plain full band.
        clipped.clip = {RECTL{X(10), Y(28), X(30), Y(38)}, RECTL{X(60), Y(30), X(90), Y(36)}};
        shapes.push_back(clipped);
        // Lines: a cosmetic polyline.
        QvexDrawOp lines;
        lines.kind = QvexDrawKind::StrokePath;
        lines.brush = Solid(0x000000);
        lines.line.width.l = 1;
        lines.path = {{QvexPathStep::MoveTo, {Fix(X(10), Y(42))}},
                      {QvexPathStep::LinesTo, {Fix(X(30), Y(50)), Fix(X(50), Y(42)), Fix(X(70), Y(50)), Fix(X(90), Y(42))}}};
        shapes.push_back(lines);
        // Curves: a wide geometric Bézier stroke and a filled circle.
        QvexDrawOp curve;
        curve.kind = QvexDrawKind::StrokePath;
        curve.brush = Solid(0x0000FF);
        curve.line.flags = LA_GEOMETRIC;
        // The width is a union: a geometric line is read through the float member `e`, the
        // cosmetic lines around it through the integer member `l`.
        curve.line.width.e = float(unit);
        curve.path = {{QvexPathStep::MoveTo, {Fix(X(10), Y(60))}},
                      {QvexPathStep::BeziersTo, {Fix(X(30), Y(52)), Fix(X(60), Y(68)), Fix(X(90), Y(60))}}};
        shapes.push_back(curve);
        QvexDrawOp circle;
        circle.kind = QvexDrawKind::StrokeAndFillPath;
        circle.brush = Solid(0x000000);
        circle.fillBrush = Solid(0xFFFF00);
        circle.line.width.l = 1;
        circle.fillMode = FP_WINDINGMODE;
        // The smaller of the two distances keeps the shape round and inside its band: on 4960 x
        // 7016 it is min(744, 701) = 701.
        circle.path = Circle(X(50), Y(80), std::min(X(15), Y(10)));
        shapes.push_back(circle);
        // A colour pattern clipped to one rectangle, a hatched triangle and a dashed line.
        QvexDrawOp striped = FillRect(RECTL{X(10), Y(91), X(40), Y(97)}, StripePattern());
        striped.clip = {RECTL{X(15), Y(92), X(35), Y(96)}};
        shapes.push_back(striped);
        QvexDrawOp triangle;
        triangle.kind = QvexDrawKind::FillPath;
        triangle.brush.kind = QvexBrushSpec::Hatch;
        triangle.brush.hatch = HS_FDIAGONAL;
        triangle.brush.foreground = 0x800080;
        triangle.path = {{QvexPathStep::MoveTo, {Fix(X(60), Y(97))}},
                         {QvexPathStep::LinesTo, {Fix(X(75), Y(91)), Fix(X(90), Y(97))}},
                         {QvexPathStep::Close, {}}};
        shapes.push_back(triangle);
        QvexDrawOp dashed;
        dashed.kind = QvexDrawKind::StrokePath;
        dashed.brush = Solid(0x000000);
        dashed.line.flags = LA_STYLED;
        dashed.line.width.l = 1;
        // The line is cosmetic, so its style also uses the integer members: three units drawn, one
        // left out, repeated.
        dashed.line.style = {FLOAT_LONG{.l = 3}, FLOAT_LONG{.l = 1}};
        dashed.path = {{QvexPathStep::MoveTo, {Fix(X(10), Y(99))}}, {QvexPathStep::LinesTo, {Fix(X(90), Y(99))}}};
        shapes.push_back(dashed);
    }
    std::vector<QvexDrawOp> imagesAndText;
    if (content & kSampleImages) {
        QvexDrawOp copy;
        copy.kind = QvexDrawKind::BitBlt;
        copy.hasSource = true;
        copy.source = ColourImage(64);
        // The target has the image's own 64 x 64 pixels and does not grow with the page, which
        // makes this a transfer without scaling. The operations below start as copies of this one
        // and inherit its source and ROP.
        copy.target = RECTL{X(10), Y(5), X(10) + 64, Y(5) + 64};
        copy.rop4 = 0xCCCC;
        imagesAndText.push_back(copy);
        QvexDrawOp stretch = copy;
        stretch.kind = QvexDrawKind::StretchBlt;
        stretch.sourceRect = RECTL{0, 0, 64, 64};
        stretch.target = RECTL{X(50), Y(5), X(90), Y(30)};
        imagesAndText.push_back(stretch);
        // Mirrored: the target runs from right to left.
        QvexDrawOp mirrored = stretch;
        // Left is greater than right on purpose, since that order is what asks for the mirroring.
        // Sorting the edges would turn this into an ordinary stretch.
        mirrored.target = RECTL{X(40), Y(60), X(10), Y(75)};
        imagesAndText.push_back(mirrored);
        // Masked: the image shows through a disc.
        QvexDrawOp masked = copy;
        masked.hasMask = true;
        masked.mask = DiscMask(64);
        masked.rop4 = 0xCCAA;
        masked.target = RECTL{X(60), Y(60), X(60) + 64, Y(60) + 64};
        imagesAndText.push_back(masked);
        QvexDrawOp copied = copy;
        copied.kind = QvexDrawKind::CopyBits;
        copied.target = RECTL{X(10), Y(80), X(10) + 64, Y(80) + 64};
        imagesAndText.push_back(copied);
    }
    // Text shares the page with the images and is added after them, so it is drawn on top where
    // they meet.
    if (content & kSampleText) {
        QvexFontSpec sans = ScaledFont(1, u"Arial", 4 * unit);
        QvexFontSpec mono = ScaledFont(2, u"Courier New", 3 * unit);
        mono.pitchAndFamily = 0x31;
        imagesAndText.push_back(TextRun(u"QVEX sample page", X(10), Y(40), sans, 2 * unit));
        QvexDrawOp underlined = TextRun(u"Fixed pitch text", X(10), Y(50), mono, 2 * unit);
        // The underline is 32 units long because the text has 16 characters of 2 units each; it
        // must change with the text or its advance.
        underlined.extras = {RECTL{X(10), Y(50) + unit / 2, X(10) + 32 * unit, Y(50) + unit / 2 + 1}};
        imagesAndText.push_back(underlined);
        // Text turned a quarter turn, running up the page.
        QvexFontSpec turned = ScaledFont(3, u"Arial", 3 * unit);
        const float scale = turned.transform.eM11;
        // The design's x axis now maps to (0, -scale), which is up the page because y grows
        // downwards.
        turned.transform = XFORML{0.0f, -scale, scale, 0.0f, 0.0f, 0.0f};
        // The advance of 0 is only a placeholder: the loop below sets the positions, each letter 2
        // units above the one before.
        QvexDrawOp rotated = TextRun(u"Rotated", X(90), Y(60), turned, 0);
        rotated.text.accel = 0;
        for (size_t i = 0; i < rotated.text.positions.size(); ++i)
            rotated.text.positions[i] = POINTL{X(90), Y(60) - LONG(i) * 2 * unit};
        // TextRun's own box has no width with an advance of 0, so it is replaced: one em wide and
        // 7 letters * 2 units = 14 units high.
        rotated.text.background = RECTL{X(90) - 3 * unit, Y(60) - 14 * unit, X(90), Y(60)};
        imagesAndText.push_back(rotated);
        // A font the document carries for itself, on an opaque grey band.
        QvexDrawOp embedded = TextRun(u"Embedded font", X(10), Y(60), ScaledFont(4, u"~sample01.tmp", 3 * unit),
                                      2 * unit);
        embedded.hasOpaque = true;
        embedded.opaque = embedded.text.background;
        embedded.opaqueBrush = Solid(0xC0C0C0);
        imagesAndText.push_back(embedded);
    }
    if (!shapes.empty()) document.pages.push_back(shapes);
    if (!imagesAndText.empty()) document.pages.push_back(imagesAndText);
    // With no known part asked for, the document still has one blank page, so a print run goes
    // through StartPage and EndPage.
    if (document.pages.empty()) document.pages.emplace_back();
    return document;
}

bool QvexPrintSampleDocument(QvexPrintHost& host, const std::u16string& printerName, ULONG content) {
    const QvexPlatformScope platformScope;
    QvexJobSpec job;
    job.printerName = printerName;
    job.documentName = u"QVEX sample document";
    return QvexPrintSampleDocument(host, job, content);
}

bool QvexPrintSampleDocument(QvexPrintHost& host, const QvexJobSpec& job, ULONG content) {
    const QvexPlatformScope platformScope;
    // Nothing is ended when the job did not begin. From here on each path reaches EndDocument, so
    // add no early return below.
    if (!host.BeginJob(job)) return false;
    LONG width = LONG(host.GdiInfo().ulHorzRes), height = LONG(host.GdiInfo().ulVertRes);
    // When the driver reports no usable page size, the size of the surface it drew up stands in
    // for it. Without a surface both are 0 and the percentages collapse to the origin.
    if (width <= 0 || height <= 0) {
        SURFOBJ* surface = EngLockSurface(host.Surface());
        width = surface != nullptr ? surface->sizlBitmap.cx : 0;
        height = surface != nullptr ? surface->sizlBitmap.cy : 0;
    }
    QvexSampleDocument document = QvexBuildSampleDocument(width, height, content);
    // The escapes do not feed the result; a refused escape does not stop the document.
    for (const QvexEscapeSpec& escape : document.beforeStartDoc) host.Escape(escape);
    bool ok = host.StartDoc();
    if (ok) {
        for (const QvexEscapeSpec& escape : document.afterStartDoc) host.Escape(escape);
        for (const std::vector<QvexDrawOp>& page : document.pages) {
            ok = host.StartPage();
            for (size_t i = 0; ok && i < page.size(); ++i) ok = host.Draw(page[i]);
            // EndPage stands first in the condition so that it also runs after a failed StartPage
            // or Draw. With the operands swapped, a failure would skip it.
            ok = host.EndPage() && ok;
            if (!ok) break;
        }
    }
    // Called even when a step above failed, and kept in its own variable so that the earlier
    // failure is not lost.
    bool ended = host.EndDocument();
    return ok && ended;
}
