// The capability handlers of paper, copies, resolution and scale: the model's paper
// sizes with their names and dimensions, the custom-size and copy limits, the
// offered resolutions and the scale ranges, read through the capability getters.

#include "exclude/drv/caps/caps_paper_handlers.h"

#include <cstring>

#include "core/model/node_queries.h"
#include "core/options/capability_getters.h"
#include "core/options/resolution_listing.h"
#include "core/settings/setting_id_names.h"
#include "core/settings/text_buffers.h"
#include "exclude/drv/frame/api_ids.h"
#include "exclude/drv/support/caps_support.h"
#include "platform/heap.h"

namespace {
// Kinds of GetCustomSizeLimitWords the two rows pass.
constexpr int kSmallestKind = 4;
constexpr int kLargestKind = 5;

// Writes two 16-bit words into the caller's buffer and answers them as one number.
int AnswerTwoWords(void* data, WORD first, WORD second) {
    if (data != nullptr) {
        const WORD words[2] = {first, second};
        std::memcpy(data, words, sizeof(words));
    }
    return static_cast<int>(static_cast<DWORD>(second) << 16 | first);
}

int ResolutionCodes(SettingsContext* ctx, WORD* codes, WORD /*id*/) { return ListResolutionCodes(ctx, codes); }

}  // namespace

int CapsLandscape(SettingsContext* ctx, DWORD /*id*/, void* /*data*/) { return GetLandscapeAngle(ctx) != 0 ? 1 : 0; }

int CapsPaperSizeList(SettingsContext* ctx, DWORD id, void* data) {
    return WidenCodeList(ctx, id, CapsEntries(data), kId_dmPaperSize, ListPaperSizeCodes);
}

int CapsPaperSizeNames(SettingsContext* ctx, DWORD id, void* data) {
    return ConvertNameListToAnsi(ctx, id, static_cast<char*>(data), 64, kId_dmPaperSize, ListPaperSizeNames);
}

int CapsPaperSizeDimensions(SettingsContext* ctx, DWORD /*id*/, void* data) {
    return ListPaperSizeDimensions(ctx, static_cast<POINT*>(data), kId_dmPaperSize);
}

int CapsCustomSizeWords(SettingsContext* ctx, DWORD id, void* data) {
    WORD width = 0, length = 0;
    GetCustomSizeLimitWords(ctx, &width, &length, id == kCapsCustomSizeMax ? kLargestKind : kSmallestKind);
    return AnswerTwoWords(data, width, length);
}

int CapsCustomSizeLimits(SettingsContext* ctx, DWORD id, void* data) {
    LONG sizes[2] = {0, 0};
    const int answer = GetCustomSizeLimits(ctx, &sizes[0], &sizes[1], id == kCapsCustomSizeMaxEx ? 1 : 0);
    if (answer == 1 && data != nullptr) std::memcpy(data, sizes, sizeof(sizes));
    return answer == 1 ? 1 : -1;
}

int CapsMaxCopies(SettingsContext* ctx, DWORD /*id*/, void* /*data*/) { return GetMaxCopies(ctx); }

int CapsResolutionList(SettingsContext* ctx, DWORD id, void* data) {
    return WidenCodeList(ctx, id, CapsEntries(data), 0, ResolutionCodes);
}

int CapsScale(SettingsContext* ctx, DWORD /*id*/, void* /*data*/) {
    const int count = ListEnabledFieldValues(ctx, nullptr, kId_qdmScaleType);
    if (count <= 0) return -1;
    auto* values = static_cast<DWORD*>(AllocZeroedBuffer(sizeof(DWORD) * static_cast<size_t>(count)));
    if (values == nullptr) return -1;
    const int listed = ListEnabledFieldValues(ctx, values, kId_qdmScaleType);
    // Off (0) is always there; only a kind that scales counts, and with Off alone
    // left the answer is that scaling is not offered.
    int answer = 0;
    for (int i = 0; i < listed && i < count; ++i)
        if (values[i] >= 1 && values[i] <= 3) answer = 1;
    GlobalFree(values);
    return answer;
}

int CapsScaleRange(SettingsContext* ctx, DWORD id, void* data) {
    WORD minH = 0, minV = 0, maxH = 0, maxV = 0;
    if (GetScaleRanges(ctx, &minH, &minV, &maxH, &maxV) != 1) return -1;
    return id == kCapsScaleMax ? AnswerTwoWords(data, maxH, maxV) : AnswerTwoWords(data, minH, minV);
}
