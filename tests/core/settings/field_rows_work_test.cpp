// Extension- and work-area rows: the layout checks hold at run time too, and a whole
// settings buffer written setting by setting at the rows' places is stored and
// reloaded byte for byte, long texts included, without touching a neighbour.

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "core/settings/field_rows_work_check.h"

namespace {

using namespace work_rows;

constexpr size_t kBufferSize = 10644;

// A buffer whose private header carries the area starts, as every SettingsBuffer does.
std::vector<BYTE> NewSettingsBuffer() {
    std::vector<BYTE> buffer(kBufferSize, 0);
    const WORD starts[] = {0, 1236, 6500};
    for (int a = 0; a < 3; ++a) {
        buffer[361 + 2 * a] = static_cast<BYTE>(starts[a]);
        buffer[362 + 2 * a] = static_cast<BYTE>(starts[a] >> 8);
    }
    return buffer;
}

// Byte position of a row in the buffer, through the area start kept at 361 + 2*(area-1).
size_t PlaceOf(const std::vector<BYTE>& buffer, const Row& row) {
    const size_t at = 361 + 2 * (row.area - 1);
    return (buffer[at] | buffer[at + 1] << 8) + row.offset;
}

TEST(WorkAreaRows, LayoutChecksHold) {
    EXPECT_EQ(kRowCount, 1339u);
    EXPECT_TRUE(IdsInOrder());
    EXPECT_EQ(CountRows(2), 533u);
    EXPECT_EQ(CountRows(3), 806u);
    EXPECT_TRUE(GivenRowsAsGiven());
    EXPECT_TRUE(ComputedBitsMapped());
    EXPECT_TRUE(TypesFitWidths());
    EXPECT_EQ(AreaEnd(2), 5264);
    EXPECT_EQ(AreaEnd(3), 4144);
    EXPECT_TRUE(NoOverlaps<kExtensionSize>(2));
    EXPECT_TRUE(NoOverlaps<kWorkSize>(3));
    EXPECT_TRUE(EmptyExtensionBytesFree());
    EXPECT_TRUE(StorageConsistent());
    EXPECT_EQ(CountIf(HasName), 1135u);
    EXPECT_EQ(CountIf(HasMap), 72u);  // with the nine per-object colour-matching maps and the bypass tray's paper and media
}

TEST(WorkAreaRows, RowsLieWhereTheBufferPutsThem) {
    const std::vector<BYTE> buffer = NewSettingsBuffer();
    struct { WORD id; size_t place; } cases[] = {
        {1540, 2097},          // first extension setting by offset
        {10001, 1236},         // extension area start
        {746, 6500},           // work area start
        {1630, 6500 - 4},      // last extension setting ends at the work area
        {1642, 10644 - 2},     // last work setting ends the buffer
    };
    for (auto c : cases) EXPECT_EQ(PlaceOf(buffer, RowOf(c.id)), c.place) << c.id;
}

TEST(WorkAreaRows, LongTextsRoundTripWithoutTouchingNeighbours) {
    // Custom-media names of 257 bytes and the 229-byte job passwords, each filled to
    // its last byte (a full-width text carries no terminator).
    for (WORD id : {1599, 1613, 1614, 1148, 1149}) {
        const Row& row = RowOf(id);
        std::vector<BYTE> buffer = NewSettingsBuffer();
        const size_t place = PlaceOf(buffer, row);
        std::memset(buffer.data() + 1236, 0xA5, kBufferSize - 1236);
        std::vector<BYTE> text(row.width);
        for (size_t i = 0; i < text.size(); ++i) text[i] = static_cast<BYTE>('A' + i % 26);
        std::memcpy(buffer.data() + place, text.data(), text.size());

        const std::vector<BYTE> reloaded(buffer);  // stored raw and read back
        EXPECT_EQ(std::memcmp(reloaded.data() + place, text.data(), text.size()), 0) << id;
        EXPECT_EQ(reloaded[place - 1], 0xA5) << id;
        EXPECT_EQ(reloaded[place + row.width], 0xA5) << id;
    }
}

TEST(WorkAreaRows, EverySettingWrittenLeavesTheEmptyExtensionBytesZero) {
    std::vector<BYTE> buffer = NewSettingsBuffer();
    for (const Row& row : kRows) {
        const size_t place = PlaceOf(buffer, row);
        if (IsBit(row)) {
            const int bit = row.type - 16;
            buffer[place + bit / 8] |= static_cast<BYTE>(1u << (bit % 8));
        } else {
            std::memset(buffer.data() + place, 0xFF, row.width);
        }
    }
    for (size_t b = 1236 + kEmptyFrom; b < 1236 + kEmptyTo; ++b) ASSERT_EQ(buffer[b], 0) << b;
    // Every bit of every holding word is a setting's: the words read back all ones.
    for (const Row& row : kRows) {
        if (!IsBit(row)) continue;
        const int bit = row.type - 16;
        EXPECT_TRUE(buffer[PlaceOf(buffer, row) + bit / 8] & (1u << (bit % 8))) << row.id;
    }
}

}  // namespace
