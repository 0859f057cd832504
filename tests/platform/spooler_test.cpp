// The spooler stand-in: printer and driver information with the two-call sizing
// protocol, printer data, installation errors, and printers that persist under
// the machine root.

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "platform/files.h"
#include "platform/handles.h"
#include "platform/machine.h"
#include "platform/security.h"
#include "platform/spooler.h"
#include "tests/support/machine_fixture.h"

namespace {

using Spooler = MachineTest;

// A null pointer becomes the text "(null)", because building a string from null is undefined. An
// absent name then shows up as a readable mismatch instead of a crash.
std::u16string Text(LPCWSTR text) {
    return text ? std::u16string(text) : std::u16string(u"(null)");
}

// Asserts that `text` lies wholly inside the block [base, base + size).
void ExpectInside(const void* text, size_t bytes, const std::vector<BYTE>& block) {
    // `bytes` counts bytes, not characters, so callers multiply by sizeof(WCHAR) and include the
    // terminator. The end may equal the block's end, since the last text may fill it exactly.
    auto at = reinterpret_cast<const BYTE*>(text);
    EXPECT_GE(at, block.data());
    EXPECT_LE(at + bytes, block.data() + block.size());
}

// Each call is made three times: with no buffer, with one byte too few and with exactly the size
// it asked for. The first two must fail and report the same size, and the third must succeed, so
// the reported size is neither too small nor padded beyond what the call accepts.
TEST_F(Spooler, InformationCallsFollowTheTwoCallSizingProtocol) {
    // The printer's name differs from its driver's name, so the checks below would notice if one
    // were returned in place of the other.
    HANDLE printer = InstallPrinter(LineoModel::Lineo520, Brand::Vorna, u"Press room");
    ASSERT_NE(printer, nullptr);
    using Call = std::function<BOOL(LPBYTE, DWORD, DWORD*)>;
    // `fixedSize` is the part that does not depend on the texts. The needed size must be strictly
    // larger, because the texts follow the structure in the same block. The driver folder has no
    // structure, so its 2 bytes stand for a lone terminator and anything larger means a path that
    // is not empty.
    struct {
        const char* what;
        Call call;
        size_t fixedSize;
    } cases[] = {
        {"printer 1", [&](LPBYTE b, DWORD s, DWORD* n) { return GetPrinterW(printer, 1, b, s, n); },
         sizeof(PRINTER_INFO_1W)},
        {"printer 2", [&](LPBYTE b, DWORD s, DWORD* n) { return GetPrinterW(printer, 2, b, s, n); },
         sizeof(PRINTER_INFO_2W)},
        {"driver 2", [&](LPBYTE b, DWORD s, DWORD* n) { return GetPrinterDriverW(printer, nullptr, 2, b, s, n); },
         sizeof(DRIVER_INFO_2W)},
        {"driver 3", [&](LPBYTE b, DWORD s, DWORD* n) { return GetPrinterDriverW(printer, nullptr, 3, b, s, n); },
         sizeof(DRIVER_INFO_3W)},
        {"driver folder",
         [&](LPBYTE b, DWORD s, DWORD* n) { return GetPrinterDriverDirectoryW(nullptr, nullptr, 1, b, s, n); }, 2},
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.what);
        DWORD needed = 0;
        // Clearing the error first means the code read after the call was set by the call and not
        // left by an earlier one.
        SetLastError(0);
        EXPECT_FALSE(c.call(nullptr, 0, &needed));
        EXPECT_EQ(GetLastError(), DWORD(ERROR_INSUFFICIENT_BUFFER));
        ASSERT_GT(needed, c.fixedSize);
        std::vector<BYTE> block(needed);
        DWORD again = 0;
        EXPECT_FALSE(c.call(block.data(), needed - 1, &again));
        EXPECT_EQ(GetLastError(), DWORD(ERROR_INSUFFICIENT_BUFFER));
        EXPECT_EQ(again, needed);
        EXPECT_TRUE(c.call(block.data(), needed, &again));
    }

    // The texts sit inside the caller's block and say what was installed.
    DWORD needed = 0;
    // This call is expected to fail, and only the size it leaves in `needed` is used. The block
    // must then stay alive as long as `info`, whose pointers lead into it.
    GetPrinterW(printer, 2, nullptr, 0, &needed);
    std::vector<BYTE> block(needed);
    ASSERT_TRUE(GetPrinterW(printer, 2, block.data(), needed, &needed));
    auto* info = reinterpret_cast<PRINTER_INFO_2W*>(block.data());
    EXPECT_EQ(info->pServerName, nullptr);
    EXPECT_EQ(Text(info->pPrinterName), u"Press room");
    EXPECT_EQ(Text(info->pDriverName), u"VORNA Lineo 520 QVEX");
    // "VORNA Lineo 520 QVEX" is 20 characters, so 21 with its terminator, or 42 bytes.
    ExpectInside(info->pDriverName, 21 * sizeof(WCHAR), block);
    // The driver's library is not registered here, so the driver gives no default
    // record and the printer keeps none (the deliverable tests hold an installed
    // printer to its driver's default).
    EXPECT_EQ(info->pDevMode, nullptr);

    // The environment is named here, where the table above passed null; the installed driver must
    // be found either way.
    GetPrinterDriverW(printer, u"Windows x64", 3, nullptr, 0, &needed);
    block.assign(needed, 0);
    ASSERT_TRUE(GetPrinterDriverW(printer, u"Windows x64", 3, block.data(), needed, &needed));
    auto* driver = reinterpret_cast<DRIVER_INFO_3W*>(block.data());
    const std::u16string folder = u"C:\\Windows\\System32\\spool\\drivers\\x64\\3\\";
    EXPECT_EQ(driver->cVersion, 3u);
    EXPECT_EQ(Text(driver->pName), u"VORNA Lineo 520 QVEX");
    EXPECT_EQ(Text(driver->pDriverPath), folder + u"QVEXGR.DLL");
    EXPECT_EQ(Text(driver->pConfigFile), folder + u"ZQ6AE130.DLL");
    EXPECT_EQ(Text(driver->pDataFile), folder + u"QVL520.QPD");
    EXPECT_EQ(Text(driver->pHelpFile), folder + u"QVEX_US.CHM");
    // The list holds several texts, each ended by a NUL, with one more NUL at the end, so it must
    // be read by length: a plain string would stop after the first file. The folder is 40
    // characters and each file name 12, which gives 2 * 40 + 24 + 1 NUL between + 2 NULs at the
    // end = 107.
    std::u16string list(driver->pDependentFiles, (folder.size() * 2 + 25 + 2));
    EXPECT_EQ(list, folder + u"ZQ00C150.dll" + u'\0' + folder + u"ZQ6AE140.DLL" + u'\0' + u'\0');
    ExpectInside(driver->pDependentFiles, list.size() * sizeof(WCHAR), block);

