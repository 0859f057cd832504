// Print jobs of the spooler stand-in: a job started on a printer handle collects
// the bytes written to it, answers GetJobW with the two-call sizing protocol, and
// carries the identity's user name; a full disk fails the job; and libraries loaded
// by an ANSI path.

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/codepage.h"
#include "platform/files.h"
#include "platform/machine.h"
#include "platform/modules.h"
#include "platform/security.h"
#include "platform/spooler.h"
#include "tests/support/machine_fixture.h"
#include "tests/support/output_module_doubles.h"

namespace {

using SpoolerJobs = MachineTest;

TEST_F(SpoolerJobs, JobCollectsWhatIsWrittenAndNamesItsUser) {
    HANDLE printer = InstallPrinter(LineoModel::Lineo520, Brand::Vorna, u"Press room");
    ASSERT_NE(printer, nullptr);
    // The identity is set before the job starts, because the job is expected to carry this user's
    // name.
    QvexSetIdentity(false, u"ann");
    DWORD job = StartRawJob(printer, u"Quarterly report");
    ASSERT_NE(job, 0u);
    // The refused start must not disturb the open job: the writes below still go to the first one.
    EXPECT_EQ(StartRawJob(printer, u"second"), 0u) << "one job per handle at a time";
    EXPECT_EQ(GetLastError(), DWORD(ERROR_INVALID_PRINTER_STATE));

    std::string first = "@PJL\r\n", second(5000, '\xF5');
    DWORD written = 0;
    ASSERT_TRUE(WritePrinter(printer, first.data(), DWORD(first.size()), &written));
    EXPECT_EQ(written, first.size());
    ASSERT_TRUE(WritePrinter(printer, second.data(), DWORD(second.size()), &written));
    ASSERT_TRUE(EndDocPrinter(printer));
    // EndDocPrinter ends the job but not the handle. A write now lacks a job to go to, while
    // GetJobW below still accepts the same handle.
    EXPECT_FALSE(WritePrinter(printer, first.data(), 1, &written));
    EXPECT_EQ(GetLastError(), DWORD(ERROR_SPL_NO_STARTDOC));

    std::string spooled;
    ASSERT_TRUE(QvexReadJobData(job, &spooled));
    // The two writes have to come back joined and in order, 6 + 5000 = 5006 bytes, which is also
    // the Size that level 2 reports further down.
    EXPECT_EQ(spooled, first + second);

    for (DWORD level : {1u, 2u}) {
        SCOPED_TRACE(level);
        DWORD needed = 0;
        SetLastError(0);
        EXPECT_FALSE(GetJobW(printer, job, level, nullptr, 0, &needed));
        EXPECT_EQ(GetLastError(), DWORD(ERROR_INSUFFICIENT_BUFFER));
        std::vector<BYTE> block(needed);
        // A second variable keeps the first answer in needed, so the size reported by the call
        // that is one byte short can be compared with it.
        DWORD again = 0;
        EXPECT_FALSE(GetJobW(printer, job, level, block.data(), needed - 1, &again));
        EXPECT_EQ(again, needed);
        ASSERT_TRUE(GetJobW(printer, job, level, block.data(), needed, &again));
        if (level == 1) {
            // The strings of the job info lie in the caller's block, so the block must live as
            // long as they are read.
            auto* info = reinterpret_cast<JOB_INFO_1W*>(block.data());
            EXPECT_EQ(info->JobId, job);
            EXPECT_EQ(std::u16string(info->pUserName), u"ann");
            EXPECT_EQ(std::u16string(info->pDocument), u"Quarterly report");
            EXPECT_EQ(std::u16string(info->pPrinterName), u"Press room");
        } else {
            auto* info = reinterpret_cast<JOB_INFO_2W*>(block.data());
            EXPECT_EQ(std::u16string(info->pUserName), u"ann");
            EXPECT_EQ(std::u16string(info->pDocument), u"Quarterly report");
            EXPECT_EQ(info->Size, first.size() + second.size());
        }
    }
    // Both calls pass no buffer, yet neither reports ERROR_INSUFFICIENT_BUFFER: an unknown id and
    // an unknown level are noticed before the size matters. Each call has only one wrong argument.
    DWORD needed = 0;
    EXPECT_FALSE(GetJobW(printer, job + 100, 1, nullptr, 0, &needed));
    EXPECT_EQ(GetLastError(), DWORD(ERROR_INVALID_PARAMETER));
    EXPECT_FALSE(GetJobW(printer, job, 3, nullptr, 0, &needed));
    EXPECT_EQ(GetLastError(), DWORD(ERROR_INVALID_LEVEL));
}

TEST_F(SpoolerJobs, TestHookRenamesTheJobsUserAndDocument) {
    HANDLE printer = InstallPrinter(LineoModel::Lineo410, Brand::Vorna);
    ASSERT_NE(printer, nullptr);
    DWORD job = StartRawJob(printer, u"x");
    ASSERT_NE(job, 0u);
    ASSERT_TRUE(QvexSetJobNames(job, u"UNKNOWN", u"Letter"));
    // The names are short enough for a fixed block, so the sizing call is left out here.
    BYTE block[512];
    DWORD needed = 0;
    ASSERT_TRUE(GetJobW(printer, job, 1, block, sizeof block, &needed));
    auto* info = reinterpret_cast<JOB_INFO_1W*>(block);
    EXPECT_EQ(std::u16string(info->pUserName), u"UNKNOWN");
    EXPECT_EQ(std::u16string(info->pDocument), u"Letter");
    // Nothing has ended the job, so it still counts as spooling, and the rename does not change
    // that.
    EXPECT_EQ(info->Status, DWORD(JOB_STATUS_SPOOLING));
    EXPECT_FALSE(QvexSetJobNames(job + 1, u"a", u"b"));

    // The job stays with the machine; the handle's open job does not outlive a reset.
    QvexResetSpooler();
    DWORD written = 0;
    EXPECT_FALSE(WritePrinter(printer, block, 1, &written));
    // The same printer handle still works after the reset. Only its open job is gone, so the write
    // fails while the job's record can be read, and the next job must get an id of its own.
    ASSERT_TRUE(GetJobW(printer, job, 1, block, sizeof block, &needed));
    EXPECT_NE(StartRawJob(printer, u"next"), job);
}

// The file descriptors the process holds open.
size_t OpenFileCount() {
    // The iterator holds a descriptor on the directory while it counts, so each result includes
    // that one. Comparing two results cancels it out, which is why the tests use only differences.
    // The path exists only on systems with a Linux-style /proc.
    size_t count = 0;
    for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator("/proc/self/fd")) ++count;
    return count;
}

