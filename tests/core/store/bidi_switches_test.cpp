// The bidirectional-channel switches: a printer's flags in the device-configuration
// INI file, the two-colour flag, a pending configuration moved into printer data,
// the print-server service test and fetches, and the refresh from a server's copy.

#include <cstring>

#include "core/settings/setting_id_names.h"
#include "core/settings/settings_record.h"
#include "core/store/bidi_switches.h"
#include "core/store/field_persistence.h"
#include "core/store/registry_data.h"
#include "core/store/server_sync.h"
#include "tests/support/bidi_fixture.h"

namespace {

TEST_F(BidiTest, IniFlagsReadAndWrite) {
    struct {
        const char16_t* flag;  // null: no key
        int configured, entry;
    } cases[] = {{nullptr, 0, 0}, {u"0", 0, 1}, {u"1", 1, 1}, {u"3", 1, 1}};
    for (auto c : cases) {
        PutDeviceIni(kBidiFlagKey, c.flag);
        EXPECT_EQ(IsBidiConfigured(ctx_), c.configured);
        EXPECT_EQ(HasBidiFlagEntry(ctx_), c.entry);
    }
    EXPECT_EQ(WriteBidiFunc(ctx_, 0x1FF), 1);
    EXPECT_EQ(DeviceIni(kBidiFuncKey), u"255");
    EXPECT_EQ(LoadBidiFunc(ctx_), 1);
    EXPECT_EQ(GetBidiFunc(ctx_), 255u);
    WriteBidiFlag(ctx_, 7);
    WriteBidiExFlag(ctx_, 0);
    EXPECT_EQ(DeviceIni(kBidiFlagKey), u"1");
    EXPECT_EQ(DeviceIni(kBidiExFlagKey), u"0");
    EXPECT_EQ(DeleteBidiSettingsSection(ctx_), 1);
    EXPECT_EQ(DeviceIni(kBidiFuncKey), u"<none>");
}

TEST_F(BidiTest, RefreshWithoutQueryFollowsTheStoredFlags) {
    SetBiDirect(ctx_, 1);
    EXPECT_EQ(RefreshDeviceConfiguration(ctx_, FALSE), 0);
    EXPECT_EQ(GetDmBiDirect(GetSettingsBuffer(ctx_), GetDevmodeTotalSize()), 0u);
    PutData(kBidiFlagValue, {1, 0, 0, 0});
    EXPECT_EQ(RefreshDeviceConfiguration(ctx_, FALSE), 1);
    EXPECT_EQ(GetDmBiDirect(GetSettingsBuffer(ctx_), GetDevmodeTotalSize()), 1u);
    // An INI entry takes precedence over printer data; "0" counts as absent.
    PutDeviceIni(kBidiFlagKey, u"0");
    EXPECT_EQ(RefreshDeviceConfiguration(ctx_, FALSE), 0);
}

TEST_F(BidiTest, TwoColourFlagGoesToTheIniOrPrinterData) {
    // The INI holds the flag: the new value goes there, printer data stays.
    PutDeviceIni(kTwoColorPrintKey, u"1");
    PutData(kBidiFuncDataValue, {3, 0, 0, 0});
    StoreBidiFuncData(ctx_, kId_qdmBidiFuncDataTwoColorPrint, 0);
    EXPECT_EQ(DeviceIni(kTwoColorPrintKey), u"0");
    EXPECT_EQ(Data(kBidiFuncDataValue), (std::vector<BYTE>{3, 0, 0, 0}));
    // Now the INI flag is 0: bit 0 of printer data is cleared, then set again.
    StoreBidiFuncData(ctx_, kId_qdmBidiFuncDataTwoColorPrint, 0);
    EXPECT_EQ(Data(kBidiFuncDataValue), (std::vector<BYTE>{2, 0, 0, 0}));
    StoreBidiFuncData(ctx_, kId_qdmBidiFuncDataTwoColorPrint, 1);
    EXPECT_EQ(Data(kBidiFuncDataValue), (std::vector<BYTE>{3, 0, 0, 0}));
    // In server-client mode 1 printer data is used even with the INI flag set.
    PutDeviceIni(kTwoColorPrintKey, u"1");
    SetServerClientMode(ctx_, 1);
    StoreBidiFuncData(ctx_, kId_qdmBidiFuncDataTwoColorPrint, 0);
    EXPECT_EQ(Data(kBidiFuncDataValue), (std::vector<BYTE>{2, 0, 0, 0}));
    EXPECT_EQ(DeviceIni(kTwoColorPrintKey), u"1");
    // Any other setting changes nothing.
    EXPECT_EQ(UpdateBidiFuncData(printer_, ctx_, 10433, 1), 0);
    EXPECT_EQ(ReadTwoColorPrintFlag(ctx_, 10433), 0);
    EXPECT_EQ(WriteTwoColorPrintFlag(ctx_, 10433, 0), 1);
    EXPECT_EQ(Data(kBidiFuncDataValue), (std::vector<BYTE>{2, 0, 0, 0}));
    EXPECT_EQ(DeviceIni(kTwoColorPrintKey), u"1");
    // A missing value starts from 0.
    DropData(kBidiFuncDataValue);
    EXPECT_EQ(UpdateBidiFuncData(printer_, ctx_, kId_qdmBidiFuncDataTwoColorPrint, 1), 1);
    EXPECT_EQ(Data(kBidiFuncDataValue), (std::vector<BYTE>{1, 0, 0, 0}));
}

TEST_F(BidiTest, PendingConfigurationMovesIntoPrinterDataWhenWritable) {
    SetFieldValue(ctx_, Id(u"qdmTray1Paper"), 9);
    SetBidiFunc(ctx_, kBidiFuncCover);
    ASSERT_EQ(SaveBidiSettingsToIni(ctx_), 1);
    ASSERT_EQ(DeviceIni(kBidiFlagKey), u"1");
    EXPECT_FALSE(HasData(u"Tray1Paper"));

    // Printer data not writable yet: the configuration stays in the INI.
    SettingsContext* later = Make();
    ASSERT_NE(later, nullptr);
    EXPECT_EQ(GetFieldValue(later, Id(u"qdmTray1Paper")), 9u);
    EXPECT_EQ(DeviceIni(kBidiFlagKey), u"1");

    PutData(kBidiFlagValue, {0, 0, 0, 0});
    SettingsContext* writable = Make();
    ASSERT_NE(writable, nullptr);
    EXPECT_EQ(GetBidiFunc(writable), kBidiFuncCover);
    EXPECT_EQ(Data(u"Tray1Paper"), (std::vector<BYTE>{9, 0}));
    EXPECT_EQ(DeviceIni(kBidiFlagKey), u"<none>");
}

// A print-server service double: the server's printer holds "CoverTray" (2 bytes).
struct ServerDouble {
    static inline std::string askedKey, askedValue;
    static inline DWORD sizeAnswer = 0;
    static DWORD Size(HANDLE, BYTE kind, LPCSTR printer, LPCSTR key, LPCSTR value, DWORD* size) {
        askedKey = key;
        askedValue = value;
        if (kind != 18 || std::string(printer) != "SRV Lineo" || askedValue != "CoverTray") return 2;
        *size = sizeAnswer;
        return 0;
    }
    static DWORD Fetch(HANDLE, BYTE, LPCSTR, LPCSTR, LPCSTR, DWORD size, BYTE* buffer) {
        for (DWORD i = 0; i < size; ++i) buffer[i] = static_cast<BYTE>(0x10 + i);
        return 0;
    }
};

ServerConfigLink MakeLink() {
    ServerConfigLink link{};
    link.getPrinterDataSize = ServerDouble::Size;
    link.getPrinterData = ServerDouble::Fetch;
    link.serverType = 18;
    std::strcpy(link.serverPrinterNameAnsi, "SRV Lineo");
    const char16_t name[] = u"SRV Lineo";
    std::memcpy(link.serverPrinterName, name, sizeof(name));
    return link;
}

TEST_F(BidiTest, ServerValuesOfTheExpectedSizeBecomeLocalData) {
    ServerConfigLink link = MakeLink();
    BYTE value[2] = {};
    DWORD type = 0, size = 0;
    ServerDouble::sizeAnswer = 2;
    ASSERT_EQ(FetchServerPrinterData(printer_, u"CoverTray", &type, value, 2, &size, REG_BINARY, &link), 1);
    EXPECT_EQ(ServerDouble::askedKey, kServerPrinterDataKey);
    EXPECT_EQ(type, static_cast<DWORD>(REG_BINARY));
    EXPECT_EQ(size, 2u);
    EXPECT_EQ(value[1], 0x11);
    EXPECT_EQ(Data(u"CoverTray"), (std::vector<BYTE>{0x10, 0x11}));

    // Another size, or a value the server lacks, leaves everything alone.
    PutData(u"CoverTray", {1, 0});
    ServerDouble::sizeAnswer = 4;
    EXPECT_EQ(FetchServerPrinterData(printer_, u"CoverTray", &type, value, 2, &size, REG_BINARY, &link), 0);
    EXPECT_EQ(FetchServerPrinterData(printer_, u"MarkTray", &type, value, 2, &size, REG_BINARY, &link), 0);
    EXPECT_EQ(Data(u"CoverTray"), (std::vector<BYTE>{1, 0}));

    // The persistence's server mode reads every value of the area through the link.
    ServerDouble::sizeAnswer = 2;
    LoadStoredFieldsEx(printer_, ctx_, 2, kLoadFromServer, &link);
    EXPECT_EQ(Value(u"qdmCoverDefTray"), 0x1110u);
    EXPECT_EQ(Data(u"CoverTray"), (std::vector<BYTE>{0x10, 0x11}));
}

TEST_F(BidiTest, ServerServiceNeedsItsFlagAndItsLibrary) {
    QvexSetTerminalServerQueryAnswer(1);
    const DWORD one = 1;
    SetMachineValue(kRelayDriverRegistryKey, kHxBidiFlagValue, REG_DWORD, &one, 4);
    PutData(kTrelcomConnectionValue, {1, 0, 0, 0});
    EXPECT_EQ(IsServerServiceInstalled(ctx_), 0);
    EXPECT_EQ(GetServerServiceConnectionState(ctx_), 0);

    PutFile(u"C:\\Windows\\System32\\VIZEDOVI.dll", "service");
    EXPECT_EQ(IsServerServiceInstalled(ctx_), 1);
    EXPECT_EQ(GetServerServiceConnectionState(ctx_), 1);
    // Served through the service: the printer is not asked.
    EXPECT_EQ(QueryDeviceConfiguration(ctx_, nullptr, kBidiSilent), 1);
    EXPECT_EQ(BidiStandin().initialisations, 0);

    PutData(kTrelcomConnectionValue, {0, 0, 0, 0});
    EXPECT_EQ(GetServerServiceConnectionState(ctx_), 2);
    const DWORD two = 2;
    SetMachineValue(kRelayDriverRegistryKey, kHxBidiFlagValue, REG_DWORD, &two, 4);
    EXPECT_EQ(IsServerServiceInstalled(ctx_), 0);
}

TEST_F(BidiTest, ServerCopyReplacesOrRemovesTheLocalConfiguration) {
    // The server's copy: this printer's exported configuration under the server
    // printer's section.
    SetFieldValue(ctx_, Id(u"qdmTray1Paper"), 9);
    SetBidiFunc(ctx_, 0x12);
    ASSERT_EQ(SaveBidiSettingsToIni(ctx_), 1);
    std::string text = FileText(kDeviceIni);
    const std::string own = "[VORNA Lineo 520 QVEX]";
    ASSERT_NE(text.find(own), std::string::npos);
    text.replace(text.find(own), own.size(), "[SRV Lineo]");
    const char16_t fetched[] = u"C:\\_qvex\\fetched.ini";
    PutFile(fetched, text);
    DeleteBidiSettingsSection(ctx_);
    SetFieldValue(ctx_, Id(u"qdmTray1Paper"), 5);
    SetBidiFunc(ctx_, 0);

    ServerConfigLink link = MakeLink();
    ASSERT_EQ(kServerSyncRow.afterCopy(fetched, &link, ctx_), 1);
    EXPECT_EQ(Value(u"qdmTray1Paper"), 9u);
    EXPECT_EQ(GetBidiFunc(ctx_), 0x12u);
    EXPECT_EQ(DeviceIni(kBidiFlagKey), u"1");
    EXPECT_EQ(DeviceIni(kBidiFuncKey), u"18");
    EXPECT_EQ(DeviceIni(u"qdmTray1Paper"), u"9");
    EXPECT_EQ(Data(kPresetRefreshValue), (std::vector<BYTE>{1, 0, 0, 0}));
    EXPECT_EQ(Ini(ctx_, kPresetRefreshValue), u"1");

    // A server copy without a configuration for the printer removes ours.
    const std::u16string other = u"C:\\_qvex\\empty.ini";
    PutFile(other, "[SRV Lineo]\r\nQstVersion=1\r\n");
    ASSERT_EQ(RefreshBidiSettingsFromServer(other.c_str(), &link, ctx_), 1);
    EXPECT_EQ(DeviceIni(kBidiFlagKey), u"<none>");
}

}  // namespace