    // Both refusals are told apart from a buffer that is too small: an environment without this
    // driver and a level that is not offered each have an error of their own.
    EXPECT_FALSE(GetPrinterDriverW(printer, u"Windows NT x86", 3, block.data(), needed, &needed));
    EXPECT_EQ(GetLastError(), DWORD(ERROR_UNKNOWN_PRINTER_DRIVER));
    EXPECT_FALSE(GetPrinterW(printer, 4, block.data(), needed, &needed));
    EXPECT_EQ(GetLastError(), DWORD(ERROR_INVALID_LEVEL));

    // Level 1 gives the bare path with no structure in front, so the buffer can be read directly
    // as text. The folder ends at the environment, without the version subfolder "3" that the
    // driver's file paths above contain.
    WCHAR directory[MAX_PATH];
    ASSERT_TRUE(GetPrinterDriverDirectoryW(nullptr, nullptr, 1, reinterpret_cast<LPBYTE>(directory),
                                           sizeof directory, &needed));
    EXPECT_EQ(Text(directory), u"C:\\Windows\\System32\\spool\\drivers\\x64");
}

// The values are stored first and read back afterwards, so a value damaged by the storing of a
// later one would be noticed. Besides the bytes, the type must come back, and a buffer one byte
// short must still report the full size.
TEST_F(Spooler, PrinterDataKeepsEachTypeAndReportsSizes) {
    HANDLE printer = InstallPrinter(LineoModel::Lineo410, Brand::Kolvane);
    ASSERT_NE(printer, nullptr);
    // Stored in little-endian order this is 04 03 02 01, the bytes of the "Number" case below.
    // Reading that value into a DWORD must give this number again.
    const DWORD number = 0x01020304;
    // The bytes go in raw, so the texts are written out as UTF-16 with their terminators. The last
    // case combines a value of no bytes with a name that contains a comma, the character that
    // separates the fields of a record line, so the name must not be split there.
    struct {
        const char16_t* name;
        DWORD type;
        std::vector<BYTE> bytes;
    } cases[] = {
        {u"Text", REG_SZ, {'A', 0, 'b', 0, 0, 0}},
        {u"Expand", REG_EXPAND_SZ, {'%', 0, 'X', 0, '%', 0, 0, 0}},
        {u"Bytes", REG_BINARY, {0, 0xFF, 0x0A, 0x25, 0x2C}},  // NUL, LF, '%' and ',' survive the file
        {u"Number", REG_DWORD, {4, 3, 2, 1}},
        {u"List", REG_MULTI_SZ, {'a', 0, 0, 0, 'b', 0, 0, 0, 0, 0}},
        {u"Empty, with comma", REG_BINARY, {}},
    };
    for (auto& c : cases)
        ASSERT_EQ(SetPrinterDataW(printer, c.name, c.type, c.bytes.data(), DWORD(c.bytes.size())), ERROR_SUCCESS);

    for (auto& c : cases) {
        SCOPED_TRACE(std::string(c.name, c.name + std::char_traits<char16_t>::length(c.name)));
        DWORD type = 0, needed = 0;
        BYTE data[64];
        ASSERT_EQ(GetPrinterDataW(printer, c.name, &type, data, sizeof data, &needed), ERROR_SUCCESS);
        EXPECT_EQ(type, c.type);
        ASSERT_EQ(needed, c.bytes.size());
        EXPECT_EQ(std::vector<BYTE>(data, data + needed), c.bytes);
        // An empty value has no smaller buffer to try: `needed - 1` would wrap from 0 to the
        // largest DWORD.
        if (!c.bytes.empty()) {
            // Printer data reports a short buffer through its return value as ERROR_MORE_DATA,
            // unlike the information calls, which return FALSE and set ERROR_INSUFFICIENT_BUFFER.
            EXPECT_EQ(GetPrinterDataW(printer, c.name, &type, data, needed - 1, &needed), DWORD(ERROR_MORE_DATA));
            EXPECT_EQ(needed, c.bytes.size());
        }
    }

    DWORD read = 0, type = 0, needed = 0;
    // The value was stored as "Number", is read as "NUMBER" and deleted as "number": the case of a
    // name must not matter to any of the three calls.
    EXPECT_EQ(GetPrinterDataW(printer, u"NUMBER", &type, reinterpret_cast<LPBYTE>(&read), 4, &needed), ERROR_SUCCESS);
    EXPECT_EQ(read, number);
    EXPECT_EQ(DeletePrinterDataW(printer, u"number"), ERROR_SUCCESS);
    // For a missing value the answer is that it is not found, even with no buffer given, so a
    // caller asking for the size can tell a missing value from a large one.
    EXPECT_EQ(GetPrinterDataW(printer, u"Number", &type, nullptr, 0, &needed), DWORD(ERROR_FILE_NOT_FOUND));
    EXPECT_EQ(DeletePrinterDataW(printer, u"Number"), DWORD(ERROR_FILE_NOT_FOUND));
}

// A deletion looks at the printer's kept record first and answers at once for a
// value it lacks; a value another process has written since must still go.
TEST_F(Spooler, DeletionFindsAValueAnotherProcessWroteSinceTheLastLook) {
    HANDLE printer = InstallPrinter(LineoModel::Lineo520, Brand::Vorna);
    ASSERT_NE(printer, nullptr);
    // This failing deletion is part of the setup: it makes the parent look at the record while the
    // value is not there, so that what it keeps is out of date once the child has written.
    EXPECT_EQ(DeletePrinterDataW(printer, u"Later"), DWORD(ERROR_FILE_NOT_FOUND));
    pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        DWORD three = 3;
        // The child leaves through _exit so that it does not run the test program's exit handlers
        // or write out buffered output a second time. Its exit status carries the result, since a
        // failed expectation in the child would not reach the parent.
        _exit(SetPrinterDataW(printer, u"Later", REG_DWORD, reinterpret_cast<BYTE*>(&three), 4) == ERROR_SUCCESS ? 0
                                                                                                         : 1);
    }
    int status = -1;
    // Waiting for the child fixes the order: its write is complete before the parent deletes.
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_EQ(status, 0);
    EXPECT_EQ(DeletePrinterDataW(printer, u"later"), ERROR_SUCCESS);
    DWORD type = 0, needed = 0;
    EXPECT_EQ(GetPrinterDataW(printer, u"Later", &type, nullptr, 0, &needed), DWORD(ERROR_FILE_NOT_FOUND));
    EXPECT_EQ(DeletePrinterDataW(printer, u"Later"), DWORD(ERROR_FILE_NOT_FOUND));
    ClosePrinter(printer);
}

