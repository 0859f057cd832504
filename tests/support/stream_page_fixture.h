// The fixture of the stream tests: a device context whose output module records the
// job stream, with the steps of a page (job-start and page-start blocks and the page
// set-up; then the page end, the flush and the page-end block) and the stream read
// back by the job-stream reader.
#pragma once

#include <gtest/gtest.h>

#include "gr64/stream/command_blocks.h"
#include "gr64/stream/display_list_records.h"
#include "tests/support/pdev_stream_fixture.h"
#include "tools/job_stream_reader.h"

class StreamPageTest : public ::testing::Test {
protected:
    void SetUp() override {
        pdev_ = CreateStreamPdev(&recorder_);
        ASSERT_NE(pdev_, nullptr);
        pdev_->pageCounter = 1;
        channel_ = &pdev_->channel;
    }
    void TearDown() override { DestroyStreamPdev(pdev_); }

    void StartPage() {
        ASSERT_TRUE(WriteJobStartBlock(channel_, nullptr));
        ASSERT_TRUE(WritePageStartBlock(channel_, nullptr));
        ASSERT_NE(WritePageSetupRecord(channel_, 4800, 6600, 600, 600), nullptr);
    }
    // Ends the page and reads the whole stream back.
    JobStream EndPage() {
        EXPECT_NE(WritePageEndRecord(channel_), nullptr);
        EXPECT_TRUE(FlushChannel(channel_));
        EXPECT_TRUE(WritePageEndBlock(channel_, nullptr));
        JobStream stream;
        EXPECT_TRUE(ReadJobStream(recorder_.bytes.data(), recorder_.bytes.size(), &stream)) << stream.error;
        return stream;
    }
    // Ends the page; the records between its DL_PAGE_SETUP and DL_PAGE_END.
    std::vector<DisplayListRecord> EndPageRecords() {
        JobStream stream = EndPage();
        if (stream.pages.size() != 1 || stream.pages[0].records.size() < 2) {
            ADD_FAILURE() << "not one page";
            return {};
        }
        const std::vector<DisplayListRecord>& records = stream.pages[0].records;
        EXPECT_EQ(records.front().Field("width"), 4800);
        EXPECT_EQ(records.front().Field("y_dpi"), 600);
        return std::vector<DisplayListRecord>(records.begin() + 1, records.end() - 1);
    }

    StreamRecorder recorder_;
    Pdev* pdev_ = nullptr;
    OutputChannel* channel_ = nullptr;
};