// The job's status as GetJobW level 1 gives it.
DWORD StatusOf(HANDLE printer, DWORD job) {
    BYTE block[512];
    DWORD needed = 0;
    // A failed query gives all bits set, which cannot be mistaken for 0, the status of an ended
    // job, or for JOB_STATUS_SPOOLING.
    return GetJobW(printer, job, 1, block, sizeof block, &needed) ? reinterpret_cast<JOB_INFO_1W*>(block)->Status
                                                                   : ~DWORD(0);
}

TEST_F(SpoolerJobs, ManyWritesLandInOrderInOneSpoolFile) {
    HANDLE printer = InstallPrinter(LineoModel::Lineo520, Brand::Vorna);
    ASSERT_NE(printer, nullptr);
    // Taken after the printer is opened and before the job starts, so a difference at the end can
    // come only from the job.
    const size_t filesBefore = OpenFileCount();
    DWORD job = StartRawJob(printer, u"many writes");
    ASSERT_NE(job, 0u);
    std::string all, spooled;
    for (int i = 0; i < 400; ++i) {
        // Pieces of every size from none to a few kilobytes, each of its own byte, and
        // now and then one larger than the job gathers before it writes.
        std::string piece(i % 150 == 75 ? size_t(300000 + i) : size_t(i * 37 % 3001), char('A' + i % 26));
        // Piece 0 is empty, and written must then change from 1 to 0. Other sizes jump about, for
        // example 100 * 37 % 3001 = 699, and pieces 75, 225 and 375 have a little over 300000
        // bytes.
        DWORD written = 1;
        ASSERT_TRUE(WritePrinter(printer, piece.data(), DWORD(piece.size()), &written)) << i;
        ASSERT_EQ(written, piece.size());
        all += piece;
        if (i == 199) {
            // Half-way the file already holds every byte written.
            ASSERT_TRUE(QvexReadJobData(job, &spooled));
            EXPECT_EQ(spooled, all);
            EXPECT_EQ(StatusOf(printer, job), DWORD(JOB_STATUS_SPOOLING));
        }
    }
    ASSERT_TRUE(EndDocPrinter(printer));
    EXPECT_EQ(OpenFileCount(), filesBefore) << "the spool file is closed with the job";
    // Comparing the whole job again also shows that the reading half-way, with the job still open,
    // did not lose, repeat or move any later bytes.
    ASSERT_TRUE(QvexReadJobData(job, &spooled));
    EXPECT_EQ(spooled, all);
    EXPECT_EQ(StatusOf(printer, job), 0u);
}

