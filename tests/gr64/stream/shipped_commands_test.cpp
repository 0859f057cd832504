// The command groups of the shipped Lineo 520 description expanded for a job with the
// printer's default settings, and the colour adjustment a user chose.

#include <gtest/gtest.h>

#include <string>

#include "core/settings/field_access.h"
#include "core/settings/setting_id_names.h"
#include "gr64/stream/command_templates.h"
#include "tests/support/context_fixture.h"

namespace {

using ShippedCommandsTest = OpenContextTest;

std::string Expand(SettingsContext* ctx, CommandExpander expander) {
    int length = -1;
    if (expander(ctx, 0, nullptr, &length) < 0) return "<failed>";
    std::string buffer(length + 1, '\0');
    int written = -1;
    if (length > 0 && expander(ctx, length, buffer.data(), &written) != 0) return "<failed>";
    buffer.resize(length);
    return buffer;
}

TEST_F(ShippedCommandsTest, JobStartOfTheLineo520) {
    const std::string text = Expand(ctx_, ExpandJobStartCommands);
    // Settings without text (user id, document name) write nothing; the copy guard and
    // the header and footer lines and toner saving name only their switches while they
    // are off.
    EXPECT_EQ(text,
              "\x1B%-12345X@PJL JOB\n@PJL SET RENDERMODE=COLOR\n@PJL SET RESOLUTION=600\n@PJL SET PRINTMODE=STANDARD\n"
              "@PJL SET TONERSAVE=OFF\n@PJL SET MEDIASOURCE=TRAY1\n@PJL SET PAPER=A4\n@PJL SET FITTOPAPER=OFF\n"
              "@PJL SET MEDIATYPE=PLAIN\n@PJL SET EDGETOEDGE=NO\n@PJL SET ORIENTATION=PORTRAIT\n"
              "@PJL SET DUPLEX=OFF\n@PJL SET NUP=OFF\n@PJL SET COPIES=1\n@PJL SET COLLATE=OFF\n@PJL SET OUTBIN=UPPER\n"
              "@PJL SET IMAGESHIFTX=0\n@PJL SET IMAGESHIFTY=0\n@PJL SET JOBTYPE=NORMAL\n@PJL SET STAPLE=OFF\n"
                "@PJL SET PUNCH=OFF\n@PJL SET SCREEN=AUTO\n@PJL SET BRIGHTNESS=0\n@PJL SET CONTRAST=0\n"
                "@PJL SET SATURATION=0\n@PJL SET REDBALANCE=0\n@PJL SET GREENBALANCE=0\n@PJL SET BLUEBALANCE=0\n"
                "@PJL SET COLORREVISION=OFF\n@PJL SET BLACKTEXT=ON\n@PJL SET COPYGUARD=OFF\n@PJL SET HFDATE=OFF\n"
                "@PJL SET HFPAGE=OFF\n@PJL SET HFTEXT=OFF\n@PJL SET DEVFONTID = \"1+Courier/2+Times/3+Helvetica/4+Gothic\" \r\n");
    EXPECT_EQ(Expand(ctx_, ExpandPageStartCommands), "@PJL SET PAGEPROTECT=AUTO\n");
    EXPECT_EQ(Expand(ctx_, ExpandPageEndCommands), "@PJL SET JOBATTR=\"PAGE\"\n");
}

// The whole page's colour adjustment travels with the job; in black and white only
// what still applies to grey does.
TEST_F(ShippedCommandsTest, ColourAdjustmentOfTheLineo520) {
    SetFieldValue(ctx_, kId_qdmBrightness, static_cast<ULONGLONG>(-12));
    SetFieldValue(ctx_, kId_qdmContrast, 30);
    SetFieldValue(ctx_, kId_qdmColorBalanceR, 50);
    SetFieldValue(ctx_, kId_qdmDitherType, 384);
    std::string text = Expand(ctx_, ExpandJobStartCommands);
    for (const char* line : {"@PJL SET SCREEN=FINE\n", "@PJL SET BRIGHTNESS=-12\n", "@PJL SET CONTRAST=30\n",
                             "@PJL SET REDBALANCE=50\n", "@PJL SET SATURATION=0\n"})
        EXPECT_NE(text.find(line), std::string::npos) << line;
    SetFieldValue(ctx_, kId_dmColor, 1);
    text = Expand(ctx_, ExpandJobStartCommands);
    EXPECT_NE(text.find("@PJL SET RENDERMODE=GRAYSCALE\n@"), std::string::npos);
    EXPECT_NE(text.find("@PJL SET BRIGHTNESS=-12\n"), std::string::npos);
    for (const char* key : {"SATURATION", "REDBALANCE", "COLORREVISION", "BLACKTEXT"})
        EXPECT_EQ(text.find(key), std::string::npos) << key << " sent in black and white";
}

}  // namespace
