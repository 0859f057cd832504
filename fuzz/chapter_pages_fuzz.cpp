// Fuzz target: the chapter dialog's Add on an installed Lineo 520, from the page box
// text through the parse, the sort and the core's merge, over a small table of
// existing rows. Input: byte 0 the kind (low two bits) and print mode (bits 2-3);
// byte 1 picks wdmChapterMax (255: 600, past the page list's 512 entries; else 1 +
// the byte modulo 40); byte 2 the tray value; byte 3 the number of existing rows (low
// three bits), then three bytes per row (page little-endian, kind); the rest is the
// page box text, one character per byte, up to 512. Whatever the input, the rows stay
// in strictly ascending page order within wdmChapterMax, and a refused Add leaves them
// exactly as they were.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "core/settings/field_access.h"
#include "core/settings/modules/chapters_module.h"
#include "core/settings/setting_id_names.h"
#include "core/settings/settings_context.h"
#include "core/settings/wide_text_ops.h"
#include "fuzz/fuzz_machine.h"
#include "ui64/modules/chapter_pages.h"

namespace {

constexpr size_t kHeader = 4;

// Lays the existing rows out in page order, one row per page, within `capacity`.
int PlaceRows(SettingsContext* ctx, const uint8_t* data, int count, int capacity) {
    std::vector<ChapterRow> rows;
    for (int i = 0; i < count; ++i) {
        ChapterRow row{};
        row.page = static_cast<WORD>(1 + (data[3 * i] | data[3 * i + 1] << 8) % 30000);
        row.kind = static_cast<BYTE>(data[3 * i + 2] & 3);
        row.tray = row.kind == 0 || row.kind == 3 ? 1 : 0;
        if (row.kind == 3) {
            int n = wtext::FormatDecimal(row.pageRange, 16, row.page);
            row.pageRange[n++] = u'-';
            wtext::FormatDecimal(row.pageRange + n, 16 - n, row.page + (data[3 * i + 2] >> 2));
        }
        if (std::none_of(rows.begin(), rows.end(), [&](const ChapterRow& r) { return r.page == row.page; }))
            rows.push_back(row);
    }
    std::sort(rows.begin(), rows.end(), [](const ChapterRow& a, const ChapterRow& b) { return a.page < b.page; });
    if (static_cast<int>(rows.size()) > capacity) rows.resize(static_cast<size_t>(capacity));
    ChapterRow* live = EnsureChapterArray(ctx);
    if (live == nullptr) return -1;
    for (int i = 0; i <= capacity; ++i) live[i] = i < static_cast<int>(rows.size()) ? rows[i] : ChapterRow{};
    SetFieldValue(ctx, kId_wdmChapterNum, rows.size());
    return static_cast<int>(rows.size());
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    SettingsContext* ctx = OpenInterfaceFuzzContext();
    if (ctx == nullptr || size < kHeader) return 0;
    const int capacity = data[1] == 255 ? 600 : 1 + data[1] % 40;
    const int existing = data[3] & 7;
    if (size < kHeader + 3 * static_cast<size_t>(existing)) return 0;
    SetFieldValue(ctx, kId_wdmChapterMax, capacity);
    SetFieldValue(ctx, kId_wdmChapterTrayMax, 8);
    SetFieldValue(ctx, kId_wdmChapterKind, data[0] & 3);
    SetFieldValue(ctx, kId_wdmChapterPrint, (data[0] >> 2) % 3);
    SetFieldValue(ctx, kId_wdmChapterTray, data[2]);
    if (PlaceRows(ctx, data + kHeader, existing, capacity) < 0) return 0;

    std::u16string text;
    for (size_t i = kHeader + 3 * static_cast<size_t>(existing); i < size && text.size() < 512; ++i)
        text.push_back(static_cast<char16_t>(data[i]));
    const std::vector<ChapterRow> before(EnsureChapterArray(ctx), EnsureChapterArray(ctx) + capacity + 1);
    const int message = AddChapterPageText(ctx, text.c_str());

    const ChapterRow* rows = EnsureChapterArray(ctx);
    const auto count = static_cast<int>(GetFieldValue(ctx, kId_wdmChapterNum));
    if (count < 0 || count > capacity) std::abort();
    for (int i = 0; i < count; ++i)
        if (rows[i].page == 0 || (i > 0 && rows[i - 1].page >= rows[i].page)) std::abort();
    for (int i = count; i <= capacity; ++i)
        if (rows[i].page != 0) std::abort();
    if (message != 0 && std::memcmp(before.data(), rows, before.size() * sizeof(ChapterRow)) != 0) std::abort();
    return 0;
}