TEST_F(SpoolerJobs, AJobCancelledHalfWayStaysSpoolingWithWhatWasWritten) {
    HANDLE printer = InstallPrinter(LineoModel::Lineo520, Brand::Vorna);
    ASSERT_NE(printer, nullptr);
    // The job runs on a handle of its own, so the first one stays open to ask for the status once
    // the second is closed.
    HANDLE second = OpenPrinter(DriverName(LineoModel::Lineo520, Brand::Vorna));
    ASSERT_NE(second, nullptr);
    // Counted with both handles open. The count is expected to be the same after one of them
    // closes, which holds only because a printer handle without a job keeps no descriptor.
    const size_t filesBefore = OpenFileCount();
    DWORD job = StartRawJob(second, u"cancelled");
    ASSERT_NE(job, 0u);
    std::string first(5000, '\x11');
    DWORD written = 0;
    ASSERT_TRUE(WritePrinter(second, first.data(), DWORD(first.size()), &written));

    // The application gives up: its handle goes without EndDocPrinter.
    ASSERT_TRUE(ClosePrinter(second));
    EXPECT_EQ(OpenFileCount(), filesBefore) << "the spool file goes with the handle";
    EXPECT_FALSE(WritePrinter(second, first.data(), 1, &written));
    EXPECT_EQ(StatusOf(printer, job), DWORD(JOB_STATUS_SPOOLING)) << "never taken as a whole job";
    std::string spooled;
    ASSERT_TRUE(QvexReadJobData(job, &spooled));
    // 5000 bytes are few enough to be still waiting in the job's buffer, so closing the handle has
    // to write them out even though the job never ended.
    EXPECT_EQ(spooled, first);

    // The printer takes the next job as before.
    DWORD next = StartRawJob(printer, u"next");
    ASSERT_NE(next, 0u);
    EXPECT_NE(next, job);
    ASSERT_TRUE(WritePrinter(printer, first.data(), 10, &written));
    ASSERT_TRUE(EndDocPrinter(printer));
    ASSERT_TRUE(QvexReadJobData(next, &spooled));
    EXPECT_EQ(spooled, first.substr(0, 10));
}

