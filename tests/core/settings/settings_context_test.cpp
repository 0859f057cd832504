// Creating settings contexts on an installed printer at every build level, their
// failures, the snapshot with its own font lists, and the constant model record.

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "core/model/model_image_cache.h"
#include "core/settings/companion_tables.h"
#include "core/settings/context_cache.h"
#include "core/settings/field_access.h"
#include "core/settings/field_catalogue.h"
#include "core/settings/font_list_handles.h"
#include "core/settings/language_table.h"
#include "core/settings/platform_checks.h"
#include "core/settings/settings_record.h"
#include "core/store/font_lists.h"
#include "platform/files.h"
#include "platform/spooler.h"
#include "tests/support/allocation_points.h"
#include "tests/support/context_fixture.h"

namespace {

// These tests make their own font lists.
using SettingsContextTest = WithoutModelFonts<ContextTest>;

// Turns a null pointer into the text "(null)", because constructing a string from null is
// undefined; a missing name then shows up as a readable mismatch and not as a crash.
std::u16string Text(LPCWSTR text) { return text ? std::u16string(text) : std::u16string(u"(null)"); }

// Build word 0 asks for the complete build, so this test is the reference for the reduced levels
// below: tables, a model record of its own, image, working record, settings and snapshot must all
// be present.
TEST_F(SettingsContextTest, FullBuildHasTablesWorkingRecordImageAndSettings) {
    SettingsContext* ctx = Create(0, kModeCommandBase);
    ASSERT_NE(ctx, nullptr);
    EXPECT_EQ(ctx->printer, printer_);
    EXPECT_EQ(ctx->catalogue->count, 2084);
    EXPECT_EQ(FindFieldDescriptor(ctx, 10442)->id, 10442u);
    ASSERT_NE(ctx->modelRecord, nullptr);
    // The context has its own copy of the model record: the address differs from the constant
    // while the bytes are equal, so changing a slot through one context leaves kModelRecord as it
    // was.
    EXPECT_NE(ctx->modelRecord, &kModelRecord);
    EXPECT_EQ(std::memcmp(ctx->modelRecord, &kModelRecord, sizeof(ModelRecord)), 0);
    EXPECT_NE(ctx->modelImage, nullptr);

    const WorkingRecord* w = ctx->working;
    EXPECT_EQ(Text(w->printerName), u"VORNA Lineo 520 QVEX");
    EXPECT_EQ(Text(w->driverName), u"VORNA Lineo 520 QVEX");
    // The stored-settings load ends with the settings' language (the printer-information
    // functions read their language section).
    EXPECT_EQ(Text(w->languageCode), Text(GetSettingsLanguageCode(ctx)));
    EXPECT_EQ(w->printerInfo.remote, 2u);
    EXPECT_EQ(w->printerInfo.attributesKnown, 1u);
    EXPECT_EQ(w->mutexSwitch, 1u);
    EXPECT_EQ(w->administratorSwitch, 1u);
    EXPECT_EQ(w->modeWord, kModeCommandBase);
    EXPECT_EQ(w->buildLevel, 0);
    EXPECT_EQ(w->modelVariant, 0u);
    EXPECT_EQ(w->settingsChanged, 1u);  // the stored settings are loaded by typed writes
    // Each snapshot level must already have its block once the build returns, while interfaceState
    // further down is still null at that point.
    for (BYTE* block : w->snapshots.levels) EXPECT_NE(block, nullptr);
    EXPECT_NE(w->lockDefaults, nullptr);
    EXPECT_NE(w->conditions.entries, nullptr);
    EXPECT_EQ(w->interfaceState, nullptr);

    // The record carries its identity and the area starts, and the snapshot matches it.
    ASSERT_NE(ctx->settings, nullptr);
    EXPECT_EQ(std::memcmp(ctx->settings + kOffsetSignature, "QVEX", 4), 0);
    // 1986622064 is 0x76697270, the number the model record test expects in slot 33, and the
    // version 334 is the one it expects in slot 35. The area start 1236 passed to these readers
    // equals 220 + 1016, the value of field 4 plus the private size checked below.
    EXPECT_EQ(GetDmFormatWord(ctx->settings, 1236), 1986622064u);
    EXPECT_EQ(GetDmFormatVersion(ctx->settings, 1236), 334u);
    EXPECT_EQ(GetDmPrivateSizeWord(ctx->settings, 1236), 1016u);
    EXPECT_EQ(GetFieldValue(ctx, 4), 220u);
    EXPECT_EQ(GetExtensionArea(ctx), ctx->settings + 1236);
    EXPECT_EQ(GetWorkArea(ctx), ctx->settings + 6500);
    // The whole buffer is compared, so the build's snapshot has to reflect the loaded settings. A
    // settings write made after the snapshot was taken, without refreshing it, would make the two
    // differ here.
    EXPECT_EQ(std::memcmp(w->snapshot, ctx->settings, GetSettingsBufferSize()), 0);

    DisposeSettingsContext(ctx, kReleaseDestroy);
    EXPECT_EQ(QvexLiveAllocations(), liveAtStart_);
}

// The build word carries two things: the level, here 2, and the bits 0x300, which leave both
// switches at 0 where a build word of 0 sets them to 1. The bits are given together, so the test
// does not show which one governs which switch.
TEST_F(SettingsContextTest, BuildWordBitsSetTheSwitchesAndTheLevel) {
    SettingsContext* ctx = Create(0x300 | 2, kModeOtherEntryPoints);
    ASSERT_NE(ctx, nullptr);
    EXPECT_EQ(ctx->working->mutexSwitch, 0u);
    EXPECT_EQ(ctx->working->administratorSwitch, 0u);
    EXPECT_EQ(ctx->working->buildLevel, 2);
    // HasAdminRights still answers 1 although administratorSwitch is 0, so a cleared switch must
    // not be read as missing rights.
    EXPECT_EQ(HasAdminRights(ctx), 1);
    EXPECT_NE(ctx->settings, nullptr);
    DisposeSettingsContext(ctx, kReleaseDestroy);
}

TEST_F(SettingsContextTest, LevelFourGivesTablesAndWorkingRecordOnly) {
    SettingsContext* ctx = Create(4);
    ASSERT_NE(ctx, nullptr);
    EXPECT_EQ(ctx->settings, nullptr);
    EXPECT_EQ(ctx->modelImage, nullptr);
    EXPECT_EQ(ctx->catalogue->count, 2084);
    // The snapshot buffer is present even though the settings are null. Code that copies between
    // the two must therefore test the settings pointer; a non-null snapshot does not prove there
    // is anything to copy, and SnapshotSettingsBuffer answers 0 below.
    EXPECT_NE(ctx->working->snapshot, nullptr);
    EXPECT_EQ(ctx->working->conditions.entries, nullptr);
    EXPECT_EQ(Text(ctx->working->printerName), u"VORNA Lineo 520 QVEX");
    // Settings read as 0 and writes go nowhere.
    EXPECT_EQ(GetFieldValue(ctx, 12), 0u);
    // The refused write answers 0 and also leaves settingsChanged at 0, so a caller can't mistake
    // a context without settings for one with unsaved changes.
    EXPECT_EQ(SetFieldValue(ctx, 12, 5), 0u);
    EXPECT_EQ(ctx->working->settingsChanged, 0u);
    EXPECT_EQ(SnapshotSettingsBuffer(ctx), 0);
    DisposeSettingsContext(ctx, kReleaseDestroy);
    EXPECT_EQ(QvexLiveAllocations(), liveAtStart_);
}

TEST_F(SettingsContextTest, WithoutModelDescriptionOnlyTablesCanBeBuilt) {
    ASSERT_TRUE(DeleteFileW(u"C:\\Windows\\System32\\spool\\drivers\\x64\\3\\QVL520.QPD"));
    // A process that has not listed the image yet.
    FreeModelImageCache();
    // The baseline is taken again because emptying the image cache may release blocks that were
    // counted when the fixture started; the old figure could then no longer be matched.
    liveAtStart_ = QvexLiveAllocations();
    // Levels that need the model image must fail as a whole and leave no allocation behind, with
    // or without extra bits in the build word. Level 4 carries no image, which is why it still
    // succeeds below.
    EXPECT_EQ(Create(0), nullptr);
    EXPECT_EQ(Create(0x803), nullptr);
    EXPECT_EQ(QvexLiveAllocations(), liveAtStart_);
    SettingsContext* ctx = Create(4);
    ASSERT_NE(ctx, nullptr);
    DisposeSettingsContext(ctx, kReleaseDestroy);
}

// Each pass arms one failure, the n-th allocation, builds, and compares the live count with the
// start. Passing 0 disarms it straight after the build, so a failure that was not reached can't
// hit a later allocation. Once n exceeds the number of allocations a build makes, the build simply
// succeeds.
TEST_F(SettingsContextTest, AllocationFailureAtAnyStepGivesNoContextAndLeaksNothing) {
    for (WORD level : {0, 4}) {
        int failures = 0;
        for (unsigned n = 1; n <= 60; ++n) {
            QvexFailNthAllocation(n);
            SettingsContext* ctx = Create(level);
            QvexFailNthAllocation(0);
            if (ctx == nullptr) {
                ++failures;
            } else {
                // Only the printer information may fail without failing the build; a
                // context built after that still has everything.
                EXPECT_EQ(ctx->catalogue->count, 2084);
                DisposeSettingsContext(ctx, kReleaseDestroy);
            }
            EXPECT_EQ(QvexLiveAllocations(), liveAtStart_) << "level " << level << ", allocation " << n;
        }
        // The lower bounds keep the loop from passing emptily: if the armed failures stopped
        // reaching the build, every pass would succeed without a leak and only this count would
        // reveal it.
        EXPECT_GE(failures, level == 0 ? 14 : 10) << "level " << level;
    }
    // Tearing down half-built contexts never wrote the template's shared records.
    const SettingsContext& t = GetSettingsContextTemplate();
    for (UINT i = 0; i < GetSettingsBufferSize(); ++i) ASSERT_EQ(t.settings[i], 0) << i;
    const BYTE* working = reinterpret_cast<const BYTE*>(t.working);
    for (size_t i = 0; i < sizeof(WorkingRecord); ++i) ASSERT_EQ(working[i], 0) << i;
}

TEST_F(SettingsContextTest, ARebuiltContextKeepsOnlyItsCatalogueAndPageBlocksWrittenAfresh) {
    // `fresh` stays untouched as the yardstick for the rebuilt context, while `old` is altered in
    // the ways listed below and then handed to the rebuild.
    SettingsContext* fresh = Create(0);
    SettingsContext* old = Create(0);
    ASSERT_NE(fresh, nullptr);
    ASSERT_NE(old, nullptr);
    // What a context's life may change: the persistence repoints rows, writes and the
    // dialog engine mark them, and the settings take other values.
    FieldDescriptor* rows = old->catalogue->rows;
    rows[10].storageKind = 9;
    rows[10].iniSection = u"Elsewhere";
    rows[10].flags |= kWriteStateMask;
    rows[10].changeClass = 7;
    rows[10].side->name = u"Renamed";
    DialogPageTable* pages = old->dialogPages;
    // Looks for the first page that has a control, because the test goes on to write controls[0].
    // The assertion after the search stops the test if no page qualifies, before the index could
    // run past the table.
    int withControls = 0;
    while (withControls < kDialogPageTable.count && kDialogPageTable.pages[withControls].controlCount == 0) ++withControls;
    ASSERT_LT(withControls, kDialogPageTable.count);
    DialogPage& page = pages->pages[withControls];
    // The handle 1 is only a non-null marker that the rebuild has to clear; the test never uses it
    // as a window.
    page.window = reinterpret_cast<HWND>(1);
    page.controls[0].symbolKey = 0x7777;
    // The old context gets a value one above the fresh one, for example 221 against 220, so the
    // final comparison can tell reloaded settings from ones carried over.
    const DWORD freshCopies = static_cast<DWORD>(GetFieldValue(fresh, 4));
    SetFieldValue(old, 4, freshCopies + 1);
    // A context parked meanwhile is never the one answered.
    SettingsContext* parked = Create(0);
    ASSERT_NE(parked, nullptr);
    ReleaseSettingsContext(parked);

    // The rebuild consumes `old`, which must not be used or disposed afterwards. The saved
    // pointers `rows` and `pages` stay usable only because the new context takes over those two
    // blocks, as the address comparisons below confirm.
    SettingsContext* rebuilt = RebuildSettingsContext(old, printer_, printer_, kModeCommandBase);
    ASSERT_NE(rebuilt, nullptr);
    // Both cache places are empty after the rebuild, so the parked context was not left there. The
    // test never disposes it itself; the live count at the end also depends on its having been
    // freed.
    EXPECT_EQ(QvexCachedContext(2, 0), nullptr);
    EXPECT_EQ(QvexCachedContext(2, 1), nullptr);
    EXPECT_EQ(rebuilt->catalogue->rows, rows);
    ASSERT_EQ(rebuilt->catalogue->count, fresh->catalogue->count);
    EXPECT_TRUE(rebuilt->catalogue->fromTable);
    for (int i = 0; i < fresh->catalogue->count; ++i) {
        const FieldDescriptor& a = rebuilt->catalogue->rows[i];
        const FieldDescriptor& b = fresh->catalogue->rows[i];
        ASSERT_EQ(a.id, b.id) << i;
        ASSERT_EQ(a.storageKind, b.storageKind) << i;
        // These text comparisons are by address, so a reused row must point at the same table text
        // as a fresh one; a copy with equal characters would not pass.
        ASSERT_EQ(a.iniSection, b.iniSection) << i;
        ASSERT_EQ(a.valueName, b.valueName) << i;
        ASSERT_EQ(a.flags, b.flags) << i;
        ASSERT_EQ(a.changeClass, b.changeClass) << i;
        // The side records form one array in row order, so row i must refer to element i counted
        // from the first row's record. A rewrite that restored the rows but mixed up these
        // pointers would fail here.
        ASSERT_EQ(a.side, &rows[0].side[i]) << i;
        ASSERT_EQ(a.side->name, b.side->name) << i;
        ASSERT_EQ(a.side->valueMap, b.side->valueMap) << i;
    }
    EXPECT_EQ(rebuilt->dialogPages, pages);
    ASSERT_EQ(rebuilt->dialogPages->count, kDialogPageTable.count);
    EXPECT_EQ(rebuilt->dialogPages->fixUps, nullptr);
    for (int i = 0; i < kDialogPageTable.count; ++i) {
        const DialogPage& a = rebuilt->dialogPages->pages[i];
        const DialogPage& b = kDialogPageTable.pages[i];
        ASSERT_EQ(a.window, nullptr) << i;
        ASSERT_EQ(a.controlCount, b.controlCount) << i;
        ASSERT_EQ(a.dialogId, b.dialogId) << i;
        for (int c = 0; c < a.controlCount; ++c) ASSERT_EQ(a.controls[c].symbolKey, b.controls[c].symbolKey) << i;
    }
    EXPECT_EQ(GetFieldValue(rebuilt, 4), freshCopies);
    EXPECT_EQ(rebuilt->working->modeWord, kModeCommandBase);
    DisposeSettingsContext(rebuilt, kReleaseDestroy);
    DisposeSettingsContext(fresh, kReleaseDestroy);
    EXPECT_EQ(QvexLiveAllocations(), liveAtStart_);

    // Whichever allocation of a rebuild fails, it answers null and the old context,
    // its catalogue block included, is gone.
    for (unsigned n = 1; n < 400; n = NextAllocationPoint(n)) {
        // `before` is never disposed in this loop, since the rebuild takes it over whether it
        // succeeds or fails; disposing it here would free it twice.
        SettingsContext* before = Create(0);
        ASSERT_NE(before, nullptr);
        QvexFailNthAllocation(n);
        SettingsContext* tried = RebuildSettingsContext(before, printer_, printer_, kModeCommandBase);
        // A pending count of 0 means the armed failure was used up. It has to be read before the
        // next call disarms the counter, which would lose that answer.
        const bool fired = QvexPendingAllocationFailure() == 0;
        QvexFailNthAllocation(0);
        if (tried != nullptr) DisposeSettingsContext(tried, kReleaseDestroy);
        EXPECT_EQ(QvexLiveAllocations(), liveAtStart_) << n;
        // An unused failure means n lies beyond the last allocation of a rebuild, so all the
        // chosen points have been tried. The break follows the leak check so that this successful
        // pass is checked too.
        if (!fired) break;
    }
    // Without a context to replace, a rebuild is a plain build.
    SettingsContext* first = RebuildSettingsContext(nullptr, printer_, printer_, kModeCommandBase);
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->catalogue->count, 2084);
    DisposeSettingsContext(first, kReleaseDestroy);
    EXPECT_EQ(QvexLiveAllocations(), liveAtStart_);
}

