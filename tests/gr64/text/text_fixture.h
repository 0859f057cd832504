// The fixture of the text tests: a running page of a device context (as the
// drawing-record tests have it) on which runs are drawn through the text hook with
// fonts of the engine stand-in's built-in font, whose glyph bitmaps and outlines
// are known, and the page read back by the job-stream reader.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "gr64/stream/font_descriptor.h"
#include "gr64/stream/glyph_cache.h"
#include "gr64/text/text_output.h"
#include "platform/builtin_font.h"
#include "tests/support/render_page_fixture.h"

// The transform of the test fonts: 2,048 font units to 16 pixels, exact in floats.
inline constexpr float kTextScale = 1.0f / 128;
// The run metrics that scale gives the default font metrics: em 16, ascent 14
// (1,854 units), descent 3 (434 units), average width 7 (904 units).
inline constexpr LONG kTextEm = 16;
inline constexpr LONG kTextAscent = 14;

class TextOutputTest : public RenderPageTest {
protected:
    void SetUp() override {
        RenderPageTest::SetUp();
        pdev_->systemVersion.dwMajorVersion = 10;
        surface_.dhpdev = pdev_;
    }
    void TearDown() override {
        QvexSetGlyphWithoutBitmap(0xFFFFFFFF);
        RenderPageTest::TearDown();
    }

    // A font of the built-in design named `family` (also its face), 16 pixels high.
    static QvexFontSpec Font(const std::u16string& family = u"Arial", ULONG uniq = 1) {
        QvexFontSpec spec;
        spec.uniq = uniq;
        spec.familyName = family;
        spec.faceName = family;
        spec.emHeight = kTextEm;
        spec.transform = XFORML{kTextScale, 0.0f, 0.0f, kTextScale, 0.0f, 0.0f};
        return spec;
    }
    // A run of `text` from (x, y) with `advance` pixels between glyphs; its glyph
    // handles are its characters.
    static QvexStringSpec Run(const std::u16string& text, LONG x, LONG y, LONG advance, FLONG accel = SO_HORIZONTAL) {
        QvexStringSpec spec;
        spec.text = text;
        spec.accel = accel;
        for (size_t i = 0; i < text.size(); ++i) {
            spec.glyphs.push_back(HGLYPH(text[i]));
            spec.positions.push_back(POINTL{x + LONG(i) * advance, y});
        }
        spec.background = RECTL{x, y - kTextAscent, x + LONG(text.size()) * advance, y + 4};
        return spec;
    }
    // Draws a run through the text hook with a black solid brush (or `fore`).
    BOOL Draw(const QvexFontSpec& fontSpec, const QvexStringSpec& runSpec, RECTL* extras = nullptr,
              RECTL* opaque = nullptr, BRUSHOBJ* opaqueBrush = nullptr, BRUSHOBJ* fore = nullptr, MIX mix = 0x0D0D) {
        FONTOBJ* font = QvexCreateFont(fontSpec);
        STROBJ* text = QvexCreateString(runSpec);
        BRUSHOBJ* black = fore == nullptr ? QvexCreateSolidBrush(0x000000, 0) : nullptr;
        POINTL origin{0, 0};
        BOOL result = DrvTextOut(&surface_, text, font, nullptr, extras, opaque, fore != nullptr ? fore : black,
                                 opaqueBrush, &origin, mix);
        if (black != nullptr) QvexDeleteBrush(black);
        QvexDeleteString(text);
        QvexDeleteFont(font);
        return result;
    }
    // Ends the page as the page end does (the glyph cache emptied) and opens the next.
    void NextTextPage() {
        ClearGlyphCache(pdev_);
        NextPage();
    }

    static size_t Count(const std::vector<DisplayListRecord>& records, BYTE opcode) {
        size_t n = 0;
        for (const DisplayListRecord& record : records) n += record.opcode == opcode;
        return n;
    }
    static std::vector<DisplayListRecord> Only(const std::vector<DisplayListRecord>& records, BYTE opcode) {
        std::vector<DisplayListRecord> out;
        for (const DisplayListRecord& record : records)
            if (record.opcode == opcode) out.push_back(record);
        return out;
    }
    // Every value of the repeated field `name`.
    static std::vector<int64_t> Fields(const DisplayListRecord& record, const std::string& name) {
        std::vector<int64_t> values;
        for (const RecordField& field : record.fields)
            if (field.name == name) values.push_back(field.value);
        return values;
    }
    // The bitmap rows of the built-in glyph of `code`, as the records carry them.
    static std::vector<BYTE> GlyphRows(WCHAR code) { return QvexBuiltinGlyph(code, kTextEm).bits; }

    SURFOBJ surface_{};
};
