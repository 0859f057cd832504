// The graphics library's settings intake: its builds of the core's context steps and
// merge, selected for the whole library at attach, side by side with the core's own
// where they differ; the bidirectional-configuration flag; the item lookup by key pair.

#include <gtest/gtest.h>

#include <string>

#include "core/model/model_image_access.h"
#include "core/model/node_queries.h"
#include "core/settings/field_access.h"
#include "core/settings/field_catalogue.h"
#include "core/settings/intake/default_settings.h"
#include "core/settings/intake/devmode_merge.h"
#include "core/settings/printer_info.h"
#include "core/settings/setting_id_names.h"
#include "core/settings/settings_record.h"
#include "core/store/bidi_switches.h"
#include "core/store/device_config.h"
#include "gr64/pdev/settings_intake.h"
#include "platform/spooler.h"
#include "tests/support/graphics_fixture.h"

namespace {

// Builds contexts of one printer through the graphics library's variants or through the core's own
// steps, so that a test can compare what each leaves in the settings. The choice of variants is
// not tied to a context: it is made before a build and holds until it is changed. SetUp first lays
// down an empty device-configuration file, which the bidirectional tests then write to. Each
// context a test builds goes back through Destroy.
class SettingsIntakeTest : public GraphicsTest {
protected:
    void SetUp() override {
        GraphicsTest::SetUp();
        // A fatal failure in the base SetUp returns only from that function, so it has to be asked
        // for here before the printer is used.
        if (HasFatalFailure()) return;
        // The driver's data folder holds the device-configuration INI file.
        SettingsContext* ctx = Build();
        ASSERT_NE(ctx, nullptr);
        WCHAR path[MAX_PATH] = {};
        ASSERT_TRUE(GetDeviceConfigIniPath(path, ctx));
        ASSERT_TRUE(WriteMachineFile(path, ""));
        Destroy(ctx);
    }
    // A fresh context of the printer under the variants in force.
    SettingsContext* Build() {
        // Without the flush, a context cached under the other variants could be answered in place
        // of a new one.
        FlushContextCache(1);
        SettingsContext* ctx = CreateSettingsContext(printer_, printer_, nullptr, kModeGraphics);
        // ASSERT needs a function returning void, so a null context is only reported here and
        // still reaches the caller, which has to check it again.
        EXPECT_NE(ctx, nullptr);
        return ctx;
    }
    // The same under the core's own steps.
    SettingsContext* BuildWithCoreSteps() {
        // Null selects the core's own steps. The library's variants are put back straight after
        // the build, even when it fails, so whatever the test does next with the context runs
        // under them.
        SelectCoreVariants(nullptr);
        SettingsContext* ctx = Build();
        SelectCoreVariants(&kGraphicsCoreVariants);
        return ctx;
    }
    void Destroy(SettingsContext* ctx) { DisposeSettingsContext(ctx, kReleaseDestroy); }
};

TEST_F(SettingsIntakeTest, ContextsShareTheLibrarysDialogTable) {
    SettingsContext* graphics = Build();
    SettingsContext* core = BuildWithCoreSteps();
    ASSERT_NE(graphics, nullptr);
    ASSERT_NE(core, nullptr);
    // Addresses are compared, not contents: the context points at the template's own table, while
    // a core build has a different one.
    EXPECT_EQ(graphics->dialogPages, GetSettingsContextTemplate().dialogPages);
    EXPECT_NE(core->dialogPages, GetSettingsContextTemplate().dialogPages);
    Destroy(graphics);
    Destroy(core);
}

TEST_F(SettingsIntakeTest, WorkSettingsStayZeroAfterThePrintersDefaultRecordIsAdopted) {
    // Stored before either build, because both contexts adopt the printer's default record while
    // they are being created.
    StorePrinterDefaultRecord(printer_, JobRecord());
    SettingsContext* graphics = Build();
    SettingsContext* core = BuildWithCoreSteps();
    ASSERT_NE(graphics, nullptr);
    ASSERT_NE(core, nullptr);
    // For this text setting the value is the address of its characters, hence the cast.
    const auto* version = reinterpret_cast<const char16_t*>(GetFieldValue(graphics, kId_wdmDriverVersion));
    ASSERT_NE(version, nullptr);
    EXPECT_EQ(version[0], 0) << "setting 1337 keeps the zero of the new buffer";
    const auto* coreVersion = reinterpret_cast<const char16_t*>(GetFieldValue(core, kId_wdmDriverVersion));
    ASSERT_NE(coreVersion, nullptr);
    EXPECT_NE(coreVersion[0], 0);
    // Every class-3 setting that the core gives a non-zero model default is zero here.
    int compared = 0;
    for (int row = 745; row < graphics->catalogue->count; ++row) {
        const FieldDescriptor& field = graphics->catalogue->rows[row];
        if (GetPackedArea(field.packed) != 3 || field.id == kId_wdmDriverVersion) continue;
        const auto id = static_cast<WORD>(field.id);
        // A setting that is zero in the core's context, by default or by value, would prove
        // nothing when it is zero here too, so it is passed over. The shift binds before the mask,
        // so the last test reads bits 24 to 29 of the packed word.
        if (GetItemDefault(id, core) == 0 || GetFieldValue(core, id) == 0 || (field.packed >> 24 & 0x3F) >= 5) continue;
        ++compared;
        EXPECT_EQ(GetFieldValue(graphics, id), 0u) << "setting " << id;
    }
    // Fails the test if the filter let no row through, since the loop would then have checked
    // nothing.
    EXPECT_GT(compared, 0);
    Destroy(graphics);
    Destroy(core);
}

TEST_F(SettingsIntakeTest, PendingDeviceConfigurationIsReadIntoEveryJobAndStaysForTheInterface) {
    // Printer data can be written, so the core's own step would move the result.
    DWORD zero = 0;
    ASSERT_EQ(SetPrinterDataW(printer_, kBidiFlagValue, REG_BINARY, reinterpret_cast<LPBYTE>(&zero), 4),
              static_cast<DWORD>(ERROR_SUCCESS));
    SettingsContext* source = Build();
    ASSERT_NE(source, nullptr);
    SetBidiFunc(source, 0x05);
    // Leaves a result pending in the INI file. The contexts built below have to find it there, as
    // this one is destroyed first.
    ASSERT_TRUE(SaveBidiSettingsToIni(source));
    Destroy(source);

    // The second pass is the real check: it reads 0x05 again only if the first build left the
    // result in the file.
    for (int job = 0; job < 2; ++job) {
        SettingsContext* ctx = Build();
        ASSERT_NE(ctx, nullptr);
        EXPECT_EQ(GetBidiFunc(ctx), 0x05u) << "job " << job;
        EXPECT_EQ(IsBidiConfigured(ctx), 1) << "the result is still kept after job " << job;
        Destroy(ctx);
    }
    // This has to come last. Once the core's step has moved the result, a graphics build would
    // find nothing pending.
    SettingsContext* core = BuildWithCoreSteps();
    ASSERT_NE(core, nullptr);
    EXPECT_EQ(IsBidiConfigured(core), 0) << "the core's own step moves it into printer data";
    Destroy(core);
}

TEST_F(SettingsIntakeTest, BidiConfigFlagFollowsPrinterDataInServerClientMode) {
    SettingsContext* ctx = Build();
    ASSERT_NE(ctx, nullptr);
    DWORD clear = 0;
    ASSERT_EQ(SetPrinterDataW(printer_, kBidiFlagValue, REG_BINARY, reinterpret_cast<LPBYTE>(&clear), 4),
              static_cast<DWORD>(ERROR_SUCCESS));
    // Printer data now says 0 and the INI file 1, so the setting shows which of the two was read:
    // the file in mode 0, the printer data in mode 1.
    ASSERT_TRUE(WriteBidiFlag(ctx, 1));
    struct {
        DWORD serverClientMode;
        bool iniKey;
        DWORD biDirect;
    } cases[] = {{0, true, 1}, {1, true, 0}};
    for (auto c : cases) {
        SetServerClientMode(ctx, c.serverClientMode);
        UpdateBidiConfigFlag(ctx);
        EXPECT_EQ(GetFieldValue(ctx, kId_qdmBiDirect), c.biDirect) << "mode " << c.serverClientMode;
    }
    // Without a "BidiFlag" key the printer data decides too.
    SetServerClientMode(ctx, 0);
    ASSERT_TRUE(DeleteBidiSettingsSection(ctx));
    DWORD set = 1;
    ASSERT_EQ(SetPrinterDataW(printer_, kBidiFlagValue, REG_BINARY, reinterpret_cast<LPBYTE>(&set), 4),
              static_cast<DWORD>(ERROR_SUCCESS));
    // The loop left the setting at 0, so the 1 expected below must come from this call's reading
    // of the printer data.
    UpdateBidiConfigFlag(ctx);
    EXPECT_EQ(GetFieldValue(ctx, kId_qdmBiDirect), 1u);
    Destroy(ctx);
}

TEST_F(SettingsIntakeTest, CompanionFlagsStayAsTheMergedRecordCarriesThem) {
    // The record is made with both companion flags set, so a merge that leaves them alone has to
    // bring them out as 1.
    const std::vector<BYTE> record = JobRecord([](SettingsContext* ctx) {
        SetPWInstalled(ctx, 1);
        SetPLInstalled(ctx, 1);
    });
    SettingsContext* ctx = Build();
    ASSERT_NE(ctx, nullptr);
    ASSERT_EQ(AdoptJobDevmode(ctx, reinterpret_cast<const DEVMODEW*>(record.data()), kMergeAtPdevEnable), 1);
    EXPECT_EQ(GetFieldValue(ctx, kId_qdmPWInstalled), 1u);
    EXPECT_EQ(GetFieldValue(ctx, kId_qdmPLInstalled), 1u);
    // The core's own callers of the merge run this build too.
    SetPWInstalled(ctx, 0);
    ASSERT_EQ(MergeCallerDevmode(ctx, reinterpret_cast<const DEVMODEW*>(record.data()), kMergeAtPdevEnable), 1);
    EXPECT_EQ(GetFieldValue(ctx, kId_qdmPWInstalled), 1u);
    // The core's merge probes the registry, where no companion program is installed.
    ASSERT_EQ(ApplyCallerDevmode(ctx, reinterpret_cast<const DEVMODEW*>(record.data()), kMergeAtPdevEnable), 1);
    EXPECT_EQ(GetFieldValue(ctx, kId_qdmPWInstalled), 0u);
    EXPECT_EQ(GetFieldValue(ctx, kId_qdmPLInstalled), 0u);
    Destroy(ctx);
}

TEST_F(SettingsIntakeTest, AnotherModelsPrivatePartIsReplacedAndTheMergedOneLandsAtByte220) {
    const std::vector<BYTE> own = JobRecord([](SettingsContext* ctx) { SetFieldValue(ctx, kId_qdmHiddenFunc4, 1); });
    // The copy differs from the model's own record in four bytes only, so a different outcome is
    // due to the format word alone.
    std::vector<BYTE> foreign = own;
    std::memcpy(foreign.data() + 349, "ther", 4);  // another model's format word
    struct {
        const char* what;
        const std::vector<BYTE>* record;
        ULONGLONG hiddenFunc4;
    } cases[] = {{"this model's record is taken", &own, 1}, {"another model's is replaced", &foreign, 0}};
    for (const auto& c : cases) {
        SettingsContext* ctx = Build();
        ASSERT_NE(ctx, nullptr);
        // The setting starts at 0, so a 1 after the merge was taken from the record and a 0 means
        // the record's private part was not used.
        ASSERT_EQ(GetFieldValue(ctx, kId_qdmHiddenFunc4), 0u);
        // Kept from before the merge, to show that the foreign word never reaches the context's
        // settings.
        const std::vector<BYTE> formatWord(ctx->settings + 349, ctx->settings + 353);
        ASSERT_EQ(AdoptJobDevmode(ctx, reinterpret_cast<const DEVMODEW*>(c.record->data()), kMergeAtPdevEnable), 1);
        EXPECT_EQ(GetFieldValue(ctx, kId_qdmHiddenFunc4), c.hiddenFunc4) << c.what;
        EXPECT_EQ(std::memcmp(ctx->settings + 220, "QVEX", 4), 0) << c.what;
        EXPECT_EQ(std::vector<BYTE>(ctx->settings + 349, ctx->settings + 353), formatWord) << c.what;
        // The public part is 220 bytes long, which is why the private part and its opening word
        // are looked for at byte 220.
        EXPECT_EQ(reinterpret_cast<const DEVMODEW*>(ctx->settings)->dmSize, 220);
        Destroy(ctx);
    }
}

TEST_F(SettingsIntakeTest, MergeWithNeitherRunBitChangesNothing) {
    SettingsContext* ctx = Build();
    ASSERT_NE(ctx, nullptr);
    std::vector<BYTE> before(ctx->settings, ctx->settings + 1236);
    std::vector<BYTE> record = before;
    // One changed public field is enough: had the merge run, the copies would differ in the
    // comparison below.
    reinterpret_cast<DEVMODEW*>(record.data())->dmCopies = 9;
    // The answer is 1 although nothing was merged, so callers cannot tell from it that the record
    // was taken.
    EXPECT_EQ(AdoptJobDevmode(ctx, reinterpret_cast<const DEVMODEW*>(record.data()), 0x10000), 1);
    EXPECT_EQ(std::vector<BYTE>(ctx->settings, ctx->settings + 1236), before);
    Destroy(ctx);
}

}  // namespace