// A read hold answers the printer's values as of one look, sees another process's
// change as soon as it ends, lets the record go at a change of its own thread, and
// holds nothing for another printer, a bogus handle or inside another hold.
TEST_F(Spooler, APrinterDataReadHoldAnswersAsOfOneLookAndTheNextReadSeesChanges) {
    HANDLE printer = InstallPrinter(LineoModel::Lineo520, Brand::Vorna);
    HANDLE other = InstallPrinter(LineoModel::Lineo630, Brand::Qax, u"Other");
    ASSERT_NE(printer, nullptr);
    ASSERT_NE(other, nullptr);
    auto put = [](HANDLE to, DWORD number) {
        return SetPrinterDataW(to, u"Number", REG_DWORD, reinterpret_cast<BYTE*>(&number), 4);
    };
    // A failed read gives 0xFFFFFFFF, a number this test never stores, so a failure cannot pass
    // for a value.
    auto read = [](HANDLE from) {
        DWORD number = 0, type = 0, needed = 0;
        return GetPrinterDataW(from, u"Number", &type, reinterpret_cast<BYTE*>(&number), 4, &needed) ==
                       ERROR_SUCCESS
                   ? number
                   : 0xFFFFFFFF;
    };
    // Writes from a child process and returns only once that process has ended, so the change is
    // on disk before the next read. The lambda returns nothing because the ASSERT macros need a
    // void function; a failure in it leaves the lambda, not the test.
    auto putElsewhere = [&](HANDLE to, DWORD number) {
        pid_t child = fork();
        ASSERT_GE(child, 0);
        if (child == 0) _exit(put(to, number) == ERROR_SUCCESS ? 0 : 1);
        int status = -1;
        ASSERT_EQ(waitpid(child, &status, 0), child);
        ASSERT_EQ(status, 0);
    };
    ASSERT_EQ(put(printer, 1), ERROR_SUCCESS);
    ASSERT_EQ(put(other, 10), ERROR_SUCCESS);
    {
        const QvexPrinterDataReadHold hold(printer);
        const QvexPrinterDataReadHold inner(other);  // holds nothing while the outer lives
        EXPECT_EQ(read(printer), 1u);
        putElsewhere(printer, 2);
        putElsewhere(other, 20);
        // The other process has already stored 2, but the held record still answers 1. The second
        // printer, whose hold took no effect, shows its new 20 at once.
        EXPECT_EQ(read(printer), 1u);
        EXPECT_EQ(read(other), 20u);
        EXPECT_EQ(put(printer, 3), ERROR_SUCCESS);  // a change of this thread lets the record go
        EXPECT_EQ(read(printer), 3u);
        putElsewhere(printer, 4);
        // The hold is still in force after the thread's own change. The read that gave 3 took a
        // new look at the record, and that look is now the held one, so the other process's 4
        // stays unseen until the block ends.
        EXPECT_EQ(read(printer), 3u);
    }
    EXPECT_EQ(read(printer), 4u);
    {
        const QvexPrinterDataReadHold bogus(reinterpret_cast<HANDLE>(0x5a5a));
        const QvexPrinterDataReadHold after(other);  // the bogus one held nothing
        EXPECT_EQ(read(other), 20u);
        putElsewhere(other, 30);
        // Still 20 after 30 was written elsewhere, which shows that `after` does hold its printer.
        // Had the bogus hold counted as the outer one, this read would give 30.
        EXPECT_EQ(read(other), 20u);
        EXPECT_EQ(read(printer), 4u);
    }
    EXPECT_EQ(read(other), 30u);
    ClosePrinter(other);
    ClosePrinter(printer);
}

TEST_F(Spooler, DeniedWritesLeaveThePrinterDataAsItWas) {
    HANDLE printer = InstallPrinter(LineoModel::Lineo630, Brand::Qax);
    ASSERT_NE(printer, nullptr);
    DWORD one = 1, two = 2, read = 0, type = 0, needed = 0;
    ASSERT_EQ(SetPrinterDataW(printer, u"Value", REG_DWORD, reinterpret_cast<BYTE*>(&one), 4), ERROR_SUCCESS);

    // The switch is set by the printer's name, given here in lower case although the printer was
    // installed as "QAX Lineo 630 QVEX".
    QvexSetPrinterDataWriteDenied(u"qax lineo 630 qvex", true);
    EXPECT_EQ(SetPrinterDataW(printer, u"Value", REG_DWORD, reinterpret_cast<BYTE*>(&two), 4),
              DWORD(ERROR_ACCESS_DENIED));
    EXPECT_EQ(DeletePrinterDataW(printer, u"Value"), DWORD(ERROR_ACCESS_DENIED));
    // The right to write is checked before the value is looked up: with writes denied, even a
    // value that does not exist gives access denied and not "not found".
    EXPECT_EQ(DeletePrinterDataW(printer, u"Absent"), DWORD(ERROR_ACCESS_DENIED));
    EXPECT_EQ(GetPrinterDataW(printer, u"Value", &type, reinterpret_cast<BYTE*>(&read), 4, &needed), ERROR_SUCCESS);
    EXPECT_EQ(read, 1u);

    QvexResetPlatform();  // the switch goes with the reset; the printer stays
    // The reset closes the handles that were open, so the printer has to be opened again by name
    // before it can be used.
    ASSERT_TRUE(OpenPrinterW(u"QAX Lineo 630 QVEX", &printer, nullptr));
    EXPECT_EQ(SetPrinterDataW(printer, u"Value", REG_DWORD, reinterpret_cast<BYTE*>(&two), 4), ERROR_SUCCESS);
    ClosePrinter(printer);
}

