// The capability and status dispatch: the exports' routing, the support bitmap, the
// record-version rules, the checks before a set, the last-error protocol and the
// rollback of a failed set, with handler doubles in substitute rows.

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "core/settings/modules/chapters_module.h"
#include "core/settings/setting_id_names.h"
#include "exclude/drv/dispatch/dispatch.h"
#include "exclude/drv/exports/dispatch_exports.h"
#include "exclude/drv/frame/status_records.h"
#include "tests/exclude/drv/dispatch/dispatch_fixture.h"
#include "tests/support/dispatch_row_doubles.h"
#include "tests/support/failure_loop.h"

extern "C" int QVEXDrvGetCaps(ApiHandle handle, unsigned id, void* data);
extern "C" int QVEXDrvGetStatus(ApiHandle handle, unsigned id, void* record, unsigned recordVersion);
extern "C" int QVEXDrvSetStatus(ApiHandle handle, unsigned id, void* record, unsigned char* changed, int mode);

namespace {

// What the handler doubles saw and answer.
struct HandlerLog {
    // The three counters show whether the dispatch reached a handler at all, which the export's
    // answer alone cannot tell.
    int setCalls = 0;
    int verifyCalls = 0;
    int getCalls = 0;
    // The defaults describe a handler that succeeds: a set counts as done when both set and verify
    // answer above 0, and the export then turns that into 0.
    int setAnswer = 1;
    int verifyAnswer = 1;
    // A positive get answer comes back from the export unchanged, so a test that leaves this
    // default expects 32.
    int getAnswer = 32;
    int setError = 0;          // a last error the set double stores itself, 0 none
    // When true, the set double really alters the context, so that a rollback has something to
    // undo.
    bool writeSettings = false;
    DWORD getVersionSeen = 0;
};
// Handlers are plain functions without a state argument, so their script and counts have to live
// in a global.
HandlerLog g_log;

// Stands in for a status' set handler: changes settings if told to, may store its own last error,
// then gives the scripted answer.
int SetDouble(SettingsContext* ctx, DWORD, void*, BYTE* changed, int) {
    ++g_log.setCalls;
    if (g_log.writeSettings) {
        // A change of a record field, a work field and the chapter rows.
        SetFieldValue(ctx, kId_dmCopies, 77);
        // The chapter limit and count are written before row 0 is asked for; the null check covers
        // a context that still has no row.
        SetFieldValue(ctx, kId_wdmChapterMax, 5);
        SetFieldValue(ctx, kId_wdmChapterNum, 1);
        if (ChapterRow* row = GetChapterRow(ctx, 0)) row->page = 42;
        if (changed != nullptr) changed[0] = 0xFF;
    }
    // A code stored here has to outlive the dispatch's own failure code: with 10 stored and an
    // answer of -1, the export must leave 10, not 7.
    if (g_log.setError != 0) ctx->working->interfaceState->lastError = g_log.setError;
    return g_log.setAnswer;
}
// Writes nothing, so whatever differs after a set comes from the set double or from the dispatch
// itself.
int VerifyDouble(SettingsContext*, DWORD, void*, BYTE*, int) {
    ++g_log.verifyCalls;
    return g_log.verifyAnswer;
}
// Leaves the record untouched; a version word that appears in it after a get was therefore written
// by the dispatch.
int GetDouble(SettingsContext*, DWORD, void*, DWORD version) {
    ++g_log.getCalls;
    g_log.getVersionSeen = version;
    return g_log.getAnswer;
}
// Capability doubles with a fixed answer do not use the log, so they can be installed next to
// status doubles without sharing their script.
int CapsAnswerOne(SettingsContext*, DWORD, void*) { return 1; }
int CapsAnswerMinusOne(SettingsContext*, DWORD, void*) { return -1; }

// Status `id`'s catalogue row with the three doubles as its handlers.
StatusDouble WithDoubles(DWORD id, DWORD version = 0) {
    // Starting from the catalogue keeps the row's real version, which the version rules compare
    // against; a version argument of 0 leaves it in place.
    StatusDouble row = CatalogueStatusRow(id);
    row.handlers.set = SetDouble;
    row.handlers.verify = VerifyDouble;
    row.handlers.get = GetDouble;
    if (version != 0) row.row.version = version;
    return row;
}

class Dispatch : public DispatchTest {
protected:
    void SetUp() override {
        DispatchTest::SetUp();
        // The log is global and would otherwise carry counts and answers over from the test that
        // ran before.
        g_log = HandlerLog{};
    }
    // Version 1 is the row version of status 2, so a set with the default record answers 0 and not
    // the 1 given for a newer record.
    StatusValueRecord Record(DWORD version = 1, DWORD value = 0) {
        StatusValueRecord record{};
        record.version = version;
        record.value = value;
        return record;
    }
};

TEST_F(Dispatch, SupportBitmapSizeFollowsTheVersionAndNamesExactlyTheEnabledStatuses) {
    FrameDouble().version = 3;
    // A null buffer asks for the size alone: 32 bytes at version 3, 64 at version 6.
    EXPECT_EQ(QVEXDrvGetCaps(handle_, 0, nullptr), 32);
    FrameDouble().version = 6;
    EXPECT_EQ(QVEXDrvGetCaps(handle_, 0, nullptr), 64);

    FrameDouble().version = 21;
    BYTE bits[64];
    // The filler has half its bits set, so a byte the export failed to write would show up as ids
    // that nobody enabled.
    std::memset(bits, 0xAA, sizeof(bits));
    ASSERT_EQ(QVEXDrvGetCaps(handle_, 0, bits), 64);
    std::vector<DWORD> named;
    for (DWORD id = 1; id <= 512; ++id) {
        // Ids start at 1 and fill each byte from its top bit: id 10 is bit 9, which is byte 1 and
        // mask 0x80 >> 1 = 0x40.
        if (bits[(id - 1) / 8] & (0x80 >> ((id - 1) % 8))) named.push_back(id);
    }
    // 81 ids from the low range and 12 from the high one, 93 in all; the comparison also catches
    // an id named without being expected.
    std::vector<DWORD> expected;
    for (DWORD id = 1; id <= 83; ++id) {
        if (id != 37 && id != 44) expected.push_back(id);
    }
    for (DWORD id = 257; id <= 269; ++id) {
        if (id != 263) expected.push_back(id);
    }
    EXPECT_EQ(named, expected);

    // At version 3 only ids up to 35 can be named, in a 32-byte bitmap.
    FrameDouble().version = 3;
    std::memset(bits, 0xAA, sizeof(bits));
    ASSERT_EQ(QVEXDrvGetCaps(handle_, 0, bits), 32);
    EXPECT_EQ(bits[4], 0xE0);  // 33, 34, 35
    EXPECT_EQ(bits[5], 0);
    EXPECT_EQ(bits[32], 0xAA);  // beyond the caller's 32 bytes: untouched
}

TEST_F(Dispatch, IdsThatAreNotEnabledAnswerZeroOrFailWithCodeTwo) {
    FrameDouble().version = 21;
    // The first argument picks the kind of id: 0 switches a capability, 1 a status.
    SetApiIdEnabled(0, 8, false);
    SetApiIdEnabled(1, 6, false);
    SetLastError(55);
    EXPECT_EQ(QVEXDrvGetCaps(handle_, 8, nullptr), 0);
    EXPECT_EQ(LastError(), 55);  // a capability leaves the last error alone
    StatusValueRecord record = Record();
    EXPECT_EQ(QVEXDrvGetStatus(handle_, 6, &record, 1), -1);
    EXPECT_EQ(LastError(), 2);
    // Cleared so that the next code 2 must come from the set and cannot be left over from the get.
    SetLastError(0);
    EXPECT_EQ(QVEXDrvSetStatus(handle_, 6, &record, nullptr, 0), -1);
    EXPECT_EQ(LastError(), 2);

    // Handle 0 and an unknown handle fail without a last error.
    EXPECT_EQ(QVEXDrvGetCaps(0, 0, nullptr), -1);
    EXPECT_EQ(QVEXDrvGetStatus(0, 2, &record, 1), -1);
    EXPECT_EQ(QVEXDrvSetStatus(7, 2, &record, nullptr, 0), -1);
}

TEST_F(Dispatch, CapabilitiesAnswerThroughTheirRowsHandlerWithTheLastErrorProtocol) {
    FrameDouble().version = 21;
    // A row without a handler answers 0, as do the unsupported rows.
    {
        SubstituteCapsRow row({{2, 1, 1, 0}, nullptr});
        EXPECT_EQ(QVEXDrvGetCaps(handle_, 2, nullptr), 0);
    }
    // Calling the dispatch directly skips the export's handling, so the rows themselves have to
    // answer 0 here.
    EXPECT_EQ(DispatchCapsQuery(ctx_, 58, nullptr), 0);
    EXPECT_EQ(DispatchCapsQuery(ctx_, 0, nullptr), 0);
    // The extended rows answer at every version, even without a bitmap bit.
    SetFieldValue(ctx_, kId_qdmMachineTypeColor, 1);
    FrameDouble().version = 0;
    EXPECT_EQ(QVEXDrvGetCaps(handle_, 0x30000, nullptr), 1);
    EXPECT_EQ(QVEXDrvGetCaps(handle_, 0x50000, nullptr), 0);

    FrameDouble().version = 21;
    // A handler runs with the last error preset to 100. An answer puts the earlier code back, here
    // 9; a failure leaves the 100 standing.
    SetLastError(9);
    {
        SubstituteCapsRow row({{2, 1, 1, 0}, CapsAnswerOne});
        EXPECT_EQ(QVEXDrvGetCaps(handle_, 2, nullptr), 1);
        EXPECT_EQ(LastError(), 9);  // put back after a handler that answers
    }
    {
        SubstituteCapsRow row({{2, 1, 1, 0}, CapsAnswerMinusOne});
        EXPECT_EQ(QVEXDrvGetCaps(handle_, 2, nullptr), -1);
        EXPECT_EQ(LastError(), 100);  // the default stays
    }
    // Each path above, with or without a handler and whether it succeeded or failed, must close
    // what it opened.
    EXPECT_EQ(FrameDouble().opens, FrameDouble().closes);
}

TEST_F(Dispatch, TerminalServicesRefuseTheJobTypeActionCapabilities) {
    FrameDouble().version = 21;
    FrameDouble().terminalServices = true;
    for (DWORD id : {49u, 53u, 121u, 123u}) {
        // The double would answer 1, so a 0 shows that the refusal came from the dispatch and not
        // from the handler.
        SubstituteCapsRow row({{id, 1, 1, 0}, CapsAnswerOne});
        EXPECT_EQ(QVEXDrvGetCaps(handle_, id, nullptr), 0) << id;
    }
    // Capability 48 is the counter-check: the session flag must not block ids outside the four.
    SubstituteCapsRow other({{48, 1, 1, 0}, CapsAnswerOne});
    EXPECT_EQ(QVEXDrvGetCaps(handle_, 48, nullptr), 1);
}

TEST_F(Dispatch, RecordVersionsDecideWhatASetAndAGetAnswer) {
    FrameDouble().version = 21;
    SubstituteStatusRow row(WithDoubles(2));  // row version 1
    // Against row version 1, a record of version 3 answers 1: modes 0 and 1 still run the set
    // handler, mode 2 does not. Records of version 1 or 0 answer 0 and run it, even in mode 2.
    struct {
        int mode;
        DWORD recordVersion;
        int answer;
        int setCalls;
    } sets[] = {{0, 3, 1, 1}, {1, 3, 1, 1}, {2, 3, 1, 0}, {0, 1, 0, 1}, {2, 0, 0, 1}};
    for (auto c : sets) {
        g_log = HandlerLog{};
        StatusValueRecord record = Record(c.recordVersion);
        EXPECT_EQ(QVEXDrvSetStatus(handle_, 2, &record, nullptr, c.mode), c.answer) << c.mode << " v" << c.recordVersion;
        EXPECT_EQ(g_log.setCalls, c.setCalls) << c.mode << " v" << c.recordVersion;
    }

    SubstituteStatusRow three(WithDoubles(8));  // row version 3
    // Against row version 3, a caller version of 0 means the row's own, so 3 is written. An older
    // 2 is accepted and written as 2. A newer 4 fails with code 6 before the record is touched.
    struct {
        DWORD callerVersion;
        int answer;
        DWORD written;
        int lastError;
    } gets[] = {{0, 32, 3, 0}, {3, 32, 3, 0}, {2, 32, 2, 0}, {4, -1, 0xBEEF, 6}};
    for (auto c : gets) {
        g_log = HandlerLog{};
        SetLastError(0);
        // 0xBEEF is no version used here, so finding it afterwards proves the word was not
        // written.
        StatusValueRecord record = Record(0xBEEF);
        EXPECT_EQ(QVEXDrvGetStatus(handle_, 8, &record, c.callerVersion), c.answer) << c.callerVersion;
        EXPECT_EQ(record.version, c.written) << c.callerVersion;
        EXPECT_EQ(LastError(), c.lastError) << c.callerVersion;
    }
    // The version word is written even when the handler fails.
    g_log.getAnswer = -1;
    StatusValueRecord record = Record(0xBEEF);
    EXPECT_EQ(QVEXDrvGetStatus(handle_, 8, &record, 0), -1);
    EXPECT_EQ(record.version, 3u);
    // The loop's last case left code 6 behind, so this 100 was set by the failing get.
    EXPECT_EQ(LastError(), 100);
}

TEST_F(Dispatch, RowsWithoutHandlersOrRecordFail) {
    FrameDouble().version = 21;
    StatusValueRecord record = Record();
    // Status 36 is enabled but its row has no set handler, so the call gets past the id check and
    // fails with the general code 100.
    EXPECT_EQ(QVEXDrvSetStatus(handle_, 36, &record, nullptr, 0), -1);
    EXPECT_EQ(LastError(), 100);
    SetLastError(0);
    EXPECT_EQ(QVEXDrvGetStatus(handle_, 36, &record, 1), -1);
    EXPECT_EQ(LastError(), 0);  // no get handler: no code of its own
    // The direct calls reach ids the bitmap never names: 37 is refused with code 2 on a set, 300
    // with 100 on a get.
    EXPECT_EQ(DispatchStatusSet(ctx_, 37, &record, nullptr, 0), -1);
    EXPECT_EQ(LastError(), 2);
    EXPECT_EQ(DispatchStatusGet(ctx_, 300, &record, 1), -1);
    EXPECT_EQ(LastError(), 100);
    SubstituteStatusRow row(WithDoubles(2));
    // With working handlers installed, the null record is the only reason to fail, and it is
    // caught before the set handler runs.
    EXPECT_EQ(QVEXDrvSetStatus(handle_, 2, nullptr, nullptr, 0), -1);
    EXPECT_EQ(LastError(), 5);
    EXPECT_EQ(g_log.setCalls, 0);
}

TEST_F(Dispatch, AFailedSetOrVerifyLeavesEverySettingAsItWas) {
    FrameDouble().version = 21;
    SetFieldValue(ctx_, kId_wdmChapterMax, 5);
    SetFieldValue(ctx_, kId_wdmChapterNum, 1);
    ASSERT_NE(GetChapterRow(ctx_, 0), nullptr);
    // Page 7 and 3 copies differ from the 42 and 77 that the set double writes, so a missed
    // rollback is visible.
    GetChapterRow(ctx_, 0)->page = 7;
    SetFieldValue(ctx_, kId_dmCopies, 3);

    // Set answers of 0 and -1 fail, and so do verify answers of -1 and 0 after a good set. The
    // code is 7 unless the handler stored its own, as the second case does with 10.
    struct {
        int setAnswer;
        int verifyAnswer;
        int setError;
        int lastError;
    } cases[] = {{0, 1, 0, 7}, {-1, 1, 10, 10}, {1, -1, 0, 7}, {1, 0, 0, 7}};
    for (auto c : cases) {
        g_log = HandlerLog{};
        g_log.writeSettings = true;
        g_log.setAnswer = c.setAnswer;
        g_log.verifyAnswer = c.verifyAnswer;
        g_log.setError = c.setError;
        SubstituteStatusRow row(WithDoubles(9));
        // Both buffers are copied whole before each call, so a stray change to any field is
        // caught, not just to those the double writes.
        std::vector<BYTE> record = SettingsRecordBytes();
        std::vector<BYTE> work = WorkAreaBytes();
        BYTE changed[64];
        std::memset(changed, 0x5A, sizeof(changed));
        StatusValueRecord status = Record(1, 77);
        EXPECT_EQ(QVEXDrvSetStatus(handle_, 9, &status, changed, 0), -1);
        EXPECT_EQ(LastError(), c.lastError);
        EXPECT_EQ(SettingsRecordBytes(), record);
        EXPECT_EQ(WorkAreaBytes(), work);
        ASSERT_NE(GetChapterRow(ctx_, 0), nullptr);
        EXPECT_EQ(GetChapterRow(ctx_, 0)->page, 7);
        // The double puts 0xFF into the first byte and the filler is 0x5A; a failed set must hand
        // back all 64 bytes as 0, reporting nothing as changed.
        EXPECT_EQ(std::vector<BYTE>(changed, changed + 64), std::vector<BYTE>(64, 0));
        EXPECT_EQ(GetFieldValue(ctx_, kId_dmCopies), 3u);
    }
    EXPECT_EQ(FrameDouble().opens, FrameDouble().closes);
}

TEST_F(Dispatch, ASuccessfulSetKeepsItsChangesAndLeavesNoPresetSelected) {
    FrameDouble().version = 21;
    for (DWORD id : {2u, 56u}) {
        g_log = HandlerLog{};
        g_log.writeSettings = true;
        // Set again for each id, because the pass for status 2 leaves 255 here and status 56 is
        // expected to keep the 3.
        SetFieldValue(ctx_, kId_qdmPresetNo, 3);
        SetLastError(12);
        SubstituteStatusRow row(WithDoubles(id));
        StatusPresetRecord record{};
        record.version = 1;
        EXPECT_EQ(QVEXDrvSetStatus(handle_, id, &record, nullptr, 0), 0) << id;
        EXPECT_EQ(g_log.setCalls, 1);
        EXPECT_EQ(g_log.verifyCalls, 1);
        EXPECT_EQ(LastError(), 12);  // put back after the handler succeeded
        EXPECT_EQ(GetFieldValue(ctx_, kId_dmCopies), 77u);
        // Status 56 is the exception that leaves the preset number alone; a set of status 2
        // replaces it with 255.
        if (id == 56) {
            EXPECT_EQ(GetFieldValue(ctx_, kId_qdmPresetNo), 3u);
        } else {
            // The setting is one signed byte: 255 reads back sign-extended.
            EXPECT_EQ(static_cast<BYTE>(GetFieldValue(ctx_, kId_qdmPresetNo)), 255);
        }
    }
}

TEST_F(Dispatch, MarginStatusesRecheckTheMarginsOnlyWhileMarginsAreOn) {
    FrameDouble().version = 21;
    SubstituteStatusRow row(WithDoubles(15));
    StatusSwitchRecord record{};
    record.version = 1;
    SetFieldValue(ctx_, kId_qdmFuncSelectMargin, 0);
    ASSERT_EQ(QVEXDrvSetStatus(handle_, 15, &record, nullptr, 0), 0);
    EXPECT_EQ(FrameDouble().clearMarginsCalls, 0);
    SetFieldValue(ctx_, kId_qdmFuncSelectMargin, 1);
    ASSERT_EQ(QVEXDrvSetStatus(handle_, 15, &record, nullptr, 0), 0);
    // The counter runs on across both sets, so 1 means that the first set added nothing and the
    // second exactly one.
    EXPECT_EQ(FrameDouble().clearMarginsCalls, 1);
}

TEST_F(Dispatch, StatusChecksRefuseBeforeTheSetHandlerRuns) {
    // Three rules are covered, each with cases that pass. A terminal session refuses 29, 33, 76
    // and 78 with 1002 but not 2. Statuses 70 and 71 fail with code 2 at version 14, while 70
    // passes at 15. When capability 270 answers 1, statuses 38 and 269 fail with 1000, unless the
    // user macro flag is set; 45 is not affected.
    struct {
        DWORD id;
        int version;
        bool terminalServices;
        bool macrosOffered;
        bool userMacro160;
        int answer;
        int lastError;
    } cases[] = {
        {29, 21, true, false, false, -1, 1002}, {33, 21, true, false, false, -1, 1002},
        {76, 21, true, false, false, -1, 1002}, {78, 21, true, false, false, -1, 1002},
        {29, 21, false, false, false, 0, 0},    {2, 21, true, false, false, 0, 0},
        {70, 14, false, false, false, -1, 2},   {71, 14, false, false, false, -1, 2},
        {70, 15, false, false, false, 0, 0},    {38, 21, false, true, false, -1, 1000},
        {269, 21, false, true, false, -1, 1000}, {38, 21, false, true, true, 0, 0},
        {38, 21, false, false, false, 0, 0},    {45, 21, false, true, false, 0, 0},
    };
    for (auto c : cases) {
        g_log = HandlerLog{};
        FrameDouble().version = c.version;
        FrameDouble().terminalServices = c.terminalServices;
        FrameDouble().userMacro160 = c.userMacro160;
        SetLastError(0);
        SubstituteStatusRow row(WithDoubles(c.id));
        // Capability 270 is substituted in every case, so the macro rule depends on the table and
        // not on the printer model.
        SubstituteCapsRow macros({{270, 1, 1, 0}, c.macrosOffered ? CapsAnswerOne : CapsAnswerMinusOne});
        StatusSwitchRecord record{};
        record.version = 1;
        EXPECT_EQ(QVEXDrvSetStatus(handle_, c.id, &record, nullptr, 0), c.answer) << c.id;
        EXPECT_EQ(LastError(), c.lastError) << c.id;
        // A refused set must not have reached the handler, and an accepted one must have run it
        // exactly once.
        EXPECT_EQ(g_log.setCalls, c.answer == 0 ? 1 : 0) << c.id;
    }
}

TEST_F(Dispatch, AnAdministratorSetOpensThePrinterWithFullAccessAndAUserWithout) {
    FrameDouble().version = 21;
    SubstituteStatusRow row(WithDoubles(2));
    StatusValueRecord record = Record();
    QvexSetIdentity(true, u"Administrator");
    ASSERT_EQ(QVEXDrvSetStatus(handle_, 2, &record, nullptr, 0), 0);
    EXPECT_EQ(FrameDouble().lastOpenAccess, 0xF000Cu);
    QvexSetIdentity(false, u"someone");
    ASSERT_EQ(QVEXDrvSetStatus(handle_, 2, &record, nullptr, 0), 0);
    EXPECT_EQ(FrameDouble().lastOpenAccess, 0u);
    // The log is not cleared between the two sets, so 2 shows that the ordinary user's set ran as
    // well; only the access asked for differs.
    EXPECT_EQ(g_log.setCalls, 2);
}

TEST_F(Dispatch, ARollbackCopyThatCannotBeAllocatedEndsTheSetBeforeAnyChange) {
    FrameDouble().version = 21;
    // Gives the context a chapter row before the copies are taken, so the set has chapter data to
    // save besides its two buffers.
    SetFieldValue(ctx_, kId_wdmChapterMax, 5);
    SetFieldValue(ctx_, kId_wdmChapterNum, 1);
    ASSERT_NE(GetChapterRow(ctx_, 0), nullptr);
    SubstituteStatusRow row(WithDoubles(2));
    std::vector<BYTE> before = SettingsRecordBytes();
    size_t live = QvexLiveAllocations();
    // The first three allocations of a set are its rollback copies; each is made to fail once, and
    // the set handler must not run in any of these passes.
    for (unsigned n = 1; n <= 3; ++n) {
        g_log = HandlerLog{};
        g_log.writeSettings = true;
        SetLastError(0);
        int opens = FrameDouble().opens;
        BYTE changed[64];
        std::memset(changed, 0x5A, sizeof(changed));
        StatusValueRecord record = Record();
        QvexCountOperatorNew(true);
        QvexFailNthAllocation(n);
        EXPECT_EQ(QVEXDrvSetStatus(handle_, 2, &record, changed, 0), -1) << n;
        // Nothing pending means that the planned failure really struck; otherwise the -1 would
        // have another cause.
        EXPECT_EQ(QvexPendingAllocationFailure(), 0u) << n;
        // Disarmed and uncounted before the checks, since the vectors they build allocate memory
        // too.
        QvexFailNthAllocation(0);
        QvexCountOperatorNew(false);
        EXPECT_EQ(FrameDouble().opens, opens + 1) << n;  // the failure was a copy, not the open
        EXPECT_EQ(LastError(), 100) << n;
        EXPECT_EQ(g_log.setCalls, 0) << n;
        EXPECT_EQ(SettingsRecordBytes(), before) << n;
        // The change report is cleared even though the set ended before its handler could run.
        EXPECT_EQ(changed[0], 0) << n;
        EXPECT_EQ(QvexLiveAllocations(), live) << n;  // the copies taken were freed
    }
    // Every allocation of the set failing in turn: a set that fails leaves every
    // setting as it was and frees what it took.
    const int failedRuns = ForEachFailedAllocation(
        [&] {
            // A run that succeeded keeps the double's changes, so the record is put back before
            // the next run is compared with it.
            std::memcpy(GetSettingsBuffer(ctx_), before.data(), before.size());
            g_log = HandlerLog{};
            g_log.writeSettings = true;
            // Sampled anew for each run, so blocks that an earlier successful set left in the
            // context are not taken for a leak.
            live = QvexLiveAllocations();
        },
        [&] {
            BYTE changed[64] = {};
            StatusValueRecord record = Record();
            return QVEXDrvSetStatus(handle_, 2, &record, changed, 0);
        },
        [&](unsigned n, int answer, bool fired) {
            // Without a failure having struck, the run had every allocation it wanted and has to
            // succeed.
            if (!fired) {
                EXPECT_NE(answer, -1);
            }
            // A set may get by without the block it was refused; its changes then stand, and the
            // rollback checks do not apply.
            if (answer != -1) return;
            EXPECT_EQ(SettingsRecordBytes(), before) << n;
            EXPECT_EQ(QvexLiveAllocations(), live) << n;
        });
    // At the least, the three rollback copies from the loop above must each have made a run fail.
    EXPECT_GE(failedRuns, 3);
}

}  // namespace