TEST_F(SpoolerJobs, AFullDiskFailsTheWriteThatMeetsItAndTheWholeJob) {
    ASSERT_NE(InstallPrinter(LineoModel::Lineo520, Brand::Vorna), nullptr);
    // Rows one and two outgrow the room during writing: 200 * 4096 = 819200 bytes, or a single
    // piece of 300000, against 100000. Rows three and four write 3 * 4096 = 12288 bytes against
    // 5000, but these are only gathered at first, so each write succeeds and the shortage appears
    // when the job ends or the handle closes.
    struct {
        const char* what;
        long long room;  // bytes the disk takes once the job has started
        size_t pieces, pieceSize;
        bool endsTheJob;  // EndDocPrinter, or the handle closed with the job open
        bool aWriteFails;
    } cases[] = {
        {"the room runs out while the job is written", 100000, 200, 4096, true, true},
        {"one write larger than the room", 100000, 2, 300000, true, true},
        {"the room runs out in the job's last bytes", 5000, 3, 4096, true, false},
        {"the room runs out as the handle closes", 5000, 3, 4096, false, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        HANDLE printer = OpenPrinter(DriverName(LineoModel::Lineo520, Brand::Vorna));
        ASSERT_NE(printer, nullptr);
        const DWORD job = StartRawJob(printer, u"full disk");
        ASSERT_NE(job, 0u);
        // The limit is set after the job has started, so creating the job does not use up the room
        // and cannot fail from it.
        QvexFailFileWritesAfter(c.room);
        std::string all;
        // The number of pieces stands for "no write failed", since no index reaches it.
        size_t firstFailure = c.pieces;
        for (size_t i = 0; i < c.pieces; ++i) {
            std::string piece(c.pieceSize, char('a' + i % 26));
            DWORD written = 1;
            SetLastError(0);
            const BOOL ok = WritePrinter(printer, piece.data(), DWORD(piece.size()), &written);
            if (!ok) {
                // The minimum keeps the earliest failing index. If piece 30 fails, every later
                // index is at least 30, so a write that succeeded after it would break the
                // comparison below.
                firstFailure = std::min(firstFailure, i);
                EXPECT_EQ(written, 0u) << i;
                EXPECT_EQ(GetLastError(), DWORD(ERROR_DISK_FULL)) << i;
            }
            EXPECT_EQ(ok == FALSE, i >= firstFailure) << "after a failed write every write fails; " << i;
            // Refused pieces are added too: this is the text the job should have had, against
            // which the spool file is compared as a beginning.
            all += piece;
        }
        EXPECT_EQ(firstFailure < c.pieces, c.aWriteFails);
        SetLastError(0);
        if (c.endsTheJob) {
            EXPECT_FALSE(EndDocPrinter(printer)) << "a job with bytes missing never ends as whole";
            EXPECT_EQ(GetLastError(), DWORD(ERROR_DISK_FULL));
            // The failed end has already reported the loss and closed the job, so closing the
            // handle now succeeds. Without an end, as in the other branch, ClosePrinter is the
            // last call that can report it.
            EXPECT_TRUE(ClosePrinter(printer));
        } else {
            EXPECT_FALSE(ClosePrinter(printer));
            EXPECT_EQ(GetLastError(), DWORD(ERROR_DISK_FULL));
            DWORD written = 0;
            EXPECT_FALSE(WritePrinter(printer, all.data(), 1, &written)) << "the handle is closed all the same";
        }
        // The limit is lifted before the next case, whose job could not start properly on a full
        // disk.
        QvexFailFileWritesAfter(-1);
        HANDLE reader = OpenPrinter(DriverName(LineoModel::Lineo520, Brand::Vorna));
        EXPECT_EQ(StatusOf(reader, job), DWORD(JOB_STATUS_SPOOLING));
        std::string spooled;
        ASSERT_TRUE(QvexReadJobData(job, &spooled));
        // How many bytes reach the file is left open. The rule is that they fit in the room and
        // are an unbroken beginning of the job.
        EXPECT_LE(spooled.size(), size_t(c.room));
        EXPECT_EQ(all.compare(0, spooled.size(), spooled), 0) << "the file holds the job's first bytes";
    }
}

// The job-id counter is only where the search for a free id starts: a counter that a
// power cut took back or lost never makes a new job take the id (and so the record
// and spool file) of a job that survived.
TEST_F(SpoolerJobs, ACounterTakenBackNeverGivesASurvivingJobsId) {
    HANDLE printer = InstallPrinter(LineoModel::Lineo520, Brand::Vorna);
    ASSERT_NE(printer, nullptr);
    const std::string counter = QvexGetMachineRoot() + "/.qvex/spooler/jobs/next";
    struct {
        const char* what;
        const char* bytes;  // nullptr: the counter file is gone
    } cases[] = {
        {"taken back to the first id", "1\n"},
        {"empty", ""},
        {"not a number", "junk\n"},
        {"gone", nullptr},
    };
    // The ids are kept across the cases, two from each, so a damaged counter is tested against all
    // jobs made so far and not just the latest.
    std::vector<DWORD> ids;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // This job ends before the counter is damaged, so there is always a finished job whose id
        // could be given out again.
        const DWORD ended = StartRawJob(printer, u"kept");
        ASSERT_NE(ended, 0u);
        DWORD written = 0;
        ASSERT_TRUE(WritePrinter(printer, const_cast<char*>("kept"), 4, &written));
        ASSERT_TRUE(EndDocPrinter(printer));
        ids.push_back(ended);
        if (c.bytes == nullptr) {
            std::filesystem::remove(counter);
        } else {
            std::FILE* file = std::fopen(counter.c_str(), "wb");
            ASSERT_NE(file, nullptr);
            std::fputs(c.bytes, file);
            std::fclose(file);
        }
        const DWORD next = StartRawJob(printer, u"new");
        ASSERT_NE(next, 0u);
        // The job just ended is already in the list, so its id counts as taken as well.
        EXPECT_EQ(std::count(ids.begin(), ids.end(), next), 0) << next;
        ASSERT_TRUE(EndDocPrinter(printer));
        ids.push_back(next);
        // A reused id would replace an older job's record or data, so every earlier job is read
        // again after each new one.
        for (DWORD id : ids) {
            std::string spooled;
            ASSERT_TRUE(QvexReadJobData(id, &spooled)) << id;
            EXPECT_EQ(StatusOf(printer, id), 0u) << id;
        }
        std::string first;
        ASSERT_TRUE(QvexReadJobData(ids.front(), &first));
        // The new jobs are empty, so if one had taken over the first job's spool file, its four
        // bytes would be gone.
        EXPECT_EQ(first, "kept");
    }
}

