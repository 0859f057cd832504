// Feature modules: the core's table, each context's list with events 1 and 2, the
// command and event walks (row order, first answer wins, re-entrant raises), memory
// running out while the list is built, and the item-changed command table.

#include <gtest/gtest.h>

#include <set>
#include <vector>

#include "core/settings/context_events.h"
#include "core/settings/feature_modules.h"
#include "core/settings/field_catalogue.h"
#include "platform/heap.h"
#include "tests/support/module_recorder.h"

namespace {

// A walk that matches this list visited the rows in table order and was not stopped before the
// last one.
const std::vector<int> kAllRows = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9};

TEST(FeatureModuleTable, HasTenRowsWithOnlyTheChaptersBlock) {
    LONG count = 0;
    const FeatureModule* rows = GetFeatureModuleTable(&count);
    ASSERT_EQ(count, 10);
    for (LONG i = 0; i < count; ++i) {
        // Only row 4 asks for a private block, of 8 bytes. The pointer stays null in the core's
        // table because the blocks belong to each context's copy of the rows.
        EXPECT_EQ(rows[i].privateSize, i == 4 ? 8 : 0) << i;
        EXPECT_EQ(rows[i].privateData, nullptr) << i;
    }
}

TEST(ItemCommandTable, MapsItsRunsInCodeOrder) {
    const ItemCommandRow* rows = GetItemCommandTable();
    int count = 0;
    while (rows[count].code != 0) ++count;
    ASSERT_EQ(count, kItemCommandCount);
    EXPECT_EQ(rows[count].settingId, 0);
    std::multiset<WORD> ids;
    for (int i = 0; i < count; ++i) {
        // Strictly rising codes also rule out a code that appears twice.
        if (i > 0) {
            ASSERT_LT(rows[i - 1].code, rows[i].code) << i;
        }
        ASSERT_NE(rows[i].code, 11922);
        ids.insert(rows[i].settingId);
    }
    // Settings 31 and 32 are each reached by two codes, 11910 with 11912 and 11911 with 11913.
    // Taking those two repeats off the total must leave the number of distinct ids, so no other
    // setting is mapped twice.
    EXPECT_EQ(ids.count(31), 2u);
    EXPECT_EQ(ids.count(32), 2u);
    EXPECT_EQ(ids.count(33), 1u);
    EXPECT_EQ(ids.size() - 2, std::set<WORD>(ids.begin(), ids.end()).size());

    // The cases cover the edges as well: 9999 and 11996 lie just outside the first and last codes,
    // and 11922 is a gap between 11921 and 11923. The answer 0 means that a code has no setting.
    struct {
        WORD code, id;
    } cases[] = {
        {10000, 35},    {10195, 230},   {10196, 233},  {10500, 537}, {11414, 10001}, {11846, 10433},
        {11847, 10442}, {11910, 31},    {11911, 32},   {11912, 31},  {11913, 32},    {11921, 694},
        {11922, 0},     {11923, 695},   {11977, 1251}, {11995, 232}, {9999, 0},      {11996, 0},
        {0, 0},
    };
    for (const auto& c : cases) EXPECT_EQ(FindItemCommandSetting(c.code), c.id) << c.code;
}

using FeatureModulesTest = ModuleTest;

