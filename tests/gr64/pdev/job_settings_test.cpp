// The job's settings at the start of a document and across a device-context reset:
// the fit onto and the substitution of the standard output paper with the user's
// values kept in their slots, sorting from the collate request, the rebuild keeping
// the identity texts a program set, the merge of a reset's job records and the
// identity settings a banding PDEV inherits.

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "core/settings/context_events.h"
#include "core/settings/field_access.h"
#include "core/settings/field_catalogue.h"
#include "core/settings/intake/paper_layout.h"
#include "core/settings/model_tables.h"
#include "core/settings/setting_id_names.h"
#include "core/store/job_control.h"
#include "gr64/entry/pdev_lifecycle.h"
#include "gr64/pdev/devmode_reset.h"
#include "gr64/pdev/job_settings_rebuild.h"
#include "gr64/pdev/settings_intake.h"
#include "gr64/stream/driver_escapes.h"
#include "platform/heap.h"
#include "platform/security.h"
#include "platform/spooler.h"
#include "tests/support/graphics_fixture.h"
#include "tests/support/job_control_standin.h"
#include "tests/support/module_recorder.h"

namespace {

// A standard paper list holding A5 (11) for both regions.
constexpr LONG kStandardKeysWithA5[] = {11, 1027, 11, 0};
constexpr WORD kA5 = 11;
// This size does not appear in the list above, so it serves as the paper that must not be
// substituted.
constexpr WORD kB5 = 13;

// The value of record setting `id` in a whole settings record.
ULONGLONG RecordValue(const std::vector<BYTE>& record, WORD id) {
    // Setting ids start at 1 and the rows at 0, hence the subtraction.
    const FieldDescriptorRow& row = kFieldCatalogue.rows[id - 1];
    ULONGLONG word = 0;
    const UINT size = GetPackedSize(row.packed);
    // The bytes are put together lowest first, so 0x58 followed by 0x02 gives 0x0258, which is
    // 600. Stopping at 8 bytes keeps the shift below the 64 bits of the word.
    for (UINT i = 0; i < size && i < 8; ++i) word |= static_cast<ULONGLONG>(record[row.offset + i]) << (8 * i);
    const UINT type = GetPackedType(row.packed);
    // Types from 16 up stand for a single bit of the word: type 19 takes bit 3, so a word of 0x08
    // gives 1. Lower types return the whole word.
    return type >= 16 ? (word >> (type - 16)) & 1 : word;
}

std::string FieldText(SettingsContext* ctx, WORD id) {
    FieldDescriptor* field = FindFieldDescriptor(ctx, id);
    const auto* value = reinterpret_cast<const char*>(GetFieldAddress(ctx, field));
    // The length is limited by the size of the field, as a text that fills it may have no null at
    // its end.
    return value != nullptr ? std::string(value, strnlen(value, GetPackedSize(field->packed))) : "<none>";
}

class JobSettingsTest : public GraphicsTest {
protected:
    void SetUp() override {
        GraphicsTest::SetUp();
        // An ASSERT that failed in the base class does not stop this function by itself, and the
        // context needs the printer that was opened there.
        if (HasFatalFailure()) return;
        ctx_ = CreateSettingsContext(printer_, printer_, nullptr, kModeGraphics);
        ASSERT_NE(ctx_, nullptr);
    }
    void TearDown() override {
        // The paper list is shared by the whole process. Without this reset a test that relies on
        // the shipped, empty list would see the A5 list of an earlier one.
        QvexUseStandardPaperKeys(nullptr);
        if (ctx_ != nullptr) DisposeSettingsContext(ctx_, kReleaseDestroy);
        GraphicsTest::TearDown();
    }
    ULONGLONG Get(WORD id) { return GetFieldValue(ctx_, id); }
    void Set(WORD id, ULONGLONG value) { SetFieldValue(ctx_, id, value); }
    // A job on the document's own paper size with the user's scale choice (off, type 1).
    void SameSizeJob(ULONGLONG frontFunc, WORD paper) {
        // The front function value chooses the path under test: 0x8 leads to the fit, 0x20 to the
        // substitution, and with both in 0x28 the fit wins.
        Set(kId_qdmFrontFunc, frontFunc);
        Set(kId_qdmExtOutput2A4Fit, 1);
        Set(kId_dmPaperSize, paper);
        // 1024 stands for output on the document's own paper size. The fit and the substitution
        // replace it with the standard size, so finding 1024 again means that the user's value is
        // back.
        Set(kId_qdmOutPaperSize, 1024);
        Set(kId_qdmFuncSelectScale, 0);
        Set(kId_qdmScaleType, 1);
        Set(kId_qdmFuncSelectNup, 0);
        Set(kId_qdmFuncSelectDuplex, 0);
        Set(kId_qdmDuplexType, 1);
    }