// A job whose bytes are whole but whose ended state cannot be recorded fails its
// end, and stays spooling.
TEST_F(SpoolerJobs, AJobThatCannotBeRecordedAsEndedFailsItsEnd) {
    HANDLE printer = InstallPrinter(LineoModel::Lineo520, Brand::Vorna);
    ASSERT_NE(printer, nullptr);
    const DWORD job = StartRawJob(printer, u"end");
    ASSERT_NE(job, 0u);
    std::string bytes(300000, 'q');  // larger than the spool buffer: written at once
    DWORD written = 0;
    ASSERT_TRUE(WritePrinter(printer, bytes.data(), DWORD(bytes.size()), &written));
    // The bytes are already in the file by now, so with no room left the only write that can fail
    // is the one recording the end.
    QvexFailFileWritesAfter(0);
    SetLastError(0);
    EXPECT_FALSE(EndDocPrinter(printer));
    EXPECT_EQ(GetLastError(), DWORD(ERROR_DISK_FULL));
    QvexFailFileWritesAfter(-1);
    EXPECT_EQ(StatusOf(printer, job), DWORD(JOB_STATUS_SPOOLING));
    std::string spooled;
    ASSERT_TRUE(QvexReadJobData(job, &spooled));
    // The failed end costs the job its ended state but none of its bytes.
    EXPECT_EQ(spooled, bytes);
}