TEST_F(FeatureModulesTest, ListLivesFromEvent1ToEvent2WithItsPrivateBlock) {
    SettingsContext* ctx = Create(4, kModeCommandBase);
    ASSERT_NE(ctx, nullptr);
    const FeatureModuleList* list = ctx->working->moduleList;
    ASSERT_NE(list, nullptr);
    ASSERT_EQ(list->count, 10);
    // The context works on a copy of the rows, which is what lets it store a private pointer
    // without touching the table.
    ASSERT_NE(list->rows, kRecordingTable);
    // Ten calls in all, together with one creation event per row, mean that the modules were sent
    // nothing else while the context was built.
    EXPECT_EQ(gRecorder.calls.size(), 10u);
    EXPECT_EQ(gRecorder.RowsThatSaw(true, kEventModuleListCreated), kAllRows);
    for (const ModuleCall& call : gRecorder.calls) {
        EXPECT_EQ(call.record, nullptr);
        // Row 4 is handed its block with the creation event itself, so the block has to be
        // allocated before that event is raised. All other rows get null.
        EXPECT_EQ(call.privateData, call.row == 4 ? list->rows[4].privateData : nullptr) << call.row;
    }
    const BYTE* block = static_cast<const BYTE*>(list->rows[4].privateData);
    ASSERT_NE(block, nullptr);
    EXPECT_EQ(GlobalSize(const_cast<BYTE*>(block)), 8u);
    for (int i = 0; i < 8; ++i) EXPECT_EQ(block[i], 0);

    // The creation events are dropped here, so the counts below belong to the disposal alone.
    gRecorder.calls.clear();
    DisposeSettingsContext(ctx, kReleaseDestroy);
    EXPECT_EQ(gRecorder.RowsThatSaw(true, kEventModuleListFreeing), kAllRows);
    EXPECT_EQ(gRecorder.calls.size(), 10u);
    // The list, the row copy and the private block must all be released by now for the count to
    // return to its starting value.
    EXPECT_EQ(QvexLiveAllocations(), liveAtStart_);
}

TEST_F(FeatureModulesTest, WalksStopAtTheFirstAnswerInRowOrder) {
    SettingsContext* ctx = Create(4, kModeCommandBase);
    ASSERT_NE(ctx, nullptr);
    // Rows 2 and 6 are both set to answer event 56, so the walk must end at row 2 and never reach
    // row 6.
    gRecorder.answeredEvent[2] = 56;
    gRecorder.answeredEvent[6] = 56;
    gRecorder.answeredEvent[9] = 54;
    gRecorder.answeredCommand[1] = 327;
    gRecorder.answeredCommand[8] = 312;
    gRecorder.calls.clear();

    AreaFieldsEvent area{3, 2};
    DispatchContextEvent(ctx, kEventAreaFieldsLoaded, &area);  // no row consumes it
    DispatchContextEvent(ctx, kEventPictureOverlayQuery, nullptr);
    DispatchContextEvent(ctx, kEventStandardOutputPaperQuery, nullptr);
    DispatchModuleCommand(ctx, kCommandSaveStamp);
    DispatchModuleCommand(ctx, kCommandCaptureLockInfo);
    DispatchModuleCommand(ctx, 200);

    EXPECT_EQ(gRecorder.RowsThatSaw(true, 18), kAllRows);
    for (const ModuleCall& call : gRecorder.calls) {
        if (call.code == 18) {
            // Each handler gets the caller's own record, not a copy, which is how an answer
            // written into it gets back to the caller.
            EXPECT_EQ(call.record, &area);
        }
    }
    EXPECT_EQ(gRecorder.RowsThatSaw(true, 56), (std::vector<int>{0, 1, 2}));
    // Row 9 does answer this event, but being last it cuts nothing off, so the result looks like a
    // walk without an answer.
    EXPECT_EQ(gRecorder.RowsThatSaw(true, 54), kAllRows);
    EXPECT_EQ(gRecorder.RowsThatSaw(false, 327), (std::vector<int>{0, 1}));
    // Row 8 answers, so row 9 is the only one left out.
    EXPECT_EQ(gRecorder.RowsThatSaw(false, 312), (std::vector<int>{0, 1, 2, 3, 4, 5, 6, 7, 8}));
    EXPECT_EQ(gRecorder.RowsThatSaw(false, 200), kAllRows);
    DisposeSettingsContext(ctx, kReleaseDestroy);
}