TEST_F(Spooler, PrinterDataKeepsEveryChangeAndLosesNothingWhenAWriteFails) {
    HANDLE printer = InstallPrinter(LineoModel::Lineo520, Brand::Vorna);
    ASSERT_NE(printer, nullptr);
    // Many changes of a few values (the record is written whole again now and then),
    // deletions, a value set to what it holds, and a write cut short by a full disk.
    std::map<std::u16string, std::vector<BYTE>> expected;
    for (int round = 0; round < 12; ++round) {
        for (int n = 0; n < 8; ++n) {
            const std::u16string name = u"Value" + std::u16string(1, char16_t(u'A' + n));
            // Length and fill both depend on the round, so each write changes the value. Round 2,
            // n = 3 gives 6 bytes of 0x23; the last round gives at most 7 + 11 + 1 = 19 bytes, and
            // the largest fill, 11 * 16 + 7 = 183, still fits a byte.
            std::vector<BYTE> bytes(size_t(n + round + 1), BYTE(round * 16 + n));
            ASSERT_EQ(SetPrinterDataW(printer, name.c_str(), REG_BINARY, bytes.data(), DWORD(bytes.size())), ERROR_SUCCESS);
            expected[name] = bytes;
        }
    }
    ASSERT_EQ(DeletePrinterDataW(printer, u"valueb"), ERROR_SUCCESS);
    // The map compares names exactly, unlike the printer, so the erase needs the spelling used
    // when the value was stored. Without it the check below would expect ValueB to be there.
    expected.erase(u"ValueB");
    // Taken from the last round: 14 bytes of 0xB2. Storing them once more must succeed and leave
    // the value as it is.
    const std::vector<BYTE> same = expected[u"ValueC"];
    ASSERT_EQ(SetPrinterDataW(printer, u"ValueC", REG_BINARY, same.data(), DWORD(same.size())), ERROR_SUCCESS);
    const std::vector<BYTE> lost(64, 0xEE);
    QvexFailFileWritesAfter(20);
    // The failed write is reported as access denied, and `expected` is deliberately left alone:
    // ValueA must read back as the 12 bytes of 0xB0 from the last round, not as part of the 64 new
    // ones.
    EXPECT_EQ(SetPrinterDataW(printer, u"ValueA", REG_BINARY, lost.data(), DWORD(lost.size())), DWORD(ERROR_ACCESS_DENIED));
    QvexFailFileWritesAfter(-1);
    ClosePrinter(printer);

    // Read back from the disk as a new process would.
    QvexResetPlatform();
    ASSERT_TRUE(OpenPrinterW(u"vorna lineo 520 qvex", &printer, nullptr));
    for (int n = 0; n < 8; ++n) {
        const std::u16string name = u"Value" + std::u16string(1, char16_t(u'A' + n));
        BYTE data[64] = {};
        DWORD type = 0, needed = 0;
        const DWORD result = GetPrinterDataW(printer, name.c_str(), &type, data, sizeof data, &needed);
        // Only ValueB is missing from the map, so this branch checks that its deletion reached the
        // disk.
        if (expected.count(name) == 0) {
            EXPECT_EQ(result, DWORD(ERROR_FILE_NOT_FOUND));
            continue;
        }
        ASSERT_EQ(result, ERROR_SUCCESS);
        EXPECT_EQ(std::vector<BYTE>(data, data + needed), expected[name]);
    }
    // The printer takes changes again.
    const DWORD one = 1;
    // The write that was cut short must not leave the record in a state that blocks or swallows
    // later changes. The type changes here as well, from REG_BINARY to REG_DWORD.
    EXPECT_EQ(SetPrinterDataW(printer, u"ValueA", REG_DWORD, reinterpret_cast<const BYTE*>(&one), 4), ERROR_SUCCESS);
    ClosePrinter(printer);
}

// A reader of a printer's data finds each value by its name in any case while the
// names change under it: added, deleted, added again in other letters, and written
// by another process.
TEST_F(Spooler, PrinterDataNamesAreFoundInAnyCaseAsTheyChange) {
    HANDLE printer = InstallPrinter(LineoModel::Lineo520, Brand::Vorna);
    ASSERT_NE(printer, nullptr);
    auto put = [&](LPCWSTR name, DWORD value) {
        return SetPrinterDataW(printer, name, REG_DWORD, reinterpret_cast<const BYTE*>(&value), 4);
    };
    // Returns the value, or the error code negated, so one number tells both apart: a value is
    // never negative and a missing one gives -2. The wider type is needed because a DWORD can use
    // all 32 bits.
    auto get = [&](LPCWSTR name) -> long long {
        DWORD type = 0, needed = 0, value = 0;
        const DWORD result = GetPrinterDataW(printer, name, &type, reinterpret_cast<BYTE*>(&value), 4, &needed);
        return result == ERROR_SUCCESS ? (long long)value : -(long long)result;
    };
    for (DWORD n = 0; n < 40; ++n) {
        const std::string name = "Value" + std::to_string(n);
        ASSERT_EQ(put(std::u16string(name.begin(), name.end()).c_str(), n), ERROR_SUCCESS);
    }
    // Four changes that could upset a lookup by name: a value deleted and added again in other
    // letters, one deleted for good, and one overwritten under another spelling, which must
    // replace Value4 and not add a second entry beside it.
    ASSERT_EQ(DeletePrinterDataW(printer, u"VALUE2"), ERROR_SUCCESS);
    ASSERT_EQ(put(u"value2", 300), ERROR_SUCCESS);
    ASSERT_EQ(DeletePrinterDataW(printer, u"value0"), ERROR_SUCCESS);
    ASSERT_EQ(put(u"VALUE4", 500), ERROR_SUCCESS);
    constexpr long long kMissing = -static_cast<long long>(ERROR_FILE_NOT_FOUND);
    // The last two entries are near misses: "Value" is only the beginning of stored names, and
    // "Value40" is one past the last name written, Value39.
    const struct {
        LPCWSTR name;
        long long value;
    } expected[] = {{u"value0", kMissing}, {u"VALUE1", 1},  {u"Value2", 300},     {u"value3", 3},
                    {u"Value4", 500},      {u"VALUE31", 31}, {u"Value", kMissing}, {u"Value40", kMissing}};
    // The message gives the name's length rather than the name, because a UTF-16 text cannot be
    // streamed into the test's narrow output.
    for (const auto& e : expected) EXPECT_EQ(get(e.name), e.value) << std::u16string_view(e.name).size();

    // Another process appends a change to the record: the next read sees it.
    const std::filesystem::path folder = root_ + "/.qvex/spooler/printers";
    ASSERT_EQ(std::distance(std::filesystem::directory_iterator(folder), {}), 1);
    // Writes the record line by hand: type 4 is REG_DWORD, and the bytes 09 00 00 00 are the
    // number 9 in little-endian order. The stream is a temporary, so it is closed and the line
    // written out before the next statement reads.
    std::ofstream(std::filesystem::directory_iterator(folder)->path(), std::ios::app) << "data=4,VALUE1,09000000\n";
    EXPECT_EQ(get(u"value1"), 9);
    ClosePrinter(printer);
}

