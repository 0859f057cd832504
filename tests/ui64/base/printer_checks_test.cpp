// The printer and platform tests of the interface library's bodies, the N-up table
// and the settings bytes read from a record.

#include <gtest/gtest.h>

#include <vector>

#include "core/settings/build_switches.h"
#include "core/settings/field_access.h"
#include "core/settings/printer_info.h"
#include "core/settings/setting_id_names.h"
#include "platform/heap.h"
#include "platform/spooler.h"
#include "platform/system.h"
#include "tests/support/context_fixture.h"
#include "ui64/base/accessors.h"
#include "ui64/base/entry_switches.h"
#include "ui64/base/printer_checks.h"
#include "ui64/install/printer_rename.h"

namespace {

using PrinterChecks = WithOpenContext<ContextTest>;

// Adds a printer of another server with the installed printer's driver.
void AddServerPrinter(const std::u16string& name) {
    // The structure takes pointers to writable text, so the strings are named locals that stay
    // alive until AddPrinterW has returned.
    std::u16string server = u"\\\\server", port = u"LPT1:", processor = u"winprint", datatype = u"RAW";
    std::u16string driver = DriverName(LineoModel::Lineo520, Brand::Vorna), printer = name;
    PRINTER_INFO_2W info{};
    info.pServerName = server.data();
    info.pPrinterName = printer.data();
    info.pPortName = port.data();
    info.pDriverName = driver.data();
    info.pPrintProcessor = processor.data();
    info.pDatatype = datatype.data();
    HANDLE added = AddPrinterW(nullptr, 2, reinterpret_cast<LPBYTE>(&info));
    ASSERT_NE(added, nullptr);
    // Closing gives back only the handle; the printer stays installed, and the test looks it up by
    // name afterwards.
    ClosePrinter(added);
}

TEST_F(PrinterChecks, RemotePrinterNamesAreThoseWithAServer) {
    AddServerPrinter(u"Far");
    // Only a printer that exists and has a server counts as remote. An unknown name and a null one
    // both answer 0 and do not fail.
    struct {
        const char16_t* name;
        int remote;
    } cases[] = {{u"Far", 1}, {u"VORNA Lineo 520 QVEX", 0}, {u"No such printer", 0}, {nullptr, 0}};
    for (const auto& c : cases) EXPECT_EQ(IsRemotePrinterName(c.name), c.remote);
    EXPECT_TRUE(IsLocalPrinter(printer_));
    // A null handle is treated as a local printer.
    EXPECT_TRUE(IsLocalPrinter(nullptr));
}

TEST_F(PrinterChecks, RenameIsSeenOnlyForALocalPrinterWithAnotherStoredName) {
    auto* info = static_cast<PRINTER_INFO_2W*>(AllocPrinterInfo(printer_, 2));
    ASSERT_NE(info, nullptr);
    EXPECT_TRUE(WasPrinterRenamed(printer_, info));  // no stored name
    // The stored name differs from the printer's only in letter case, which does not count as a
    // rename.
    std::u16string same = u"vorna LINEO 520 qvex";
    SetPrinterDataW(printer_, u"QVEXPrinterName", REG_SZ, reinterpret_cast<const BYTE*>(same.c_str()),
                    static_cast<DWORD>((same.size() + 1) * 2));
    EXPECT_FALSE(WasPrinterRenamed(printer_, info));
    // A stored name filling the whole buffer without a terminator is compared as it
    // stands and never read past.
    std::vector<char16_t> full(261, u'x');
    SetPrinterDataW(printer_, u"QVEXPrinterName", REG_BINARY, reinterpret_cast<const BYTE*>(full.data()), 522);
    EXPECT_TRUE(WasPrinterRenamed(printer_, info));
    std::u16string client = u"PC7";
    // The 8 bytes are the three characters of "PC7" and a terminator. The stored name still
    // differs, so it is the client name alone that turns the answer to false.
    SetPrinterDataW(printer_, u"ClientName", REG_SZ, reinterpret_cast<const BYTE*>(client.c_str()), 8);
    EXPECT_FALSE(WasPrinterRenamed(printer_, info));
    std::u16string server = u"\\\\server";
    info->pServerName = server.data();
    EXPECT_FALSE(WasPrinterRenamed(printer_, info));
    EXPECT_FALSE(WasPrinterRenamed(printer_, nullptr));
    // Frees the block from AllocPrinterInfo. The server name set above points into a local string,
    // which is not part of that block.
    GlobalFree(info);
}

TEST_F(PrinterChecks, WindowsVersionTests) {
    // The rows sit on both sides of the limits: 5.0 with service pack 3 is before, pack 4 is
    // exact, 5.1 matches neither although its major number is also 5, and only 10 is above 5.
    struct {
        DWORD major, minor;
        WORD servicePack;
        bool before4, exactly4, above5;
    } cases[] = {{5, 0, 3, true, false, false},
                 {5, 0, 4, false, true, false},
                 {5, 1, 2, false, false, false},
                 {10, 0, 0, false, false, true}};
    for (const auto& c : cases) {
        OSVERSIONINFOEXW version{};
        version.dwOSVersionInfoSize = sizeof(version);
        version.dwMajorVersion = c.major;
        version.dwMinorVersion = c.minor;
        version.wServicePackMajor = c.servicePack;
        // The version set here replaces the one the platform layer reports, so each row overrides
        // the row before.
        QvexSetVersion(version);
        EXPECT_EQ(IsWin2000BeforeSp4(), c.before4) << c.major << "." << c.minor << " sp" << c.servicePack;
        EXPECT_EQ(IsWin2000Sp4(), c.exactly4) << c.major << "." << c.minor << " sp" << c.servicePack;
        EXPECT_EQ(IsOsMajorAbove5(), c.above5) << c.major;
    }
    // The last version set was 10, which would answer true, so false here shows that a failed
    // query is taken as not above 5.
    QvexFailVersionQuery(true);
    EXPECT_FALSE(IsOsMajorAbove5());
    // The failure switch lives outside the fixture's context, so it is turned off again before the
    // test ends.
    QvexFailVersionQuery(false);
}

TEST_F(PrinterChecks, AdminChangeAndByteBits) {
    // The 9 shows that a missing value leaves the caller's number alone, while a stored one is
    // copied out.
    DWORD value = 9;
    EXPECT_FALSE(IsAdminChangeSet(printer_, &value));
    EXPECT_EQ(value, 9u);
    DWORD one = 1;
    SetPrinterDataW(printer_, u"AdminChange", REG_DWORD, reinterpret_cast<const BYTE*>(&one), 4);
    EXPECT_TRUE(IsAdminChangeSet(printer_, &value));
    EXPECT_EQ(value, 1u);
    // 0x180 has bits 7 and 8 set, but only the low byte, 0x80, is tested: bit 7 gives 1 and bit 8
    // gives 0.
    EXPECT_EQ(TestByteBit(0x180, 7), 1);
    EXPECT_EQ(TestByteBit(0x180, 8), 0);
    EXPECT_EQ(TestByteBit(0x04, 2), 1);
}

TEST_F(PrinterChecks, BuildSwitchesOfTheEntryBodies) {
    EXPECT_EQ(IsCommonBlockEnabled(), 1);
    EXPECT_EQ(IsUserCodeDllEnabled(), 0);
    EXPECT_EQ(IsBuildSwitchOn(kSwitchServerPresetSync), 1);
    EXPECT_EQ(IsBuildSwitchOn(kSwitchUiPlugin), 0);
    EXPECT_EQ(IsBuildSwitchOn(kSwitchStartDocPopups), 1);
    // The flags word is masked so that only the card authentication bit matters and other flags
    // may be on.
    EXPECT_EQ(GetSystemFlagsWord() & kFlagCardAuthentication, 0u);
    // The features are asked for without a context, so a null one must be accepted for numbers 0
    // to 5.
    for (int feature = 0; feature <= 5; ++feature) EXPECT_EQ(IsFeatureCompiledIn(nullptr, feature), 1) << feature;
}

TEST_F(PrinterChecks, RecordBytesAndTables) {
    int count = 0;
    const NupRow* nup = GetNupTable(&count);
    // The count is checked first because the row at index 4 exists only if the table has five
    // rows.
    ASSERT_EQ(count, 5);
    EXPECT_EQ(nup[4].kind, 4u);
    EXPECT_EQ(nup[4].pagesPerSheet, 16u);
    // The two machine type fields share one byte as separate bits, 1 and 2, so with both set the
    // read below gives 3.
    SetFieldValue(ctx_, kId_qdmMachineTypeColor, 1);
    SetFieldValue(ctx_, kId_qdmMachineTypeFeed, 1);
    SetFieldValue(ctx_, kId_qdmNUPPOSTKind, 3);
    // The record readers take the settings bytes as a DEVMODEW, so the values set through the
    // fields can be read back from the same memory without a copy.
    const auto* record = reinterpret_cast<const DEVMODEW*>(ctx_->settings);
    EXPECT_EQ(GetDmMachineTypeBits(record), 3);
    EXPECT_EQ(GetDmNupPostKind(record), 3);
    // The public DEVMODEW is 220 bytes long, and the driver's private part begins right after it.
    EXPECT_EQ(GetFixedPrivatePart(record), ctx_->settings + 220);
    EXPECT_EQ(UsesHtmlHelp(GetModelRoot()), 1);
}

}  // namespace