TEST_F(FeatureModulesTest, AHandlerMayRaiseOnTheSameContextMidWalk) {
    SettingsContext* ctx = Create(4, kModeCommandBase);
    ASSERT_NE(ctx, nullptr);
    gRecorder.answeredEvent[5] = 35;
    gRecorder.onEvent = [](SettingsContext* c, int row, DWORD event) {
        // The test for the event matters: row 3 also receives the event raised here, and raising
        // again on that one would never end.
        if (row == 3 && event == kEventSubDialogCancelled) {
            DispatchContextEvent(c, kEventSubDialogClosed, nullptr);
            DispatchModuleCommand(c, kCommandAddColourProfile);
        }
    };
    gRecorder.calls.clear();
    DispatchContextEvent(ctx, kEventSubDialogCancelled, nullptr);

    std::vector<std::pair<int, DWORD>> seen;
    // Commands are shifted by 1000 so that they cannot be mistaken for events with the same code:
    // command 111 becomes 1111.
    for (const ModuleCall& call : gRecorder.calls) seen.push_back({call.row, call.event ? call.code : 1000 + call.code});
    std::vector<std::pair<int, DWORD>> want;
    // Event 34 reaches rows 0 to 3, where row 3 raises event 35, which row 5 answers, and then a
    // command that nobody answers. Only after both inner walks does the outer one go on with rows
    // 4 to 9, so each walk must keep its own position.
    for (int row = 0; row <= 3; ++row) want.push_back({row, 34});
    for (int row = 0; row <= 5; ++row) want.push_back({row, 35});
    for (int row = 0; row <= 9; ++row) want.push_back({row, 1111});
    for (int row = 4; row <= 9; ++row) want.push_back({row, 34});
    EXPECT_EQ(seen, want);
    // The recorder is global, so the hook is removed before the disposal raises further events.
    gRecorder.onEvent = nullptr;
    DisposeSettingsContext(ctx, kReleaseDestroy);
}

TEST_F(FeatureModulesTest, MemoryRunningOutLeavesNoModulesAndNoEvents) {
    SettingsContext* ctx = Create(4, kModeCommandBase);
    ASSERT_NE(ctx, nullptr);
    // The list built with the context is removed first, so the allocation count taken next is a
    // baseline without any module memory.
    DestroyModuleList(ctx);
    ASSERT_EQ(ctx->working->moduleList, nullptr);
    const size_t live = QvexLiveAllocations();

    // 1: the list itself; 2: the row copy; 3: row 4's private block.
    for (unsigned failing = 1; failing <= 3; ++failing) {
        gRecorder.calls.clear();
        QvexFailNthAllocation(failing);
        // Running out of memory still answers TRUE: the context goes on without modules instead of
        // failing.
        EXPECT_EQ(CreateContextModuleList(ctx), TRUE) << failing;
        QvexFailNthAllocation(0);
        const FeatureModuleList* list = ctx->working->moduleList;
        // When the list itself cannot be allocated the pointer stays null. In the two later
        // failures the list remains with no rows, and in the third the row copy already made has
        // to be given back.
        if (failing == 1) {
            EXPECT_EQ(list, nullptr);
        } else {
            ASSERT_NE(list, nullptr) << failing;
            EXPECT_EQ(list->count, 0) << failing;
            EXPECT_EQ(list->rows, nullptr) << failing;
        }
        // Both walks must cope with a missing list as well as an empty one, and the list must then
        // be freed without a freeing event, since no row ever saw the creation event.
        DispatchContextEvent(ctx, kEventSettingsApplied, nullptr);
        DispatchModuleCommand(ctx, kCommandSaveStamp);
        DestroyModuleList(ctx);
        EXPECT_TRUE(gRecorder.calls.empty()) << failing;
        EXPECT_EQ(QvexLiveAllocations(), live) << failing;
    }

    // A context whose list failed is still built and destroyed without a module event.
    QvexFailNthAllocation(1);
    EXPECT_EQ(CreateContextModuleList(ctx), TRUE);
    QvexFailNthAllocation(0);
    gRecorder.calls.clear();
    DisposeSettingsContext(ctx, kReleaseDestroy);
    EXPECT_TRUE(gRecorder.calls.empty());
    EXPECT_EQ(QvexLiveAllocations(), liveAtStart_);
}