// Outside a conversion, kModeGraphics is stored as kModeGraphicsContext. While
// DevmodeConversionActive is set, the given word is kept and kModeConversionBit added, and this
// takes precedence over the graphics replacement.
TEST_F(SettingsContextTest, ModeWordsAreAdjustedBeforeUse) {
    SettingsContext* graphics = Create(0, kModeGraphics);
    ASSERT_NE(graphics, nullptr);
    EXPECT_EQ(graphics->working->modeWord, kModeGraphicsContext);
    DisposeSettingsContext(graphics, kReleaseDestroy);

    DevmodeConversionActive = 1;
    SettingsContext* converting = Create(0, kModeOtherEntryPoints);
    SettingsContext* convertingGraphics = Create(0, kModeGraphics);
    // The flag is global, and a failed ASSERT leaves the test at once. Resetting it before the
    // assertions keeps a failure here from changing the mode words of later tests.
    DevmodeConversionActive = 0;
    ASSERT_NE(converting, nullptr);
    ASSERT_NE(convertingGraphics, nullptr);
    EXPECT_EQ(converting->working->modeWord, kModeOtherEntryPoints | kModeConversionBit);
    EXPECT_EQ(convertingGraphics->working->modeWord, kModeGraphics | kModeConversionBit);
    DisposeSettingsContext(converting, kReleaseDestroy);
    DisposeSettingsContext(convertingGraphics, kReleaseDestroy);
}

