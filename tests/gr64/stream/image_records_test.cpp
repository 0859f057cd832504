// The image record: one piece or a header and batches of rows, the one-bit palette
// form with its rows two bytes early, grey for 24-bit images on monochrome pages,
// and a batched image cut short that fails the job instead of leaving half a record.

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "core/settings/byte_order.h"
#include "gr64/stream/command_blocks.h"
#include "gr64/stream/display_list_records.h"
#include "gr64/stream/image_records.h"
#include "platform/heap.h"
#include "tests/support/stream_page_fixture.h"

namespace {

class ImageRecords : public StreamPageTest {
protected:
    // The one image record of the page, as the output module received it.
    DisplayListRecord OnlyImage() {
        std::vector<DisplayListRecord> records = EndPageRecords();
        if (records.size() != 1) {
            ADD_FAILURE() << "not one image on the page";
            return {};
        }
        return records[0];
    }
};

// Rows of `rowBytes` bytes, each byte telling its row and place.
std::vector<BYTE> Rows(DWORD rows, DWORD rowBytes) {
    std::vector<BYTE> bits(size_t(rows) * rowBytes);
    for (size_t i = 0; i < bits.size(); ++i) bits[i] = BYTE(i / rowBytes * 16 + i % rowBytes + 1);
    return bits;
}

TEST_F(ImageRecords, AOneBitImageWithAPaletteStartsItsRowsRightBehindIt) {
    const BYTE palette[6] = {0, 0, 0, 0xFF, 0xFF, 0xFF};
    std::vector<BYTE> bits = Rows(3, 8);  // 40 pixels: rows of 8 bytes
    // Every form lays the record out alike: batched, and the one-piece modes.
    struct {
        const char* name;
        DWORD printMethod, apiUse, condition;
    } forms[] = {{"batched", 0, 0, 0}, {"method 5", 5, 0, 0}, {"method 7", 7, 0, 0},
                 {"programming interface", 0, 1, 0}, {"settings record", 0, 0, 1}};
    for (auto form : forms) {
        recorder_.bytes.clear();
        pdev_->printMethod = form.printMethod;
        pdev_->apiUse = form.apiUse;
        pdev_->settingsRecordCondition = form.condition;
        StartPage();
        ASSERT_NE(WriteImageRecord(channel_, 100, 200, 40, 3, 0, 0, 40, 3, 0, bits.data(), palette, FALSE), nullptr);
        DisplayListRecord image = OnlyImage();
        EXPECT_EQ(image.size, 88u) << form.name;
        EXPECT_EQ(image.Field("pixel_offset"), 62) << form.name;
        EXPECT_EQ(image.Field("format"), 0) << form.name;
        EXPECT_EQ(image.Field("dest_right"), 140) << form.name;
        EXPECT_EQ(image.Field("dest_bottom"), 203) << form.name;
        EXPECT_EQ(image.Field("dest_height"), 3) << form.name;
        ASSERT_EQ(image.bytes.size(), 88u);
        EXPECT_EQ(std::vector<BYTE>(image.bytes.begin() + 56, image.bytes.begin() + 62),
                  std::vector<BYTE>(palette, palette + 6));
        EXPECT_EQ(std::vector<BYTE>(image.bytes.begin() + 62, image.bytes.begin() + 86), bits) << form.name;
        EXPECT_EQ(image.bytes[86] | image.bytes[87], 0) << form.name;
    }
}

TEST_F(ImageRecords, A24BitImageOnAMonochromePageGoesAsGrey) {
    // 40 x 3 pixels of B, G, R; rows of 120 bytes.
    std::vector<BYTE> bits(3 * 120);
    for (size_t p = 0; p < 120; ++p) {
        bits[3 * p] = BYTE(p);           // blue
        bits[3 * p + 1] = BYTE(2 * p);   // green
        bits[3 * p + 2] = BYTE(255 - p); // red
    }
    struct {
        const char* name;
        DWORD colourMode, machineColour, apiUse;
        int formatByte;
        DWORD size;
    } cases[] = {{"monochrome page", 1, 1, 0, 0x32, 176}, {"monochrome printer", 2, 0, 0, 0x32, 176},
                 {"colour", 2, 1, 0, 0x24, 416}, {"one piece converts nothing", 1, 0, 1, 0x24, 416}};
    for (auto each : cases) {
        recorder_.bytes.clear();
        pdev_->colourMode = each.colourMode;
        pdev_->machineColour = each.machineColour;
        pdev_->apiUse = each.apiUse;
        StartPage();
        ASSERT_NE(WriteImageRecord(channel_, 0, 0, 40, 3, 0, 0, 40, 3, 4, bits.data(), nullptr, FALSE), nullptr);
        DisplayListRecord image = OnlyImage();
        EXPECT_EQ(image.bytes[2], each.formatByte) << each.name;
        EXPECT_EQ(image.size, each.size) << each.name;
        if (each.formatByte != 0x32) continue;
        // One grey byte a pixel, rows of 40 bytes.
        for (DWORD row = 0; row < 3; ++row) {
            for (DWORD p = 0; p < 40; ++p) {
                const BYTE* bgr = &bits[row * 120 + 3 * p];
                BYTE grey = BYTE((306 * bgr[2] + 601 * bgr[1] + 117 * bgr[0]) / 1024);
                ASSERT_EQ(image.bytes[56 + row * 40 + p], grey) << each.name << " row " << row << " pixel " << p;
            }
        }
    }
}

TEST_F(ImageRecords, AGreyRowIsPaddedToFourBytes) {
    pdev_->colourMode = 1;
    std::vector<BYTE> bits(2 * 16, 0xFF);  // 5 pixels: source rows of 16 bytes
    StartPage();
    ASSERT_NE(WriteImageRecord(channel_, 0, 0, 5, 2, 0, 0, 5, 2, 4, bits.data(), nullptr, FALSE), nullptr);
    DisplayListRecord image = OnlyImage();
    EXPECT_EQ(image.size, 56u + 2 * 8);
    EXPECT_EQ(std::vector<BYTE>(image.bytes.begin() + 56, image.bytes.end()),
              (std::vector<BYTE>{255, 255, 255, 255, 255, 0, 0, 0, 255, 255, 255, 255, 255, 0, 0, 0}));
}

TEST_F(ImageRecords, LargeImagesAreReservedAsAHeaderAndBatchesOfRows) {
    // 200 rows of 8,192 bytes: batches of 128 and 72 rows, and the channel flushes
    // before the second batch's chunk.
    std::vector<BYTE> bits = Rows(200, 8192);
    ASSERT_NE(WriteImageRecord(channel_, 0, 0, 8192, 200, 0, 0, 8192, 200, 2, bits.data(), nullptr, FALSE), nullptr);
    ASSERT_TRUE(FlushChannel(channel_));
    std::vector<std::pair<BYTE, DWORD>> blocks;
    for (size_t at = 0; at < recorder_.bytes.size(); at += 8 + ReadLe32(recorder_.bytes.data(), at + 4))
        blocks.push_back({recorder_.bytes[at], ReadLe32(recorder_.bytes.data(), at + 4)});
    EXPECT_EQ(blocks,
              (std::vector<std::pair<BYTE, DWORD>>{{0xF5, 56}, {0xF5, 128 * 8192}, {0xF5, 0}, {0xF5, 72 * 8192}}));
    // The payloads together are the record: header, then the rows in order.
    std::vector<BYTE> list;
    for (size_t at = 0; at < recorder_.bytes.size(); at += 8 + ReadLe32(recorder_.bytes.data(), at + 4))
        list.insert(list.end(), recorder_.bytes.begin() + at + 8,
                    recorder_.bytes.begin() + at + 8 + ReadLe32(recorder_.bytes.data(), at + 4));
    ASSERT_EQ(list.size(), 56 + bits.size());
    EXPECT_EQ(ReadLe32(list.data(), 4), 56 + 200 * 8192u);
    EXPECT_EQ(list[2], 0x22);
    EXPECT_TRUE(std::equal(bits.begin(), bits.end(), list.begin() + 56));
}

TEST_F(ImageRecords, ABottomUpSourceIsReadFromItsTopRowBackwards) {
    std::vector<BYTE> bits = Rows(3, 8);  // stored bottom row first
    const BYTE palette[6] = {1, 2, 3, 4, 5, 6};
    pdev_->banding = 1;
    StartPage();
    ASSERT_NE(WriteImageRecord(channel_, 0, 0, 40, 3, 0, 0, 40, 3, 0x80, bits.data() + 16, palette, TRUE), nullptr);
    DisplayListRecord image = OnlyImage();
    std::vector<BYTE> topFirst(bits.begin() + 16, bits.end());
    topFirst.insert(topFirst.end(), bits.begin() + 8, bits.begin() + 16);
    topFirst.insert(topFirst.end(), bits.begin(), bits.begin() + 8);
    EXPECT_EQ(std::vector<BYTE>(image.bytes.begin() + 62, image.bytes.begin() + 86), topFirst);
    // A banding surface sets bit 10, byte 3 bit 2.
    EXPECT_EQ(image.bytes[3], 0x04);
    EXPECT_EQ(image.bytes[2], 0x80);
}

TEST_F(ImageRecords, ImagesThatCannotBeMadeAreRefused) {
    BYTE bits[64] = {};
    EXPECT_EQ(WriteImageRecord(channel_, 0, 0, 0, 1, 0, 0, 0, 1, 0, bits, nullptr, FALSE), nullptr);
    EXPECT_EQ(WriteImageRecord(channel_, 0, 0, 8, 1, 0, 0, 8, 1, 3, bits, nullptr, FALSE), nullptr);
    EXPECT_EQ(channel_->recordCount, 0u);
    EXPECT_EQ(pdev_->flags & PDEV_JOB_FAILED, 0u);
}

TEST_F(ImageRecords, ABatchThatCannotBeReservedFailsTheJob) {
    StartPage();
    std::vector<BYTE> bits = Rows(200, 8192);
    // The first batch's chunk is the next allocation, the second batch's the one after.
    QvexFailNthAllocation(2);
    EXPECT_EQ(WriteImageRecord(channel_, 0, 0, 8192, 200, 0, 0, 8192, 200, 2, bits.data(), nullptr, FALSE), nullptr);
    EXPECT_NE(pdev_->flags & PDEV_JOB_FAILED, 0u);
    EXPECT_EQ(channel_->pending, 0u);
    EXPECT_EQ(channel_->head->next, nullptr);
    // Nothing more leaves for the document; the reader finds the cut record.
    size_t sent = recorder_.bytes.size();
    ASSERT_NE(WritePageEndRecord(channel_), nullptr);
    EXPECT_FALSE(FlushChannel(channel_));
    EXPECT_FALSE(WritePageEndBlock(channel_, nullptr));
    EXPECT_EQ(recorder_.bytes.size(), sent);
    JobStream stream;
    EXPECT_FALSE(ReadJobStream(recorder_.bytes.data(), recorder_.bytes.size(), &stream));
    EXPECT_NE(stream.error.find("DL_IMAGE"), std::string::npos) << stream.error;
}

}  // namespace