TEST(FeatureModuleWalks, TemplateAndMissingContextsAreIgnored) {
    DispatchContextEvent(nullptr, kEventSettingsApplied, nullptr);
    DispatchModuleCommand(nullptr, kCommandSaveStamp);
    SettingsContext copy = GetSettingsContextTemplate();
    DispatchContextEvent(&copy, kEventSettingsApplied, nullptr);
    // A copy of the template is refused with FALSE, unlike a real context short of memory, which
    // gets TRUE and an empty or missing list.
    EXPECT_EQ(CreateContextModuleList(&copy), FALSE);
    EXPECT_EQ(copy.working->moduleList, nullptr);
}

using CoreModulesTest = ContextTest;

TEST_F(CoreModulesTest, ContextsCarryTheCoreRowsWhichAnswerNothingYet) {
    SettingsContext* ctx = Create(0, kModeCommandBase);
    ASSERT_NE(ctx, nullptr);
    const FeatureModuleList* list = ctx->working->moduleList;
    ASSERT_NE(list, nullptr);
    ASSERT_EQ(list->count, 10);
    EXPECT_NE(list->rows[4].privateData, nullptr);
    // The settings bytes are saved so that any write by a handler shows up in the comparison at
    // the end.
    std::vector<BYTE> before(ctx->settings, ctx->settings + 10644);
    const FeatureModule* core = GetFeatureModuleTable(nullptr);
    for (LONG i = 0; i < list->count; ++i) {
        EXPECT_EQ(list->rows[i].command, core[i].command);
        // The handlers are called directly here, past the walk, and with no record; 0 means not
        // answered, so none of them would stop a walk.
        EXPECT_EQ(list->rows[i].event(ctx, kEventTrayListQuery, nullptr, nullptr), 0);
        EXPECT_EQ(list->rows[i].command(ctx, kCommandItemChangedFirst + 500, nullptr), 0);
        EXPECT_EQ(list->rows[i].dialog(ctx, nullptr, nullptr, 0, 0, 0, nullptr), 0);
    }
    // The answer starts at 7 instead of 0, so a handler that wrote a zero would be noticed too.
    AnswerEvent answer{7};
    DispatchContextEvent(ctx, kEventTrayListQuery, &answer);
    DispatchModuleCommand(ctx, 200);
    EXPECT_EQ(answer.answer, 7u);
    EXPECT_EQ(std::vector<BYTE>(ctx->settings, ctx->settings + 10644), before);
    DisposeSettingsContext(ctx, kReleaseDestroy);
}

}  // namespace

TEST_F(ContextTest, ChapterModeWalksReachOnlyTheChapterFields) {
    SettingsContext* ctx = Create();
    ASSERT_NE(ctx, nullptr);
    // Fields 1019 and 1032 are kept everywhere and 1033 and 1041 are skipped everywhere. The
    // others, such as 1042 and 12, are skipped in the store but still go into a settings file.
    struct { WORD id; ULONGLONG storeSkip; ULONGLONG fileSkip; } cases[] = {
        {1019, 0, 0}, {1032, 0, 0}, {1033, 1, 1}, {1041, 1, 1}, {1042, 1, 0}, {12, 1, 0}, {10001, 1, 0}};
    for (auto c : cases) {
        StoredFieldEvent stored{2, FindFieldDescriptor(ctx, c.id), 0};
        DispatchContextEvent(ctx, kEventStoreStoredField, &stored);
        EXPECT_EQ(stored.skip, c.storeSkip) << c.id;
        // A new record is used for each event because the handlers write into skip, and a 1 left
        // over from the store event would hide a missing answer.
        StoredFieldEvent loaded{2, FindFieldDescriptor(ctx, c.id), 0};
        DispatchContextEvent(ctx, kEventLoadStoredField, &loaded);
        // Loading is held to the same column as storing, so a field left out when saving is not
        // read back either.
        EXPECT_EQ(loaded.skip, c.storeSkip) << c.id;
        SettingsFileFieldEvent file{FindFieldDescriptor(ctx, c.id), 0};
        DispatchContextEvent(ctx, kEventSettingsFileField, &file);
        EXPECT_EQ(file.skip, c.fileSkip) << c.id;
    }
    DisposeSettingsContext(ctx, kReleaseDestroy);
}
