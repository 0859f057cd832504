// The host program as a new user meets it: a --root it cannot use is refused with
// the folder and the reason, a model description it cannot use fails the run with
// the reader's first error, and a description changed since the install is taken.

#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "tools/job_stream_reader.h"
#include "tools/machine_root.h"

namespace fs = std::filesystem;

namespace {

struct HostRun {
    int exitCode;
    std::string output;
    long peakKilobytes;  // the host program's own peak resident memory
};

// Runs the host program with `arguments`; its exit code, what it printed and its
// peak memory. A forked child's peak counts the memory its process held before it
// ran the program, so the program runs under the small peak-memory probe, whose
// child is the program alone: the figure is what the program itself held.
HostRun RunHost(const std::string& arguments) {
    HostRun run{-1, "", -1};
    char figureFile[] = "/tmp/qvex-peak-XXXXXX";
    const int figureHandle = mkstemp(figureFile);
    if (figureHandle < 0) return run;
    close(figureHandle);
    const std::string bin(QVEX_BINARY_DIR);
    const std::string command = "exec " + bin + "/tests/qvex_peak_memory " + figureFile + " " + bin +
                                "/tools/qvexhost " + arguments + " 2>&1";
    int ends[2];
    if (pipe(ends) != 0) {
        unlink(figureFile);
        return run;
    }
    const pid_t child = fork();
    if (child < 0) {
        close(ends[0]);
        close(ends[1]);
        unlink(figureFile);
        return run;
    }
    if (child == 0) {
        dup2(ends[1], STDOUT_FILENO);
        close(ends[0]);
        close(ends[1]);
        execl("/bin/sh", "sh", "-c", command.c_str(), static_cast<char*>(nullptr));
        _exit(127);
    }
    close(ends[1]);
    char chunk[4096];
    for (ssize_t n; (n = read(ends[0], chunk, sizeof chunk)) != 0;) {
        if (n > 0) run.output.append(chunk, size_t(n));
        else if (errno != EINTR) break;
    }
    close(ends[0]);
    int status = 0;
    rusage usage{};
    pid_t waited;
    while ((waited = wait4(child, &status, 0, &usage)) < 0 && errno == EINTR) {}
    if (waited != child) {
        unlink(figureFile);
        return run;
    }
    run.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    std::ifstream figure(figureFile);
    if (!(figure >> run.peakKilobytes)) run.peakKilobytes = -1;
    unlink(figureFile);
    return run;
}

class HostProgram : public ::testing::Test {
protected:
    void SetUp() override {
        char folder[] = "/tmp/qvex-host-XXXXXX";
        ASSERT_NE(mkdtemp(folder), nullptr);
        top_ = folder;
    }
    void TearDown() override {
        std::error_code error;
        fs::remove_all(top_, error);
    }
    // The installed model description of the default printer in machine root `root`.
    static fs::path InstalledDescription(const fs::path& root) {
        return root / "C" / "Windows" / "System32" / "spool" / "drivers" / "x64" / "3" / "QVL520.QPD";
    }
    fs::path top_;
};

TEST_F(HostProgram, ARootItCannotUseIsRefusedWithTheFolderAndTheReason) {
    const fs::path file = top_ / "notes.txt";
    std::ofstream(file) << "a user's file\n";
    struct { fs::path root; const char* reason; } cases[] = {
        {file, "is a file"},
        {file / "machine", "which is a file"},
        {top_, "holds other files and no machine root"},
    };
    for (const auto& c : cases) {
        const HostRun run = RunHost("--root " + c.root.string());
        EXPECT_EQ(run.exitCode, 1) << run.output;
        EXPECT_NE(run.output.find(c.root.string()), std::string::npos) << run.output;
        EXPECT_NE(run.output.find(c.reason), std::string::npos) << run.output;
    }
    // Nothing was put into the user's folder.
    EXPECT_EQ(std::distance(fs::directory_iterator(top_), fs::directory_iterator()), 1);
}

TEST_F(HostProgram, AMachineRootIsMarkedAndUsedAgain) {
    const fs::path root = top_ / "machine";
    const HostRun first = RunHost("--root " + root.string());
    ASSERT_EQ(first.exitCode, 0) << first.output;
    EXPECT_TRUE(fs::exists(root / kMachineRootMarker));
    // The installation made the settings data folder the INI files live in.
    EXPECT_TRUE(fs::is_directory(root / "C" / "_qvex"));
    const HostRun second = RunHost("--root " + root.string());
    EXPECT_EQ(second.exitCode, 0) << second.output;
    EXPECT_NE(second.output.find("using the installed printer"), std::string::npos) << second.output;
}

TEST_F(HostProgram, TheInstalledPrinterIsSetUpAndItsStoredStateReported) {
    const HostRun run = RunHost("--root " + (top_ / "machine").string());
    ASSERT_EQ(run.exitCode, 0) << run.output;
    const size_t state = run.output.find("setup state");
    ASSERT_NE(state, std::string::npos) << run.output;
    for (const char* line : {"shared folder  C:\\_qvex", "owner        S-1-5-32-544", "QVEXPrinterName",
                             "\"VORNA Lineo 520 QVEX\"", "BidiFlag", "model database", "[Lineo 520]"})
        EXPECT_NE(run.output.find(line, state), std::string::npos) << line << "\n" << run.output;
}

TEST_F(HostProgram, AModelDescriptionSavedAsUtf16FailsTheRunWithTheReason) {
    const fs::path root = top_ / "machine";
    ASSERT_EQ(RunHost("--root " + root.string()).exitCode, 0);
    const fs::path description = InstalledDescription(root);
    std::ifstream in(description, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    in.close();
    std::string utf16 = "\xFF\xFE";
    for (char c : text.str()) utf16 += std::string{c, '\0'};
    std::ofstream(description, std::ios::binary | std::ios::trunc) << utf16;
    // Newer than the source, so the run keeps this copy.
    fs::last_write_time(description, fs::file_time_type::clock::now() + std::chrono::hours(24));

    const HostRun run = RunHost("--root " + root.string());
    EXPECT_EQ(run.exitCode, 3) << run.output;
    EXPECT_NE(run.output.find("QVL520.QPD is not usable"), std::string::npos) << run.output;
    EXPECT_NE(run.output.find("UTF-16"), std::string::npos) << run.output;
    EXPECT_EQ(run.output.find("model image"), std::string::npos) << "no report of an empty model";
}

TEST_F(HostProgram, AnInstalledDescriptionOlderThanItsSourceIsRefreshed) {
    const fs::path root = top_ / "machine";
    ASSERT_EQ(RunHost("--root " + root.string()).exitCode, 0);
    const fs::path description = InstalledDescription(root);
    std::ofstream(description, std::ios::binary | std::ios::trunc) << "*FileVersion: \"1.0\"\n";
    fs::last_write_time(description, fs::file_time_type::clock::now() - std::chrono::hours(24 * 365 * 30));

    const HostRun run = RunHost("--root " + root.string());
    EXPECT_EQ(run.exitCode, 0) << run.output;
    EXPECT_NE(run.output.find("refreshed the model description QVL520.QPD"), std::string::npos) << run.output;
    EXPECT_NE(run.output.find("version 7.99"), std::string::npos) << run.output;
}

}  // namespace

namespace {

TEST_F(HostProgram, TheSheetsTakeTheRunsChoicesThroughThePagesAndThePrinterGetsThem) {
    const fs::path root = top_ / "machine";
    // The pictures' folder does not exist yet: the run makes it.
    const fs::path pictures = top_ / "pictures" / "sheets";
    const HostRun run =
        RunHost("--root " + root.string() + " --sheets " + pictures.string() + " --print " + (top_ / "job.bin").string());
    ASSERT_EQ(run.exitCode, 0) << run.output;
    for (const char* line : {"document sheets    closed with OK", "paper size       \"A3\" chosen",
                             "paper source     \"Tray 2\" chosen", "two-sided        ticked",
                             "staple           \"Top left\" chosen", "pages per sheet  \"2 in 1\" chosen",
                             "returned record  paper size 8 (2970 x 4200", "pages per sheet on",
                             "paper size       matches: @PJL SET PAPER=A3", "two-sided        matches",
                             "paper source     matches", "staple           matches: @PJL SET STAPLE=LEFTTOP",
                             "pages per sheet  matches: @PJL SET NUP=2", "size in dots     matches: 2 of 2 pages",
                              "copies           matches: @PJL SET COPIES=2", "print mode       selected",
                              "print mode       matches: @PJL SET PRINTMODE=PRESENTATION", "copy guard       ticked",
                              "copy guard       matches: @PJL SET COPYGUARD=ON", "9 of 9 choices carried by the stream"})
        EXPECT_NE(run.output.find(line), std::string::npos) << line << "\n" << run.output;
    EXPECT_TRUE(fs::exists(pictures / "document-sheets-1.png"));
    EXPECT_TRUE(fs::exists(pictures / "document-sheets-2.png"));
}

// A usable description with faults: the report names each kind with its count, the
// first few with their lines, and the file on disk beside its Windows path.
TEST_F(HostProgram, TheModelCheckReportsEveryKindOfFaultWithTheFileOnDisk) {
    const fs::path root = top_ / "machine";
    ASSERT_EQ(RunHost("--root " + root.string()).exitCode, 0);
    const fs::path description = InstalledDescription(root);
    std::ofstream out(description, std::ios::binary | std::ios::app);
    for (int i = 0; i < 5; ++i) out << "*Exclusive: { QPD_Copies NULL NULL NULL NULL NotYetDefined NULL NULL }\n";
    out.close();
    fs::last_write_time(description, fs::file_time_type::clock::now() + std::chrono::hours(24));

    const HostRun run = RunHost("--root " + root.string());
    EXPECT_EQ(run.exitCode, 0) << run.output;
    for (const std::string& shown :
         {std::string("QVL520.QPD has faults:\n  the file on disk: ") + description.string() + "\n",
          std::string("  5 rules naming a label that no statement before them defines (the reference stays empty), "
                      "the first:\n"),
          std::string("names \"NotYetDefined\", which no statement before it defines")})
        EXPECT_NE(run.output.find(shown), std::string::npos) << shown << "\n" << run.output;
    EXPECT_EQ(run.output.find("dropped condition"), std::string::npos) << run.output;
}

// --read-stream refuses what is no job stream with exit 1 and the reason.
TEST_F(HostProgram, ReadStreamRefusesAnEmptyFileAFolderAndAMissingFile) {
    std::ofstream(top_ / "empty.bin", std::ios::binary).close();
    const struct {
        fs::path path;
        const char* reason;
    } cases[] = {
        {top_ / "empty.bin", "is empty, not a job stream"},
        {top_, "is a folder, not a job stream"},
        {top_ / "missing.bin", "cannot read"},
        {top_ / "pipe", "is not a regular file: --read-stream reads only a job stream saved in a regular file"},
    };
    ASSERT_EQ(mkfifo((top_ / "pipe").c_str(), 0600), 0);
    for (const auto& c : cases) {
        const HostRun run = RunHost("--read-stream " + c.path.string());
        EXPECT_EQ(run.exitCode, 1) << c.path;
        EXPECT_NE(run.output.find(c.reason), std::string::npos) << run.output;
        EXPECT_EQ(run.output.find("well formed"), std::string::npos) << run.output;
    }
}

// A job-command block that claims most of a large sparse file is read in bounded
// memory: its one long line is shown cut and masked, with a count of the bytes not
// shown.
TEST_F(HostProgram, ReadStreamHoldsAHugeCommandBlockInBoundedMemory) {
    const uint32_t claimed = 512u << 20;
    const fs::path file = top_ / "huge.bin";
    {
        std::ofstream out(file, std::ios::binary);
        const char header[8] = {char(0xF3), 0, 0, 0, 0, 0, 0, 0x20};  // 0x20000000 bytes
        out.write(header, sizeof header);
    }
    fs::resize_file(file, 8 + uint64_t(claimed));
    const HostRun run = RunHost("--read-stream " + file.string());
    EXPECT_EQ(run.exitCode, 0) << run.output;
    // The line is not shown whole, so it is masked: its unseen part might be a secret.
    EXPECT_NE(run.output.find("  ******** ... (" + std::to_string(claimed - kKeptLineBytes) + " more bytes)\n"),
              std::string::npos)
        << run.output.substr(0, 400);
    EXPECT_NE(run.output.find("the job has no page"), std::string::npos) << run.output.substr(0, 400);
    EXPECT_GT(run.peakKilobytes, 0);
    EXPECT_LT(run.peakKilobytes, 200L * 1024) << "kilobytes at most";
}

// A wrong --model or --brand names the value and the choices.
TEST_F(HostProgram, AWrongModelOrBrandNamesTheValueAndTheChoices) {
    const struct {
        const char* arguments;
        const char* said;
    } cases[] = {
        {"--model 999", "--model 999 is not a model: choose 410, 520 or 630"},
        {"--brand Acme", "--brand Acme is not a brand: choose one of VORNA, PELTO, MIRANDELL, BOSKET, QAX, KOLVANE, "
                         "HALVESTOR (any letter case)"},
        {"--model", "--model needs a value"},
        {"--colour red", "unknown option --colour"},
        {"--read-stream job.bin", "--read-stream takes no other option"},
        {"--help", "--help takes no other option"},
    };
    for (const auto& c : cases) {
        const HostRun run = RunHost("--root " + (top_ / "machine").string() + " " + c.arguments);
        EXPECT_EQ(run.exitCode, 2) << run.output;
        EXPECT_NE(run.output.find(c.said), std::string::npos) << run.output;
        EXPECT_NE(run.output.find("usage: qvexhost"), std::string::npos) << run.output;
    }
}

// --help answers the usage on its own, and --read-stream without its file says so.
TEST_F(HostProgram, HelpPrintsTheUsageAndReadStreamNeedsItsFile) {
    const HostRun help = RunHost("--help");
    EXPECT_EQ(help.exitCode, 0) << help.output;
    EXPECT_NE(help.output.find("usage: qvexhost"), std::string::npos) << help.output;
    EXPECT_NE(help.output.find("--read-stream FILE"), std::string::npos) << help.output;
    const HostRun bare = RunHost("--read-stream");
    EXPECT_EQ(bare.exitCode, 2) << bare.output;
    EXPECT_NE(bare.output.find("--read-stream needs a value"), std::string::npos) << bare.output;
}

// A --sheets folder that is a file is refused before anything is installed.
TEST_F(HostProgram, ASheetsFolderThatIsAFileIsRefused) {
    const fs::path file = top_ / "pictures";
    std::ofstream(file) << "not a folder";
    const HostRun run = RunHost("--root " + (top_ / "machine").string() + " --sheets " + file.string());
    EXPECT_EQ(run.exitCode, 1) << run.output;
    EXPECT_NE(run.output.find("--sheets " + file.string() + " is not a folder"), std::string::npos) << run.output;
    EXPECT_FALSE(fs::exists(top_ / "machine"));
}

// --read-stream shows, for each page, the paper its commands name, the page set-up's
// printable area and its resolution, and reads a file larger than its read pieces.
TEST_F(HostProgram, ReadStreamShowsEachPagesPaperPrintableAreaAndResolution) {
    auto word = [](uint32_t value, size_t bytes) {
        std::string out;
        for (size_t i = 0; i < bytes; ++i) out += char((value >> (8 * i)) & 0xFF);
        return out;
    };
    auto block = [&](unsigned char type, const std::string& payload) {
        return std::string(1, char(type)) + std::string(3, '\0') + word(uint32_t(payload.size()), 4) + payload;
    };
    const std::string setup = std::string("\x60\0\0\0", 4) + word(6814, 4) + word(9720, 4) + word(600, 2) + word(600, 2);
    const std::string stream = block(0xF3, "@PJL SET PAPER=A3\n") + block(0xF4, "") + block(0xF0, "") +
                               block(0xF5, setup + std::string("\x61\0\0\0", 4)) + block(0xF1, "");
    const fs::path file = top_ / "job.bin";
    std::ofstream(file, std::ios::binary) << stream;
    const HostRun run = RunHost("--read-stream " + file.string());
    EXPECT_EQ(run.exitCode, 0) << run.output;
    EXPECT_NE(run.output.find("  page 1: 1 display-list blocks, 20 bytes, 2 records\n"
                              "    paper A3, printable 6814 x 9720 dots (288.5 x 411.5 mm), 600 x 600 dpi\n"),
              std::string::npos)
        << run.output;
    EXPECT_NE(run.output.find("settings record: not sent: "), std::string::npos) << run.output;

    // A stream larger than the pieces the file is read in, whole and with a damaged
    // record far into it.
    const std::string rect = std::string("\x10\0\x01\0", 4) + word(40, 4) + std::string(32, '\0');
    std::string large = block(0xF3, "@PJL SET PAPER=A4\n") + block(0xF4, "") + block(0xF0, "") + block(0xF5, setup);
    for (int i = 0; i < 5000; ++i) large += block(0xF5, rect);
    const size_t damagedAt = large.size() - 40 * 48 + 8;
    large += block(0xF5, std::string("\x61\0\0\0", 4)) + block(0xF1, "");
    std::ofstream(file, std::ios::binary | std::ios::trunc) << large;
    const HostRun whole = RunHost("--read-stream " + file.string());
    EXPECT_EQ(whole.exitCode, 0) << whole.output;
    EXPECT_NE(whole.output.find("page 1: 5002 display-list blocks, 200020 bytes, 5002 records"), std::string::npos)
        << whole.output;
    large[damagedAt + 4] = 38;
    std::ofstream(file, std::ios::binary | std::ios::trunc) << large;
    const HostRun damaged = RunHost("--read-stream " + file.string());
    EXPECT_EQ(damaged.exitCode, 1) << damaged.output;
    EXPECT_NE(damaged.output.find("result: error at offset " + std::to_string(damagedAt) +
                                  ": page 1: DL_RECT size 38 is not a multiple of 4"),
              std::string::npos)
        << damaged.output;
}

// A description the driver cannot use ends a sheets run with the reader's error and
// exit 3, and the pictures of an earlier run are gone.
TEST_F(HostProgram, ASheetsRunOnAnUnusableDescriptionSaysWhatTheReaderSaid) {
    const fs::path root = top_ / "machine";
    ASSERT_EQ(RunHost("--root " + root.string()).exitCode, 0);
    const fs::path description = InstalledDescription(root);
    std::ofstream(description, std::ios::binary | std::ios::trunc) << "*FileVersion: \"7.99\"\n*Nothing: 1\n";
    fs::last_write_time(description, fs::file_time_type::clock::now() + std::chrono::hours(24));
    const fs::path pictures = top_ / "pictures";
    fs::create_directories(pictures);
    for (const char* name : {"document-sheets-1.png", "document-sheets-12.png", "notes.png"})
        std::ofstream(pictures / name) << "old";

    const HostRun run = RunHost("--root " + root.string() + " --sheets " + pictures.string());
    EXPECT_EQ(run.exitCode, 3) << run.output;
    EXPECT_NE(run.output.find("QVL520.QPD is not usable"), std::string::npos) << run.output;
    EXPECT_EQ(run.output.find("did not return a record"), std::string::npos) << run.output;
    EXPECT_FALSE(fs::exists(pictures / "document-sheets-1.png"));
    EXPECT_FALSE(fs::exists(pictures / "document-sheets-12.png"));
    EXPECT_TRUE(fs::exists(pictures / "notes.png"));
}

}  // namespace
