// A caller's record merged into a context by the interface library: every caller's
// flag word runs the merge, a valid quick request block is applied on the way in
// and has the public part rebuilt from the settings, and memory running out leaves
// the context's record as it was.

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "core/settings/core_variants.h"
#include "core/settings/field_access.h"
#include "core/settings/merge_flags.h"
#include "core/settings/setting_id_names.h"
#include "core/settings/settings_record.h"
#include "platform/devmode.h"
#include "platform/heap.h"
#include "tests/support/context_fixture.h"
#include "tests/support/failure_loop.h"
#include "ui64/intake/devmode_intake.h"
#include "ui64/intake/quick_block.h"

namespace {

using Intake = WithOpenContext<ContextTest>;

// The callers' words, composed from the named flags, are the words the merge was
// built against.
static_assert(kAdoptDocumentNoSheet == 0x22000008 && kAdoptDeviceSheets == 0x400000A);
static_assert(kAdoptQueryPrint == 0x8000008 && kAdoptDeviceCapabilities == 0x1000008);
static_assert(kAdoptAfterSetup == 0x4000008 && kAdoptSettingsFileImport == 0x10000008);
static_assert(kAdoptLockedSettingsDialog == 0x408000C);

std::vector<BYTE> CurrentRecord(const SettingsContext* ctx) {
    return std::vector<BYTE>(ctx->settings, ctx->settings + GetDevmodeTotalSize());
}

TEST_F(Intake, TheLibrarysMergeIsTheOneItsContextsRun) {
    EXPECT_EQ(CoreVariantsInUse().mergeCallerDevmode, &AdoptIncomingDevmode);
}

TEST_F(Intake, EveryCallersFlagWordMergesTheRecord) {
    struct {
        DWORD flags;
        ULONGLONG workPrompt;
    } cases[] = {
        {kAdoptDocumentNoSheet | 2, 0}, {kAdoptDeviceSheets, 0},        {kAdoptQueryPrint, 0},
        {kAdoptDeviceCapabilities, 0},  {kAdoptAfterSetup, 0},          {kAdoptLockedSettingsDialog, 1},
    };
    for (const auto& c : cases) {
        std::vector<BYTE> record = CurrentRecord(ctx_);
        reinterpret_cast<DEVMODEW*>(record.data())->dmCopies = 3;
        reinterpret_cast<DEVMODEW*>(record.data())->dmFields |= DM_COPIES;
        ASSERT_EQ(AdoptIncomingDevmode(ctx_, reinterpret_cast<DEVMODEW*>(record.data()), c.flags), 1) << c.flags;
        EXPECT_EQ(ctx_->working->mergeFlags, c.flags);
        EXPECT_EQ(GetFieldValue(ctx_, kId_wdmCtrlWorkPrompt), c.workPrompt) << c.flags;
        EXPECT_EQ(reinterpret_cast<DEVMODEW*>(ctx_->settings)->dmCopies, 3) << c.flags;
    }
    // The settings-file import reloads nothing and leaves the work prompt alone.
    SetFieldValue(ctx_, kId_wdmCtrlWorkPrompt, 1);
    ASSERT_EQ(AdoptIncomingDevmode(ctx_, nullptr, kAdoptSettingsFileImport), 1);
    EXPECT_EQ(GetFieldValue(ctx_, kId_wdmCtrlWorkPrompt), 1u);
}

TEST_F(Intake, AValidQuickBlockIsAppliedAndThePublicPartRebuilt) {
    std::vector<BYTE> record = CurrentRecord(ctx_);
    const BYTE request[] = {1, 1, 3};
    std::memcpy(record.data() + kQuickRequestOffset, request, sizeof request);
    auto* caller = reinterpret_cast<DEVMODEW*>(record.data());
    // The caller names no public duplex, which would win over the request.
    caller->dmDuplex = 1;
    caller->dmFields &= ~static_cast<DWORD>(DM_DUPLEX);
    ASSERT_EQ(AdoptIncomingDevmode(ctx_, caller, kAdoptDocumentNoSheet), 1);
    EXPECT_NE(ctx_->working->mergeFlags & kMergeRepair, 0u);
    EXPECT_EQ(GetFieldValue(ctx_, kId_qdmFuncSelectDuplex), 1u);
    EXPECT_NE(reinterpret_cast<DEVMODEW*>(ctx_->settings)->dmDuplex, 1) << "dmDuplex follows the settings";

    // Without the valid marker nothing is requested and the caller's duplex stands.
    record = CurrentRecord(ctx_);
    record[kQuickRequestOffset + 1] = 0;
    caller = reinterpret_cast<DEVMODEW*>(record.data());
    caller->dmDuplex = 1;
    caller->dmFields |= DM_DUPLEX;
    ASSERT_EQ(AdoptIncomingDevmode(ctx_, caller, kAdoptDocumentNoSheet), 1);
    EXPECT_EQ(ctx_->working->mergeFlags & kMergeRepair, 0u);
    EXPECT_EQ(GetFieldValue(ctx_, kId_qdmFuncSelectDuplex), 0u);
}

TEST_F(Intake, ShortMemoryLeavesTheContextsRecord) {
    std::vector<BYTE> record = CurrentRecord(ctx_);
    reinterpret_cast<DEVMODEW*>(record.data())->dmCopies = 9;
    const std::vector<BYTE> before = CurrentRecord(ctx_);
    std::vector<BYTE> incoming;
    size_t live = 0;
    const int failedRuns = ForEachFailedAllocation(
        [&] {
            std::memcpy(ctx_->settings, before.data(), before.size());
            incoming = record;
            live = QvexLiveAllocations();
        },
        [&] { return AdoptIncomingDevmode(ctx_, reinterpret_cast<DEVMODEW*>(incoming.data()), kAdoptDocumentNoSheet); },
        [&](unsigned n, int answer, bool fired) {
            if (!fired) {
                EXPECT_NE(answer, 0);
                EXPECT_EQ(reinterpret_cast<const DEVMODEW*>(ctx_->settings)->dmCopies, 9);
            } else if (answer == 0) {
                EXPECT_EQ(std::memcmp(ctx_->settings, before.data(), before.size()), 0) << n;
                EXPECT_EQ(QvexLiveAllocations(), live) << n;
            }
        });
    EXPECT_GE(failedRuns, 1);
}

TEST_F(Intake, RecordsOfAnySizeAreTakenOrRefusedWithoutHarm) {
    const std::vector<BYTE> original = CurrentRecord(ctx_);
    for (WORD publicSize : {0, 60, 188, 212, 220, 300}) {
        for (WORD privateSize : {0, 16, 1016, 2000}) {
            std::memcpy(ctx_->settings, original.data(), original.size());
            std::vector<BYTE> record(4096, 0x41);
            std::memcpy(record.data(), original.data(), 220);
            auto* caller = reinterpret_cast<DEVMODEW*>(record.data());
            caller->dmSize = publicSize;
            caller->dmDriverExtra = privateSize;
            EXPECT_EQ(AdoptIncomingDevmode(ctx_, caller, kAdoptDocumentNoSheet), 1) << publicSize << "/" << privateSize;
            // An older-layout record brings as many private bytes as it has; any other
            // unusable private part is replaced by the context's own.
            if (publicSize != 188) {
                EXPECT_EQ(std::memcmp(ctx_->settings + 220, "QVEX", 4), 0) << publicSize << "/" << privateSize;
            }
        }
    }
}

}  // namespace
