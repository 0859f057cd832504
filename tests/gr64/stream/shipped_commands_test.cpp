// The command groups of the shipped Lineo 520 description expanded for a job with the
// printer's default settings.

#include <gtest/gtest.h>

#include <string>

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
    // the header and footer lines name only their switches while they are off.
    EXPECT_EQ(text,
              "\x1B%-12345X@PJL JOB\n@PJL SET RENDERMODE=COLOR\n@PJL SET RESOLUTION=600\n"
              "@PJL SET MEDIASOURCE=TRAY1\n@PJL SET PAPER=A4\n@PJL SET FITTOPAPER=OFF\n"
              "@PJL SET MEDIATYPE=PLAIN\n@PJL SET EDGETOEDGE=NO\n@PJL SET ORIENTATION=PORTRAIT\n"
              "@PJL SET DUPLEX=OFF\n@PJL SET NUP=OFF\n@PJL SET COPIES=1\n@PJL SET COLLATE=OFF\n@PJL SET OUTBIN=UPPER\n"
              "@PJL SET IMAGESHIFTX=0\n@PJL SET IMAGESHIFTY=0\n@PJL SET JOBTYPE=NORMAL\n@PJL SET STAPLE=OFF\n"
              "@PJL SET PUNCH=OFF\n@PJL SET COPYGUARD=OFF\n@PJL SET HFDATE=OFF\n@PJL SET HFPAGE=OFF\n"
              "@PJL SET HFTEXT=OFF\n@PJL SET DEVFONTID = \"1+Courier/2+Times/3+Helvetica/4+Gothic\" \r\n");
    EXPECT_EQ(Expand(ctx_, ExpandPageStartCommands), "@PJL SET PAGEPROTECT=AUTO\n");
    EXPECT_EQ(Expand(ctx_, ExpandPageEndCommands), "@PJL SET JOBATTR=\"PAGE\"\n");
}

}  // namespace