TEST_F(SettingsContextTest, GivenPrinterInformationIsCachedInsteadOfAskingTheSpooler) {
    PRINTER_INFO_2W info{};
    // The strings are named variables because `info` holds only pointers into their buffers; they
    // have to outlive the create call.
    std::u16string name = u"Given Name", driver = u"KOLVANE Lineo 630 QVEX", server = u"\\\\server";
    info.pPrinterName = name.data();
    info.pDriverName = driver.data();
    info.pServerName = server.data();
    info.Attributes = 0x800;
    SettingsContext* ctx = CreateSettingsContextEx(printer_, printer_, nullptr, 0, kModeCommandBase, 0, &info);
    ASSERT_NE(ctx, nullptr);
    EXPECT_EQ(Text(ctx->working->printerName), u"Given Name");
    EXPECT_EQ(Text(ctx->working->driverName), u"KOLVANE Lineo 630 QVEX");
    EXPECT_EQ(ctx->working->printerInfo.remote, 1u);
    EXPECT_EQ(ctx->working->printerInfo.attributes, 0x800u);
    DisposeSettingsContext(ctx, kReleaseDestroy);
}

TEST_F(SettingsContextTest, DriverNamesGoBrandByBrand) {
    SettingsContext* ctx = Create(4);
    ASSERT_NE(ctx, nullptr);
    ASSERT_EQ(GetContextItemCount(ctx), 21);
    const char16_t* brands[] = {u"VORNA", u"PELTO", u"MIRANDELL", u"BOSKET", u"QAX", u"KOLVANE", u"HALVESTOR"};
    const char16_t* models[] = {u" Lineo 410 QVEX", u" Lineo 520 QVEX", u" Lineo 630 QVEX"};
    // The 21 rows are 7 brands times 3 models, with the model changing fastest: row 14 is
    // brands[14 / 3 = 4] with models[14 % 3 = 2], the row the name lookup below must find.
    for (int i = 0; i < 21; ++i) {
        const DriverNameRow* row = GetContextItem(ctx, i);
        EXPECT_EQ(Text(row->name), std::u16string(brands[i / 3]) + models[i % 3]);
        EXPECT_EQ(row->reserved, 0u);
        EXPECT_EQ(row->modelVariant, 0u);
    }
    EXPECT_EQ(GetContextItem(ctx, 21), nullptr);
    EXPECT_EQ(GetContextItem(ctx, -1), nullptr);
    EXPECT_EQ(FindContextItemByName(ctx, u"QAX Lineo 630 QVEX"), GetContextItem(ctx, 14));
    // The lookup is case-sensitive: the same name with a lower-case brand finds nothing.
    EXPECT_EQ(FindContextItemByName(ctx, u"qax Lineo 630 QVEX"), nullptr);
    DisposeSettingsContext(ctx, kReleaseDestroy);
}

