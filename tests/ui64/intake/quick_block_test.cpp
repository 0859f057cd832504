// An application's quick requests as the interface library applies them to an
// incoming record, and the capability block it writes for what the printer offers.

#include <gtest/gtest.h>

#include <cstring>
#include <set>
#include <string>
#include <vector>

#include "core/model/value_check.h"
#include "core/settings/field_access.h"
#include "core/settings/field_catalogue.h"
#include "core/settings/merge_flags.h"
#include "core/settings/setting_id_names.h"
#include "core/settings/settings_record.h"
#include "platform/devmode.h"
#include "platform/heap.h"
#include "tests/support/context_fixture.h"
#include "tests/support/own_model_fixture.h"
#include "tests/support/failure_loop.h"
#include "ui64/intake/quick_block.h"

namespace {

using QuickRequests = WithOpenContext<ContextTest>;

// The context's record as an incoming record with `bytes` at the start of its
// request block (valid marker set unless the bytes say otherwise).
std::vector<BYTE> IncomingWith(SettingsContext* ctx, std::vector<BYTE> bytes) {
    // Works on a copy, so the context keeps its own record. The whole block is zeroed first, which
    // makes every byte not given a 0; the valid marker, byte 1, is therefore set only when `bytes`
    // holds it. `bytes` must not be longer than kQuickBlockSize or it would run past the block.
    std::vector<BYTE> record(ctx->settings, ctx->settings + GetDevmodeTotalSize());
    std::memset(record.data() + kQuickRequestOffset, 0, kQuickBlockSize);
    std::memcpy(record.data() + kQuickRequestOffset, bytes.data(), bytes.size());
    return record;
}

// Reads setting `id` of a whole record through the context, which is left as it was.
ULONGLONG ValueIn(SettingsContext* ctx, const std::vector<BYTE>& record, WORD id) {
    // GetFieldValue reads from the context's own record, so the given record is copied in, read,
    // and the saved one copied back. The area offsets are written after each copy so that they
    // belong to the record then in place. `record` must not be larger than the context's record.
    std::vector<BYTE> saved(ctx->settings, ctx->settings + GetDevmodeTotalSize());
    std::memcpy(ctx->settings, record.data(), record.size());
    WriteAreaOffsets(ctx->settings);
    const ULONGLONG value = GetFieldValue(ctx, id);
    std::memcpy(ctx->settings, saved.data(), saved.size());
    WriteAreaOffsets(ctx->settings);
    return value;
}

TEST_F(QuickRequests, BlocksSitWhereTheCatalogueHasThem) {
    EXPECT_EQ(FindFieldDescriptor(ctx_, kId_qdmQcomMember)->offset, kQuickRequestOffset);
    EXPECT_EQ(FindFieldDescriptor(ctx_, kId_qdmQcomCaps)->offset, kQuickCapsOffset);
    // The list ends with 0xFFFF one place past the count. The set on the next line has as many
    // members as the list only if no id occurs twice.
    EXPECT_EQ(kQuickItems[kQuickItemCount], 0xFFFF);
    EXPECT_EQ(std::set<WORD>(kQuickItems, kQuickItems + kQuickItemCount).size(), size_t{kQuickItemCount});
}

TEST_F(QuickRequests, ABlockNotMarkedValidChangesNothing) {
    // Byte 0 is the mode and byte 1 the valid marker. The marker is 0 here while the bytes after
    // it ask for plenty, so any change would come from ignoring the marker.
    std::vector<BYTE> record = IncomingWith(ctx_, {1, 0, 3, 3, 3, 2, 14, 2, 2, 0, 100, 0, 4, 2});
    const std::vector<BYTE> before = record;
    ctx_->working->mergeFlags = 0;
    // An unmarked block still answers 1: having nothing to apply is not a failure. The merge flags
    // stay 0, while a valid block sets kMergeRepair.
    EXPECT_EQ(ApplyQuickRequests(ctx_, record.data()), 1);
    EXPECT_EQ(record, before);
    EXPECT_EQ(ctx_->working->mergeFlags, 0u);
}

TEST_F(QuickRequests, RequestsGoThroughTheRulesIntoTheIncomingRecordOnly) {
    const ULONGLONG duplexBefore = GetFieldValue(ctx_, kId_qdmFuncSelectDuplex);
    // The zoom request fills two bytes, low byte first: 16386 + 4 is 16390, or 0x4006, so byte 10
    // gets 0x06 and byte 11 gets 0x40. It comes out below as scaling switched on at 100.
    const WORD zoom = 16386 + 4;
    std::vector<BYTE> record =
        IncomingWith(ctx_, {1, 1, 3, 0, 0, 2, 0, 0, 0, 0, static_cast<BYTE>(zoom), static_cast<BYTE>(zoom >> 8)});
    ctx_->working->mergeFlags = 0;
    ASSERT_EQ(ApplyQuickRequests(ctx_, record.data()), 1);
    EXPECT_EQ(ctx_->working->mergeFlags, kMergeRepair);
    // Byte 2 asks for 3 and byte 5 for 2. The record then has duplex on with type 2 and staple on
    // with type 34: the settings get values translated from the request, not the request bytes
    // themselves.
    EXPECT_EQ(ValueIn(ctx_, record, kId_qdmFuncSelectDuplex), 1u);
    EXPECT_EQ(ValueIn(ctx_, record, kId_qdmDuplexType), 2u);
    EXPECT_EQ(ValueIn(ctx_, record, kId_qdmFuncSelectStaple), 1u);
    EXPECT_EQ(ValueIn(ctx_, record, kId_qdmStapleType), 34u);
    EXPECT_EQ(ValueIn(ctx_, record, kId_qdmFuncSelectScale), 1u);
    EXPECT_EQ(ValueIn(ctx_, record, kId_qdmScaleH), 100u);
    EXPECT_EQ(ValueIn(ctx_, record, kId_qdmPageWeaver), 0u);
    const auto* publicPart = reinterpret_cast<const DEVMODEW*>(record.data());
    EXPECT_NE(publicPart->dmDuplex, 1) << "the duplex follow-up rewrites dmDuplex";
    EXPECT_EQ(GetFieldValue(ctx_, kId_qdmFuncSelectDuplex), duplexBefore) << "the context keeps its own record";
}

TEST_F(QuickRequests, SingleRequestsWriteTheirTables) {
    struct {
        int byte;
        BYTE value;
        WORD id;
        ULONGLONG expected;
    } cases[] = {
        {6, 14, kId_qdmOutputTrayID, 0},     // no finisher installed: the end row's tray
        {6, 17, kId_qdmOutputTrayID, 1},
        {6, 9, kId_qdmOutputTrayID, 19},
        {7, 3, kId_qdmDstResolutionW, 1200},
        {13, 18, kId_qdmOutPaperSize, 269},
        {13, 12, kId_qdmOutPaperSize, 3},
        {3, 4, kId_qdmSortType, 6},
        {12, 5, kId_qdmNUPType, 34},
    };
    for (const auto& c : cases) {
        // One request at a time, with the marker set and the mode left at 0; modes 0 and 1 both
        // apply the single requests. For {13, 18} the block is all zeros but for 1 in byte 1 and
        // 18 in byte 13, and the output paper size reads back as 269.
        std::vector<BYTE> bytes(14, 0);
        bytes[1] = 1;
        bytes[c.byte] = c.value;
        std::vector<BYTE> record = IncomingWith(ctx_, bytes);
        ASSERT_EQ(ApplyQuickRequests(ctx_, record.data()), 1);
        EXPECT_EQ(ValueIn(ctx_, record, c.id), c.expected) << "byte " << c.byte << " value " << int(c.value);
    }
}

TEST_F(QuickRequests, AnUnlistedValueWritesMinusOneWhichTheRulesRefuse) {
    struct {
        int byte;
        BYTE value;
        WORD id;
    } cases[] = {{6, 18, kId_qdmOutputTrayID}, {6, 200, kId_qdmOutputTrayID}, {7, 4, kId_qdmDstResolutionW},
                 {13, 16, kId_qdmOutPaperSize}};
    for (const auto& c : cases) {
        const ULONGLONG before = GetFieldValue(ctx_, c.id);
        // Writes -1 and reads it back to learn how this setting returns it, so the test need not
        // know the setting's width. The old value is restored before the context's record is
        // copied as the incoming one.
        SetFieldValue(ctx_, c.id, 0xFFFFFFFF);
        const ULONGLONG minusOne = GetFieldValue(ctx_, c.id);
        SetFieldValue(ctx_, c.id, before);
        std::vector<BYTE> bytes(14, 0);
        bytes[1] = 1;
        bytes[c.byte] = c.value;
        std::vector<BYTE> record = IncomingWith(ctx_, bytes);
        ASSERT_EQ(ApplyQuickRequests(ctx_, record.data()), 1);
        // The -1 does reach the record and the call still answers 1; turning it down is left to
        // the rules, which are asked separately below.
        EXPECT_EQ(ValueIn(ctx_, record, c.id), minusOne) << "byte " << c.byte << " value " << int(c.value);
    }
    SetFieldValue(ctx_, kId_qdmDstResolutionW, 0xFFFFFFFF);
    EXPECT_EQ(IsFieldValueAllowed(kId_qdmDstResolutionW, static_cast<DWORD>(GetFieldValue(ctx_, kId_qdmDstResolutionW)),
                                  ctx_),
              0);
}

TEST_F(QuickRequests, CollationFollowsTheSortRequest) {
    for (BYTE sort : {2, 1}) {
        std::vector<BYTE> record = IncomingWith(ctx_, {1, 1, 0, sort});
        // 7 is neither 0 nor 1, so whichever answer is expected below, it shows that dmCollate was
        // written.
        reinterpret_cast<DEVMODEW*>(record.data())->dmCollate = 7;
        ASSERT_EQ(ApplyQuickRequests(ctx_, record.data()), 1);
        const ULONGLONG sorting = ValueIn(ctx_, record, kId_qdmFuncSelectSort);
        EXPECT_EQ(reinterpret_cast<DEVMODEW*>(record.data())->dmCollate, sorting != 0 ? 1 : 0) << int(sort);
    }
}

TEST_F(QuickRequests, ModeTwoGivesTheDefaultsAndModeThreeNeedsTheDevice) {
    // Duplex is switched on in the context first. After mode 2 the record equals the context's
    // record and has duplex off, so this mode resets the context too, where single requests leave
    // it alone.
    SetFieldValue(ctx_, kId_qdmFuncSelectDuplex, 1);
    std::vector<BYTE> record = IncomingWith(ctx_, {2, 1});
    ASSERT_EQ(ApplyQuickRequests(ctx_, record.data()), 1);
    EXPECT_EQ(std::memcmp(record.data(), ctx_->settings, record.size()), 0);
    EXPECT_EQ(ValueIn(ctx_, record, kId_qdmFuncSelectDuplex), 0u);

    // No device answers here, so the refresh fails and the record stays.
    record = IncomingWith(ctx_, {3, 1});
    const std::vector<BYTE> before = record;
    EXPECT_EQ(ApplyQuickRequests(ctx_, record.data()), 0);
    EXPECT_EQ(record, before);
}

TEST_F(QuickRequests, MemoryShortLeavesTheRecord) {
    const std::vector<BYTE> before = IncomingWith(ctx_, {1, 1, 3});
    const std::vector<BYTE> settings(ctx_->settings, ctx_->settings + GetDevmodeTotalSize());
    std::vector<BYTE> record;
    size_t live = 0;
    const int failedRuns = ForEachFailedAllocation(
        [&] {
            // Each run starts from the same record and notes the live allocations, because an
            // earlier run may have changed the record.
            record = before;
            live = QvexLiveAllocations();
        },
        [&] { return ApplyQuickRequests(ctx_, record.data()); },
        [&](unsigned n, int answer, bool fired) {
            // The context's own record must be unchanged in every run, whether or not the call
            // succeeded.
            EXPECT_EQ(std::vector<BYTE>(ctx_->settings, ctx_->settings + settings.size()), settings) << n;
            // A failed allocation need not make the call fail. Only where it answers 0 must the
            // record be untouched and everything allocated be freed again.
            if (fired && answer == 0) {
                EXPECT_EQ(record, before) << n;
                EXPECT_EQ(QvexLiveAllocations(), live) << n;
            }
        });
    // Without at least one failing run, the checks for a failure might never have been reached.
    EXPECT_GE(failedRuns, 1);
}

TEST_F(QuickRequests, OnlyQuickItemsAreWritten) {
    const ULONGLONG copies = GetFieldValue(ctx_, kId_dmCopies);
    // The answer is a bit for the item written, or 0 when the id is not a quick item: page weaver
    // gives bit 0 and the print area bit 18. copies + 1 is used so that a write would show.
    EXPECT_EQ(SetQuickItem(ctx_, kId_dmCopies, copies + 1), 0u);
    EXPECT_EQ(GetFieldValue(ctx_, kId_dmCopies), copies);
    EXPECT_EQ(SetQuickItem(ctx_, kId_qdmPageWeaver, 0), 1u);
    EXPECT_EQ(SetQuickItem(ctx_, kId_qdmExtPrintArea, 1), 1u << 18);
}

TEST_F(QuickRequests, TheFirstInstalledFinisherGivesTheTrays) {
    // With no finisher installed the search gives the table's end row, not null, so callers can
    // read its trays directly.
    EXPECT_EQ(FindInstalledFinisherRow(ctx_)->settingId, 0xFFFF);
    EXPECT_EQ(FindInstalledFinisherRow(ctx_)->mainTray, 0);
    SetFieldValue(ctx_, 10098, 1);
    // 10098 was switched on first, yet the row for 10078 is found: the order of the table decides.
    // Once 10078 is off again, the search goes on to 10098, which has no shift tray.
    SetFieldValue(ctx_, 10078, 1);
    const FinisherTrayRow* row = FindInstalledFinisherRow(ctx_);
    EXPECT_EQ(row->settingId, 10078);
    EXPECT_EQ(row->shiftTray, 6);
    EXPECT_EQ(row->mainTray, 7);

    std::vector<BYTE> record = IncomingWith(ctx_, {1, 1, 0, 0, 0, 0, 15});
    ASSERT_EQ(ApplyQuickRequests(ctx_, record.data()), 1);
    SetFieldValue(ctx_, 10078, 0);
    EXPECT_EQ(FindInstalledFinisherRow(ctx_)->shiftTray, kNoShiftTray);
}

TEST(FinisherTrays, TheTableKeepsItsGivenRowsAndFamilies) {
    EXPECT_EQ(kFinisherTrays[kFinisherTrayRowCount].settingId, 0xFFFF);
    EXPECT_EQ(kFinisherTrays[kFinisherTrayRowCount].mainTray, 0);
    std::set<WORD> ids;
    for (int i = 0; i < kFinisherTrayRowCount; ++i) {
        const FinisherTrayRow& row = kFinisherTrays[i];
        EXPECT_GE(row.settingId, 10049) << i;
        EXPECT_LE(row.settingId, 10103) << i;
        ids.insert(row.settingId);
    }
    // Fewer ids than rows would mean a finisher listed twice, and the second row would never be
    // found by a search that takes the first match.
    EXPECT_EQ(ids.size(), size_t{kFinisherTrayRowCount});
    struct {
        WORD id, shift, main;
    } given[] = {{10058, 31, 32}, {10078, 6, 7}, {10082, 39, 40}, {10098, kNoShiftTray, 33}};
    for (const auto& g : given) {
        // The walk stops at the end row as well, so a missing id fails the comparisons below
        // instead of running past the table.
        const FinisherTrayRow* row = kFinisherTrays;
        while (row->settingId != g.id && row->settingId != 0xFFFF) ++row;
        EXPECT_EQ(row->shiftTray, g.shift) << g.id;
        EXPECT_EQ(row->mainTray, g.main) << g.id;
    }
    // 33 is the main tray of 10098 and counts only when main trays are asked for. kNoShiftTray and
    // the end row's 0 also stand in the table, yet neither passes as a tray.
    EXPECT_TRUE(IsFinisherTrayId(33, kFinisherMainTray));
    EXPECT_FALSE(IsFinisherTrayId(33, kFinisherShiftTray));
    EXPECT_FALSE(IsFinisherTrayId(kNoShiftTray, kFinisherShiftTray));
    EXPECT_FALSE(IsFinisherTrayId(0, kFinisherMainTray));
}

// A Lineo 520 that offers 400, 600 and 1200 dpi and a choice of output trays, two
// of them a finisher's.
class QuickCapsModel : public OwnModelContextTest {
protected:
    std::string ModelText() override {
        std::string text = ReadSourceFile("models/QVL520.QPD");
        const std::string from = "*QPD_DstResolutionW 600: \"@PJL SET RESOLUTION=600<0A>\"\n";
        const size_t at = text.find(from);
        // Placed before the 600 dpi line so that it joins the same group of resolutions. If that
        // line is not found, the model stays without 400 dpi.
        if (at != std::string::npos) text.insert(at, "*QPD_DstResolutionW 400: \"@PJL SET RESOLUTION=400<0A>\"\n");
        text += "\n*OpenUI *QPD_OutputTrayID: PickOne\n*DefaultQPD_OutputTrayID: OUTBIN2\n";
        // Six trays, which is the count ListOutputTrayIds gives at the end of the capability test
        // when called with null for the list.
        for (const char* tray : {"OUTBIN2", "OUTBIN15", "OUTBIN14", "OUTBIN37", "OUTBIN38", "OUTBIN1"})
            text += std::string("*QPD_OutputTrayID ") + tray + ": \"@PJL SET OUTBIN=" + tray + "<0A>\"\n";
        text += "*CloseUI: *QPD_OutputTrayID\n";
        return text;
    }
};

TEST_F(QuickCapsModel, CapabilitiesSayWhatThePrinterOffersAndTheRequestIsCleared) {
    // 0x5A in every byte makes the clearing of the request block visible.
    std::memset(ctx_->settings + kQuickRequestOffset, 0x5A, kQuickBlockSize);
    Set(kId_qdmSourceOptionTypeDuplex, 1);
    ASSERT_EQ(WriteQuickCaps(ctx_), 1);
    const BYTE* caps = ctx_->settings + kQuickCapsOffset;
    EXPECT_EQ(std::vector<BYTE>(ctx_->settings + kQuickRequestOffset, ctx_->settings + kQuickRequestOffset + 32),
              std::vector<BYTE>(32, 0));
    EXPECT_EQ(caps[0], 0);
    EXPECT_EQ(caps[1], 7);
    EXPECT_EQ(caps[3], 3);
    // Together with the next check, the six trays give five bits: 0x12 in byte 7 and 0xE0 in byte
    // 8. OUTBIN1 adds none.
    EXPECT_EQ(caps[7], 0x02 | 0x10) << "tray 2 always, tray 15";
    EXPECT_EQ(caps[8], 0x80 | 0x20 | 0x40) << "tray 14, a finisher's main (38) and shift (37) tray";
    EXPECT_EQ(caps[10], 0x07) << "400, 600 and 1200 dpi";
    EXPECT_EQ(caps[11], 1);
    EXPECT_EQ(caps[12], 63);
    EXPECT_EQ(caps[17], 1);
    for (int i : {0, 9, 16}) EXPECT_EQ(caps[i], 0) << i;
    for (int i = 18; i < 32; ++i) EXPECT_EQ(caps[i], 0) << i;
    // The three paper bytes depend on the model's paper list, so the test asks only that some bit
    // is set.
    EXPECT_NE(caps[13] | caps[14] | caps[15], 0) << "the model offers output papers";

    // Neither reported fitted nor supported by the model: no duplex unit.
    Set(kId_qdmSourceOptionTypeDuplex, 0);
    // Both settings have to be 0, since a duplex unit reported as fitted was enough for the 7
    // above. `caps` points into the context's record and shows the second result without being set
    // again.
    Set(kId_qdmInOptionSupportDuplex, 0);
    ASSERT_EQ(WriteQuickCaps(ctx_), 1);
    EXPECT_EQ(caps[1], 0);
    EXPECT_EQ(ListOutputTrayIds(ctx_, nullptr), 6);
}

TEST_F(QuickCapsModel, MemoryShortLeavesBothBlocks) {
    // One fill covers both blocks, as the capability block directly follows the request block: 64
    // bytes in all. A failed run must therefore not have cleared the request either.
    std::memset(ctx_->settings + kQuickRequestOffset, 0x5A, 2 * kQuickBlockSize);
    const std::vector<BYTE> before(ctx_->settings + kQuickRequestOffset, ctx_->settings + kQuickRequestOffset + 64);
    size_t live = 0;
    const int failedRuns = ForEachFailedAllocation(
        [&] {
            std::memcpy(ctx_->settings + kQuickRequestOffset, before.data(), before.size());
            live = QvexLiveAllocations();
        },
        [&] { return WriteQuickCaps(ctx_); },
        [&](unsigned n, int answer, bool fired) {
            // A run in which no allocation failed has to succeed.
            if (!fired) {
                EXPECT_NE(answer, 0);
            }
            if (fired && answer == 0) {
                EXPECT_EQ(std::vector<BYTE>(ctx_->settings + kQuickRequestOffset,
                                            ctx_->settings + kQuickRequestOffset + 64),
                          before)
                    << n;
                EXPECT_EQ(QvexLiveAllocations(), live) << n;
            }
        });
    EXPECT_GE(failedRuns, 1);
}

// The shipped Lineo 520, whose print area is 1 standard and 2 maximum.
class QuickShippedModel : public OwnModelContextTest {
protected:
    std::string ModelText() override { return ReadSourceFile("models/QVL520.QPD"); }
};

// The extended-area request asks for the standard area (1) or the maximum one (2):
// each reaches the record as the value the model gives that area, which its rules
// keep; an unlisted request is refused by them.
TEST_F(QuickShippedModel, ThePrintAreaRequestGivesTheModelsStandardAndMaximumArea) {
    const struct {
        BYTE request;
        ULONGLONG area;
    } cases[] = {{1, 1}, {2, 2}};
    for (const auto& c : cases) {
        std::vector<BYTE> bytes(14, 0);
        bytes[1] = 1;
        // Byte 8 carries the print-area request. Request and area are equal numbers here because
        // this model numbers its two areas 1 and 2.
        bytes[8] = c.request;
        std::vector<BYTE> record = IncomingWith(ctx_, bytes);
        ASSERT_EQ(ApplyQuickRequests(ctx_, record.data()), 1);
        EXPECT_EQ(ValueIn(ctx_, record, kId_qdmExtPrintArea), c.area) << int(c.request);
        EXPECT_EQ(IsFieldValueAllowed(kId_qdmExtPrintArea, static_cast<DWORD>(c.area), ctx_), kAnswerAllowed)
            << int(c.request);
    }
    EXPECT_EQ(IsFieldValueAllowed(kId_qdmExtPrintArea, 0, ctx_), kAnswerRefused) << "0 is no area of the model";
}

}  // namespace
