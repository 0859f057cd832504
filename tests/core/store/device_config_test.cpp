// The device-configuration query: a printer reports its trays, options, memory and
// versions over the channel; the driver applies them and keeps them in printer data,
// or in the device-configuration INI file when printer data cannot be written.

#include <algorithm>
#include <cstring>

#include "core/settings/api_state.h"
#include "core/settings/settings_record.h"
#include "core/store/bidi_switches.h"
#include "platform/heap.h"
#include "tests/support/bidi_fixture.h"

namespace {

// The answer is 0 and the library is never initialised, yet the context still changes: the
// bidirectional flag and the stored system version are both wiped. The test makes its own context
// once the printer attributes are cleared, instead of using ctx_.
TEST_F(BidiTest, PrinterWithoutChannelLoadsNothingAndClearsVersions) {
    ASSERT_TRUE(QvexSetPrinterAttributes(kPrinterSection, 0));
    SettingsContext* ctx = Make();
    // A text field takes the address of its characters cast to the value type. The written-out
    // zeros pad the literal to 16 bytes before its own terminator, so a copy of that fixed width
    // stays inside it.
    SetFieldValue(ctx, 10271, reinterpret_cast<ULONGLONG>("SYS 1.0\0\0\0\0\0\0\0\0"));
    // Switched on beforehand, so that the 0 read back below proves the query turned it off.
    SetBiDirect(ctx, 1);
    EXPECT_EQ(QueryDeviceConfiguration(ctx, nullptr, kBidiSilent), 0);
    EXPECT_EQ(BidiStandin().initialisations, 0);
    EXPECT_EQ(GetDmBiDirect(GetSettingsBuffer(ctx), GetDevmodeTotalSize()), 0u);
    EXPECT_EQ(GetFieldAddress(ctx, FindFieldDescriptor(ctx, 10271))[0], 0);
}

// Like a printer without a channel, this ends with the flag off and no library initialisation, but
// the answer is 1 instead of 0. Callers therefore cannot take 1 to mean that the printer was
// asked.
TEST_F(BidiTest, SupportSwitchOffAnswersOneWithoutAsking) {
    PutSupportSwitch(kBidiSupportKey, u"0");
    SetBiDirect(ctx_, 1);
    EXPECT_EQ(QueryDeviceConfiguration(ctx_, nullptr, kBidiSilent), 1);
    EXPECT_EQ(BidiStandin().initialisations, 0);
    EXPECT_EQ(GetDmBiDirect(GetSettingsBuffer(ctx_), GetDevmodeTotalSize()), 0u);
}

TEST_F(BidiTest, QueryAppliesTraysAndKeepsTheResultInPrinterData) {
    // Tray 3 holds A4 (code 9), tray 4 A4 fed the other way (code 8), the external
    // tray 101 nothing (paper code 0); cover attribute on trays 4 and 101.
    ScriptTrays({3, 4, 101}, {9, 8, 0}, {1, 0, 6}, {0x1, 0x4, 0x4});
    // Version texts arrive by two routes: the system version is a plain item, the emulation
    // version a group key.
    BidiStandin().items[kBidiItemSystemVersion].bytes = BidiText("SYS 2.1", 20);
    BidiStandin().groupKeys[kBidiKeyMemoryType].bytes = BidiWords({2});
    BidiStandin().groupKeys[kBidiKeyEmulationVersion].bytes = BidiText("EMU 7", 16);
    ASSERT_EQ(QueryDeviceConfiguration(ctx_, nullptr, kBidiSilent), 1);
    EXPECT_EQ(BidiStandin().requestFlags, kBidiRequestFull);
    EXPECT_EQ(BidiStandin().openedPrinter, kPrinterSection);
    EXPECT_EQ(BidiStandin().closes, 2);  // the probe and the query

    // Tray code 3 lands in index 0, code 4 in index 1 and code 101 in index 30, while the paper
    // and media names count from 1. Paper code 8 on tray 4 therefore becomes qdmTray2Paper 9 with
    // qdmTrayOrient1 1. A media code of 0 is stored as 1. Cover goes to tray 4, whose tray value
    // is 3; the multi-purpose and reverse cover roles have no tray and fall back to tray 3, value
    // 1.
    struct {
        const char16_t* name;
        ULONGLONG value;
    } expected[] = {
        {u"qdmTrayField0", 1},      {u"qdmTrayField1", 1},     {u"qdmTrayField30", 1},    {u"qdmTrayField2", 0},
        {u"qdmTray1Paper", 9},      {u"qdmTrayOrient0", 0},    {u"qdmTray2Paper", 9},     {u"qdmTrayOrient1", 1},
        {u"qdmTray31PaperExt2", 0}, {u"qdmTrayOrient30", 0},   {u"qdmTray1Media", 1},     {u"qdmTray2Media", 1},
        {u"qdmTrayLock0", 1},       {u"qdmTrayLock1", 0},      {u"qdmCoverDefTray", 3},   {u"qdmMPDefTray", 1},
        {u"qdmReverseCoverDefTray", 1}, {u"qdmMemoryType", 0},
    };
    for (auto e : expected) EXPECT_EQ(Value(e.name), e.value) << Narrow(e.name);
    EXPECT_EQ(GetBidiFunc(ctx_), kBidiFuncCover);
    EXPECT_EQ(Text(u"qdmSystemVersion"), "SYS 2.1");
    EXPECT_EQ(Text(u"qdmEmulationVersion"), "EMU 7");
    EXPECT_EQ(GetDmBiDirect(GetSettingsBuffer(ctx_), GetDevmodeTotalSize()), 1u);
    // Printer data has its own widths: the flag takes four bytes, the function bits one, and the
    // cover tray two with the low byte first, so {3, 0} is the 3 of qdmCoverDefTray.
    EXPECT_EQ(Data(kBidiFlagValue), (std::vector<BYTE>{1, 0, 0, 0}));
    EXPECT_EQ(Data(kBidiFuncValue), (std::vector<BYTE>{kBidiFuncCover}));
    EXPECT_EQ(Data(u"CoverTray"), (std::vector<BYTE>{3, 0}));
    // Event 22 after the items, before the group keys.
    EXPECT_NE(std::find(gBidiModuleLog.events.begin(), gBidiModuleLog.events.end(), kEventDeviceConfigAccepted),
              gBidiModuleLog.events.end());

    // The configuration is now present: no further query.
    EXPECT_EQ(RefreshDeviceConfiguration(ctx_, TRUE), 1);
    // Both opens belong to the first query, so the refresh answered without contacting the
    // printer.
    EXPECT_EQ(BidiStandin().opens, 2);
}

// Attribute 0x4 offers a tray for covers, 0x8 for insertion and 0x200 for reverse covers. The
// context is shared by the cases, so the third one also proves that the cover tray and function
// bits of the case before it are replaced.
TEST_F(BidiTest, RolesFallBackToTrayThreeAndTheHighestPriorityWins) {
    struct {
        std::vector<DWORD> codes, attributes;
        ULONGLONG cover;
        DWORD func;
    } cases[] = {
        {{3, 4, 101}, {0, 0x4, 0x4}, 3, kBidiFuncCover},       // 4 stands before 101
        {{101, 4}, {0x4, 0x4}, 3, kBidiFuncCover},             // the list decides, not the order
        {{3, 4}, {0, 0}, 1, 0},                                // no cover tray: tray 3
        {{3, 103, 102}, {0, 0x4, 0x4}, 299, kBidiFuncCover},   // 102 before 103
        {{3, 4}, {0x8, 0x200}, 1, kBidiFuncInsertion | kBidiFuncReverseCover},
    };
    for (const auto& c : cases) {
        // Filled with 9, not 0, and passed as both paper and media; these cases check nothing but
        // the roles.
        std::vector<DWORD> zeros(c.codes.size(), 9);
        ScriptTrays(c.codes, zeros, zeros, c.attributes);
        ASSERT_TRUE(RunBidiQuery(ctx_, 0));
        EXPECT_EQ(Value(u"qdmCoverDefTray"), c.cover) << c.codes.size();
        EXPECT_EQ(GetBidiFunc(ctx_), c.func) << c.codes.size();
    }
    // These two read what the last case left: no multi-purpose tray, hence the fallback 1, and
    // attribute 0x200 on tray 4, hence 3.
    EXPECT_EQ(Value(u"qdmMPDefTray"), 1u);
    EXPECT_EQ(Value(u"qdmReverseCoverDefTray"), 3u);
}

// With tray details off, codes 3 and 5 still set presence fields 0 and 2, but the reported paper 9
// does not replace the stored 5 and attribute 0x1 does not set the lock.
TEST_F(BidiTest, WithoutTrayDetailsOnlyPresenceIsSet) {
    gBidiModuleLog.trayDetails = 0;
    ScriptTrays({3, 5}, {9, 9}, {1, 1}, {1, 1});
    SetFieldValue(ctx_, Id(u"qdmTray1Paper"), 5);
    ASSERT_TRUE(RunBidiQuery(ctx_, 0));
    EXPECT_EQ(Value(u"qdmTrayField0"), 1u);
    EXPECT_EQ(Value(u"qdmTrayField2"), 1u);
    EXPECT_EQ(Value(u"qdmTray1Paper"), 5u);
    EXPECT_EQ(Value(u"qdmTrayLock0"), 0u);
}

TEST_F(BidiTest, OptionsMemoryAndUnknownCodes) {
    auto& s = BidiStandin();
    s.items[kBidiItemOptions].bytes = BidiWords({119, 146, 9999});
    // The item counts in units 1024 times smaller than the field: 512 * 1024 is stored as 512.
    s.items[kBidiItemMemory].bytes = BidiWords({512 * 1024});
    SetFieldValue(ctx_, Id(u"qdmSourceOptionTypeLCT2"), 1);  // taken out of the printer
    ASSERT_TRUE(RunBidiQuery(ctx_, 0));
    EXPECT_EQ(Value(u"qdmSourceOptionTypeLCT1"), 1u);
    EXPECT_EQ(Value(u"qdmOutputOptionTypePunch"), 1u);
    EXPECT_EQ(Value(u"qdmSourceOptionTypeLCT2"), 0u);
    EXPECT_EQ(Value(u"qdmPrinterMemory"), 512u);

    // A 3-byte memory item keeps the value; an unknown option alone changes nothing
    // beyond the clearing of the option bits.
    s.items[kBidiItemOptions].bytes = BidiWords({9999});
    s.items[kBidiItemMemory].bytes = {1, 2, 3};
    BYTE* area = GetExtensionArea(ctx_);
    ASSERT_TRUE(RunBidiQuery(ctx_, 0));
    // Snapshot after a list holding just the unknown code; the empty list that follows must leave
    // the same bytes.
    std::vector<BYTE> once(area, area + GetExtensionAreaSize());
    EXPECT_EQ(Value(u"qdmPrinterMemory"), 512u);
    EXPECT_EQ(Value(u"qdmSourceOptionTypeLCT1"), 0u);
    s.items[kBidiItemOptions].bytes.clear();
    ASSERT_TRUE(RunBidiQuery(ctx_, 0));
    EXPECT_EQ(std::vector<BYTE>(area, area + GetExtensionAreaSize()), once);
}

TEST_F(BidiTest, ModelListAndModelValueDecide) {
    // As shipped, the driver INI names the printer's own model and the check is on.
    EXPECT_EQ(RunBidiQuery(ctx_, 0), 1);
    BidiStandin().model = u"Lineo 410";
    EXPECT_EQ(RunBidiQuery(ctx_, 0), 0);
    BidiStandin().model = u"Lineo 520";
    // An entry in "Models1" takes the decision away from "Models": the fifth row fails although
    // "Models" matches. A match in "Models2" is enough, as the fourth row shows. With the check
    // off a mismatch passes, but an empty "Models" still fails.
    struct {
        const char16_t* models;   // "Models"
        const char16_t* list1;    // "Models1"
        const char16_t* list2;    // "Models2"
        const char16_t* check;    // the model-check switch
        int result;
    } cases[] = {
        {u"Lineo 520", nullptr, nullptr, u"1", 1},
        {u"Lineo 410", nullptr, nullptr, u"1", 0},
        {u"Lineo 410", nullptr, nullptr, u"0", 1},
        {u"Lineo 410", u"Lineo 630", u"Lineo 520", u"1", 1},
        {u"Lineo 520", u"Lineo 630", nullptr, u"1", 0},
        {u"Lineo 410", u"Lineo 630", nullptr, u"0", 1},
        {u"", nullptr, nullptr, u"0", 0},
    };
    // Every row rewrites all three lists and the switch, so no setting leaks from one row into the
    // next.
    for (const auto& c : cases) {
        PutDriverIni(u"Models", c.models);
        PutDriverIni(u"Models1", c.list1);
        PutDriverIni(u"Models2", c.list2);
        PutSupportSwitch(kBidiModelCheckKey, c.check);
        EXPECT_EQ(RunBidiQuery(ctx_, 0), c.result) << Narrow(c.models) << " check " << Narrow(c.check);
    }
}

TEST_F(BidiTest, LibraryErrorsReachTheInterfaceState) {
    ApiState state{};
    // The context now points at a local variable, so the pointer has to be cleared before this
    // test returns.
    ctx_->working->interfaceState = &state;
    auto& s = BidiStandin();
    struct {
        DWORD error;
        LONG mapped;
    } cases[] = {{102, 0}, {14, 201}, {56, 201}, {10, 202}, {1, 200}, {60, 200}, {103, 200}, {999, 200}};
    for (auto c : cases) {
        // A value no mapping yields, so that the 0 expected for error 102 must really have been
        // written.
        state.lastError = -5;
        s.openResult = FALSE;
        s.openError = c.error;
        // Error 102 maps to 0 but still fails the query when the open reports it, unlike the
        // request below.
        EXPECT_EQ(RunBidiQuery(ctx_, 0), 0);
        EXPECT_EQ(state.lastError, c.mapped) << c.error;
        EXPECT_EQ(MapBidiErrorCode(c.error), c.mapped);
    }
    // A request failing with 102 counts as success.
    s.openResult = TRUE;
    s.requestResult = FALSE;
    s.requestError = 102;
    EXPECT_EQ(RunBidiQuery(ctx_, 0), 1);
    s.requestError = 10;
    EXPECT_EQ(RunBidiQuery(ctx_, 0), 0);
    EXPECT_EQ(state.lastError, 202);
    ctx_->working->interfaceState = nullptr;
}

// Tray settings from an earlier query survive the failure, while the version text is emptied and
// no flag reaches printer data.
TEST_F(BidiTest, FailedQueryChangesNothingButTheFlagAndVersions) {
    SetFieldValue(ctx_, Id(u"qdmTrayField0"), 1);
    SetFieldValue(ctx_, 10271, reinterpret_cast<ULONGLONG>("SYS 1.0\0\0\0\0\0\0\0\0"));
    BidiStandin().openStatus = 0;  // the printer does not talk back
    EXPECT_EQ(CanOpenBidiPrinter(ctx_, kBidiSilent), 0);
    EXPECT_EQ(QueryDeviceConfiguration(ctx_, nullptr, kBidiSilent), 0);
    EXPECT_EQ(Value(u"qdmTrayField0"), 1u);
    EXPECT_EQ(Text(u"qdmSystemVersion"), "");
    EXPECT_FALSE(HasData(kBidiFlagValue));
}

TEST_F(BidiTest, UnwritablePrinterDataSendsTheResultToTheIni) {
    ScriptTrays({3}, {9}, {1}, {0x4});
    // Writing is denied during the query alone. The missing flag value checked below therefore
    // shows that the result was not stored there as well.
    QvexSetPrinterDataWriteDenied(kPrinterSection, true);
    ASSERT_EQ(QueryDeviceConfiguration(ctx_, nullptr, kBidiSilent), 1);
    QvexSetPrinterDataWriteDenied(kPrinterSection, false);
    EXPECT_EQ(DeviceIni(kBidiFlagKey), u"1");
    EXPECT_EQ(DeviceIni(kBidiExFlagKey), u"1");
    EXPECT_EQ(DeviceIni(kBidiFuncKey), u"1");
    EXPECT_NE(DeviceIni(u"QstVersion"), u"<none>");
    EXPECT_EQ(DeviceIni(u"qdmTray1Paper"), u"9");
    EXPECT_FALSE(HasData(kBidiFlagValue));

    // A later context finds the pending result and answers from it.
    EXPECT_EQ(HasBidiFlagEntry(ctx_), 1);
    EXPECT_EQ(RefreshDeviceConfiguration(ctx_, FALSE), 1);
}

// Tray 3 is scripted but its presence field stays 0: this mode asks with different request flags
// and applies the two version texts.
TEST_F(BidiTest, VersionsOnlyQuery) {
    BidiStandin().items[kBidiItemSystemVersion].bytes = BidiText("SYS 3", 16);
    BidiStandin().groupKeys[kBidiKeyEmulationVersion].bytes = BidiText("EMU 3", 16);
    ScriptTrays({3}, {9}, {1}, {0});
    ASSERT_EQ(RunBidiQuery(ctx_, kBidiVersionsOnly), 1);
    EXPECT_EQ(BidiStandin().requestFlags, kBidiRequestVersions);
    EXPECT_EQ(Text(u"qdmSystemVersion"), "SYS 3");
    EXPECT_EQ(Text(u"qdmEmulationVersion"), "EMU 3");
    EXPECT_EQ(Value(u"qdmTrayField0"), 0u);
}

TEST_F(BidiTest, ShortTrayItemsCountMissingEntriesAsZero) {
    // Three trays, but paper, media and attributes for the first only.
    ScriptTrays({3, 4, 5}, {9}, {1}, {0x1});
    ASSERT_TRUE(RunBidiQuery(ctx_, 0));
    EXPECT_EQ(Value(u"qdmTrayField2"), 1u);
    EXPECT_EQ(Value(u"qdmTray2Paper"), 0u);
    // The missing media entry counts as 0, and media 0 is stored as 1.
    EXPECT_EQ(Value(u"qdmTray2Media"), 1u);
    EXPECT_EQ(Value(u"qdmTrayLock1"), 0u);
    EXPECT_EQ(Value(u"qdmTrayLock0"), 1u);
}

// A bad item is dropped or cut to what was delivered without failing the query, which still
// answers 1.
TEST_F(BidiTest, HostileReplySizesAreRefused) {
    auto& s = BidiStandin();
    ScriptTrays({3, 4}, {9, 9}, {1, 1}, {0, 0});
    // The tray item claims far more entries than it delivers; the paper item reports
    // a delivered size past its buffer; the options claim a huge size.
    s.items[kBidiItemTrays].count = 100000;
    s.items[kBidiItemTrayPaper].deliveredSize = 0x7FFFFFFF;
    s.items[kBidiItemOptions].bytes = BidiWords({119});
    s.items[kBidiItemOptions].claimedSize = 0xFFFFFFF0;
    s.items[kBidiItemMemory].bytes = BidiWords({4096});
    // Taken at face value, 4096 would be stored as 4; the 7 set below must survive instead.
    s.items[kBidiItemMemory].deliveredSize = 2;  // says it wrote less than a value
    s.items[kBidiItemSystemVersion].bytes = BidiText("SYS", 4);
    // Three bytes leave no room for a terminator, so the reader has to end the text itself.
    s.groupKeys[kBidiKeyEmulationVersion].bytes = BidiText("EMU", 3);
    s.groupKeys[kBidiKeyEmulationVersion].claimedSize = 40;  // delivers 3 of them
    s.groupKeys[kBidiKeyOther].claimedSize = 0xFFFFFFFF;
    SetFieldValue(ctx_, Id(u"qdmPrinterMemory"), 7);
    ASSERT_EQ(RunBidiQuery(ctx_, 0), 1);
    EXPECT_EQ(Value(u"qdmTrayField0"), 1u);
    EXPECT_EQ(Value(u"qdmTrayField1"), 1u);
    EXPECT_EQ(Value(u"qdmTray2Paper"), 9u);
    EXPECT_EQ(Value(u"qdmSourceOptionTypeLCT1"), 0u);
    EXPECT_EQ(Value(u"qdmPrinterMemory"), 7u);
    EXPECT_EQ(Text(u"qdmSystemVersion"), "SYS");
    EXPECT_EQ(Text(u"qdmEmulationVersion"), "EMU");
}

TEST_F(BidiTest, ApplyThatRunsOutOfMemoryRestoresTheExtensionArea) {
    ScriptTrays({3, 4, 101}, {9, 8, 0}, {1, 0, 6}, {0x1, 0x4, 0x4});
    BidiStandin().items[kBidiItemOptions].bytes = BidiWords({119, 146});
    BidiStandin().items[kBidiItemMemory].bytes = BidiWords({1 << 20});
    BidiStandin().items[kBidiItemSystemVersion].bytes = BidiText("SYS", 16);
    // Starting values that a half-finished apply would disturb: LCT2 is not among the reported
    // options and would be cleared, and paper 5 would become 9.
    SetFieldValue(ctx_, Id(u"qdmSourceOptionTypeLCT2"), 1);
    SetFieldValue(ctx_, Id(u"qdmTrayField5"), 1);
    SetFieldValue(ctx_, Id(u"qdmTray1Paper"), 5);
    BYTE* area = GetExtensionArea(ctx_);
    const std::vector<BYTE> before(area, area + GetExtensionAreaSize());

    // The library is driven by hand here, in the order bind, open, request, so that the failing
    // allocations hit the apply step and not the connection setup.
    BidiLibraryInterface table{};
    HMODULE library = BindBidiLibrary(ctx_, 0, &table);
    ASSERT_NE(library, nullptr);
    HANDLE connection = nullptr, request = nullptr;
    DWORD status = 0, word = 0;
    ASSERT_TRUE(table.openPrinter(u"x", &connection, &status));
    ASSERT_TRUE(table.requestData(connection, &request, kBidiRequestFull, &word));
    int failures = 0;
    // Each round fails a later allocation. Once n exceeds the number the apply makes, it succeeds
    // and the round is skipped.
    for (unsigned n = 1; n < 40; ++n) {
        std::memcpy(area, before.data(), before.size());
        QvexFailNthAllocation(n);
        const int applied = ApplyDeviceReplies(ctx_, &table, connection, request);
        // Disarmed before the comparison, which allocates a vector of its own.
        QvexFailNthAllocation(0);
        if (applied) continue;
        ++failures;
        EXPECT_EQ(std::vector<BYTE>(area, area + GetExtensionAreaSize()), before) << "allocation " << n;
    }
    // Keeps the loop from passing without having tested anything, as it would if every apply
    // succeeded.
    EXPECT_GE(failures, 5);
    // The table's functions belong to the library, so the connection is closed before the library
    // is released.
    table.close(connection);
    FreeLibrary(library);
}

TEST_F(BidiTest, MissingLibraryOrExportFailsTheQuery) {
    QvexUnregisterModule(kBidiLibraryName);
    EXPECT_EQ(RunBidiQuery(ctx_, 0), 0);
    EXPECT_EQ(CanOpenBidiPrinter(ctx_, 0), 0);
    InstallBidiStandin();
    // The library is present again but refuses to initialise, and the query must stop before
    // opening a printer.
    BidiStandin().initResult = FALSE;
    EXPECT_EQ(RunBidiQuery(ctx_, 0), 0);
    EXPECT_EQ(BidiStandin().opens, 0);
}

// The cover default feeds two document trays, front and back cover; the other defaults go to one
// tray each.
TEST_F(BidiTest, DeviceDefaultTraysGoToTheDocumentTrays) {
    SetFieldValue(ctx_, Id(u"qdmCoverDefTray"), 3);
    SetFieldValue(ctx_, Id(u"qdmMPDefTray"), 256);
    SetFieldValue(ctx_, Id(u"qdmReverseCoverDefTray"), 261);
    SetFieldValue(ctx_, Id(u"qdmChapterDefTray1"), 262);
    ApplyDeviceDefaultTrays(ctx_);
    EXPECT_EQ(Value(u"qdmCoverInputTray"), 3u);
    EXPECT_EQ(Value(u"qdmBackCoverInputTray"), 3u);
    EXPECT_EQ(Value(u"qdmMPInputTray"), 256u);
    EXPECT_EQ(Value(u"qdmReverseCoverInputTray"), 261u);
    EXPECT_EQ(Value(u"wdmChapterTray"), 262u);
}

}  // namespace
