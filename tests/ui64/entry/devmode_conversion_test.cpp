// The spooler's conversions of settings records through the interface library: the
// size rules of each mode, the older layout, the driver's default record, and the
// setup or upgrade work that converting a record of an older version sets off.

#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <cstring>
#include <string>
#include <vector>

#include "core/settings/byte_order.h"
#include "core/settings/core_locks.h"
#include "core/settings/printer_info.h"
#include "core/settings/settings_record.h"
#include "core/store/font_lists.h"
#include "core/store/ini_files.h"
#include "platform/devmode.h"
#include "platform/files.h"
#include "platform/heap.h"
#include "platform/profile.h"
#include "platform/spooler.h"
#include "platform/system.h"
#include "tests/support/context_fixture.h"
#include "ui64/entry/devmode_conversion.h"
#include "ui64/entry/entry_bodies.h"
#include "ui64/intake/devmode_intake.h"

namespace {

// The offset counts from the start of the whole record, so it lies 137 bytes into the private part
// that begins at 220. It is not a multiple of four, which is why the tests go through ReadLe32 and
// WriteLe32 instead of a DWORD pointer.
constexpr UINT kVersionAt = 357;

// Runs each test with a context already open and keeps two things from it: the printer's name,
// because the conversion finds its printer by name and not by handle, and a copy of the context's
// settings. Tests may change record_ freely, since ctx_->settings is not touched by it.
class Conversion : public WithOpenContext<ContextTest> {
protected:
    void SetUp() override {
        WithOpenContext<ContextTest>::SetUp();
        // A failed ASSERT in the base SetUp only returns from that function, so without this test
        // the lines below would use a printer_ and ctx_ that may not be there.
        if (HasFatalFailure()) return;
        auto* info = static_cast<PRINTER_INFO_2W*>(AllocPrinterInfo(printer_, 2));
        ASSERT_NE(info, nullptr);
        // The name is copied before the block is released, because pPrinterName is reached through
        // that block.
        name_ = info->pPrinterName;
        GlobalFree(info);
        record_.assign(ctx_->settings, ctx_->settings + GetDevmodeTotalSize());
    }
    void TearDown() override {
        // Removing the font sources here rather than in the test body covers a test that an ASSERT
        // ends early. The table that test installs is a local variable and is gone by the time the
        // next test runs.
        QvexUseModelFontSources(nullptr);
        WithOpenContext<ContextTest>::TearDown();
    }
    DEVMODEW* Record() { return reinterpret_cast<DEVMODEW*>(record_.data()); }
    BOOL Convert(DEVMODEW* in, DEVMODEW* out, LONG* size, DWORD mode) {
        return ConvertDevModeBody(name_.data(), in, out, size, mode);
    }
    // Makes the per-user INI file whose presence says this user has set up the printer.
    void MakeUserIni() {
        WCHAR path[MAX_PATH] = {};
        // The third argument chooses the file: 1 asks for the one of this user. An ASSERT here
        // leaves only this helper, not the test that called it.
        ASSERT_EQ(GetIniFileNameForPrinter(path, nullptr, 1, printer_), 1);
        std::u16string folder = path;
        // The search starts at index 3 to pass over the root's backslash in a path such as
        // C:\a\b\x.ini; it then makes C:\a and C:\a\b in that order, because CreateDirectoryW
        // makes one level at a time. The last part has no backslash after it and so is not made a
        // folder. Results are ignored, as a folder that exists also reports failure; the write
        // below shows whether the path is usable.
        for (size_t at = folder.find(u'\\', 3); at != std::u16string::npos; at = folder.find(u'\\', at + 1))
            CreateDirectoryW(folder.substr(0, at).c_str(), nullptr);
        ASSERT_TRUE(WritePrivateProfileStringW(u"Setup", u"Made", u"1", path));
    }

