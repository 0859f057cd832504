// Settings snapshots: push, try a change, pop with or without restoring it, three
// levels deep; the tracked font-table block on a pop; the descriptor table copy; and
// the model-variant, printer-information and default-face queries.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "core/settings/context_events.h"
#include "core/settings/field_access.h"
#include "core/settings/field_catalogue.h"
#include "core/settings/setting_id_names.h"
#include "core/store/font_lists.h"
#include "core/settings/font_list_handles.h"
#include "core/settings/snapshot_stack.h"
#include "core/store/font_lists.h"
#include "platform/heap.h"
#include "platform/modules.h"
#include "tests/support/module_recorder.h"

namespace {

// These tests make their own font lists.
class SnapshotStackTest : public WithOpenContext<WithoutModelFonts<ModuleTest>> {
protected:
    void SetUp() override {
        WithOpenContext<WithoutModelFonts<ModuleTest>>::SetUp();
        gRecorder.calls.clear();
    }
    void TearDown() override {
        CloseContext();
        EXPECT_EQ(QvexLiveAllocations(), liveAtStart_);
        WithOpenContext<WithoutModelFonts<ModuleTest>>::TearDown();
    }

    ULONGLONG Copies() const { return GetFieldValue(ctx_, kId_dmCopies); }
    int WrittenDescriptors() const {
        int written = 0;
        for (SHORT i = 0; i < ctx_->catalogue->count; ++i) written += (ctx_->catalogue->rows[i].flags & 3) != 0;
        return written;
    }
    std::vector<BYTE> Settings() const { return std::vector<BYTE>(ctx_->settings, ctx_->settings + 10644); }
};

TEST_F(SnapshotStackTest, PopWithRestorePutsTheSettingsBackAndClearsTheWriteMarks) {
    SetFieldValue(ctx_, kId_dmCopies, 3);
    AddUpdateFlags(ctx_, 0);
    AddUpdateFlags(ctx_, 0x20000);
    const std::vector<BYTE> before = Settings();
    PushSettingsSnapshot(ctx_);
    EXPECT_EQ(gRecorder.RowsThatSaw(true, kEventSnapshotPushed), (std::vector<int>{0, 1, 2, 3, 4, 5, 6, 7, 8, 9}));

    SetFieldValue(ctx_, kId_dmCopies, 7);
    AddUpdateFlags(ctx_, 0x40000);
    ASSERT_EQ(ctx_->working->settingsChanged, 1u);
    ASSERT_GT(WrittenDescriptors(), 0);

    PopSettingsSnapshot(ctx_, TRUE);
    EXPECT_EQ(Copies(), 3u);
    EXPECT_EQ(Settings(), before);
    EXPECT_EQ(GetUpdateFlags(ctx_), 0x20000u);
    EXPECT_EQ(ctx_->working->settingsChanged, 0u);
    EXPECT_EQ(WrittenDescriptors(), 0);
    EXPECT_EQ(gRecorder.Count(true, kEventSnapshotRestored), 10);  // once, through every row
    EXPECT_EQ(gRecorder.Count(true, kEventSnapshotPushed), 10);
}

TEST_F(SnapshotStackTest, PopWithoutRestoreKeepsTheChangeQuietly) {
    SetFieldValue(ctx_, kId_dmCopies, 3);
    PushSettingsSnapshot(ctx_);
    SetFieldValue(ctx_, kId_dmCopies, 7);
    gRecorder.calls.clear();
    PopSettingsSnapshot(ctx_, FALSE);
    EXPECT_EQ(Copies(), 7u);
    EXPECT_EQ(ctx_->working->settingsChanged, 1u);
    EXPECT_TRUE(gRecorder.calls.empty());
}

TEST_F(SnapshotStackTest, LevelsComeBackInnerFirstAndAFourthPushDropsTheOldest) {
    for (DWORD copies : {1u, 2u, 3u, 4u}) {
        SetFieldValue(ctx_, kId_dmCopies, copies);
        PushSettingsSnapshot(ctx_);
    }
    SetFieldValue(ctx_, kId_dmCopies, 5);
    for (DWORD expected : {4u, 3u, 2u}) {
        PopSettingsSnapshot(ctx_, TRUE);
        EXPECT_EQ(Copies(), expected);
    }
    // Level 1 was dropped: the stack is empty now and a further pop changes nothing.
    const std::vector<BYTE> before = Settings();
    gRecorder.calls.clear();
    PopSettingsSnapshot(ctx_, TRUE);
    EXPECT_EQ(Settings(), before);
    EXPECT_TRUE(gRecorder.calls.empty());
}

// Pushes and pops taken in turn, with and without restoring, each give back the level
// its own push saved, however the levels' blocks were passed round before.
TEST_F(SnapshotStackTest, InterleavedPushesAndPopsEachGiveBackTheirOwnLevel) {
    struct Step {
        int push;     // the copies set and pushed; 0 for a pop
        BOOL restore;
        DWORD expected;  // the copies after the pop
    };
    const Step steps[] = {{1, 0, 0},    {2, 0, 0},    {0, TRUE, 2}, {3, 0, 0},     {0, FALSE, 3},
                          {4, 0, 0},    {5, 0, 0},    {6, 0, 0},    {0, TRUE, 6},  {0, TRUE, 5},
                          {0, TRUE, 4}, {7, 0, 0},    {0, TRUE, 7}};
    int at = 0;
    for (const Step& step : steps) {
        SCOPED_TRACE(at++);
        if (step.push != 0) {
            SetFieldValue(ctx_, kId_dmCopies, static_cast<ULONGLONG>(step.push));
            PushSettingsSnapshot(ctx_);
            SetFieldValue(ctx_, kId_dmCopies, 9);
            continue;
        }
        SetFieldValue(ctx_, kId_dmCopies, 8);
        PopSettingsSnapshot(ctx_, step.restore);
        EXPECT_EQ(Copies(), step.restore ? step.expected : 8u);
    }
}

TEST_F(SnapshotStackTest, PopOnAFreshContextLeavesTheSettingsAlone) {
    const std::vector<BYTE> before = Settings();
    PopSettingsSnapshot(ctx_, TRUE);
    PopSettingsSnapshot(ctx_, FALSE);
    EXPECT_EQ(Settings(), before);
    EXPECT_EQ(GetFieldValue(ctx_, 4), 220u);  // still addressed through intact area starts
    EXPECT_TRUE(gRecorder.calls.empty());
}

TEST_F(SnapshotStackTest, TrackedFontTableIsFreedOnlyWhenNothingNamesIt) {
    const DWORD first = AllocateFontList(2, 128);
    ASSERT_NE(first, kNoFontList);
    SetFieldValue(ctx_, kId_qdmFontTable, first);
    ctx_->working->trackedFontTable = first;

    // The snapshot and the settings both name the tracked block: it survives the pop.
    PushSettingsSnapshot(ctx_);
    PopSettingsSnapshot(ctx_, TRUE);
    EXPECT_NE(ResolveFontList(first, nullptr), nullptr);
    EXPECT_EQ(GetFieldValue(ctx_, kId_qdmFontTable), first);
    EXPECT_EQ(ctx_->working->trackedFontTable, kNoFontList);

    // A replacement made after the push goes when the snapshot comes back.
    ctx_->working->trackedFontTable = first;
    PushSettingsSnapshot(ctx_);
    const DWORD second = AllocateFontList(3, 128);
    SetFieldValue(ctx_, kId_qdmFontTable, second);
    PopSettingsSnapshot(ctx_, TRUE);
    EXPECT_EQ(ResolveFontList(second, nullptr), nullptr);
    EXPECT_NE(ResolveFontList(first, nullptr), nullptr);
    EXPECT_EQ(GetFieldValue(ctx_, kId_qdmFontTable), first);

    // Without restore the settings keep the tracked block, so it stays.
    ctx_->working->trackedFontTable = first;
    PushSettingsSnapshot(ctx_);
    PopSettingsSnapshot(ctx_, FALSE);
    EXPECT_NE(ResolveFontList(first, nullptr), nullptr);
    EXPECT_EQ(ctx_->working->trackedFontTable, kNoFontList);

    // An outer level still names the tracked block: kept; once nothing does: freed.
    const DWORD third = AllocateFontList(1, 128);
    ctx_->working->trackedFontTable = first;
    PushSettingsSnapshot(ctx_);                 // outer level names first
    PushSettingsSnapshot(ctx_);                 // inner level names first
    SetFieldValue(ctx_, kId_qdmFontTable, third);
    PopSettingsSnapshot(ctx_, FALSE);
    EXPECT_NE(ResolveFontList(first, nullptr), nullptr);
    ctx_->working->trackedFontTable = first;
    PopSettingsSnapshot(ctx_, FALSE);
    EXPECT_EQ(ResolveFontList(first, nullptr), nullptr);
    EXPECT_NE(ResolveFontList(third, nullptr), nullptr);
    EXPECT_EQ(GetFieldValue(ctx_, kId_qdmFontTable), third);
    // Destroying the context frees the settings' own block; no list is left behind.
}

TEST_F(SnapshotStackTest, DescriptorTableCopyComesBack) {
    FieldDescriptor* copies = FindFieldDescriptor(ctx_, kId_dmCopies);
    copies->flags &= ~3ull;  // the defaults build wrote every field
    const ULONGLONG storage = copies->storageKind;
    FieldTableState* state = SaveFieldTableState(ctx_);
    ASSERT_NE(state, nullptr);
    ASSERT_NE(state->rows, nullptr);
    EXPECT_EQ(state->header.count, 2084);
    SetFieldValue(ctx_, kId_dmCopies, 9);
    copies->storageKind = 2;
    RestoreFieldTableState(ctx_, state);
    EXPECT_EQ(copies->flags & 3, 0u);
    EXPECT_EQ(copies->storageKind, storage);
    EXPECT_EQ(Copies(), 9u);  // values are not part of the copy

    // Only the header could be had: nothing is written back.
    QvexFailNthAllocation(2);
    state = SaveFieldTableState(ctx_);
    QvexFailNthAllocation(0);
    ASSERT_NE(state, nullptr);
    EXPECT_EQ(state->rows, nullptr);
    SetFieldValue(ctx_, kId_dmCopies, 8);
    RestoreFieldTableState(ctx_, state);
    EXPECT_EQ(copies->flags & 3, 1u);

    QvexFailNthAllocation(1);
    EXPECT_EQ(SaveFieldTableState(ctx_), nullptr);
    QvexFailNthAllocation(0);
    RestoreFieldTableState(ctx_, nullptr);
}

TEST_F(SnapshotStackTest, ModelVariantAndPrinterInformationQueries) {
    ctx_->working->modelVariant = 0x5;
    EXPECT_TRUE(TestModelVariantFlag(ctx_, 0x4));
    EXPECT_TRUE(TestModelVariantFlag(ctx_, 0x3));
    EXPECT_FALSE(TestModelVariantFlag(ctx_, 0x2));
    EXPECT_FALSE(TestModelVariantFlag(ctx_, 0));

    for (WORD id = 1272; id <= 1303; ++id) SetFieldValue(ctx_, id, 0);
    SetFieldValue(ctx_, 1303, 1);  // wdmPrnInfoFuncSupport31
    EXPECT_TRUE(IsPrnInfoFuncSupported(ctx_, 31));
    EXPECT_FALSE(IsPrnInfoFuncSupported(ctx_, 30));
    EXPECT_FALSE(IsPrnInfoFuncSupported(ctx_, 0));
    EXPECT_FALSE(IsPrnInfoFuncSupported(ctx_, 32));
    EXPECT_FALSE(IsPrnInfoFuncSupported(ctx_, -1));
}

TEST_F(SnapshotStackTest, DefaultFaceFollowsTheResourceLibrarysLanguage) {
    WCHAR face[32];
    EXPECT_EQ(std::u16string(GetDefaultFontFace(ctx_, face, 32)), u"Arial");  // no library yet

    struct {
        const char16_t* fileName;
        const char16_t* face;
    } cases[] = {
        {u"QVEXRSJP.DLL", u"ＭＳ Ｐゴシック"},
        {u"qvexrsjp.dll", u"ＭＳ Ｐゴシック"},
        {u"QVEXRSUS.DLL", u"Arial"},
        {u"QVEXRSJPN.DLL", u"Arial"},
    };
    std::filesystem::create_directories(HostPath(u"C:\\QvexTest"));
    for (const auto& c : cases) {
        const std::u16string path = std::u16string(u"C:\\QvexTest\\") + c.fileName;
        std::ofstream(HostPath(path)) << "resources";
        QvexRegisterModule(c.fileName, {});
        ctx_->resourceLibrary = LoadLibraryW(path.c_str());
        ASSERT_NE(ctx_->resourceLibrary, nullptr) << std::string(path.begin(), path.end());
        EXPECT_EQ(std::u16string(GetDefaultFontFace(ctx_, face, 32)), c.face);
        FreeLibrary(ctx_->resourceLibrary);
        ctx_->resourceLibrary = nullptr;
        std::filesystem::remove(HostPath(path));
    }
    EXPECT_EQ(std::u16string(GetDefaultFontFace(ctx_, face, 3)), u"Ar");
    face[0] = u'x';
    GetDefaultFontFace(ctx_, face, 0);
    EXPECT_EQ(face[0], u'x');
}

}  // namespace
