// Device answers of the interface library: the tray of a custom paper size, the
// colour answer for a settings record, and the offered resolutions as pairs.

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "core/options/resolution_listing.h"
#include "core/settings/field_access.h"
#include "core/settings/setting_id_names.h"
#include "core/store/user_paper_rows.h"
#include "tests/support/context_fixture.h"
#include "tests/support/own_model_fixture.h"
#include "ui64/intake/device_answers.h"

namespace {

using DeviceAnswers = WithOpenContext<ContextTest>;

// These tests check what the library reports about trays, colour and resolutions. The tray and
// colour tests change the open context directly, through its paper rows and settings fields, and
// then ask for the answer. The resolution tests instead derive from ResolutionModel, which
// rewrites the resolution lines of the model text, so that each class gets a context with its own
// list.
TEST_F(DeviceAnswers, CustomPaperTrayComesFromTheRowOfAUserPaperCode) {
    PaperRow row{};
    ASSERT_TRUE(ReadPaperRow(ctx_, 9, &row));
    row.tray = 5;
    // The changed row goes straight into the context's working rows. Row 9 answers for code 393,
    // while the neighbouring 394 gives 0 in its low word.
    std::memcpy(ctx_->working->paperRows[9], &row, sizeof(row));
    EXPECT_EQ(GetCustomPaperTray(ctx_, 394, 0) & 0xFFFF, 0u);
    EXPECT_EQ(GetCustomPaperTray(ctx_, 393, 0), 5u);
    EXPECT_EQ(GetCustomPaperTray(ctx_, 393, 2), 0u);
    // The last argument selects the kind of answer: 0 returns the tray 5, 2 returns 0, and 1
    // returns a success value and stores the tray, so the source set to 1 here becomes 5.
    SetFieldValue(ctx_, kId_dmDefaultSource, 1);
    EXPECT_EQ(GetCustomPaperTray(ctx_, 393, 1), 1u);
    EXPECT_EQ(GetFieldValue(ctx_, kId_dmDefaultSource), 5u);
}

TEST_F(DeviceAnswers, ColourAnswerFollowsTheMachineAndTheMonochromeLock) {
    struct {
        DWORD machineColour;
        BYTE lockBits;
        SHORT dmColor;
        // With the lock bit set on a colour machine, dmColor decides: 1 (monochrome) gives 0 and 2
        // (colour) gives 1. Without the lock, monochrome still gives 1. A machine without colour
        // gives 0 even for dmColor 2.
        int answer;
    } cases[] = {{1, 1, 1, 0}, {1, 1, 2, 1}, {1, 0, 1, 1}, {0, 0, 2, 0}};
    for (const auto& c : cases) {
        SetFieldValue(ctx_, kId_qdmMachineTypeColor, c.machineColour);
        SetFieldValue(ctx_, kId_dmColor, static_cast<ULONGLONG>(c.dmColor));
        // The call gets no context, so both the machine's colour field and dmColor have to be read
        // from this record, which is the one just changed.
        const auto* record = reinterpret_cast<const DEVMODEW*>(ctx_->settings);
        EXPECT_EQ(IsColorDeviceForRecord(c.lockBits, record), c.answer)
            << c.machineColour << " " << int(c.lockBits) << " " << c.dmColor;
    }
    EXPECT_EQ(IsColorDeviceForRecord(1, nullptr), 0);
}

// A Lineo 520 whose horizontal resolution offers the given dpi values.
class ResolutionModel : public OwnModelContextTest {
protected:
    // Swaps the two stock lines, 600 and 1200, for one line per offered value. An empty list
    // removes them altogether.
    std::string ModelText() override {
        std::string text = ReadSourceFile("models/QVL520.QPD");
        // Must match the model file character for character, line ends included; otherwise the
        // text is returned as it was read.
        const std::string from = "*QPD_DstResolutionW 600: \"@PJL SET RESOLUTION=600<0A>\"\n"
                                 "*QPD_DstResolutionW 1200: \"@PJL SET RESOLUTION=1200<0A>\"\n";
        std::string to;
        for (const char* dpi : Offered())
            to += std::string("*QPD_DstResolutionW ") + dpi + ": \"@PJL SET RESOLUTION=" + dpi + "<0A>\"\n";
        const size_t at = text.find(from);
        if (at != std::string::npos) text.replace(at, from.size(), to);
        return text;
    }
    // The values are texts because they are pasted into the model lines as they stand.
    virtual std::vector<const char*> Offered() = 0;
};

class ThreeResolutions : public ResolutionModel {
    std::vector<const char*> Offered() override { return {"300", "400", "600"}; }
};

TEST_F(ThreeResolutions, PairsAndCodesListEveryOfferedResolution) {
    // A resolution takes two entries, horizontal then vertical, hence twice the maximum count.
    DWORD pairs[2 * kMaxOfferedResolutions] = {};
    ASSERT_EQ(ListResolutionPairs(ctx_, pairs), 3);
    EXPECT_EQ(std::vector<DWORD>(pairs, pairs + 6), (std::vector<DWORD>{300, 300, 400, 400, 600, 600}));
    // Without an output array the call just counts, so a caller can ask for the size first.
    EXPECT_EQ(ListResolutionPairs(ctx_, nullptr), 3);
    WORD codes[kMaxOfferedResolutions] = {};
    ASSERT_EQ(ListResolutionCodes(ctx_, codes), 3);
    // The codes follow the values: 300 gives 1, 400 gives 2 and 600 gives 3.
    EXPECT_EQ(std::vector<WORD>(codes, codes + 3), (std::vector<WORD>{1, 2, 3}));
}

class UnlistedResolution : public ResolutionModel {
    std::vector<const char*> Offered() override { return {"300", "500", "600"}; }
};

TEST_F(UnlistedResolution, AResolutionTheSettingsCannotNameIsNotOffered) {
    // 500 dpi has no value of the horizontal resolution: the model's option never
    // reaches the list, and the others keep their pairs.
    DWORD pairs[2 * kMaxOfferedResolutions] = {};
    ASSERT_EQ(ListResolutionPairs(ctx_, pairs), 2);
    EXPECT_EQ(std::vector<DWORD>(pairs, pairs + 4), (std::vector<DWORD>{300, 300, 600, 600}));
}

class NoResolutionList : public ResolutionModel {
    std::vector<const char*> Offered() override { return {}; }
};

TEST_F(NoResolutionList, TheModelsDefaultResolutionIsTheFallback) {
    DWORD pairs[2 * kMaxOfferedResolutions] = {};
    ASSERT_EQ(ListResolutionPairs(ctx_, pairs), 1);
    EXPECT_EQ(pairs[0], 600u);
    EXPECT_EQ(pairs[1], 600u);
    WORD codes[kMaxOfferedResolutions] = {};
    ASSERT_EQ(ListResolutionCodes(ctx_, codes), 1);
    // 3 is the code that 600 dpi has in the list of three above, so pairs and codes agree on the
    // fallback.
    EXPECT_EQ(codes[0], 3);
}

}  // namespace
