// The rules every form of text output shares: the run's metrics and escapement from
// the font transform, the font names of the metrics in the 8-bit form the records
// carry, the code of each glyph, and the walk over a run's glyphs with the engine's
// default placement.

#include "gr64/text/text_runs.h"

#include <string_view>

#include "gr64/pdev/numeric_helpers.h"
#include "gr64/pdev/text_helpers.h"
#include "gr64/stream/display_list_records.h"
#include "gr64/text/text_output.h"

namespace {

// Units the font names are converted from, at most.
constexpr DWORD kNameUnits = 128;

}  // namespace

LONG ScaledUnits(FLOATOBJ e, LONG units) {
    const LONGLONG scaled = ScaleByFloat(e, static_cast<INT>(10 * units));
    return static_cast<LONG>((scaled + 5) / 10);
}

void ComputeRunMetrics(const IFIMETRICS* ifi, const FLOATOBJ_XFORM* xform, RunMetrics* metrics) {
    auto along = [xform](LONG u) { return VectorLength(ScaledUnits(xform->eM11, u), ScaledUnits(xform->eM12, u)); };
    auto across = [xform](LONG u) { return VectorLength(ScaledUnits(xform->eM21, u), ScaledUnits(xform->eM22, u)); };
    metrics->emWidth = along(ifi->fwdUnitsPerEm);
    metrics->emHeight = across(ifi->fwdUnitsPerEm);
    metrics->ascent = across(ifi->fwdWinAscender);
    metrics->descent = across(ifi->fwdWinDescender);
    const LONGLONG leading = LONGLONG(metrics->ascent) + metrics->descent - metrics->emHeight;
    metrics->internalLeading = leading < 0 ? 0 : leading > 0x7FFFFFFF ? 0x7FFFFFFF : static_cast<LONG>(leading);
}

SHORT TransformEscapement(const FLOATOBJ_XFORM* xform) {
    const SHORT angle = VectorAngle(ScaleByFloat(xform->eM11, 5000), ScaleByFloat(xform->eM12, 5000));
    return static_cast<SHORT>(angle > 0 ? 360 - angle : -angle);
}

BOOL IsMirroredTransform(const FLOATOBJ_XFORM* xform) {
    const LONG m11 = ScaleByFloat(xform->eM11, 5000), m22 = ScaleByFloat(xform->eM22, 5000);
    return (m11 > 0 && m22 < 0) || (m11 < 0 && m22 > 0);
}

namespace {

// The name at byte offset `at` of the metrics, ending at its 0 or at the metrics' end.
LPCWSTR MetricsName(const IFIMETRICS* ifi, LONG at) {
    static const WCHAR empty[1] = {0};
    if (ifi == nullptr || at < static_cast<LONG>(sizeof(IFIMETRICS)) ||
        static_cast<ULONG>(at) + sizeof(WCHAR) > ifi->cjThis)
        return empty;
    return reinterpret_cast<LPCWSTR>(reinterpret_cast<const BYTE*>(ifi) + at);
}

}  // namespace

LPCWSTR MetricsFamilyName(const IFIMETRICS* ifi) {
    return MetricsName(ifi, ifi != nullptr ? ifi->dpwszFamilyName : 0);
}

LPCWSTR MetricsFaceName(const IFIMETRICS* ifi) {
    return MetricsName(ifi, ifi != nullptr ? ifi->dpwszFaceName : 0);
}

DWORD ConvertFontName(char* field, LPCWSTR name) {
    DWORD units = 0;
    while (units < kNameUnits && name[units] != 0) ++units;
    // 128 units make at most 256 bytes, so the field keeps room for its 0.
    const DWORD bytes = ConvertToBytes(reinterpret_cast<BYTE*>(field), name, units * sizeof(WCHAR), kBytesAsAnsi);
    field[bytes] = 0;
    return bytes;
}

BYTE GlyphFlags(const FontDescriptor* font) {
    return font->textKind == TEXT_KIND_GLYPH_INDICES ? GLYPH_GLYPH_INDICES : GLYPH_CHARACTERS;
}

WCHAR RunCode(const STROBJ* text, ULONG index, HGLYPH glyph) {
    if (text->pwszOrg != nullptr && index < text->cGlyphs) return text->pwszOrg[index];
    return static_cast<WCHAR>(glyph);
}

RunWalker::RunWalker(STROBJ* text) : text_(text) {
    STROBJ_vEnumStart(text);
}

bool RunWalker::Next(RunGlyph* out) {
    while (inBatch_ >= batchCount_) {
        if (!more_) return false;
        batch_ = nullptr;
        batchCount_ = 0;
        more_ = STROBJ_bEnum(text_, &batchCount_, &batch_) == TRUE;
        inBatch_ = 0;
        if (batch_ == nullptr) batchCount_ = 0;
        if (!started_) {
            started_ = true;
            firstBatchEmpty_ = batchCount_ == 0;
        }
    }
    // The run's text holds one unit per glyph; never walk past it.
    if (index_ >= text_->cGlyphs) return false;
    const GLYPHPOS& at = batch_[inBatch_];
    out->glyph = at.hg;
    out->position = at.ptl;
    if ((text_->flAccel & SO_FLAG_DEFAULT_PLACEMENT) != 0 && text_->ulCharInc != 0) {
        const LONGLONG step = LONGLONG(inBatch_) * text_->ulCharInc;
        const POINTL first = batch_[0].ptl;
        out->position = first;
        if ((text_->flAccel & SO_HORIZONTAL) != 0) out->position.x = Moved(first.x, step);
        else out->position.y = Moved(first.y, step);
    }
    out->code = RunCode(text_, index_, at.hg);
    ++inBatch_;
    ++index_;
    return true;
}