    SettingsContext* ctx_ = nullptr;
};

TEST_F(JobSettingsTest, FitOntoTheStandardPaperKeepsTheUsersValuesInItsSlot) {
    QvexUseStandardPaperKeys(kStandardKeysWithA5);
    // In all four cases the output paper changes, but N-up and duplex of type 4 keep the user's
    // scale settings, while plain jobs and duplex of type 2 are switched to scale type 2.
    const struct {
        const char* what;
        ULONGLONG nup, duplex, duplexType;
        bool scaled;
    } cases[] = {
        {"plain", 0, 0, 1, true},
        {"N-up", 1, 0, 1, false},
        {"duplex of type 4", 0, 1, 4, false},
        {"duplex of type 2", 0, 1, 2, true},
    };
    for (const auto& c : cases) {
        // The previous case leaves the fitted values behind, so each one starts again from the
        // user's values.
        SameSizeJob(0x8, kA5);
        Set(kId_qdmFuncSelectNup, c.nup);
        Set(kId_qdmFuncSelectDuplex, c.duplex);
        Set(kId_qdmDuplexType, c.duplexType);
        // If the job did not need the fit, the call below would change nothing and the later
        // checks would say nothing about the slot.
        ASSERT_EQ(NeedsFitToStandardPaper(ctx_), 1) << c.what;
        const WORD standard = GetStandardOutputPaperSize(ctx_);

        ApplyFitToStandardPaper(ctx_);
        EXPECT_EQ(Get(kId_qdmOutPaperSize), standard) << c.what;
        EXPECT_EQ(Get(kId_qdmFuncSelectScale), c.scaled ? 1u : 0u) << c.what;
        EXPECT_EQ(Get(kId_qdmScaleType), c.scaled ? 2u : 1u) << c.what;
        // The fit and the substitution have separate slots with separate marks, and the fit may
        // set only its own.
        EXPECT_EQ(IsFitPaperSettingsSaved(ctx_), 1) << c.what;
        EXPECT_EQ(IsStandardPaperSettingsSaved(ctx_), 0) << c.what;

        // Around the settings record: the user's values, then the fit again.
        RestoreFitPaperSettings(ctx_);
        EXPECT_EQ(Get(kId_qdmOutPaperSize), 1024u) << c.what;
        EXPECT_EQ(Get(kId_qdmFuncSelectScale), 0u) << c.what;
        EXPECT_EQ(Get(kId_qdmScaleType), 1u) << c.what;
        ApplyFitToStandardPaper(ctx_);
        // The mark is what makes the slot valid. The saved values are still 1024 and scale type 1,
        // but with the mark cleared the next restore must ignore them and leave the standard paper
        // in place.
        SetFitPaperSettingsSaved(ctx_, 0);
        EXPECT_EQ(Get(kId_qdmOutPaperSize), standard) << c.what;
        // With the mark cleared, restoring writes nothing back.
        RestoreFitPaperSettings(ctx_);
        EXPECT_EQ(Get(kId_qdmOutPaperSize), standard) << c.what;
    }
}

TEST_F(JobSettingsTest, WithoutTheNeedToFitTheOutputPaperStays) {
    // The shipped configuration's standard paper list is empty: nothing is fitted.
    SameSizeJob(0x8, kA5);
    // The mark is set by hand so that the call can be seen clearing it: a job that may be fitted
    // but does not need it ends without saved values.
    SetFitPaperSettingsSaved(ctx_, 1);
    ApplyFitToStandardPaper(ctx_);
    EXPECT_EQ(Get(kId_qdmOutPaperSize), 1024u);
    EXPECT_EQ(IsFitPaperSettingsSaved(ctx_), 0);

    // Another output paper is no job for the fit at all.
    Set(kId_qdmOutPaperSize, 9);
    // This time the mark must survive. With output paper 9 the function returns before it touches
    // the slot, unlike the case above.
    SetFitPaperSettingsSaved(ctx_, 1);
    ApplyFitToStandardPaper(ctx_);
    EXPECT_EQ(IsFitPaperSettingsSaved(ctx_), 1);
}

TEST_F(JobSettingsTest, StandardPaperSubstitution) {
    QvexUseStandardPaperKeys(kStandardKeysWithA5);
    // A listed paper ends with scaling on and type 1, even if the user had type 2. With N-up the
    // scale stays off, but the paper is still replaced. The unlisted paper keeps all its values.
    const struct {
        const char* what;
        WORD paper;
        ULONGLONG scale, scaleType, nup;
        bool substituted;
        ULONGLONG scaleAfter, scaleTypeAfter;
    } cases[] = {
        {"listed paper", kA5, 0, 1, 0, true, 1, 1},
        {"listed paper with N-up", kA5, 0, 1, 1, true, 0, 1},
        {"listed paper with the user's scale", kA5, 1, 1, 0, true, 1, 1},
        {"listed paper with the fit scale", kA5, 1, 2, 0, true, 1, 1},
        {"unlisted paper", kB5, 0, 1, 0, false, 0, 1},
    };
    for (const auto& c : cases) {
        SameSizeJob(0x20, c.paper);
        Set(kId_qdmFuncSelectScale, c.scale);
        Set(kId_qdmScaleType, c.scaleType);
        Set(kId_qdmFuncSelectNup, c.nup);
        // The mark is cleared first, so the 1 found after the call was set by it, also for the
        // paper that is not substituted.
        SetStandardPaperSettingsSaved(ctx_, 0);
        ApplyStandardPaperSubstitution(ctx_);
        EXPECT_EQ(Get(kId_qdmOutPaperSize), c.substituted ? GetStandardOutputPaperSize(ctx_) : 1024u) << c.what;
        EXPECT_EQ(Get(kId_qdmFuncSelectScale), c.scaleAfter) << c.what;
        EXPECT_EQ(Get(kId_qdmScaleType), c.scaleTypeAfter) << c.what;
        EXPECT_EQ(IsStandardPaperSettingsSaved(ctx_), 1) << c.what << ": the slot stays marked";
        // Restoring is right for each row because the slot is filled even without a substitution;
        // the unlisted paper just gets back the values it already has.
        RestoreStandardPaperSettings(ctx_);
        EXPECT_EQ(Get(kId_qdmOutPaperSize), 1024u) << c.what;
        EXPECT_EQ(Get(kId_qdmFuncSelectScale), c.scale) << c.what;
        EXPECT_EQ(Get(kId_qdmScaleType), c.scaleType) << c.what;
    }

    // A job the fit handles is left to it.
    SameSizeJob(0x28, kA5);
    // The mark starts set so that the hand-over to the fit can be seen: the substitution clears
    // its own mark and leaves the output paper alone.
    SetStandardPaperSettingsSaved(ctx_, 1);
    ApplyStandardPaperSubstitution(ctx_);
    EXPECT_EQ(IsStandardPaperSettingsSaved(ctx_), 0);
    EXPECT_EQ(Get(kId_qdmOutPaperSize), 1024u);
}

TEST_F(JobSettingsTest, SlotsNeedAWorkingRecord) {
    // These calls return nothing to check; the test is that they accept a null context without a
    // crash.
    SaveFitPaperSettings(nullptr, 1);
    RestoreFitPaperSettings(nullptr);
    SetFitPaperSettingsSaved(nullptr, 1);
    SaveStandardPaperSettings(nullptr, 1);
    RestoreStandardPaperSettings(nullptr);
    SetStandardPaperSettingsSaved(nullptr, 1);
    ApplyFitToStandardPaper(nullptr);
    ApplyStandardPaperSubstitution(nullptr);
    ApplyJobAdjustments(nullptr);
    // Without a context the marks read as 0, so a caller takes the slots as empty.
    EXPECT_EQ(IsFitPaperSettingsSaved(nullptr), 0);
    EXPECT_EQ(IsStandardPaperSettingsSaved(nullptr), 0);
    // A fresh context starts with both marks clear.
    EXPECT_EQ(IsFitPaperSettingsSaved(ctx_), 0);
    EXPECT_EQ(IsStandardPaperSettingsSaved(ctx_), 0);
}

TEST_F(JobSettingsTest, SortingFollowsTheCollateRequest) {
    // Without the DM_COLLATE bit sorting is turned off, even if dmCollate is 1. With the bit, a
    // dmCollate of 1 turns it on, but 0 does not turn it off: the setting keeps whatever it was
    // before.
    const struct {
        bool collateField;
        SHORT collate;
        ULONGLONG sortBefore, sortAfter;
    } cases[] = {{false, 1, 1, 0}, {true, 0, 1, 1}, {true, 0, 0, 0}, {true, 1, 0, 1}};
    // Neither the fit bit nor the substitution bit is set, so the paper adjustments stay out of
    // this test.
    Set(kId_qdmFrontFunc, 0);
    for (const auto& c : cases) {
        // The settings begin with the public DEVMODEW, so the collate request can be written there
        // directly, as an application would leave it.
        auto* record = reinterpret_cast<DEVMODEW*>(ctx_->settings);
        record->dmFields = c.collateField ? (record->dmFields | DM_COLLATE) : (record->dmFields & ~DWORD(DM_COLLATE));
        record->dmCollate = c.collate;
        Set(kId_qdmFuncSelectSort, c.sortBefore);
        ApplyJobAdjustments(ctx_);
        EXPECT_EQ(Get(kId_qdmFuncSelectSort), c.sortAfter) << c.collateField << "/" << c.collate;
    }
}

// The start-of-document rebuild on an enabled device context.
class StartDocRebuildTest : public JobSettingsTest {
protected:
    ULONG Escape(Pdev* pdev, ULONG escape, const std::string& text) {
        // The escape finds its PDEV through dhpdev, so the rest of the surface can stay zero. The
        // input length includes the closing null, hence size() + 1.
        SURFOBJ surface{};
        surface.dhpdev = reinterpret_cast<DHPDEV>(pdev);
        return DrvEscape(&surface, escape, static_cast<ULONG>(text.size() + 1), const_cast<char*>(text.c_str()), 0,
                         nullptr);
    }
};

TEST_F(StartDocRebuildTest, IdentityTextsSetByEscapeSurviveTheRebuild) {
    const std::vector<BYTE> record = JobRecord();
    Pdev* pdev = Enable(&record);
    ASSERT_NE(pdev, nullptr);
    SettingsContext* ctx = pdev->settings;
    EXPECT_EQ(Escape(pdev, 111, "4711"), 1u);
    EXPECT_EQ(Escape(pdev, 113, "jp"), 1u);
    // The escape accepts all 17 characters, yet the rebuild will not carry a text of this length
    // over. The owner is therefore expected to be empty below, while the two shorter texts
    // survive.
    EXPECT_EQ(Escape(pdev, 112, std::string(17, 'o')), 1u) << "an owner that fills its field";
    SetFieldValue(ctx, kId_qdmTelLine, 3);
    // This is the counter-check: the flag is not among the values kept, so the rebuild brings it
    // back to 1, whereas the telephone line set to 3 stays.
    SetFieldValue(ctx, kId_qdmFunc2SelectPreviewFlag, 0);

    EXPECT_EQ(RebuildJobSettingsAtStartDoc(ctx, pdev->callerRecord, kMergeAtStartDoc, printer_, 0), 1);
    EXPECT_EQ(FieldText(ctx, kId_qdmUserCode), "4711");
    // Comparing inside EXPECT_TRUE keeps the password out of the failure message, which EXPECT_EQ
    // would print.
    EXPECT_TRUE(FieldText(ctx, kId_wdmJOBPassword) == "jp") << "job password";
    EXPECT_EQ(FieldText(ctx, kId_qdmOwnerName), "") << "too long to keep: as the reload and the merge left it";
    EXPECT_EQ(GetFieldValue(ctx, kId_qdmTelLine), 3u);
    EXPECT_EQ(GetFieldValue(ctx, kId_qdmFunc2SelectPreviewFlag), 1u);
}

TEST_F(StartDocRebuildTest, TheLibrarysValuesComeAfterTheKeptTexts) {
    InstallJobControlStandin();
    // The import from the library fails when it has no user name to go by, so one is set here.
    QvexSetIdentity(true, u"ann");
    const std::vector<BYTE> record = JobRecord();
    Pdev* pdev = Enable(&record);
    ASSERT_NE(pdev, nullptr);
    auto* info = static_cast<PRINTER_INFO_2W*>(AllocPrinterInfoForPlugin(printer_, 2));
    ASSERT_NE(info, nullptr);
    // Only the owner gets a value in the library. It must replace the one set by escape, while the
    // user code, for which the library has nothing, keeps the escape's text.
    SetJobControlText(info->pPrinterName, 2, u"library owner");
    GlobalFree(info);
    EXPECT_EQ(Escape(pdev, 111, "4711"), 1u);
    EXPECT_EQ(Escape(pdev, 112, "escape owner"), 1u);
    EXPECT_EQ(RebuildJobSettingsAtStartDoc(pdev->settings, pdev->callerRecord, kMergeAtStartDoc, printer_, 0), 1);
    EXPECT_EQ(FieldText(pdev->settings, kId_qdmUserCode), "4711");
    EXPECT_EQ(FieldText(pdev->settings, kId_qdmOwnerName), "library owner");
}

TEST_F(StartDocRebuildTest, TheAdjustmentsRaiseEvent37Once) {
    gRecorder = ModuleRecorder{};
    QvexUseFeatureModuleTable(kRecordingTable, kFeatureModuleCount);
    // The test makes its own context instead of using ctx_, which was created before the recording
    // modules were put in place.
    SettingsContext* ctx = CreateSettingsContext(printer_, printer_, nullptr, kModeGraphics);
    ASSERT_NE(ctx, nullptr);
    const std::vector<BYTE> record(ctx->settings, ctx->settings + 1236);
    std::vector<BYTE> copy = record;
    // Creating the context may already have raised events, and only those of the rebuild are to be
    // counted.
    gRecorder.calls.clear();
    EXPECT_EQ(RebuildJobSettingsAtStartDoc(ctx, copy.data(), kMergeAtStartDoc, printer_, 0), 1);
    // The expected list holds each of the ten modules once and in order; a second raise of the
    // event would make their numbers appear again.
    EXPECT_EQ(gRecorder.RowsThatSaw(true, kEventGraphicsPageSettings), (std::vector<int>{0, 1, 2, 3, 4, 5, 6, 7, 8, 9}))
        << "every module sees the event once";
    for (const ModuleCall& call : gRecorder.calls) {
        if (call.event && call.code == kEventGraphicsPageSettings) {
            // The event is raised without a settings record, so a module that handles it has to
            // cope with null.
            EXPECT_EQ(call.record, nullptr);
        }
    }
    // The context goes first, while the modules it was created with are still in the table; only
    // then are the normal ones put back.
    DisposeSettingsContext(ctx, kReleaseDestroy);
    QvexUseFeatureModuleTable(nullptr, 0);
    gRecorder = ModuleRecorder{};
}

// Job records for a reset: the application's edits on a fresh record.
class ResetRecordTest : public JobSettingsTest {};

TEST_F(ResetRecordTest, CompatibleRecordsKeepTheOldRecordWithTheNewPageChoices) {
    // The output paper of the old record decides who supplies the page choices. With 1024 there
    // the new record's output paper, source, media types and tray are used; with 9 the old ones
    // are kept.
    const struct {
        const char* what;
        ULONGLONG oldOutput;
        bool outputFromNew;
    } cases[] = {{"old output paper 1024", 1024, true}, {"old output paper A4", 9, false}};
    for (const auto& c : cases) {
        std::vector<BYTE> oldRecord = JobRecord([&](SettingsContext* ctx) {
            SetFieldValue(ctx, kId_qdmOutPaperSize, c.oldOutput);
            SetFieldValue(ctx, kId_dmPaperSize, 9);
            SetFieldValue(ctx, kId_dmDefaultSource, 7);
            SetFieldValue(ctx, kId_dmMediaType, 1);
            SetFieldValue(ctx, kId_qdmMediaType, 1);
            SetFieldValue(ctx, kId_qdmOutputTrayID, 1);
            SetFieldValue(ctx, kId_qdmBrightness, 5);
            SetFieldValue(ctx, kId_qdmFuncSelectTonerSave, 0);
            SetFieldValue(ctx, kId_qdmFuncSelectNup, 1);
            SetFieldText(ctx, FindFieldDescriptor(ctx, kId_qdmOwnerName), u"old owner");
        });
        // Each setting differs from its value in the old record, so after the merge it is clear
        // from which of the two it came.
        std::vector<BYTE> newRecord = JobRecord([&](SettingsContext* ctx) {
            SetFieldValue(ctx, kId_qdmOutPaperSize, 8);
            SetFieldValue(ctx, kId_dmPaperSize, 11);
            SetFieldValue(ctx, kId_dmDefaultSource, 8);
            SetFieldValue(ctx, kId_dmMediaType, 2);
            SetFieldValue(ctx, kId_qdmMediaType, 2);
            SetFieldValue(ctx, kId_qdmOutputTrayID, 2);
            SetFieldValue(ctx, kId_qdmBrightness, 7);
            SetFieldValue(ctx, kId_qdmFuncSelectTonerSave, 1);
            SetFieldValue(ctx, kId_qdmFuncSelectNup, 0);
            SetFieldText(ctx, FindFieldDescriptor(ctx, kId_qdmOwnerName), u"new owner");
        });
        // The merge writes its result into newRecord, so the values from before the call are
        // needed for the comparisons.
        const std::vector<BYTE> oldCopy = oldRecord, newCopy = newRecord;
        ASSERT_TRUE(AreDevmodesResetCompatible(oldRecord.data(), newRecord.data())) << c.what;
        EXPECT_TRUE(MergeResetDevmode(oldRecord.data(), newRecord.data())) << c.what;
        EXPECT_EQ(oldRecord, oldCopy) << c.what << ": the old record is only read";
        const std::vector<BYTE>& paperSide = c.outputFromNew ? newCopy : oldCopy;
        for (WORD id : {kId_qdmOutPaperSize, kId_dmDefaultSource, kId_dmMediaType, kId_qdmMediaType, kId_qdmOutputTrayID})
            EXPECT_EQ(RecordValue(newRecord, id), RecordValue(paperSide, id)) << c.what << ", setting " << id;
        // These three come from the new record in both cases, whatever the old output paper was.
        for (WORD id : {kId_dmPaperSize, kId_qdmBrightness, kId_qdmFuncSelectTonerSave})
            EXPECT_EQ(RecordValue(newRecord, id), RecordValue(newCopy, id)) << c.what << ", setting " << id;
        // Everything else, the other bits of the toner-save bit's word among it, stays old.
        EXPECT_EQ(RecordValue(newRecord, kId_qdmFuncSelectNup), 1u) << c.what;
        // Ten bytes are compared, the nine characters and the closing null, so that no rest of a
        // longer text can follow.
        EXPECT_EQ(std::memcmp(newRecord.data() + kFieldCatalogue.rows[kId_qdmOwnerName - 1].offset, "old owner", 10), 0)
            << c.what;
    }
}

TEST_F(ResetRecordTest, IncompatibleOrShortRecordsLeaveTheNewRecord) {
    const std::vector<BYTE> base = JobRecord();
    const struct {
        const char* what;
        WORD id;
        ULONGLONG oldValue, newValue;
    } differences[] = {{"colour mode", kId_dmColor, 1, 2},
                       {"print quality", kId_dmPrintQuality, 300, 600},
                       {"duplex", kId_qdmFuncSelectDuplex, 1, 0}};
    for (const auto& d : differences) {
        std::vector<BYTE> oldRecord = JobRecord([&](SettingsContext* ctx) { SetFieldValue(ctx, d.id, d.oldValue); });
        std::vector<BYTE> newRecord = JobRecord([&](SettingsContext* ctx) {
            SetFieldValue(ctx, d.id, d.newValue);
            SetFieldValue(ctx, kId_dmPaperSize, 11);
        });
        // Guards the case itself: if building the records had evened out the two values, there
        // would be no difference left to refuse.
        ASSERT_NE(RecordValue(oldRecord, d.id), RecordValue(newRecord, d.id)) << d.what;
        const std::vector<BYTE> newCopy = newRecord;
        EXPECT_FALSE(AreDevmodesResetCompatible(oldRecord.data(), newRecord.data())) << d.what;
        EXPECT_FALSE(MergeResetDevmode(oldRecord.data(), newRecord.data())) << d.what;
        EXPECT_EQ(newRecord, newCopy) << d.what;
    }

    // A record shorter than this driver's full record is never merged, old or new.
    std::vector<BYTE> oldRecord = base, newRecord = base;
    // Claims a smaller private part than the full record has. The merge must refuse on the sizes
    // alone, since the two records are otherwise equal.
    reinterpret_cast<DEVMODEW*>(newRecord.data())->dmDriverExtra = 512;
    std::vector<BYTE> newCopy = newRecord;
    EXPECT_FALSE(MergeResetDevmode(oldRecord.data(), newRecord.data()));
    EXPECT_EQ(newRecord, newCopy);
    // The new record is made whole again, so that the next refusal can only come from the
    // shortened public part of the old one.
    newRecord = base;
    newCopy = newRecord;
    reinterpret_cast<DEVMODEW*>(oldRecord.data())->dmSize = 156;
    EXPECT_FALSE(MergeResetDevmode(oldRecord.data(), newRecord.data()));
    EXPECT_EQ(newRecord, newCopy);
    // A null on either side also returns false instead of being read.
    EXPECT_FALSE(MergeResetDevmode(nullptr, newRecord.data()));
    EXPECT_FALSE(MergeResetDevmode(oldRecord.data(), nullptr));
}

TEST_F(ResetRecordTest, ABandingPdevInheritsTheIdentitySettings) {
    Pdev* from = Enable();
    Pdev* to = Enable();
    ASSERT_NE(from, nullptr);
    ASSERT_NE(to, nullptr);
    const struct {
        WORD id;
        const char16_t* text;
    } texts[] = {{kId_qdmUserCode, u"4711"},
                 {kId_qdmOwnerName, u"ann"},
                 {kId_wdmJOBPassword, u"jp"},
                 {kId_qdmUserID, u"uid"},
                 {kId_qdmDocumentName, u"report"},
                 {kId_qdmTelNo, u"0123"},
                 {kId_wdmStoredPassword, u"sp"},
                 {kId_wdmAuthenticationUserName, u"ann.smith"},
                 {kId_wdmAuthenticationNetworkKey, u"key"},
                 {kId_wdmAuthenticationPassword, u"ap"}};
    for (const auto& t : texts) SetFieldText(from->settings, FindFieldDescriptor(from->settings, t.id), t.text);
    SetFieldValue(from->settings, kId_qdmTelLine, 4);
    // Set on the source only, to show that the reset carries a chosen group of settings and not
    // the whole record.
    SetFieldText(from->settings, FindFieldDescriptor(from->settings, kId_wdmBillingCode), u"B-1");
    // The reset is run from a PDEV whose document has started to one that is banding, the
    // situation in which the identity settings have to move across.
    from->flags |= PDEV_DOCUMENT_STARTED;
    to->banding = 1;
    EXPECT_TRUE(DrvResetPDEV(from, to));
    // The two PDEVs are compared with each other inside EXPECT_TRUE, so a failure names the
    // setting but does not print a password.
    for (const auto& t : texts)
        EXPECT_TRUE(FieldText(to->settings, t.id) == FieldText(from->settings, t.id)) << "setting " << t.id;
    // Fixes one known text, because the comparison above would also pass if both sides were empty.
    EXPECT_EQ(FieldText(to->settings, kId_qdmUserCode), "4711");
    EXPECT_EQ(GetFieldValue(to->settings, kId_qdmTelLine), 4u);
    EXPECT_EQ(FieldText(to->settings, kId_wdmBillingCode), "") << "the billing code is not an identity setting";

    // With either side null there is nothing to copy. The calls give no result, so the test is
    // that they return at all.
    CarryJobIdentitySettings(nullptr, from->settings);
    CarryJobIdentitySettings(to->settings, nullptr);
}

}  // namespace