TEST(ModelRecord, SlotsHoldTheDriverConstants) {
    const ModelSlot* s = kModelRecord.slots;
    struct { int slot; ULONGLONG number; } numbers[] = {
        {0, 1025}, {1, 1024}, {4, 32515}, {5, 9999}, {12, 9}, {17, 7}, {23, 0}, {30, 1000},
        {33, 0x76697270}, {35, 334}, {36, 121}, {37, 1}, {45, 16}, {58, 334}, {59, 4724},
        {60, 15600}, {61, 6600}, {62, 23040},
    };
    for (auto c : numbers) EXPECT_EQ(s[c.slot].number, c.number) << "slot " << c.slot;
    struct { int slot; const char16_t* text; } texts[] = {
        {2, u"ZQ6AE170.ini"}, {24, u"A4"}, {47, u"01.00"}, {49, u"US"}, {51, u"RI6RO172.ini"},
        {53, u"ZQ6AE140.DLL"}, {55, u"QVEXUIUS.DLL"}, {57, u"7.99"}, {63, u"ZQINST.INI"},
    };
    for (auto c : texts) EXPECT_EQ(Text(s[c.slot].text), c.text) << "slot " << c.slot;
    // Compared by address: the slot must refer to the shared name list itself, not to a copy of
    // it.
    EXPECT_EQ(s[64].names, &kDriverNameList);
    EXPECT_EQ(s[65].pair[0], 1u);
    EXPECT_EQ(s[66].pair[1], 1u);
}

