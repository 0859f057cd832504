// The core's main road end to end, through the shipped Lineo 520 description: an
// application's record is merged into a context, the merged record becomes the
// printer's default record in the spooler, and a new context adopts it and reads
// the same settings back. Area-1 settings travel in the record only.

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "core/settings/field_access.h"
#include "core/settings/intake/devmode_merge.h"
#include "core/settings/intake/public_fields.h"
#include "core/settings/printer_info.h"
#include "core/settings/setting_id_names.h"
#include "core/settings/settings_record.h"
#include "platform/devmode.h"
#include "platform/spooler.h"
#include "tests/support/context_fixture.h"

namespace {

constexpr SHORT kPaperA3 = 8;
constexpr SHORT kLandscape = 2;
constexpr SHORT kDuplexVertical = 2;
constexpr ULONGLONG kDuplexTypeTop = 1;

using MergeEndToEndTest = ContextTest;

TEST_F(MergeEndToEndTest, MergedRecordStoredAsPrinterDefaultIsReadBackByANewContext) {
    SettingsContext* ctx = Create(0);
    ASSERT_NE(ctx, nullptr);

    // An application's A3 landscape duplex record, built from what the driver gave it.
    std::vector<BYTE> app(ctx->settings, ctx->settings + GetDevmodeTotalSize());
    auto* request = reinterpret_cast<DEVMODEW*>(app.data());
    request->dmFields = DM_ORIENTATION | DM_PAPERSIZE | DM_DUPLEX | DM_COPIES;
    request->dmPaperSize = kPaperA3;
    request->dmOrientation = kLandscape;
    request->dmDuplex = kDuplexVertical;
    request->dmCopies = 3;
    ASSERT_EQ(ApplyCallerDevmode(ctx, request, 0x2220000A), 1);

    // What the request asked for, in the public part and in the duplex settings.
    const auto expectRequested = [](SettingsContext* c, const char* when) {
        const auto* record = reinterpret_cast<const DEVMODEW*>(c->settings);
        EXPECT_EQ(record->dmPaperSize, kPaperA3) << when;
        EXPECT_EQ(record->dmOrientation, kLandscape) << when;
        EXPECT_EQ(record->dmDuplex, kDuplexVertical) << when;
        EXPECT_EQ(record->dmCopies, 3) << when;
        EXPECT_EQ(GetFieldValue(c, kId_qdmFuncSelectDuplex), 1u) << when;
        // Long-edge binding of a landscape sheet: the top edge, offered for landscape.
        EXPECT_EQ(GetFieldValue(c, kId_qdmDuplexType), kDuplexTypeTop) << when;
    };
    expectRequested(ctx, "merged");
    const ULONGLONG resolution = GetFieldValue(ctx, kId_qdmDstResolutionW);
    std::vector<BYTE> record(ctx->settings, ctx->settings + GetDevmodeTotalSize());

    StorePrinterDefaultRecord(printer_, record);
    ReleaseSettingsContext(ctx);
    FlushContextCache(1);

    SettingsContext* again = Create(0);
    ASSERT_NE(again, nullptr);
    expectRequested(again, "adopted");
    EXPECT_EQ(GetFieldValue(again, kId_qdmDstResolutionW), resolution);
    // The public part comes back as it was stored.
    EXPECT_EQ(std::memcmp(again->settings, record.data(), GetDevmodePublicSize()), 0);
    DisposeSettingsContext(again, kReleaseDestroy);
}

}  // namespace
