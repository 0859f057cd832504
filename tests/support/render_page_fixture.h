// The fixture of the drawing-record tests: a running page of a device context with
// its clip tracker, engine objects of the stand-in, a page start that clears the
// valid marks of the drawing state, and the pages read back by the job-stream reader.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "gr64/render/clip_records.h"
#include "gr64/render/drawing_records.h"
#include "gr64/stream/command_blocks.h"
#include "gr64/stream/output_channel.h"
#include "platform/eng_objects.h"
#include "tests/support/stream_page_fixture.h"

class RenderPageTest : public StreamPageTest {
protected:
    void SetUp() override {
        StreamPageTest::SetUp();
        ASSERT_TRUE(CreateClipTracker(pdev_));
        StartPage();
    }
    void TearDown() override {
        QvexResetEngine();
        StreamPageTest::TearDown();
    }

    // Ends the page and opens the next one as the page start does: its state marks
    // are cleared, the clip tracker keeps its kind.
    void NextPage() {
        ASSERT_NE(WritePageEndRecord(channel_), nullptr);
        ASSERT_TRUE(FlushChannel(channel_));
        ASSERT_TRUE(WritePageEndBlock(channel_, nullptr));
        DrawingState& state = pdev_->drawingState;
        state.penValid = state.ropValid = state.backgroundModeValid = FALSE;
        state.brushValid = state.colourValid = state.fontValid = FALSE;
        pdev_->clipTracker->valid = FALSE;
        ++pdev_->pageCounter;
        ASSERT_TRUE(WritePageStartBlock(channel_, nullptr));
        ASSERT_NE(WritePageSetupRecord(channel_, 4800, 6600, 600, 600), nullptr);
    }
    // Ends the last page; the records of every page between its set-up and its end.
    std::vector<std::vector<DisplayListRecord>> EndPages() {
        JobStream stream = EndPage();
        std::vector<std::vector<DisplayListRecord>> pages;
        for (const StreamPage& page : stream.pages) {
            if (page.records.size() < 2) {
                ADD_FAILURE() << "page without set-up and end";
                continue;
            }
            pages.emplace_back(page.records.begin() + 1, page.records.end() - 1);
        }
        return pages;
    }
    // The opcodes of `records`, in order.
    static std::vector<BYTE> Opcodes(const std::vector<DisplayListRecord>& records) {
        std::vector<BYTE> opcodes;
        for (const DisplayListRecord& record : records) opcodes.push_back(record.opcode);
        return opcodes;
    }
};

// A point in 28.4 from whole pixels.
inline POINTFIX Fix(LONG x, LONG y) {
    return POINTFIX{x * 16, y * 16};
}