    std::u16string name_;
    std::vector<BYTE> record_;
};

TEST_F(Conversion, SizeRulesOfEachMode) {
    // 1300 bytes hold either layout, 1204 or 1236, so the size passed in and not the real buffer
    // decides each outcome below.
    std::vector<BYTE> out(1300, 0);
    auto* output = reinterpret_cast<DEVMODEW*>(out.data());

    // One byte less than the older layout needs: 188 public bytes and 1016 private ones make 1204.
    // The failed call still writes the needed size back, so a caller can allocate and ask again.
    LONG size = 1203;
    SetLastError(0);
    EXPECT_FALSE(Convert(Record(), output, &size, kConvert351));
    EXPECT_EQ(GetLastError(), ERROR_INSUFFICIENT_BUFFER);
    EXPECT_EQ(size, 1204);

    size = 1204;
    ASSERT_TRUE(Convert(Record(), output, &size, kConvert351));
    EXPECT_EQ(size, 1204);
    EXPECT_EQ(output->dmSize, 188);
    EXPECT_EQ(output->dmSpecVersion, 0x320);
    EXPECT_EQ(output->dmDriverVersion, 0x350);
    EXPECT_EQ(output->dmDriverExtra, 1016);
    // The public part shrinks from 220 to 188 bytes, so the private part moves 32 bytes towards
    // the start.
    EXPECT_EQ(std::memcmp(out.data() + 188, record_.data() + 220, 4), 0) << "the private part follows the 188 bytes";

    // 5000 would be enough, so it is the null output that makes this a size request. The size
    // comes back as 220 + 1016 = 1236 and not as the number passed in.
    size = 5000;
    SetLastError(0);
    EXPECT_FALSE(Convert(Record(), nullptr, &size, kConvertDriverDefault));
    EXPECT_EQ(GetLastError(), ERROR_INSUFFICIENT_BUFFER);
    EXPECT_EQ(size, 1236);

    // The size is right for the current layout, which leaves the mode as the reason for the
    // failure. An unknown mode is turned down without setting an error code, so the 0 set
    // beforehand is still there.
    size = 1236;
    SetLastError(0);
    EXPECT_FALSE(Convert(Record(), output, &size, 8));
    EXPECT_EQ(GetLastError(), 0u);

    SetLastError(0);
    EXPECT_FALSE(Convert(Record(), output, nullptr, kConvert351));
    EXPECT_EQ(GetLastError(), ERROR_INVALID_PARAMETER);
    // Calls that fail must also leave this at 0, and the calls above include failures of several
    // kinds.
    EXPECT_EQ(DevmodeConversionActive, 0);
}

TEST_F(Conversion, ModeOneForAPrinterThisUserHasNotSetUpOnlyConverts) {
    // The older layout back to the current one.
    std::vector<BYTE> legacy(1204, 0);
    LONG size = 1204;
    ASSERT_TRUE(Convert(Record(), reinterpret_cast<DEVMODEW*>(legacy.data()), &size, kConvert351));
    // The output begins with a valid public part of the current layout, and only its private part
    // is wiped. The comparison after the call can then succeed only if the conversion brought
    // those 1016 bytes back from the older record.
    std::vector<BYTE> out = record_;
    std::memset(out.data() + 220, 0, 1016);
    size = 1236;
    ASSERT_TRUE(Convert(reinterpret_cast<DEVMODEW*>(legacy.data()), reinterpret_cast<DEVMODEW*>(out.data()), &size,
                        kConvertCurrent));
    EXPECT_EQ(size, 1236);
    EXPECT_EQ(std::memcmp(out.data() + 220, record_.data() + 220, 1016), 0);
    EXPECT_EQ(DevmodeConversionActive, 0);

    // One byte short in this mode gives ERROR_INVALID_PARAMETER, where kConvert351 gives
    // ERROR_INSUFFICIENT_BUFFER for the same mistake.
    size = 1235;
    SetLastError(0);
    EXPECT_FALSE(Convert(Record(), reinterpret_cast<DEVMODEW*>(out.data()), &size, kConvertCurrent));
    EXPECT_EQ(GetLastError(), ERROR_INVALID_PARAMETER);
}

TEST_F(Conversion, AnOlderMinorVersionIsUpgradedOnTheWay) {
    // With this file present the user counts as having set up the printer, unlike in the test
    // before, and the upgrade work is expected to run.
    MakeUserIni();
    const DWORD current = ReadLe32(record_.data(), kVersionAt);
    // The last two decimal digits must not be 00, or taking one away would change the hundreds as
    // well: 203 becomes 202, but 200 would become 199 and no longer be just a minor step back.
    ASSERT_GT(current % 100, 0u);
    WriteLe32(record_.data(), kVersionAt, current - 1);
    std::vector<BYTE> out(1236, 0);
    // Only the public 220 bytes are given; the private part stays zero, so the signature and the
    // version checked below must have been written by the call.
    std::memcpy(out.data(), record_.data(), 220);
    LONG size = 1236;
    ASSERT_TRUE(Convert(Record(), reinterpret_cast<DEVMODEW*>(out.data()), &size, kConvertCurrent));
    EXPECT_EQ(ReadLe32(out.data(), kVersionAt), current);
    EXPECT_EQ(std::memcmp(out.data() + 220, "QVEX", 4), 0);
    EXPECT_EQ(DevmodeConversionActive, 0);
}

// Bits are gathered with OR over all the contexts that ask for fonts. It is a global because the
// font sources are plain function pointers and cannot carry a variable of the test.
DWORD modeSeen = 0;
BYTE* RecordMode(SettingsContext* ctx, DWORD* count) {
    // The context is only looked at. A count of 0 with a null list tells the caller that the model
    // has no fonts to give.
    modeSeen |= ctx->working->modeWord;
    *count = 0;
    return nullptr;
}

TEST_F(Conversion, TheDefaultRecordOfASetUpPrinterComesFromContextsMadeForSetup) {
    // BatchInstallDone together with a stored default record makes this a printer that is set up.
    DWORD one = 1;
    ASSERT_EQ(SetPrinterDataW(printer_, u"BatchInstallDone", REG_DWORD, reinterpret_cast<BYTE*>(&one), 4),
              ERROR_SUCCESS);
    StorePrinterDefaultRecord(printer_, record_);
    // The font lists are seeded from the model by a context being built; seeing its
    // mode word there shows what the contexts of the call carry.
    const ModelFontSources watch = {RecordMode, RecordMode, RecordMode};
    QvexUseModelFontSources(&watch);
    // With the stored counts gone, a context has to seed its font lists again and so calls
    // RecordMode. The sources are installed first, and modeSeen is cleared last, so that only the
    // contexts of the call below are counted.
    DeletePrinterDataW(printer_, u"FontTableNum");
    DeletePrinterDataW(printer_, u"DeviceFontNum");
    modeSeen = 0;

    // The 0xEE filler differs from what is checked below, so no check can pass on bytes the call
    // left alone.
    std::vector<BYTE> out(1236, 0xEE);
    LONG size = 1236;
    ASSERT_TRUE(Convert(nullptr, reinterpret_cast<DEVMODEW*>(out.data()), &size, kConvertDriverDefault));
    EXPECT_EQ(size, 1236);
    const auto* output = reinterpret_cast<const DEVMODEW*>(out.data());
    EXPECT_EQ(output->dmSize, 220);
    EXPECT_EQ(output->dmDriverExtra, 1016);
    EXPECT_EQ(std::memcmp(out.data() + 220, "QVEX", 4), 0);
    EXPECT_NE(modeSeen & kModeConversionBit, 0u);
    EXPECT_EQ(DevmodeConversionActive, 0);
    // A context made after the call is an ordinary one.
    SettingsContext* later = Create(0, kModeCommandBase);
    ASSERT_NE(later, nullptr);
    EXPECT_EQ(later->working->modeWord & kModeConversionBit, 0u);
    DisposeSettingsContext(later, kReleaseDestroy);
}

TEST_F(Conversion, ALocalPrinterNotSetUpGetsItsDefaultRecordFromSetup) {
    std::vector<BYTE> out(1236, 0);
    LONG size = 1236;
    EXPECT_TRUE(Convert(nullptr, reinterpret_cast<DEVMODEW*>(out.data()), &size, kConvertDriverDefault));
    EXPECT_EQ(reinterpret_cast<const DEVMODEW*>(out.data())->dmSize, 220);
    EXPECT_EQ(DevmodeConversionActive, 0);
    // A name the spooler does not know makes the call fail, and the active mark must be cleared on
    // that way out too.
    std::u16string unknown = u"No such printer";
    EXPECT_FALSE(ConvertDevModeBody(unknown.data(), nullptr, reinterpret_cast<DEVMODEW*>(out.data()), &size,
                                    kConvertDriverDefault));
    EXPECT_EQ(DevmodeConversionActive, 0);
}

// The output tray names stored in the printer's data (Tray7 is an installed option's
// value) are the printer's configuration: asking for the default record, for a
// printer set up or not, in this process or in another, leaves every one as it was.
TEST_F(Conversion, TheDefaultRecordLeavesTheStoredTrayNamesAlone) {
    const std::u16string values[] = {u"Tray1", u"Tray2", u"Tray3", u"Tray4", u"Tray5",
                                     u"Tray6", u"Tray7", u"Tray8", u"Tray9"};
    // Each name fills a 17-byte value: "Out Tray1" is 9 characters, followed by 8 zero bytes.
    // Tray7 is written as a 4-byte number instead.
    auto storeNames = [&] {
        for (const std::u16string& value : values) {
            if (value == u"Tray7") {
                DWORD option = 1;
                SetPrinterDataW(printer_, value.c_str(), REG_BINARY, reinterpret_cast<BYTE*>(&option), 4);
                continue;
            }
            std::string name = "Out " + std::string(value.begin(), value.end());
            name.resize(17, '\0');
            SetPrinterDataW(printer_, value.c_str(), REG_BINARY, reinterpret_cast<BYTE*>(name.data()), 17);
        }
    };
    // A value that is missing counts as changed. Only the expected bytes are compared, 9 for a
    // name, so its zero padding is not looked at. The length 4 is given for Tray7 because the
    // literal holds zero bytes that would otherwise end it.
    auto namesKept = [&] {
        for (const std::u16string& value : values) {
            BYTE data[64] = {};
            DWORD type = 0, needed = 0;
            if (GetPrinterDataW(printer_, value.c_str(), &type, data, sizeof data, &needed) != ERROR_SUCCESS)
                return false;
            const std::string expected = value == u"Tray7" ? std::string("\1\0\0\0", 4)
                                                           : "Out " + std::string(value.begin(), value.end());
            if (std::memcmp(data, expected.data(), expected.size()) != 0) return false;
        }
        return true;
    };
    auto askDefault = [&] {
        std::vector<BYTE> out(1236, 0);
        LONG size = 1236;
        return Convert(nullptr, reinterpret_cast<DEVMODEW*>(out.data()), &size, kConvertDriverDefault) != FALSE;
    };
    // The printer that is not set up has to come first, since nothing here takes BatchInstallDone
    // away again once it is written.
    for (bool setUp : {false, true}) {
        SCOPED_TRACE(setUp ? "printer set up" : "printer not set up");
        if (setUp) {
            DWORD one = 1;
            SetPrinterDataW(printer_, u"BatchInstallDone", REG_DWORD, reinterpret_cast<BYTE*>(&one), 4);
            StorePrinterDefaultRecord(printer_, record_);
        }
        storeNames();
        ASSERT_TRUE(askDefault());
        EXPECT_TRUE(namesKept());

        // Storing the names again keeps damage by the first request from being reported against
        // the second.
        storeNames();
        pid_t child = fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            // The child runs the library's attach step for itself, as a new process would, before
            // it asks for the record.
            CoreProcessAttach();
            // _exit ends the child without the exit handlers and test teardown it shares with the
            // parent. Its result travels in the exit code, because a failed check in the child
            // would not reach the parent's report.
            _exit(askDefault() ? 0 : 1);
        }
        int status = 0;
        // The parent must wait here, or it would read the tray names while the child may still be
        // changing them.
        waitpid(child, &status, 0);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
        EXPECT_TRUE(namesKept()) << "after the default record of another process";
    }
}