// A crash may cut the last line of a printer's data file at any byte: the cut value
// reads as absent, and the next value written goes on a line of its own, so every
// value before and after it reads back.
TEST_F(Spooler, ACutLastLineOfPrinterDataReadsAsAbsentAndLosesNothingAfterIt) {
    HANDLE printer = InstallPrinter(LineoModel::Lineo520, Brand::Vorna);
    ASSERT_NE(printer, nullptr);
    // Four distinct values, none equal to another or to the failure code of `value` below, so a
    // mixed-up line would show as a wrong number.
    const DWORD first = 0x11111111, second = 0x22222222, cut = 0x33333333, next = 0x44444444;
    auto set = [](HANDLE p, LPCWSTR name, const DWORD& value) {
        return SetPrinterDataW(p, name, REG_DWORD, reinterpret_cast<const BYTE*>(&value), sizeof value);
    };
    ASSERT_EQ(set(printer, u"First", first), ERROR_SUCCESS);
    ASSERT_EQ(set(printer, u"Second", second), ERROR_SUCCESS);
    const std::filesystem::path folder = root_ + "/.qvex/spooler/printers";
    ASSERT_EQ(std::distance(std::filesystem::directory_iterator(folder), {}), 1);
    const std::filesystem::path file = std::filesystem::directory_iterator(folder)->path();
    auto bytes = [&] {
        std::ifstream in(file, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    };
    // The file before and after storing "Cut" differs only by what that change appended, so the
    // part past the old length is exactly its line. This relies on the change being appended and
    // not causing the record to be written whole again.
    const std::string whole = bytes();
    ASSERT_EQ(set(printer, u"Cut", cut), ERROR_SUCCESS);
    const std::string line = bytes().substr(whole.size());
    ASSERT_GT(line.size(), 2u);
    ClosePrinter(printer);
    auto value = [](HANDLE p, LPCWSTR name) {
        DWORD data = 0, type = 0, needed = 0;
        const DWORD result = GetPrinterDataW(p, name, &type, reinterpret_cast<BYTE*>(&data), sizeof data, &needed);
        // An error is folded into the number: not found is error 2 and gives 0xDEAD0002, which is
        // none of the stored values.
        return result == ERROR_SUCCESS ? data : DWORD(0xDEAD0000 | result);
    };
    // Runs over each cut from one byte kept to all but the last. Zero bytes would be no cut line
    // at all, and the full length would be a complete one.
    for (size_t at = 1; at < line.size(); ++at) {
        SCOPED_TRACE(at);
        // The file is rebuilt from `whole` each time, so the "Next" value and other leavings of
        // the previous round are gone.
        std::ofstream(file, std::ios::binary | std::ios::trunc) << whole << line.substr(0, at);
        QvexResetPlatform();  // read as a new process after the crash
        ASSERT_TRUE(OpenPrinterW(u"VORNA Lineo 520 QVEX", &printer, nullptr));
        EXPECT_EQ(value(printer, u"Cut"), DWORD(0xDEAD0000 | ERROR_FILE_NOT_FOUND));
        EXPECT_EQ(set(printer, u"Next", next), ERROR_SUCCESS);
        ClosePrinter(printer);
        // The second reset makes the checks below read from disk. Without it they could be
        // answered from memory, and a "Next" line joined to the cut one would go unnoticed.
        QvexResetPlatform();
        ASSERT_TRUE(OpenPrinterW(u"VORNA Lineo 520 QVEX", &printer, nullptr));
        EXPECT_EQ(value(printer, u"First"), first);
        EXPECT_EQ(value(printer, u"Second"), second);
        EXPECT_EQ(value(printer, u"Next"), next);
        EXPECT_EQ(value(printer, u"Cut"), DWORD(0xDEAD0000 | ERROR_FILE_NOT_FOUND));
        ClosePrinter(printer);
    }
}

TEST_F(Spooler, InstalledPrinterOutlivesAPlatformReset) {
    HANDLE printer = InstallPrinter(LineoModel::Lineo520, Brand::Halvestor);
    ASSERT_NE(printer, nullptr);
    const WCHAR value[] = u"kept";
    // `sizeof value` counts the terminator too: 5 characters, 10 bytes.
    ASSERT_EQ(SetPrinterDataW(printer, u"Note", REG_SZ, reinterpret_cast<const BYTE*>(value), sizeof value),
              ERROR_SUCCESS);

    QvexResetPlatform();
    // The reset must have closed the handle that the installation returned, which is why `printer`
    // is not used or closed after this point.
    EXPECT_EQ(QvexOpenHandleCount(), 0u);
    HANDLE again = nullptr;
    ASSERT_TRUE(OpenPrinterW(u"halvestor lineo 520 qvex", &again, nullptr));
    WCHAR read[8] = {};
    DWORD type = 0, needed = 0;
    EXPECT_EQ(GetPrinterDataW(again, u"Note", &type, reinterpret_cast<BYTE*>(read), sizeof read, &needed),
              ERROR_SUCCESS);
    EXPECT_EQ(std::u16string(read), u"kept");
    EXPECT_TRUE(ClosePrinter(again));
}

TEST_F(Spooler, InstallationRefusesWhatWindowsRefuses) {
    HANDLE printer = nullptr;
    EXPECT_FALSE(OpenPrinterW(u"Nobody's printer", &printer, nullptr));
    EXPECT_EQ(GetLastError(), DWORD(ERROR_INVALID_PRINTER_NAME));

    // A driver whose files are not in the driver folder is not installed.
    EXPECT_FALSE(AddLineoDriver(LineoModel::Lineo410, Brand::Pelto));
    EXPECT_EQ(GetLastError(), DWORD(ERROR_FILE_NOT_FOUND));

    ASSERT_NE(InstallPrinter(LineoModel::Lineo410, Brand::Pelto), nullptr);
    // Without a name of its own the printer was installed under its driver's name, so adding one
    // with this name meets the existing printer. The strings are kept as modifiable variables
    // because the structure takes pointers to writable text, and they must outlive the calls.
    std::u16string name = u"PELTO Lineo 410 QVEX", driver = u"PELTO Lineo 410 QVEX";
    std::u16string otherDriver = u"BOSKET Lineo 410 QVEX", server = u"\\\\printhost";
    PRINTER_INFO_2W info{};
    info.pPrinterName = name.data();
    info.pDriverName = driver.data();
    EXPECT_EQ(AddPrinterW(nullptr, 2, reinterpret_cast<LPBYTE>(&info)), nullptr);
    EXPECT_EQ(GetLastError(), DWORD(ERROR_PRINTER_ALREADY_EXISTS));

    std::u16string remote = u"\\\\printhost\\Floor 2";
    // The name is new this time, so the refusal can only come from the driver: it is of the same
    // model but of a brand that is not installed.
    info.pPrinterName = remote.data();
    info.pDriverName = otherDriver.data();
    EXPECT_EQ(AddPrinterW(nullptr, 2, reinterpret_cast<LPBYTE>(&info)), nullptr);
    EXPECT_EQ(GetLastError(), DWORD(ERROR_UNKNOWN_PRINTER_DRIVER));

    // A printer of another server reports its server; a settings record given at
    // installation comes back whole (public part and driver extra).
    std::vector<BYTE> devMode(220 + 16, 0x5A);
    // A settings record states its own length in two 16-bit fields, the public size at byte 68 and
    // the driver's private size at byte 70. They must add up to the buffer, here 220 + 16 = 236,
    // and are written over the fill pattern.
    WORD publicSize = 220, extra = 16;
    std::memcpy(devMode.data() + 68, &publicSize, 2);
    std::memcpy(devMode.data() + 70, &extra, 2);
    info.pDriverName = driver.data();
    info.pServerName = server.data();
    info.pDevMode = reinterpret_cast<LPDEVMODEW>(devMode.data());
    HANDLE added = AddPrinterW(nullptr, 2, reinterpret_cast<LPBYTE>(&info));
    ASSERT_NE(added, nullptr);
    DWORD needed = 0;
    GetPrinterW(added, 2, nullptr, 0, &needed);
    std::vector<BYTE> block(needed);
    ASSERT_TRUE(GetPrinterW(added, 2, block.data(), needed, &needed));
    auto* read = reinterpret_cast<PRINTER_INFO_2W*>(block.data());
    EXPECT_EQ(Text(read->pServerName), server);
    ASSERT_NE(read->pDevMode, nullptr);
    // The record follows texts of varying length in the block, so it has to be placed on an 8-byte
    // boundary for a caller to read it as a structure.
    EXPECT_EQ(reinterpret_cast<uintptr_t>(read->pDevMode) % 8, 0u);
    ExpectInside(read->pDevMode, devMode.size(), block);
    EXPECT_EQ(std::memcmp(read->pDevMode, devMode.data(), devMode.size()), 0);

    EXPECT_TRUE(DeletePrinter(added));
    // Deleting the printer does not close the handle. Calls through it now fail as for an unknown
    // printer, yet it still has to be closed, and that close succeeds.
    EXPECT_FALSE(GetPrinterW(added, 2, block.data(), needed, &needed));
    EXPECT_EQ(GetLastError(), DWORD(ERROR_INVALID_PRINTER_NAME));
    EXPECT_TRUE(ClosePrinter(added));
    EXPECT_FALSE(OpenPrinterW(remote.c_str(), &printer, nullptr));
}

// A settings record of `extra` private bytes filled with `fill`.
std::vector<BYTE> SettingsRecord(BYTE fill, WORD extra = 16) {
    // The buffer always matches the two size fields written below: 16 private bytes give 236 in
    // all, 1016 give 1236. Different fills let a test tell one stored record from another.
    std::vector<BYTE> record(220 + extra, fill);
    const WORD publicSize = 220;
    std::memcpy(record.data() + 68, &publicSize, 2);
    std::memcpy(record.data() + 70, &extra, 2);
    return record;
}

// A handle of `name` with the rights to change the printer.
HANDLE OpenToAdminister(const char16_t* name) {
    PRINTER_DEFAULTSW defaults{nullptr, nullptr, PRINTER_ALL_ACCESS};
    HANDLE printer = nullptr;
    // An EXPECT and not an ASSERT, since the function returns a value. The caller owns the handle
    // and closes it.
    EXPECT_TRUE(OpenPrinterW(name, &printer, &defaults));
    return printer;
}

// The printer's level-2 information as GetPrinterW gives it.
std::vector<BYTE> PrinterInfo2(HANDLE printer) {
    DWORD needed = 0;
    GetPrinterW(printer, 2, nullptr, 0, &needed);
    // The structure at the front of the block holds pointers into the same block. They stay valid
    // when the vector is returned or moved, because its memory does not change place, but a copy
    // would still point into the original.
    std::vector<BYTE> block(needed);
    EXPECT_TRUE(GetPrinterW(printer, 2, block.data(), needed, &needed));
    return block;
}

TEST_F(Spooler, SetPrinterStoresTheInformationAndTheDefaultRecordButNotThePrinterData) {
    ASSERT_NE(InstallPrinter(LineoModel::Lineo520, Brand::Vorna, u"Press room"), nullptr);
    // A second handle is opened because the one from the installation carries only the right to
    // use the printer, and SetPrinterW refuses it.
    HANDLE printer = OpenToAdminister(u"Press room");
    const DWORD kept = 7;
    ASSERT_EQ(SetPrinterDataW(printer, u"Kept", REG_DWORD, reinterpret_cast<const BYTE*>(&kept), 4), ERROR_SUCCESS);

    // Level 2: the whole information, the record included, as GetPrinterW gave it.
    std::vector<BYTE> block = PrinterInfo2(printer);
    // The information is edited in place and handed back whole, so members that are not touched
    // keep their present values. The new pointers lead outside the block, so `comment` and `first`
    // must live until the call returns.
    auto* info = reinterpret_cast<PRINTER_INFO_2W*>(block.data());
    std::u16string comment = u"second floor";
    std::vector<BYTE> first = SettingsRecord(0x11);
    info->pComment = comment.data();
    info->Attributes = PRINTER_ATTRIBUTE_ENABLE_BIDI;
    info->pDevMode = reinterpret_cast<LPDEVMODEW>(first.data());
    ASSERT_TRUE(SetPrinterW(printer, 2, block.data(), 0));
    std::vector<BYTE> read = PrinterInfo2(printer);
    auto* after = reinterpret_cast<PRINTER_INFO_2W*>(read.data());
    EXPECT_EQ(Text(after->pComment), comment);
    EXPECT_EQ(Text(after->pPrinterName), u"Press room");
    EXPECT_EQ(after->Attributes, DWORD(PRINTER_ATTRIBUTE_ENABLE_BIDI));
    ASSERT_NE(after->pDevMode, nullptr);
    EXPECT_EQ(std::memcmp(after->pDevMode, first.data(), first.size()), 0);

    // Level 8: the record alone; level 2 without a record keeps the stored one.
    std::vector<BYTE> second = SettingsRecord(0x22, 1016);
    PRINTER_INFO_8W global{reinterpret_cast<LPDEVMODEW>(second.data())};
    ASSERT_TRUE(SetPrinterW(printer, 8, reinterpret_cast<LPBYTE>(&global), 0));
    block = PrinterInfo2(printer);
    // `info` is taken again because assigning a new vector to `block` releases the memory it
    // pointed into.
    info = reinterpret_cast<PRINTER_INFO_2W*>(block.data());
    EXPECT_EQ(Text(info->pComment), comment);
    ASSERT_NE(info->pDevMode, nullptr);
    EXPECT_EQ(std::memcmp(info->pDevMode, second.data(), second.size()), 0);
    // At level 2 a null record means "leave it alone", not "remove it", so the record stored
    // through level 8 must still be there.
    info->pDevMode = nullptr;
    ASSERT_TRUE(SetPrinterW(printer, 2, block.data(), 0));
    read = PrinterInfo2(printer);
    after = reinterpret_cast<PRINTER_INFO_2W*>(read.data());
    ASSERT_NE(after->pDevMode, nullptr);
    EXPECT_EQ(std::memcmp(after->pDevMode, second.data(), second.size()), 0);

    DWORD value = 0, type = 0, needed = 0;
    // Printer data is kept apart from the information: neither the level 2 nor the level 8 changes
    // may drop it.
    EXPECT_EQ(GetPrinterDataW(printer, u"Kept", &type, reinterpret_cast<BYTE*>(&value), 4, &needed), ERROR_SUCCESS);
    EXPECT_EQ(value, kept);
    PRINTER_INFO_7W publish{nullptr, 2};
    EXPECT_TRUE(SetPrinterW(printer, 7, reinterpret_cast<LPBYTE>(&publish), 0));
    std::u16string guid = u"{0A1B}";
    PRINTER_INFO_7W withGuid{guid.data(), 1};
    EXPECT_TRUE(SetPrinterW(printer, 7, reinterpret_cast<LPBYTE>(&withGuid), 0));
    const std::vector<QvexDirectoryUpdate> updates = QvexDirectoryUpdates();
    // Level 7 changes are noted in a list in the order they were made, each with the printer's
    // name and the action it was given.
    ASSERT_EQ(updates.size(), 2u);
    EXPECT_EQ(updates[0].printer, u"Press room");
    EXPECT_EQ(updates[0].objectGuid, u"");
    EXPECT_EQ(updates[0].action, 2u);
    EXPECT_EQ(updates[1].objectGuid, guid);
    EXPECT_EQ(updates[1].action, 1u);
    EXPECT_TRUE(ClosePrinter(printer));
}

TEST_F(Spooler, SetPrinterRefusesWhatWindowsRefuses) {
    HANDLE user = InstallPrinter(LineoModel::Lineo410, Brand::Pelto);
    ASSERT_NE(user, nullptr);
    HANDLE printer = OpenToAdminister(u"PELTO Lineo 410 QVEX");
    std::vector<BYTE> block = PrinterInfo2(printer);
    auto* info = reinterpret_cast<PRINTER_INFO_2W*>(block.data());
    std::vector<BYTE> record = SettingsRecord(0x33);
    PRINTER_INFO_8W global{reinterpret_cast<LPDEVMODEW>(record.data())};
    std::u16string otherName = u"Renamed", otherDriver = u"BOSKET Lineo 410 QVEX";
    std::vector<BYTE> tooShort = SettingsRecord(0x44, 0);
    // The size was 220, bytes DC 00, so replacing the low byte alone makes it 40. The two size
    // fields end at byte 72, and a record that claims to be shorter than that cannot contain them.
    tooShort[68] = 40;  // a size below the size words themselves

    // Each case differs from a valid call in one point, so the expected error can come only from
    // that point. The lambdas refer to the local records and must run before these go out of
    // scope.
    struct {
        const char* what;
        std::function<BOOL()> call;
        DWORD error;
    } cases[] = {
        {"use rights only", [&] { return SetPrinterW(user, 8, reinterpret_cast<LPBYTE>(&global), 0); },
         ERROR_ACCESS_DENIED},
        {"level 3", [&] { return SetPrinterW(printer, 3, block.data(), 0); }, ERROR_INVALID_LEVEL},
        {"a command", [&] { return SetPrinterW(printer, 2, block.data(), 1); }, ERROR_INVALID_PARAMETER},
        {"no record", [&] { return SetPrinterW(printer, 2, nullptr, 0); }, ERROR_INVALID_PARAMETER},
        {"another name",
         [&] {
             // A copy is changed, so `info` stays as read and the other cases and the final
             // comparison still see the original. Its pointers go on leading into `block`.
             PRINTER_INFO_2W renamed = *info;
             renamed.pPrinterName = otherName.data();
             return SetPrinterW(printer, 2, reinterpret_cast<LPBYTE>(&renamed), 0);
         },
         ERROR_INVALID_PRINTER_NAME},
        {"unknown driver",
         [&] {
             PRINTER_INFO_2W changed = *info;
             changed.pDriverName = otherDriver.data();
             return SetPrinterW(printer, 2, reinterpret_cast<LPBYTE>(&changed), 0);
         },
         ERROR_UNKNOWN_PRINTER_DRIVER},
        {"short settings record",
         [&] {
             PRINTER_INFO_8W shortRecord{reinterpret_cast<LPDEVMODEW>(tooShort.data())};
             return SetPrinterW(printer, 8, reinterpret_cast<LPBYTE>(&shortRecord), 0);
         },
         ERROR_INVALID_PARAMETER},
    };
    for (auto& c : cases) {
        SetLastError(0);
        EXPECT_FALSE(c.call()) << c.what;
        EXPECT_EQ(GetLastError(), c.error) << c.what;
    }
    // Nothing refused was stored.
    std::vector<BYTE> read = PrinterInfo2(printer);
    auto* after = reinterpret_cast<PRINTER_INFO_2W*>(read.data());
    EXPECT_EQ(Text(after->pDriverName), u"PELTO Lineo 410 QVEX");
    // Whether a record is present must be the same as before: the refused record of level 8 must
    // not have become the printer's default.
    EXPECT_EQ(after->pDevMode == nullptr, info->pDevMode == nullptr);
    EXPECT_TRUE(ClosePrinter(printer));
}

TEST_F(Spooler, FullAccessIsForAdministratorsAndUsingThePrinterForEveryone) {
    ASSERT_NE(InstallPrinter(LineoModel::Lineo520, Brand::Vorna, u"Press room"), nullptr);
    PRINTER_DEFAULTSW full{nullptr, nullptr, PRINTER_ALL_ACCESS};
    PRINTER_DEFAULTSW administer{nullptr, nullptr, PRINTER_ACCESS_ADMINISTER};
    PRINTER_DEFAULTSW use{nullptr, nullptr, PRINTER_ACCESS_USE};
    // Only a user who is not an administrator and asks for full or administering access is turned
    // away. Asking for nothing in particular opens the printer for both identities.
    struct {
        bool administrator;
        const PRINTER_DEFAULTSW* defaults;
        bool opens;
    } cases[] = {
        {false, &full, false}, {false, &administer, false}, {false, &use, true}, {false, nullptr, true},
        {true, &full, true},   {true, &administer, true},   {true, &use, true},  {true, nullptr, true},
    };
    for (const auto& c : cases) {
        QvexSetIdentity(c.administrator, u"clerk");
        SetLastError(ERROR_SUCCESS);
        // Starts as a value that is not null, so the check below proves that a refused open sets
        // the handle to null and does not merely leave it alone.
        HANDLE printer = reinterpret_cast<HANDLE>(1);
        BOOL opened = OpenPrinterW(u"Press room", &printer, c.defaults);
        std::string what = std::string(c.administrator ? "administrator" : "user") + " asking " +
                           (c.defaults ? std::to_string(c.defaults->DesiredAccess) : "no defaults");
        EXPECT_EQ(opened != FALSE, c.opens) << what;
        if (opened) {
            ClosePrinter(printer);
        } else {
            EXPECT_EQ(printer, nullptr) << what;
            EXPECT_EQ(GetLastError(), DWORD(ERROR_ACCESS_DENIED)) << what;
        }
    }
}

// The one printer record of the machine root's spooler folder.
std::filesystem::path OnlyPrinterFile(const std::string& root) {
    const std::filesystem::path folder = root + "/.qvex/spooler/printers";
    // Counting uses up its iterator, so the next line makes a new one. The file's name is not
    // assumed; with exactly one file in the folder, the first entry is the printer's.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(folder), {}), 1);
    return std::filesystem::directory_iterator(folder)->path();
}

std::string FileText(const std::filesystem::path& file) {
    // Binary mode keeps the bytes and line ends as stored, so positions found in the text match
    // the file.
    std::ifstream in(file, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// A record's damaged lines count for nothing: a default settings record shorter or
// longer than its size fields say is not handed out (a caller reads it by those
// sizes), and a value whose bytes are not whole hex leaves the line before it.
TEST_F(Spooler, DamagedRecordLinesReadAsAbsent) {
    HANDLE printer = InstallPrinter(LineoModel::Lineo520, Brand::Vorna);
    ASSERT_NE(printer, nullptr);
    const DWORD kept = 0x01020304;
    ASSERT_EQ(SetPrinterDataW(printer, u"Kept", REG_DWORD, reinterpret_cast<const BYTE*>(&kept), 4), ERROR_SUCCESS);
    ClosePrinter(printer);
    const std::filesystem::path file = OnlyPrinterFile(root_);
    const std::string text = FileText(file);
    // `at` is the first character of the devmode line, just past the line feed before it, and
    // `end` is its own line feed. Each case replaces what lies between them, so the record must
    // already have such a line.
    const size_t at = text.find("\ndevmode=") + 1, end = text.find('\n', at);
    std::string record = "devmode=";
    std::string hex;
    // 220 public and 16 private bytes, its size fields at 68 and 70.
    for (int i = 0; i < 236; ++i) hex += i == 68 ? "dc" : i == 69 ? "00" : i == 70 ? "10" : i == 71 ? "00" : "5a";
    // The whole record is 236 bytes, or 472 digits. The variants have 235 bytes, 237, 100, then
    // 70, which stops just before the second size field, then 473 digits, and 472 whose last pair
    // is not hex. The last two cases leave the settings alone and append a second, damaged line
    // for "Kept", which must not replace the good one.
    struct {
        const char* what;
        std::string devmode, extra;
        bool handedOut;
    } cases[] = {
        {"whole", hex, "", true},
        {"a byte short", hex.substr(0, hex.size() - 2), "", false},
        {"a byte long", hex + "00", "", false},
        {"cut to 100 bytes", hex.substr(0, 200), "", false},
        {"cut before its sizes", hex.substr(0, 140), "", false},
        {"an odd digit", hex + "0", "", false},
        {"not hex", hex.substr(0, 470) + "zz", "", false},
        {"a value's bytes cut to an odd digit", hex, "data=4,Kept,0900000\n", true},
        {"a value's bytes not hex", hex, "data=4,Kept,090000xx\n", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        std::ofstream(file, std::ios::binary | std::ios::trunc)
            << text.substr(0, at) << "devmode=" << c.devmode << text.substr(end) << c.extra;
        // The file was changed behind the platform's back, so it is reset to make the open below
        // read the record afresh.
        QvexResetPlatform();
        ASSERT_TRUE(OpenPrinterW(u"VORNA Lineo 520 QVEX", &printer, nullptr));
        DWORD needed = 0;
        GetPrinterW(printer, 2, nullptr, 0, &needed);
        std::vector<BYTE> block(needed);
        ASSERT_TRUE(GetPrinterW(printer, 2, block.data(), needed, &needed));
        const auto* info = reinterpret_cast<const PRINTER_INFO_2W*>(block.data());
        EXPECT_EQ(info->pDevMode != nullptr, c.handedOut);
        if (info->pDevMode != nullptr) ExpectInside(info->pDevMode, 236, block);
        DWORD value = 0, type = 0;
        // Checked in each case, so a damaged settings line must not spoil the lines around it, and
        // a damaged later line must not override the value 0x01020304 stored earlier.
        EXPECT_EQ(GetPrinterDataW(printer, u"Kept", &type, reinterpret_cast<BYTE*>(&value), 4, &needed), ERROR_SUCCESS);
        EXPECT_EQ(value, kept);
        ClosePrinter(printer);
    }
}

// A record whose values were set and deleted many times over reads in time with its
// lines: 10,000 values set and then deleted, first to last, leave one value to read.
TEST_F(Spooler, ARecordOfManyDeletionsReadsInTimeWithItsLines) {
    HANDLE printer = InstallPrinter(LineoModel::Lineo520, Brand::Vorna);
    ASSERT_NE(printer, nullptr);
    ClosePrinter(printer);
    const std::filesystem::path file = OnlyPrinterFile(root_);
    std::string lines = FileText(file);
    constexpr int kValues = 10000;
    // The lines are written straight into the file, because going through the spooler could write
    // the record whole again and drop the deleted values before they are read.
    for (int i = 0; i < kValues; ++i) lines += "data=3,Value" + std::to_string(i) + ",01020304\n";
    // Type 4 with the bytes 2A 00 00 00 is the number 42. The line stands between the values and
    // their deletions, so it must survive the removal of all the entries before it.
    lines += "data=4,Left,2a000000\n";
    // The deletions name the values in lower case and take the oldest first. In a plain list that
    // would mean moving all later entries each time, about 50 million moves for 10,000 values.
    for (int i = 0; i < kValues; ++i) lines += "deletedata=value" + std::to_string(i) + "\n";
    std::ofstream(file, std::ios::binary | std::ios::trunc) << lines;
    QvexResetPlatform();
    ASSERT_TRUE(OpenPrinterW(u"VORNA Lineo 520 QVEX", &printer, nullptr));
    DWORD value = 0, type = 0, needed = 0;
    EXPECT_EQ(GetPrinterDataW(printer, u"left", &type, reinterpret_cast<BYTE*>(&value), 4, &needed), ERROR_SUCCESS);
    EXPECT_EQ(value, 42u);
    EXPECT_EQ(GetPrinterDataW(printer, u"Value9999", &type, reinterpret_cast<BYTE*>(&value), 4, &needed),
              DWORD(ERROR_FILE_NOT_FOUND));
    // A value set again after its deletion is there once more.
    const DWORD again = 7;
    // The order of lines decides: a value line that follows the deletion of the same name counts
    // again, and is found in any case.
    ASSERT_EQ(SetPrinterDataW(printer, u"Value5", REG_DWORD, reinterpret_cast<const BYTE*>(&again), 4), ERROR_SUCCESS);
    EXPECT_EQ(GetPrinterDataW(printer, u"VALUE5", &type, reinterpret_cast<BYTE*>(&value), 4, &needed), ERROR_SUCCESS);
    EXPECT_EQ(value, again);
    ClosePrinter(printer);
}

}  // namespace
