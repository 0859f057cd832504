// The output channel: records collect in chunks of 10,240-byte multiples, leave as
// display-list blocks when flushed (first once more than 1 MB is pending), and every
// byte reaches the output module in pieces of at most 4,096 bytes; a short write
// fails the job.

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "gr64/stream/command_blocks.h"
#include "gr64/stream/display_list_records.h"
#include "platform/heap.h"
#include "tests/support/stream_page_fixture.h"

namespace {

class OutputChannelTest : public StreamPageTest {
protected:
    // The data bytes of `chunk`'s area.
    static size_t Capacity(const ChannelChunk* chunk) {
        return size_t(chunk->dataEnd - reinterpret_cast<const BYTE*>(chunk + 1));
    }
    static size_t Used(const ChannelChunk* chunk) {
        return size_t(chunk->writePosition - reinterpret_cast<const BYTE*>(chunk + 1));
    }
    size_t ChunkCount() const {
        size_t count = 0;
        for (const ChannelChunk* chunk = channel_->head; chunk != nullptr; chunk = chunk->next) ++count;
        return count;
    }
    // The blocks the output module received, as {type, length}.
    std::vector<std::pair<BYTE, DWORD>> Blocks() const {
        std::vector<std::pair<BYTE, DWORD>> blocks;
        for (size_t at = 0; at + 8 <= recorder_.bytes.size();) {
            DWORD length = 0;
            std::memcpy(&length, &recorder_.bytes[at + 4], 4);
            blocks.push_back({recorder_.bytes[at], length});
            at += 8 + length;
        }
        return blocks;
    }
};

TEST_F(OutputChannelTest, RecordsTakeChunksOfWholeMultiplesOfTheFirstChunk) {
    // 10,239 bytes fit the empty first chunk; 10,240 would leave no byte free.
    ASSERT_NE(AppendRecord(channel_, 10239), nullptr);
    EXPECT_EQ(channel_->current, channel_->head);
    ResetChannel(channel_);

    ASSERT_NE(AppendRecord(channel_, 10240), nullptr);
    ASSERT_NE(channel_->current, channel_->head);
    EXPECT_EQ(Capacity(channel_->current), 10240u);
    EXPECT_EQ(Used(channel_->head), 0u);
    ASSERT_NE(AppendRecord(channel_, 20000), nullptr);
    EXPECT_EQ(Capacity(channel_->current), 20480u);
    EXPECT_EQ(channel_->pending, 30240u);
    EXPECT_EQ(channel_->recordCount, 2u);

    ASSERT_TRUE(FlushChannel(channel_));
    using Block = std::pair<BYTE, DWORD>;
    EXPECT_EQ(Blocks(), (std::vector<Block>{{0xF5, 0}, {0xF5, 10240}, {0xF5, 20000}}));
    EXPECT_EQ(channel_->pending, 0u);
    EXPECT_EQ(ChunkCount(), 1u);
    // Nothing pending: a flush writes nothing.
    size_t written = recorder_.bytes.size();
    EXPECT_TRUE(FlushChannel(channel_));
    EXPECT_EQ(recorder_.bytes.size(), written);
}

TEST_F(OutputChannelTest, ANewChunkFlushesFirstOnlyAboveOneMegabytePending) {
    // Records of 8,192 bytes take a chunk each after the first.
    for (int i = 0; i < 128; ++i) ASSERT_NE(AppendRecord(channel_, 8192), nullptr);
    ASSERT_EQ(channel_->pending, 1048576u);
    ASSERT_NE(AppendRecord(channel_, 8192), nullptr);
    EXPECT_TRUE(recorder_.bytes.empty());
    EXPECT_EQ(ChunkCount(), 129u);

    ResetChannel(channel_);
    FreeChunks(channel_);
    for (int i = 0; i < 127; ++i) ASSERT_NE(AppendRecord(channel_, 8192), nullptr);
    ASSERT_NE(AppendRecord(channel_, 8193), nullptr);
    ASSERT_EQ(channel_->pending, 1048577u);
    BYTE* record = AppendRecord(channel_, 8192);
    ASSERT_NE(record, nullptr);
    auto blocks = Blocks();
    ASSERT_EQ(blocks.size(), 128u);
    EXPECT_EQ(blocks.back(), std::make_pair(BYTE(0xF5), DWORD(8193)));
    // The new chunk follows the emptied first chunk.
    EXPECT_EQ(Used(channel_->head), 0u);
    EXPECT_EQ(channel_->head->next, channel_->current);
    EXPECT_EQ(channel_->pending, 8192u);
    EXPECT_EQ(channel_->recordCount, 1u);
}

TEST_F(OutputChannelTest, OutputGoesInPiecesOfAtMost4096Bytes) {
    std::vector<BYTE> bytes(10000, 0x5A);
    ASSERT_TRUE(WriteOutput(channel_, bytes.data(), DWORD(bytes.size())));
    EXPECT_EQ(recorder_.pieces, (std::vector<DWORD>{4096, 4096, 1808}));
    EXPECT_EQ(recorder_.bytes, bytes);

    // No output module or no write function: the bytes are dropped with success.
    channel_->write = nullptr;
    EXPECT_TRUE(WriteOutput(channel_, bytes.data(), 100));
    channel_->write = RecordingWrite;
    channel_->outputModule = nullptr;
    EXPECT_TRUE(WriteOutput(channel_, bytes.data(), 100));
    EXPECT_EQ(recorder_.writes, 3);
}

TEST_F(OutputChannelTest, AShortWriteFailsTheJobAndTheChunksAreStillFreed) {
    size_t live = QvexLiveAllocations();
    for (int i = 0; i < 5; ++i) ASSERT_NE(AppendRecord(channel_, 8000), nullptr);
    // Write 1 is the first block's header, write 2 its 8,000 bytes in a piece of
    // 4,096 that comes back one byte short.
    recorder_.shortWrite = 2;
    EXPECT_FALSE(FlushChannel(channel_));
    EXPECT_NE(pdev_->flags & PDEV_JOB_FAILED, 0u);
    EXPECT_EQ(QvexLiveAllocations(), live);
    EXPECT_EQ(ChunkCount(), 1u);
    EXPECT_EQ(channel_->pending, 0u);
    // A failed job writes nothing more.
    int writes = recorder_.writes;
    BYTE byte = 1;
    EXPECT_FALSE(WriteOutput(channel_, &byte, 1));
    EXPECT_EQ(recorder_.writes, writes);
}

TEST_F(OutputChannelTest, AWriteAnsweringZeroFailsTheJob) {
    recorder_.failWrite = 1;
    BYTE byte = 1;
    EXPECT_FALSE(WriteOutput(channel_, &byte, 1));
    EXPECT_NE(pdev_->flags & PDEV_JOB_FAILED, 0u);
}

TEST_F(OutputChannelTest, ShortMemoryOrAFailedFlushGivesNoRecord) {
    QvexFailNthAllocation(1);
    EXPECT_EQ(AppendRecord(channel_, 20000), nullptr);
    EXPECT_EQ(channel_->pending, 0u);
    EXPECT_EQ(AppendRecord(channel_, 0), nullptr);

    for (int i = 0; i < 129; ++i) ASSERT_NE(AppendRecord(channel_, 8192), nullptr);
    recorder_.failWrite = 1;
    EXPECT_EQ(AppendRecord(channel_, 8192), nullptr);
    EXPECT_NE(pdev_->flags & PDEV_JOB_FAILED, 0u);
}

TEST_F(OutputChannelTest, TrimmingRoundsUpToFourAndKeepsThePendingCount) {
    ASSERT_NE(AppendRecord(channel_, 16), nullptr);
    BYTE* path = AppendRecord(channel_, 400);
    ASSERT_NE(path, nullptr);
    TrimLastRecord(channel_, path + 29);
    EXPECT_EQ(channel_->current->writePosition, path + 32);
    EXPECT_EQ(channel_->pending, 416u);
    ASSERT_TRUE(FlushChannel(channel_));
    EXPECT_EQ(Blocks(), (std::vector<std::pair<BYTE, DWORD>>{{0xF5, 48}}));
}

TEST_F(OutputChannelTest, PageWeaverModeDiscardsTheFirstPagesRecords) {
    pdev_->pageWeaver = 1;
    ASSERT_NE(WritePageSetupRecord(channel_, 4000, 6000, 600, 600), nullptr);
    EXPECT_TRUE(FlushChannel(channel_));
    EXPECT_TRUE(recorder_.bytes.empty());
    EXPECT_EQ(channel_->pending, 0u);
    pdev_->pageCounter = 2;
    ASSERT_NE(WritePageSetupRecord(channel_, 4000, 6000, 600, 600), nullptr);
    EXPECT_TRUE(FlushChannel(channel_));
    EXPECT_EQ(Blocks(), (std::vector<std::pair<BYTE, DWORD>>{{0xF5, 16}}));
}

TEST_F(OutputChannelTest, EmptyCommandTextsStillGiveTheirBlocks) {
    ASSERT_TRUE(WriteJobStartBlock(channel_, nullptr));
    ASSERT_TRUE(WritePageStartBlock(channel_, nullptr));
    ASSERT_TRUE(WritePageEndBlock(channel_, nullptr));
    using Block = std::pair<BYTE, DWORD>;
    EXPECT_EQ(Blocks(), (std::vector<Block>{{0xF3, 0}, {0xF4, 0}, {0xF0, 0}, {0xF1, 0}}));
    // The reserved header bytes are zero: each header is also {type, length} as two words.
    EXPECT_EQ(recorder_.bytes.size(), 32u);
    for (size_t at = 0; at < recorder_.bytes.size(); at += 8)
        EXPECT_EQ(recorder_.bytes[at + 1] | recorder_.bytes[at + 2] | recorder_.bytes[at + 3], 0);
}

// An expander of a fixed text, failing in the pass that `failPass` names (1 or 2).
int g_failPass = 0;
int FixedExpander(SettingsContext*, int capacity, char* buffer, int* length) {
    static const char kText[] = "@PJL SET QTY = 2\r\n";
    bool sizePass = capacity == 0 || buffer == nullptr;
    if (g_failPass == (sizePass ? 1 : 2)) return -1;
    *length = int(sizeof kText - 1);
    if (!sizePass) std::memcpy(buffer, kText, sizeof kText);
    return sizePass ? 1 : 0;
}

TEST_F(OutputChannelTest, ACommandBlockCarriesItsExpandedText) {
    g_failPass = 0;
    ASSERT_TRUE(WriteCommandBlock(channel_, nullptr, 0xF3, FixedExpander));
    std::string stream(recorder_.bytes.begin(), recorder_.bytes.end());
    EXPECT_EQ(stream, std::string("\xF3\0\0\0\x12\0\0\0", 8) + "@PJL SET QTY = 2\r\n");
    EXPECT_EQ(recorder_.pieces.size(), 1u);

    // A failed pass or no memory for the block: nothing reaches the output module.
    recorder_.bytes.clear();
    for (int pass : {1, 2}) {
        g_failPass = pass;
        EXPECT_FALSE(WriteCommandBlock(channel_, nullptr, 0xF3, FixedExpander)) << pass;
    }
    g_failPass = 0;
    QvexFailNthAllocation(1);
    EXPECT_FALSE(WriteCommandBlock(channel_, nullptr, 0xF3, FixedExpander));
    EXPECT_TRUE(recorder_.bytes.empty());
    EXPECT_EQ(pdev_->flags & PDEV_JOB_FAILED, 0u);
}

// An expander whose printer data shrinks between its passes: it measures the long text
// and then writes the short one.
int ShrinkingExpander(SettingsContext*, int capacity, char* buffer, int* length) {
    static const char kMeasured[] = "@PJL SET JOBNAME = \"QUARTERLY REPORT\"\r\n";
    static const char kWritten[] = "@PJL\r\n";
    if (capacity == 0 || buffer == nullptr) {
        *length = int(sizeof kMeasured - 1);
        return 1;
    }
    std::memcpy(buffer, kWritten, sizeof kWritten);
    *length = int(sizeof kWritten - 1);
    return 0;
}

TEST_F(OutputChannelTest, ACommandBlockWrittenShorterThanMeasuredCarriesOnlyTheWrittenText) {
    ASSERT_TRUE(WriteCommandBlock(channel_, nullptr, 0xF3, ShrinkingExpander));
    std::string stream(recorder_.bytes.begin(), recorder_.bytes.end());
    EXPECT_EQ(stream, std::string("\xF3\0\0\0\x06\0\0\0", 8) + "@PJL\r\n");
}

TEST_F(OutputChannelTest, APageWithAFlushInTheMiddleReadsBackAsOneDisplayList) {
    StartPage();
    // Enough rectangles to pass 1 MB pending, so that blocks leave mid-page.
    RECTL rect{10, 20, 30, 40};
    for (int i = 0; i < 30000; ++i) ASSERT_NE(WriteFillRectRecord(channel_, &rect, &rect, 1), nullptr);
    JobStream stream = EndPage();
    ASSERT_EQ(stream.pages.size(), 1u);
    EXPECT_GT(stream.pages[0].displayListBlocks, 100);
    EXPECT_EQ(stream.pages[0].records.size(), 30002u);
    EXPECT_EQ(stream.pages[0].records[30000].Field("second_bottom"), 40);
    for (DWORD piece : recorder_.pieces) EXPECT_LE(piece, 4096u);
}

}  // namespace