TEST_F(Conversion, OutputIsShapedAfterTheSmallerParts) {
    std::vector<BYTE> out(1300, 0);
    auto* output = reinterpret_cast<DEVMODEW*>(out.data());
    // Without an output the answer is -1; without a record to shape it after, the whole 1236 bytes
    // are copied.
    EXPECT_EQ(CopyDevmodeForOutput(Record(), nullptr, nullptr), -1);
    ASSERT_EQ(CopyDevmodeForOutput(Record(), nullptr, output), 1);
    EXPECT_EQ(std::memcmp(out.data(), record_.data(), 1236), 0);

    std::vector<BYTE> legacy(1204, 0);
    LONG size = 1204;
    ASSERT_TRUE(Convert(Record(), reinterpret_cast<DEVMODEW*>(legacy.data()), &size, kConvert351));
    std::fill(out.begin(), out.end(), 0);
    // The older record is smaller only in its public part, 188 against 220, so that part is cut
    // while all 1016 private bytes are kept and begin at 188.
    ASSERT_EQ(CopyDevmodeForOutput(Record(), reinterpret_cast<DEVMODEW*>(legacy.data()), output), 1);
    EXPECT_EQ(output->dmSize, 188);
    EXPECT_EQ(output->dmSpecVersion, 0x320);
    EXPECT_EQ(output->dmDriverExtra, 1016);
    EXPECT_EQ(output->dmDriverVersion, Record()->dmDriverVersion) << "equal private sizes keep the record's version";
    EXPECT_EQ(std::memcmp(out.data() + 188, record_.data() + 220, 1016), 0);

    std::vector<BYTE> shortPrivate = record_;
    auto* in = reinterpret_cast<DEVMODEW*>(shortPrivate.data());
    // Only the stated size changes; the buffer behind it is still full length. The output must go
    // by dmDriverExtra, and with the smaller private part it also takes that record's driver
    // version.
    in->dmDriverExtra = 16;
    in->dmDriverVersion = 0x123;
    // Cleared first so that byte 236, the first one after 220 + 16, shows whether too much was
    // copied.
    std::fill(out.begin(), out.end(), 0);
    CopyDevmodeForOutput(Record(), in, output);
    EXPECT_EQ(output->dmSize, 220);
    EXPECT_EQ(output->dmDriverExtra, 16);
    EXPECT_EQ(output->dmDriverVersion, 0x123);
    EXPECT_EQ(out[220 + 16], 0) << "no private byte past the smaller part";
}

}  // namespace