// The end answers before the disk has the record, but never before every process
// can read it: a process killed the moment its job has ended leaves the job ended
// with all its bytes, and the record of the job before it as it was.
TEST_F(SpoolerJobs, AJobEndedByAProcessKilledAtOnceStaysEndedAndWhole) {
    HANDLE printer = InstallPrinter(LineoModel::Lineo520, Brand::Vorna);
    ASSERT_NE(printer, nullptr);
    std::string bytes(70000, 'k');
    DWORD written = 0;
    const DWORD earlier = StartRawJob(printer, u"earlier");
    ASSERT_NE(earlier, 0u);
    ASSERT_TRUE(WritePrinter(printer, bytes.data(), 10, &written));
    ASSERT_TRUE(EndDocPrinter(printer));
    // The pipe gives the order the test depends on: the child sends its job id only after
    // EndDocPrinter has returned, so the parent's kill cannot come before the end.
    int pipeEnds[2];
    ASSERT_EQ(pipe(pipeEnds), 0);
    pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        DWORD job = StartRawJob(printer, u"killed");
        DWORD put = 0;
        bool ended = job != 0 && WritePrinter(printer, bytes.data(), DWORD(bytes.size()), &put) && EndDocPrinter(printer);
        // An id of 0 tells the parent that a step failed, so it gets an answer in that case too
        // instead of waiting.
        if (!ended) job = 0;
        // The child leaves through _exit, or waits to be killed, and never returns into the test
        // runner it was copied from, which would run the remaining tests a second time.
        if (write(pipeEnds[1], &job, sizeof job) != sizeof job) _exit(1);
        for (;;) pause();  // killed here, with nothing more done
    }
    // With the parent's copy of the write end closed, read returns 0 if the child dies before it
    // sends anything. Left open, it would keep the read waiting for ever.
    close(pipeEnds[1]);
    DWORD job = 0;
    ASSERT_EQ(read(pipeEnds[0], &job, sizeof job), ssize_t(sizeof job));
    close(pipeEnds[0]);
    kill(child, SIGKILL);
    int status = 0;
    // Waiting makes sure the child is really gone before its job is read, so what is found cannot
    // be the work of a process still running.
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_NE(job, 0u) << "the child's job did not end";
    EXPECT_EQ(StatusOf(printer, job), 0u);
    std::string spooled;
    ASSERT_TRUE(QvexReadJobData(job, &spooled));
    EXPECT_EQ(spooled, bytes);
    // The earlier job has only 10 bytes and the child's 70000, so a mix-up between the two records
    // or files would show at once.
    EXPECT_EQ(StatusOf(printer, earlier), 0u);
    ASSERT_TRUE(QvexReadJobData(earlier, &spooled));
    EXPECT_EQ(spooled, bytes.substr(0, 10));
    ClosePrinter(printer);
}

TEST_F(SpoolerJobs, LoadLibraryATakesAnAnsiPathOnCodePage1252) {
    ASSERT_TRUE(QvexSetAnsiCodePage(1252));
    std::u16string path = u"C:\\Program Files\\Filtr\u00E9\\F\u00FCLTER.dll";
    ASSERT_TRUE(WriteMachineFile(path, "filter"));
    QvexRegisterModule(u"F\u00FCLTER.dll", {});
    // On code page 1252 the bytes E9 and FC are the characters U+00E9 and U+00FC of the path
    // above. The escape \xFC ends before the L, which is not a hexadecimal digit.
    HMODULE module = LoadLibraryA("C:\\Program Files\\Filtr\xE9\\F\xFCLTER.dll");
    ASSERT_NE(module, nullptr);
    WCHAR loaded[MAX_PATH];
    ASSERT_GT(GetModuleFileNameW(module, loaded, MAX_PATH), 0u);
    // The module reports the wide path the file was written under, so the ANSI bytes were
    // converted with the code page set above.
    EXPECT_EQ(std::u16string(loaded), path);
    EXPECT_TRUE(FreeLibrary(module));
    EXPECT_EQ(LoadLibraryA(nullptr), nullptr);
    EXPECT_EQ(LoadLibraryA("C:\\Program Files\\missing.dll"), nullptr);
    // This error belongs to the path without a file; for the null path only the null result is
    // checked.
    EXPECT_EQ(GetLastError(), DWORD(ERROR_MOD_NOT_FOUND));
}

}  // namespace
