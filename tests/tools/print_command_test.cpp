// The host program's print command against the double graphics library: the
// sample document printed, the job's spool data in the file, the reader's summary.

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "tests/support/graphics_driver_double.h"
#include "tests/support/print_job_fixture.h"
#include "tools/print_command.h"

namespace {

// Runs the print command into a file under the test's root folder, parses that file with the
// job-stream reader and checks the command's report against the result. Command() installs the
// printer and points the command at the double library, which a test must register first with the
// behaviour it wants. The last test skips the double and prints through the library that belongs
// to the installed printer.
class PrintCommandTest : public PrintJobTest {
protected:
    // Installing the printer is a side effect of building the command, so a test calls this once,
    // at the moment it runs the command.
    PrintCommand Command() {
        EXPECT_NE(InstallPrinter(LineoModel::Lineo520, Brand::Vorna), nullptr);
        return PrintCommand{DriverName(LineoModel::Lineo520, Brand::Vorna), DriverDoublePath(), root_ + "/job.bin", {}};
    }
};

TEST_F(PrintCommandTest, WritesTheJobStreamOfTheSampleDocument) {
    RegisterDriverDouble({});
    std::string report;
    EXPECT_EQ(RunPrintCommand(Command(), &report), 0) << report;
    // Binary mode keeps the carriage returns and zero bytes of the stream as they were written.
    std::ifstream in(root_ + "/job.bin", std::ios::binary);
    std::stringstream bytes;
    bytes << in.rdbuf();
    std::string stream = bytes.str();
    JobStream read;
    ASSERT_TRUE(ReadJobStream(reinterpret_cast<const BYTE*>(stream.data()), stream.size(), &read)) << read.error;
    // The double draws nothing into the stream, so a single block of job commands with one line,
    // the document name, is all there is.
    ASSERT_EQ(read.blocks.size(), 1u);
    EXPECT_EQ(read.blocks[0].type, kBlockJobCommands);
    ASSERT_EQ(read.lines.size(), 1u);
    EXPECT_EQ(read.lines[0].value, "\"QVEX sample document\"");
    EXPECT_NE(report.find(SummarizeJobStream(read)), std::string::npos);
    // The escape text rows come before the document starts, the copy count after.
    std::vector<std::string> names = DriverDoubleHookNames();
    // Finds the first call of each kind. Had DrvEscape never been called, rows would be the end of
    // the list and the comparison would fail.
    auto rows = std::find(names.begin(), names.end(), "DrvEscape");
    auto start = std::find(names.begin(), names.end(), "DrvStartDoc");
    EXPECT_LT(rows, start);
    EXPECT_EQ(std::count(names.begin(), names.end(), "DrvEscape"), 2);
}

TEST_F(PrintCommandTest, LibraryThatCannotPrintIsReportedWithoutAFile) {
    DriverDoubleConfig config;
    // The library still loads but lacks its entry point, so the command must stop with exit code 1
    // before it creates the output file.
    config.exportEnableDriver = false;
    RegisterDriverDouble(config);
    std::string report;
    EXPECT_EQ(RunPrintCommand(Command(), &report), 1);
    EXPECT_NE(report.find("has no DrvEnableDriver"), std::string::npos) << report;
    EXPECT_FALSE(std::ifstream(root_ + "/job.bin").good());
}

TEST_F(PrintCommandTest, PrintsThroughThePrintersOwnGraphicsLibrary) {
    ASSERT_NE(InstallPrinter(LineoModel::Lineo520, Brand::Vorna), nullptr);
    std::string report;
    // An empty library path makes the command use the graphics library of the printer's own
    // driver. The printer therefore has to be installed before this runs.
    const PrintCommand command{DriverName(LineoModel::Lineo520, Brand::Vorna), u"", root_ + "/job.bin", {}};
    ASSERT_EQ(RunPrintCommand(command, &report), 0) << report;
    std::ifstream in(root_ + "/job.bin", std::ios::binary);
    std::stringstream bytes;
    bytes << in.rdbuf();
    const std::string stream = bytes.str();
    JobStream read;
    ASSERT_TRUE(ReadJobStream(reinterpret_cast<const BYTE*>(stream.data()), stream.size(), &read)) << read.error;
    ASSERT_GE(read.pages.size(), 1u);
    // The sample page's shapes, images and text arrive as drawing records between
    // the page setup and the page end.
    EXPECT_GT(read.pages[0].records.size(), 2u);
    EXPECT_NE(report.find("job stream: " + std::to_string(stream.size()) + " bytes"), std::string::npos) << report;
    EXPECT_NE(report.find("@PJL SET JOBNAME = \"QVEX sample document\""), std::string::npos) << report;
    // The summary is worked out again from the bytes in the file, which ties the report to what
    // was really written.
    EXPECT_NE(report.find(SummarizeJobStream(read)), std::string::npos);
}

}  // namespace
