// Device queries on the dialog side: the versions query, the decision at the opening
// of the document sheets, the default trays copied once per device configuration,
// the progress window of a failed query and the printer's network address.

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "core/settings/field_access.h"
#include "core/settings/setting_id_names.h"
#include "core/settings/settings_record.h"
#include "platform/files.h"
#include "platform/winuser.h"
#include "tests/support/bidi_fixture.h"
#include "ui64/intake/device_query.h"

namespace {

// These tests check how the dialog side asks a device for its data and what it keeps when no
// answer comes. A test scripts the library's replies through BidiStandin(), sets the stored
// configuration as printer data or in the device INI, and calls one query function. It then checks
// the settings fields, the stored values, the library's call counters and the events logged in
// gBidiModuleLog. The stored "BidiFlag" steers several of the calls, so it has to be set before
// them.
class DialogDeviceQuery : public BidiTest {
protected:
    // "BidiFlag" is stored as four binary bytes, while "BidiFunc" below is a single byte.
    void PutBidiFlag(DWORD value) {
        ASSERT_EQ(SetPrinterDataW(printer_, u"BidiFlag", REG_BINARY, reinterpret_cast<const BYTE*>(&value), 4),
                  ERROR_SUCCESS);
    }
    void PutBidiFunc(BYTE value) {
        ASSERT_EQ(SetPrinterDataW(printer_, u"BidiFunc", REG_BINARY, &value, 1), ERROR_SUCCESS);
    }
    // A text setting is copied at its whole size: the text goes in padded with zeros.
    void SetText(WORD id, const std::string& text) {
        // The padding keeps the fixed-size copy inside this string: "old sys" becomes 7 characters
        // and 57 zeros. A text over 64 characters would be cut. The field value carries the
        // pointer as a number.
        std::string padded = text;
        padded.resize(64, '\0');
        SetFieldValue(ctx_, id, reinterpret_cast<ULONGLONG>(padded.data()));
    }
    // For a text setting the field value is a pointer. Building a std::string copies the text up
    // to its first zero.
    std::string TextOf(WORD id) const { return reinterpret_cast<const char*>(static_cast<UINT_PTR>(GetFieldValue(ctx_, id))); }
    // The log keeps growing during a test, so it must be cleared before checking that a later call
    // raised the event again.
    bool Raised(DWORD event) const {
        for (DWORD e : gBidiModuleLog.events)
            if (e == event) return true;
        return false;
    }
};

TEST_F(DialogDeviceQuery, VersionsQueryReadsTheVersionsAndLeavesTheStoredConfigurationAlone) {
    // Both flags start at 0, so a versions query that wrongly stored a configuration would show up
    // as a changed value below.
    PutBidiFlag(0);
    SetBiDirect(ctx_, 0);
    // The two versions come by different routes: the system version as a single item, the
    // emulation version as a key of a group.
    BidiStandin().items[kBidiItemSystemVersion].bytes = BidiText("SYS 2.10", 16);
    BidiStandin().groupKeys[kBidiKeyEmulationVersion].bytes = BidiText("EMU 7.1", 16);
    EXPECT_EQ(QueryDeviceVersions(ctx_, nullptr), 1);
    EXPECT_EQ(BidiStandin().requestFlags, 0x104u);
    EXPECT_EQ(TextOf(kId_qdmSystemVersion), "SYS 2.10");
    EXPECT_EQ(TextOf(kId_qdmEmulationVersion), "EMU 7.1");
    EXPECT_EQ(Data(u"BidiFlag"), (std::vector<BYTE>{0, 0, 0, 0}));
    EXPECT_FALSE(HasData(u"BidiFunc"));
    EXPECT_EQ(Value(u"qdmBiDirect"), 0u);
}

TEST_F(DialogDeviceQuery, UnansweredVersionsQueryEmptiesBothVersions) {
    // Old texts are put in first, so that the empty results prove they were cleared and not just
    // unset from the start.
    SetText(kId_qdmSystemVersion, "old sys");
    SetText(kId_qdmEmulationVersion, "old emu");
    BidiStandin().openResult = FALSE;
    EXPECT_EQ(QueryDeviceVersions(ctx_, nullptr), 0);
    EXPECT_EQ(TextOf(kId_qdmSystemVersion), "");
    EXPECT_EQ(TextOf(kId_qdmEmulationVersion), "");
}

TEST_F(DialogDeviceQuery, ModelWithoutBidirectionalSupportAsksNothing) {
    PutSupportSwitch(u"bIsBIDISupportForQVEX", u"0");
    SetText(kId_qdmSystemVersion, "kept");
    // Set to 1 to tell the calls apart: the versions query and the opening leave it at 1, while
    // the silent update turns it to 0. All three answer 1 without initialising the library.
    SetBiDirect(ctx_, 1);
    EXPECT_EQ(QueryDeviceVersions(ctx_, nullptr), 1);
    EXPECT_EQ(TextOf(kId_qdmSystemVersion), "kept");
    EXPECT_EQ(RefreshDeviceConfigAtOpen(ctx_, nullptr), 1);
    EXPECT_EQ(Value(u"qdmBiDirect"), 1u);
    EXPECT_EQ(UpdateDeviceConfigSilently(ctx_), 1);
    EXPECT_EQ(Value(u"qdmBiDirect"), 0u) << "the full query marks the configuration as not from the device";
    EXPECT_EQ(BidiStandin().initialisations, 0);
}

TEST_F(DialogDeviceQuery, OpeningTakesAStoredConfigurationOrAsksTheModulesForAQuery) {
    // A "BidiFlag" of 7 in the device-configuration INI counts as missing.
    PutDeviceIni(u"BidiFlag", u"7");
    // As the INI's 7 does not count, this flag from the printer data decides. The opening then
    // takes the stored configuration, and qdmBiDirect goes from 0 to 1.
    PutBidiFlag(1);
    PutBidiFunc(0x41);
    SetBiDirect(ctx_, 0);
    EXPECT_EQ(RefreshDeviceConfigAtOpen(ctx_, nullptr), 1);
    EXPECT_EQ(Value(u"qdmBiDirect"), 1u);
    EXPECT_EQ(GetBidiFunc(ctx_), 0x41u);
    EXPECT_FALSE(Raised(kEventDeviceConfigWanted));

    // Nothing stored: the query is the feature modules' business; none answers here.
    PutBidiFlag(0);
    EXPECT_EQ(RefreshDeviceConfigAtOpen(ctx_, nullptr), 0);
    EXPECT_TRUE(Raised(kEventDeviceConfigWanted));
    EXPECT_EQ(BidiStandin().initialisations, 0);

    // The INI's own flag decides when it holds one.
    PutDeviceIni(u"BidiFlag", u"1");
    // The printer data still says 0 from the step before, so the 1 found below can come from the
    // INI alone.
    SetBiDirect(ctx_, 0);
    EXPECT_EQ(RefreshDeviceConfigAtOpen(ctx_, nullptr), 1);
    EXPECT_EQ(Value(u"qdmBiDirect"), 1u);
    // The event from the earlier step is still logged and would make the last check pass by
    // itself.
    gBidiModuleLog.events.clear();
    PutDeviceIni(u"BidiFlag", u"0");
    EXPECT_EQ(RefreshDeviceConfigAtOpen(ctx_, nullptr), 0);
    EXPECT_TRUE(Raised(kEventDeviceConfigWanted));
}

TEST_F(DialogDeviceQuery, DefaultTraysAreCopiedOncePerDeviceConfiguration) {
    // The flag must be readable, or the trays would count as applied already and nothing would be
    // copied.
    PutBidiFlag(1);
    SetFieldValue(ctx_, kId_qdmCoverDefTray, 5);
    SetFieldValue(ctx_, kId_qdmMPDefTray, 6);
    SetFieldValue(ctx_, kId_qdmReverseCoverDefTray, 7);
    SetFieldValue(ctx_, kId_qdmChapterDefTray1, 4);
    ASSERT_EQ(AreDeviceTraysApplied(ctx_), 0);
    dialog_side::ApplyDeviceDefaultTrays(ctx_);
    EXPECT_EQ(GetFieldValue(ctx_, kId_qdmCoverInputTray), 5u);
    // The one cover default, 5, fills both the front and the back cover tray.
    EXPECT_EQ(GetFieldValue(ctx_, kId_qdmBackCoverInputTray), 5u);
    EXPECT_EQ(GetFieldValue(ctx_, kId_qdmMPInputTray), 6u);
    EXPECT_EQ(GetFieldValue(ctx_, kId_qdmReverseCoverInputTray), 7u);
    EXPECT_EQ(GetFieldValue(ctx_, kId_wdmChapterTray), 4u);
    // The chapter tray is also written to the INI, as the text "4", and not just set in the
    // context.
    EXPECT_EQ(Ini(ctx_, Field(ctx_, kId_wdmChapterTray)->valueName), u"4");

    EXPECT_EQ(MarkDeviceTraysApplied(ctx_), 1);
    EXPECT_EQ(AreDeviceTraysApplied(ctx_), 1);
    // The device default now differs from the 5 copied before, so a second copy would be visible.
    SetFieldValue(ctx_, kId_qdmCoverDefTray, 9);
    dialog_side::ApplyDeviceDefaultTrays(ctx_);
    EXPECT_EQ(GetFieldValue(ctx_, kId_qdmCoverInputTray), 5u) << "a later opening leaves the trays alone";
}

TEST_F(DialogDeviceQuery, TraysThatCannotBeMarkedCountAsApplied) {
    // Without a readable "BidiFlag" the write-access probe fails.
    ASSERT_FALSE(HasData(u"BidiFlag"));
    SetFieldValue(ctx_, kId_qdmCoverDefTray, 5);
    // A value other than the default 5, so that an unwanted copy would show.
    SetFieldValue(ctx_, kId_qdmCoverInputTray, 1);
    // Nothing was marked here, yet the answer is 1. This keeps trays from being copied again at
    // every opening when the mark could not be kept.
    EXPECT_EQ(AreDeviceTraysApplied(ctx_), 1);
    dialog_side::ApplyDeviceDefaultTrays(ctx_);
    EXPECT_EQ(GetFieldValue(ctx_, kId_qdmCoverInputTray), 1u);
}

TEST_F(DialogDeviceQuery, ProgressWindowIsGoneAfterAFailedQuery) {
    const std::u16string caption = kPrinterSection;
    // The library still opens and it is the model request that fails, so the query breaks off
    // after it has started.
    BidiStandin().modelResult = FALSE;
    EXPECT_EQ(UpdateDeviceConfigWithProgress(ctx_, nullptr), 0);
    EXPECT_EQ(BidiStandin().opens, 2) << "the reachability check and the query both reached the library";
    // A null class name matches windows of any class, so the caption alone decides.
    EXPECT_EQ(FindWindowW(nullptr, caption.c_str()), nullptr);
    EXPECT_EQ(Value(u"qdmBiDirect"), 0u);
}

TEST_F(DialogDeviceQuery, NoModuleAnswersTheQueryEvents) {
    EXPECT_EQ(BroadcastDeviceConfigEvent(ctx_, nullptr), 0);
    EXPECT_EQ(AskModulesForDeviceQuery(ctx_), 0u);
}

TEST_F(DialogDeviceQuery, NetworkAddressIsATerminatedTextInTheCallersBuffer) {
    char buffer[64];
    // Filled with a visible character, so that the zeros seen in the callback must have been
    // written by the function under test.
    std::fill(std::begin(buffer), std::end(buffer), 'x');
    bool zeroedOnEntry = false;
    // Runs inside the library's address call, before the result is checked, and records whether
    // the full 64 bytes arrived as zeros.
    BidiStandin().onAddressCall = [&](const char* b, DWORD size) {
        zeroedOnEntry = size == 64 && std::all_of(b, b + size, [](char c) { return c == 0; });
    };
    EXPECT_EQ(GetPrinterNetworkAddress(ctx_, buffer, sizeof(buffer)), 1);
    EXPECT_TRUE(zeroedOnEntry);
    EXPECT_EQ(std::string(buffer), "192.0.2.10");
    EXPECT_EQ(BidiStandin().addressPrinter, "VORNA Lineo 520 QVEX");

    // An address that fills the buffer still ends terminated inside it.
    BidiStandin().onAddressCall = nullptr;
    // 80 digits do not fit into 64 bytes: 63 are kept and the last byte holds the terminator. The
    // call still answers 1.
    BidiStandin().address = std::string(80, '7');
    EXPECT_EQ(GetPrinterNetworkAddress(ctx_, buffer, sizeof(buffer)), 1);
    EXPECT_EQ(std::string(buffer), std::string(63, '7'));
}

TEST_F(DialogDeviceQuery, NetworkAddressWithoutTheLibraryOrItsExportLeavesTheBufferAlone) {
    char buffer[64] = "unchanged";
    BidiStandin().withAddressExport = false;
    // Registers the library again so that the missing export takes effect. First the library is
    // there without the function; further down its file is gone as well.
    RegisterBidiStandin();
    EXPECT_EQ(GetPrinterNetworkAddress(ctx_, buffer, sizeof(buffer)), 0);
    EXPECT_EQ(std::string(buffer), "unchanged");

    ASSERT_TRUE(DeleteFileW((std::u16string(kDriverDir) + u"zq4man64.dll").c_str()));
    EXPECT_EQ(GetPrinterNetworkAddress(ctx_, buffer, sizeof(buffer)), 0);
    EXPECT_EQ(std::string(buffer), "unchanged");
    // Counts over both attempts: neither reached the address function.
    EXPECT_EQ(BidiStandin().addressCalls, 0);
}

}  // namespace