// Puts a font list of `rows` allocated rows into the settings with `count` claimed.
DWORD PutFontList(SettingsContext* ctx, WORD countId, WORD listId, DWORD rows, SHORT count, DWORD rowBytes) {
    // With rows at 0 nothing is allocated and the settings receive kNoFontList. Otherwise the
    // block is filled with 0x5A, so that copied rows can be recognised later.
    DWORD handle = rows ? AllocateFontList(rows, rowBytes) : kNoFontList;
    if (BYTE* block = ResolveFontList(handle, nullptr)) std::memset(block, 0x5A, rows * rowBytes);
    // The cast stores a negative count as its 16-bit pattern, -1 as 65535, so the code under test
    // has to read the field as signed again to notice it.
    SetFieldValue(ctx, countId, static_cast<WORD>(count));
    SetFieldValue(ctx, listId, handle);
    return handle;
}

TEST_F(SettingsContextTest, SnapshotCopiesOnlyTheFontRowsThatExist) {
    SettingsContext* ctx = Create(0);
    ASSERT_NE(ctx, nullptr);
    const size_t listsBefore = QvexFontListCount();
    const DWORD devices = PutFontList(ctx, 10006, 10007, 3, 10, 68);  // claims more than it has
    PutFontList(ctx, 10008, 10009, 2, -1, 68);                         // a negative count
    const DWORD table = PutFontList(ctx, 10004, 10005, 4, 4, 128);
    EXPECT_EQ(FreeSnapshotLists(ctx), 1);
    ASSERT_EQ(SnapshotSettingsBuffer(ctx), 1);

    // Ten rows are claimed but only three exist, so the snapshot's count is cut to 3. The last
    // copied byte is at 3 * 68 - 1 = 203; trusting the claim would have read 680 bytes from a
    // 204-byte block.
    EXPECT_EQ(GetSnapshotFieldValue(ctx, 10006), 3u);
    DWORD rows = 0;
    const DWORD deviceCopy = static_cast<DWORD>(GetSnapshotFieldValue(ctx, 10007));
    const BYTE* copied = ResolveFontList(deviceCopy, &rows);
    ASSERT_NE(copied, nullptr);
    EXPECT_NE(deviceCopy, devices);
    EXPECT_EQ(rows, 3u);
    EXPECT_EQ(copied[3 * 68 - 1], 0x5A);
    // A negative count leaves both count and handle at 0 in the snapshot, so no copy is made of
    // that list even though its two rows exist.
    EXPECT_EQ(GetSnapshotFieldValue(ctx, 10008), 0u);
    EXPECT_EQ(GetSnapshotFieldValue(ctx, 10009), 0u);
    EXPECT_EQ(GetSnapshotFieldValue(ctx, 10004), 4u);
    EXPECT_NE(GetSnapshotFieldValue(ctx, 10005), table);
    // Five more lists than before: the three made here plus two copies, as the list with the
    // negative count gets none. Freeing the snapshot's lists takes away just those two copies, and
    // a kept handle to one then resolves to null.
    EXPECT_EQ(QvexFontListCount(), listsBefore + 5);

    EXPECT_EQ(FreeSnapshotLists(ctx), 1);
    EXPECT_EQ(QvexFontListCount(), listsBefore + 3);
    EXPECT_EQ(ResolveFontList(deviceCopy, nullptr), nullptr);
    // A full destroy frees the lists the settings hold.
    DisposeSettingsContext(ctx, kReleaseDestroy);
    EXPECT_EQ(QvexFontListCount(), listsBefore);
    EXPECT_EQ(QvexLiveAllocations(), liveAtStart_);
}

TEST_F(SettingsContextTest, DestroyOfAnotherKindLeavesTheFontListsToTheCaller) {
    SettingsContext* ctx = Create(0);
    ASSERT_NE(ctx, nullptr);
    const DWORD table = PutFontList(ctx, 10004, 10005, 2, 2, 128);
    SnapshotSettingsBuffer(ctx);
    DisposeSettingsContext(ctx, 1);
    // With a release kind other than kReleaseDestroy the list in the settings outlives its
    // context, so the caller must have kept the handle. Only `table` is freed here; the snapshot's
    // copy has to go with the context for the live count to return to its start.
    EXPECT_NE(ResolveFontList(table, nullptr), nullptr);
    EXPECT_TRUE(FreeFontList(table));
    EXPECT_EQ(QvexLiveAllocations(), liveAtStart_);
}

}  // namespace
