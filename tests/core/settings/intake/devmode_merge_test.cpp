// Merging callers' settings records into a context: the copy of records of every
// size, the carried-over rights and environment values, the merge flags, the public
// field rules and the private settings derived from them.

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "core/model/node_queries.h"
#include "core/settings/bit_word_names.h"
#include "core/settings/byte_order.h"
#include "core/settings/field_access.h"
#include "core/settings/field_catalogue.h"
#include "core/settings/intake/devmode_merge.h"
#include "core/settings/intake/public_fields.h"
#include "core/settings/intake/resolution_fields.h"
#include "core/settings/setting_id_names.h"
#include "core/settings/settings_record.h"
#include "core/store/ini_files.h"
#include "core/store/locale_probes.h"
#include "core/store/user_lists.h"
#include "platform/devmode.h"
#include "platform/files.h"
#include "platform/heap.h"
#include "tests/support/context_fixture.h"

namespace {

// Of the bits that later tests add to kRunOnly, this value already holds bit 21 but neither 22 nor
// 28. Tests of those bits therefore start from kRunOnly and not from this default.
constexpr DWORD kFromProgram = 0x2220000A;  // the interface for other programs, with a record
constexpr DWORD kRunOnly = 0x8;

// A caller's record: public part of `size` bytes and `extra` private bytes.
std::vector<BYTE> MakeRecord(WORD size, WORD extra, WORD driverVersion) {
    // The fill i * 7 + 1 differs between neighbours and repeats only after 256 bytes, so a copy
    // shifted by a few bytes is noticed. Byte 198, for example, is 1387, stored as 107. The four
    // header words are written last because the fill would destroy them.
    std::vector<BYTE> r(size + extra);
    for (size_t i = 0; i < r.size(); ++i) r[i] = static_cast<BYTE>(i * 7 + 1);
    WriteLe16(r.data(), 64, 0x401);
    WriteLe16(r.data(), 66, driverVersion);
    WriteLe16(r.data(), 68, size);
    WriteLe16(r.data(), 70, extra);
    return r;
}

// The public fields lie at the start of the context's settings buffer, so Current() is a view and
// not a copy: a write through it changes the context at once. OwnRecord and PublicOnly return
// copies, which a test can alter before handing them to Merge.
class DevmodeMergeTest : public OpenContextTest {
protected:
    DEVMODEW* Current() { return reinterpret_cast<DEVMODEW*>(ctx_->settings); }
    DWORD Get(WORD id) { return static_cast<DWORD>(GetFieldValue(ctx_, id)); }
    // The context's own whole record, as an application gets it back from the driver.
    std::vector<BYTE> OwnRecord() {
        // The copy shows the context as it is at the call. Tests set the context's own values
        // first and then take the record, so that both differ only in what is changed afterwards.
        return std::vector<BYTE>(ctx_->settings, ctx_->settings + GetDevmodeTotalSize());
    }
    // A public-only record naming `fields`.
    DEVMODEW PublicOnly(DWORD fields) {
        DEVMODEW d;
        std::memcpy(&d, ctx_->settings, sizeof d);
        // With no extra bytes declared, the merge has no private part to look for behind this
        // structure, which ends at sizeof d.
        d.dmDriverExtra = 0;
        d.dmFields = fields;
        return d;
    }
    // The answer is 1 for a finished merge and also for one that had nothing to do; 0 is what the
    // out-of-memory test expects. Tests therefore check the settings as well as the answer.
    int Merge(const void* record, DWORD flags = kFromProgram) {
        return ApplyCallerDevmode(ctx_, static_cast<const DEVMODEW*>(record), flags);
    }
};

TEST(CopyDevmode, CopiesPublicAndPrivatePartsByTheRecordsSizes) {
    const WORD ours = 1024;
    // DEVMODEW is 220 bytes long. The shorter sizes are records that stop earlier: 188 ends before
    // dmICMMethod and 212 before the two panning fields.
    for (WORD size : {188, 212, 220}) {
        for (WORD extra : {0, 1016, 500}) {
            for (WORD version : {ours, WORD{999}}) {
                std::vector<BYTE> source = MakeRecord(size, extra, version);
                std::vector<BYTE> target(1236, 0);
                WriteLe16(target.data(), 66, ours);
                WriteLe16(target.data(), 68, 220);
                WriteLe16(target.data(), 70, 1016);
                const int copied = CopyDevmodeInto(reinterpret_cast<DEVMODEW*>(source.data()),
                                                   reinterpret_cast<DEVMODEW*>(target.data()));
                const bool legacy = size == 188;
                // A 188-byte record hands over its private bytes whatever their number or driver
                // version. A longer one does so only with exactly 1016 bytes and the target's
                // driver version.
                const bool privateTaken = legacy || (extra == 1016 && version == ours);
                const int privateBytes = extra < 1016 ? extra : 1016;
                SCOPED_TRACE(testing::Message() << size << "/" << extra << "/" << version);
                // The answer counts public and private bytes together: 220/1016/1024 gives 1236,
                // and 188/500/999 gives 688. For 212/500/1024 the answer is -1, yet the public
                // bytes checked below have still been copied.
                EXPECT_EQ(copied, privateTaken ? size + privateBytes : -1);
                // The public bytes both hold, under the target's own words.
                EXPECT_EQ(std::memcmp(target.data(), source.data(), 64), 0);
                // Bytes 64 to 71 are left out of the comparison: they hold the two versions and
                // the two sizes, and there the target must keep its own values to go on describing
                // its own layout.
                EXPECT_EQ(std::memcmp(target.data() + 72, source.data() + 72, size - 72), 0);
                EXPECT_EQ(ReadLe16(target.data(), 64), 0x401);
                EXPECT_EQ(ReadLe16(target.data(), 66), ours);
                EXPECT_EQ(ReadLe16(target.data(), 68), 220);
                EXPECT_EQ(ReadLe16(target.data(), 70), 1016);
                // The private part begins at the record's own size in the source but at 220 in the
                // target. For a 188-byte record, source byte 198 has to arrive at 230; a plain
                // copy of the whole block would put it 32 bytes too low.
                const BYTE expected = privateTaken && privateBytes > 0 ? source[size + 10] : 0;
                EXPECT_EQ(target[220 + 10], expected);
                // A whole private part gets the driver's own area words.
                if (privateTaken && privateBytes == 1016) {
                    EXPECT_EQ(ReadLe16(target.data(), 363), 1236);
                }
            }
        }
    }
    EXPECT_EQ(CopyDevmodeInto(nullptr, nullptr), -1);
}

TEST_F(DevmodeMergeTest, FlagsWithoutRunBitsChangeNothing) {
    std::vector<BYTE> before(ctx_->settings, ctx_->settings + GetSettingsBufferSize());
    // An arbitrary mark: if it is still there at the end, the merge returned before it noted its
    // flags.
    ctx_->working->mergeFlags = 0x1234;
    DEVMODEW caller = PublicOnly(DM_COPIES);
    caller.dmCopies = 9;
    EXPECT_EQ(Merge(&caller, 0), 1);
    // All other bits of the usual flags stay set here, which shows that they start nothing without
    // a run bit.
    EXPECT_EQ(Merge(&caller, kFromProgram & ~(kMergeRun | kMergeRunLegacy)), 1);
    EXPECT_EQ(std::memcmp(before.data(), ctx_->settings, before.size()), 0);
    EXPECT_EQ(ctx_->working->mergeFlags, 0x1234u);
}

TEST_F(DevmodeMergeTest, RightsAndEnvironmentStayTheContextsWhateverTheCallerSends) {
    struct {
        UINT offset;
        const char* name;
    } carried[] = {{kOffsetAdmin, "qdmAdmin"}, {kOffsetTSE, "qdmTSE"}, {kOffsetNoPermission, "qdmNoPermission"}};
    for (auto c : carried) {
        // Both values are tried, since a merge that simply cleared or simply set the byte would
        // pass with one of them.
        for (BYTE mine : {0, 1}) {
            ctx_->settings[c.offset] = mine;
            std::vector<BYTE> caller = OwnRecord();
            // The record was copied after the context's byte was set, so this opposite value is
            // the only difference between the two.
            caller[c.offset] = static_cast<BYTE>(1 - mine);
            EXPECT_EQ(Merge(caller.data()), 1);
            EXPECT_EQ(ctx_->settings[c.offset], mine) << c.name;
        }
    }
}

TEST_F(DevmodeMergeTest, CallerCannotMoveTheAreasTheCoreAddresses) {
    std::vector<BYTE> caller = OwnRecord();
    // The three starts are wrong in different ways: 4000 moves the first area away from 0, 60000
    // lies outside the buffer, and 2 would lay the third area over the public fields.
    WriteLe16(caller.data(), kOffsetArea1Start, 4000);
    WriteLe16(caller.data(), kOffsetArea2Start, 60000);
    WriteLe16(caller.data(), kOffsetArea3Start, 2);
    ASSERT_EQ(Merge(caller.data()), 1);
    EXPECT_EQ(ReadLe16(ctx_->settings, kOffsetArea1Start), 0);
    EXPECT_EQ(ReadLe16(ctx_->settings, kOffsetArea2Start), 1236);
    // The third area follows the second without a gap: 1236 + 5264 = 6500.
    EXPECT_EQ(ReadLe16(ctx_->settings, kOffsetArea3Start), 1236 + 5264);
}

TEST_F(DevmodeMergeTest, RecordShorterThanItsHeaderIsNoRecord) {
    const SHORT copies = Current()->dmCopies;
    std::vector<BYTE> tiny(76, 0);
    // A dmSize of 40 ends the record before the size word itself, at 68, and before dmFields at
    // 72. The DM_COPIES bit set below must therefore not count, and the copies value at 86 would
    // already lie outside these 76 bytes.
    WriteLe16(tiny.data(), 68, 40);
    WriteLe32(tiny.data(), 72, DM_COPIES);
    EXPECT_EQ(Merge(tiny.data()), 1);
    EXPECT_EQ(Current()->dmCopies, copies);
}

TEST_F(DevmodeMergeTest, FieldsBeyondTheCallersSizeAreNotRead) {
    // A 188-byte record ends before the colour-matching fields it names.
    std::vector<BYTE> caller(188, 0);
    std::memcpy(caller.data(), ctx_->settings, 188);
    WriteLe16(caller.data(), 68, 188);
    WriteLe16(caller.data(), 70, 0);
    // dmCopies at 86 lies inside the 188 bytes, while dmDitherType at 200 lies behind the end of
    // the vector. One named field has to be taken and the other skipped, although both bits are
    // set.
    WriteLe32(caller.data(), 72, DM_COPIES | DM_DITHERTYPE);
    WriteLe16(caller.data(), 86, 3);
    const DWORD dither = Current()->dmDitherType;
    EXPECT_EQ(Merge(caller.data()), 1);
    EXPECT_EQ(Current()->dmCopies, 3);
    EXPECT_EQ(Current()->dmDitherType, dither);
}

TEST_F(DevmodeMergeTest, FormNameIsTakenOnlyWhereTheContextHasOneAndAlwaysTerminated) {
    DEVMODEW caller = PublicOnly(DM_FORMNAME);
    for (int i = 0; i < CCHFORMNAME; ++i) caller.dmFormName[i] = u'x';  // no terminator
    // Six bytes are the two characters and the terminator. The name's only role is to be
    // non-empty, so that the context counts as having a form name.
    std::memcpy(Current()->dmFormName, u"A4", 6);
    ASSERT_EQ(Merge(&caller), 1);
    // The caller fills all 32 characters, so 31 are kept and the last place goes to the
    // terminator.
    EXPECT_EQ(std::u16string(Current()->dmFormName), std::u16string(31, u'x'));
    EXPECT_TRUE(Current()->dmFields & DM_FORMNAME);

    // An empty name in the context means that it has no form name: the caller's is refused and the
    // DM_FORMNAME bit goes too.
    Current()->dmFormName[0] = 0;
    ASSERT_EQ(Merge(&caller), 1);
    EXPECT_EQ(Current()->dmFormName[0], 0);
    EXPECT_FALSE(Current()->dmFields & DM_FORMNAME);

    std::memcpy(Current()->dmFormName, u"A4", 6);
    // The reverse case: the context has a name and the caller names the field but sends it empty.
    // The name is cleared together with its bit.
    caller.dmFormName[0] = 0;
    ASSERT_EQ(Merge(&caller), 1);
    EXPECT_EQ(Current()->dmFormName[0], 0);
    EXPECT_FALSE(Current()->dmFields & DM_FORMNAME);
}

// A count beyond the model's range is the most the printer makes, never one copy; a
// scale that asks for nothing (0) is the default.
TEST_F(DevmodeMergeTest, CopiesBeyondTheRangeAreTheMostAndANullScaleTheDefault) {
    DEVMODEW caller = PublicOnly(DM_SCALE | DM_COPIES);
    caller.dmScale = 0;
    caller.dmCopies = 10000;
    ASSERT_EQ(Merge(&caller), 1);
    EXPECT_EQ(Current()->dmScale, 100);
    EXPECT_EQ(Current()->dmCopies, 999);
    // DM_SCALE stays off in both rounds, even when the caller's 400 is taken over, so the bit does
    // not tell whether a scale was accepted.
    EXPECT_FALSE(Current()->dmFields & DM_SCALE);
    caller.dmScale = 400;
    caller.dmCopies = 12;
    ASSERT_EQ(Merge(&caller), 1);
    EXPECT_EQ(Current()->dmScale, 400);
    EXPECT_EQ(Current()->dmCopies, 12);
    EXPECT_FALSE(Current()->dmFields & DM_SCALE);
    EXPECT_TRUE(Current()->dmFields & DM_COPIES);
}

TEST_F(DevmodeMergeTest, CollateFollowsTheCallerOrTheSortSetting) {
    // Whether sorting is offered depends on the model, so the expected values are built from this
    // answer. Without sorting, the caller's 1 has to end as 0 and the field bit has to be off.
    const bool available = IsSortAvailable(ctx_) != 0;
    DEVMODEW caller = PublicOnly(DM_COLLATE);
    caller.dmCollate = 1;
    ASSERT_EQ(Merge(&caller), 1);
    EXPECT_EQ(Current()->dmCollate, available ? 1 : 0);
    EXPECT_EQ((Current()->dmFields & DM_COLLATE) != 0, available);
    caller.dmCollate = 0;
    ASSERT_EQ(Merge(&caller), 1);
    EXPECT_EQ(Current()->dmCollate, 0);
    // Not named: the sort setting decides.
    caller.dmFields = DM_COPIES;
    SetFieldValue(ctx_, kId_qdmFuncSelectSort, 1);
    ASSERT_EQ(Merge(&caller, kRunOnly), 1);
    // The sort setting is read again after the merge, because the merge may itself have changed
    // the 1 written above.
    EXPECT_EQ(Current()->dmCollate, available && Get(kId_qdmFuncSelectSort) ? 1 : 0);
}

TEST_F(DevmodeMergeTest, QualityPresetBecomesTheModelDefaultResolution) {
    const LONG modelDefault = GetItemDefault(kId_dmPrintQuality, ctx_);
    DEVMODEW caller = PublicOnly(DM_PRINTQUALITY);
    // Negative qualities are the presets of DEVMODE and not dots per inch, so -2 must not reach
    // the resolution settings as a number.
    caller.dmPrintQuality = -2;
    ASSERT_EQ(Merge(&caller), 1);
    // A model without an item for the print quality has no default to offer; 600 is expected then.
    EXPECT_EQ(Current()->dmPrintQuality, GetItemNode(kId_dmPrintQuality, ctx_) != 0 ? modelDefault : 600);
    EXPECT_EQ(Current()->dmYResolution, Current()->dmPrintQuality);
    EXPECT_EQ(GetDstResolutionW(ctx_), static_cast<DWORD>(Current()->dmPrintQuality));
    EXPECT_TRUE(Current()->dmFields & DM_PRINTQUALITY);
}

// The resolution is held both in the public fields and in the destination width and height. Each
// half of the test sets one value, calls the sync for that direction and expects the others to
// follow: first 1200 from the public side, then 600 from the destination side.
TEST_F(DevmodeMergeTest, ResolutionSettingsMoveTogether) {
    SetPrintQualityField(1200, ctx_);
    SyncResolutionFromPrintQuality(ctx_);
    EXPECT_EQ(Current()->dmYResolution, 1200);
    EXPECT_EQ(GetDstResolutionW(ctx_), 1200u);
    EXPECT_EQ(GetDstResolutionH(ctx_), 1200u);
    SetDstResolutionW(600, ctx_);
    SyncResolutionFromDestination(ctx_);
    EXPECT_EQ(GetPrintQualityField(ctx_), 600);
    EXPECT_EQ(Current()->dmYResolution, 600);
    EXPECT_EQ(GetDstResolutionH(ctx_), 600u);
    EXPECT_EQ(GetForcedResolution(ctx_), 0u);
}

TEST_F(DevmodeMergeTest, PublicDuplexMovesTheDuplexTypeIntoItsClass) {
    // dmDuplex 3 in portrait and 2 in landscape call for the types of list 0
    // {1, 17, 20}; the other pairs for list 1. The Lineo 520 offers the types 1 and
    // 3 in both orientations; 17 it refuses in landscape, so the defaults pass puts
    // its model default (the long edge, 3) in, which then reads back as dmDuplex 3.
    struct {
        SHORT orientation, duplex;
        // In the first case the context holds type 3 with duplex off, and the caller asks for
        // portrait with dmDuplex 3. That calls for list 0, which lacks 3, so the type becomes 1
        // and duplex is switched on.
        DWORD on, typeBefore, typeAfter;
        SHORT duplexAfter;
    } cases[] = {
        {1, 3, 0, 3, 1, 3}, {1, 2, 0, 1, 3, 2}, {1, 2, 1, 1, 3, 2}, {1, 3, 1, 3, 1, 3}, {1, 3, 1, 1, 1, 3},
        {1, 2, 1, 3, 3, 2}, {2, 2, 0, 3, 1, 2}, {2, 3, 0, 1, 3, 3}, {2, 2, 1, 3, 1, 2}, {2, 3, 1, 1, 3, 3},
        {2, 2, 1, 1, 1, 2}, {2, 3, 1, 3, 3, 3}, {2, 2, 1, 17, 3, 3},
    };
    for (auto c : cases) {
        SetFieldValue(ctx_, kId_qdmFuncSelectDuplex, c.on);
        SetFieldValue(ctx_, kId_qdmDuplexType, c.typeBefore);
        // Orientation has to be named together with duplex: the same dmDuplex value calls for a
        // different list in portrait than in landscape.
        DEVMODEW caller = PublicOnly(DM_DUPLEX | DM_ORIENTATION);
        caller.dmOrientation = c.orientation;
        caller.dmDuplex = c.duplex;
        ASSERT_EQ(Merge(&caller), 1);
        SCOPED_TRACE(testing::Message() << c.orientation << "/" << c.duplex << "/" << c.on << "/" << c.typeBefore);
        EXPECT_EQ(Get(kId_qdmFuncSelectDuplex), 1u);
        EXPECT_EQ(Get(kId_qdmDuplexType), c.typeAfter);
        // Works dmDuplex out again from the type and orientation now in the context, which checks
        // the way back as well as the way in.
        WriteDevmodeDuplex(Current(), ctx_);
        EXPECT_EQ(Current()->dmDuplex, c.duplexAfter);
    }
    // Simplex only switches the duplex function off. With that off, the public value must read 1
    // again.
    DEVMODEW simplex = PublicOnly(DM_DUPLEX);
    simplex.dmDuplex = 1;
    ASSERT_EQ(Merge(&simplex), 1);
    EXPECT_EQ(Get(kId_qdmFuncSelectDuplex), 0u);
    WriteDevmodeDuplex(Current(), ctx_);
    EXPECT_EQ(Current()->dmDuplex, 1);
}

TEST_F(DevmodeMergeTest, WriteDevmodeDuplexByClassAndOrientation) {
    // Types 1, 17 and 20 give 3 in portrait and 2 in landscape; types 3 and 19 give the opposite.
    // Type 0 gives 1, simplex, even though the duplex function is on.
    struct {
        DWORD type;
        SHORT orientation, expected;
    } cases[] = {{0, 1, 1}, {1, 1, 3}, {1, 2, 2}, {17, 1, 3}, {20, 2, 2}, {3, 1, 2}, {3, 2, 3}, {19, 2, 3}};
    SetFieldValue(ctx_, kId_qdmFuncSelectDuplex, 1);
    for (auto c : cases) {
        SetFieldValue(ctx_, kId_qdmDuplexType, c.type);
        Current()->dmOrientation = c.orientation;
        WriteDevmodeDuplex(Current(), ctx_);
        EXPECT_EQ(Current()->dmDuplex, c.expected) << c.type << "/" << c.orientation;
    }
}

// A caller naming one of the user's own paper sizes (the second: 127 x 177.8 mm in
// the user INI) gets that size's length and width in its public fields; the source
// dots and the source-size work fields follow it.
TEST_F(DevmodeMergeTest, RegisteredUserPaperCodeBringsItsSize) {
    // Both minimums become 1200, one inch in units of 1/1200 inch, so that the 5 by 7 inch size
    // below lies above them.
    ctx_->modelRecord->slots[kSlotCustomWidthMin].number = 1200;
    ctx_->modelRecord->slots[kSlotCustomLengthMin].number = 1200;
    std::u16string folder = GetUserIniPath(ctx_);  // the user INI's folder
    folder.resize(folder.rfind(u'\\'));
    CreateDirectoryW(folder.c_str(), nullptr);
    // 6000 / 1200 is 5 inches or 127 mm, and 8400 / 1200 is 7 inches or 177.8 mm.
    SetFieldValue(ctx_, 939, 6000);  // wdmFreeSizeWidth, 1/1200 inch
    SetFieldValue(ctx_, 940, 8400);
    // The index counts from 0, so 1 stores the second user size, the one that paper code 385 asks
    // for below.
    SaveFreeSize(ctx_, 1);
    ClearUpdateFlags(ctx_, kUpdateCustomSizesLoaded);  // the user sizes are read again
    DEVMODEW caller = PublicOnly(DM_PAPERSIZE);
    caller.dmPaperSize = 385;
    ASSERT_EQ(Merge(&caller), 1);
    EXPECT_EQ(Current()->dmPaperSize, 385);
    // The public paper fields count tenths of a millimetre, so 177.8 mm is 1778 and 127 mm is
    // 1270.
    EXPECT_EQ(Current()->dmPaperLength, 1778);
    EXPECT_EQ(Current()->dmPaperWidth, 1270);
    // 0xE joins the bits for paper size (2), length (4) and width (8). The caller named only the
    // size; the merge has to add the other two.
    EXPECT_EQ(Current()->dmFields & 0xE, 0xEu);
    EXPECT_EQ(Get(944), 6000u);  // wdmSrcFreeSizeWidth
    EXPECT_EQ(Get(945), 8400u);
    const DWORD dpi = GetDstResolutionW(ctx_);
    // Setting 40 takes the length and 41 the width, in dots. At 600 dpi, for example, 8400 * 600 /
    // 1200 is 4200 and 6000 * 600 / 1200 is 3000.
    EXPECT_EQ(Get(40), 8400 * dpi / 1200);
    EXPECT_EQ(Get(41), 6000 * dpi / 1200);
}

TEST_F(DevmodeMergeTest, PublicMediaTypeFollowsTheSettingOrTheDriversDefault) {
    // The Lineo 520 has no media types: its qdmMediaType 0 is no public media type.
    struct {
        DWORD setting, expected;
    } cases[] = {{0, 1}, {2, 2}, {3, 3}};
    for (auto c : cases) {
        SetFieldValue(ctx_, kId_qdmMediaType, c.setting);
        // 77 is none of the expected results, so a sync that left the field alone would fail in
        // each case.
        Current()->dmMediaType = 77;
        SyncDevmodeFromSettings(Current(), ctx_, 2);
        EXPECT_EQ(Current()->dmMediaType, c.expected) << c.setting;
    }
}

TEST_F(DevmodeMergeTest, PrivatePartComesFromTheCallerOnlyWhenItIsThisModels) {
    SetDmHFString(ctx_->settings, GetDevmodeTotalSize(), "mine");
    char text[33] = {};

    // A public-only record keeps the context's private part.
    DEVMODEW publicOnly = PublicOnly(DM_COPIES);
    // A changed public field shows that the merge really ran, and that the private text was kept
    // for another reason than a skipped merge.
    publicOnly.dmCopies = 4;
    ASSERT_EQ(Merge(&publicOnly), 1);
    GetDmHFString(ctx_->settings, GetDevmodeTotalSize(), text);
    EXPECT_STREQ(text, "mine");
    EXPECT_EQ(Current()->dmCopies, 4);

    // Another model's record: its public fields, the context's private part.
    std::vector<BYTE> foreign = OwnRecord();
    SetDmHFString(foreign.data(), GetDevmodeTotalSize(), "theirs");
    // Only the machine id makes this record foreign; the rest is the context's own. The text must
    // then stay "mine" while the copies, a public field, are still taken.
    WriteLe32(foreign.data(), kOffsetMachineID, 999);
    WriteLe32(foreign.data(), 72, DM_COPIES);
    WriteLe16(foreign.data(), 86, 6);
    ASSERT_EQ(Merge(foreign.data()), 1);
    GetDmHFString(ctx_->settings, GetDevmodeTotalSize(), text);
    EXPECT_STREQ(text, "mine");
    EXPECT_EQ(Current()->dmCopies, 6);

    // This model's record: its private part.
    std::vector<BYTE> own = OwnRecord();
    // Here the machine id is left as it was, so the same changed text is now accepted.
    SetDmHFString(own.data(), GetDevmodeTotalSize(), "theirs");
    ASSERT_EQ(Merge(own.data()), 1);
    GetDmHFString(ctx_->settings, GetDevmodeTotalSize(), text);
    EXPECT_STREQ(text, "theirs");
}

// The context's text survives only when the flag and the lock are both present; with either one
// missing, the caller's text is taken.
TEST_F(DevmodeMergeTest, HeaderFooterIsKeptOnlyUnderTheLockWithBit21) {
    struct {
        DWORD flags, locked;
        const char* expected;
    } cases[] = {
        {kRunOnly | kMergeKeepHeaderFooter, 1, "mine"},
        {kRunOnly | kMergeKeepHeaderFooter, 0, "theirs"},
        {kRunOnly, 1, "theirs"},
    };
    for (auto c : cases) {
        SetDmHFString(ctx_->settings, GetDevmodeTotalSize(), "mine");
        // The lock is set before the caller's record is copied, so both sides carry the same lock
        // and only the text differs.
        SetFieldValue(ctx_, kId_qdmLock001InfoBitHeaderFooter, c.locked);
        std::vector<BYTE> caller = OwnRecord();
        SetDmHFString(caller.data(), GetDevmodeTotalSize(), "theirs");
        ASSERT_EQ(Merge(caller.data(), c.flags), 1);
        char text[33] = {};
        GetDmHFString(ctx_->settings, GetDevmodeTotalSize(), text);
        EXPECT_STREQ(text, c.expected) << std::hex << c.flags << " lock " << c.locked;
    }
}

TEST_F(DevmodeMergeTest, JobNotificationBitsStayTheContextsWithBit22) {
    const DWORD n = GetDevmodeTotalSize();
    for (DWORD flags : {kRunOnly | kMergeKeepJobBits, kRunOnly}) {
        // The context's two bits read 1 and the caller's read 2. No bit is set on both sides, so
        // the value read after the merge shows whose pair was kept, and a mixture of the two would
        // give 0 or 3.
        SetDmJobCompleteBit(ctx_->settings, n, 1);
        SetDmJobErrBit(ctx_->settings, n, 0);
        std::vector<BYTE> caller = OwnRecord();
        SetDmJobCompleteBit(caller.data(), n, 0);
        SetDmJobErrBit(caller.data(), n, 2);
        ASSERT_EQ(Merge(caller.data(), flags), 1);
        const DWORD bits = GetDmSupportFunc2Select(ctx_->settings, n) & 3;
        EXPECT_EQ(bits, flags & kMergeKeepJobBits ? 1u : 2u);
    }
}

TEST_F(DevmodeMergeTest, Bit28LeavesThePromptAndStoredSettingsAlone) {
    SetFieldValue(ctx_, kId_wdmCtrlWorkPrompt, 1);
    // A merge without a caller's record is allowed: it still notes its flags and treats the work
    // settings.
    ASSERT_EQ(Merge(nullptr, 0x10000008), 1);
    EXPECT_EQ(Get(kId_wdmCtrlWorkPrompt), 1u);
    EXPECT_EQ(ctx_->working->mergeFlags, 0x10000008u);
    ASSERT_EQ(Merge(nullptr, kRunOnly), 1);
    // Without bit 28 the prompt setting follows the flags on every run: it is cleared when
    // kMergeWorkPrompt is missing and set when it is there, whatever it held before.
    EXPECT_EQ(Get(kId_wdmCtrlWorkPrompt), 0u);
    ASSERT_EQ(Merge(nullptr, kRunOnly | kMergeWorkPrompt), 1);
    EXPECT_EQ(Get(kId_wdmCtrlWorkPrompt), 1u);
}

TEST_F(DevmodeMergeTest, OutOfMemoryAnswersZero) {
    const SHORT copies = Current()->dmCopies;
    DEVMODEW caller = PublicOnly(DM_COPIES);
    // One more than the present count, so that a merge which failed only after writing this field
    // would be noticed.
    caller.dmCopies = copies + 1;
    QvexFailNthAllocation(1);
    EXPECT_EQ(Merge(&caller), 0);
    QvexFailNthAllocation(0);
    EXPECT_EQ(Current()->dmCopies, copies);

    // An older version of this model's record needs a save area for its conversion.
    std::vector<BYTE> older = OwnRecord();
    // 220 + 137 is 357, the place of the private part's version. Lowering it by one makes the
    // record older but leaves it this model's.
    const DWORD version = ReadLe32(older.data(), 220 + 137);
    WriteLe32(older.data(), 220 + 137, version - 1);
    // The first allocation is let through, since the case above has already failed that one; the
    // second is refused here.
    QvexFailNthAllocation(2);
    EXPECT_EQ(Merge(older.data()), 0);
    QvexFailNthAllocation(0);
    EXPECT_EQ(Merge(older.data()), 1);
    // The same record merges once memory is available, and its version is raised to the driver's
    // own, so the conversion did take place.
    EXPECT_EQ(ReadLe32(ctx_->settings, 220 + 137), version);
}

}  // namespace
