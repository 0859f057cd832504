// The core's main road end to end, through the shipped Lineo 520 description: an
// application's record is merged into a context, the merged record becomes the
// printer's default record in the spooler, and a new context adopts it and reads
// the same settings back. Area-1 settings travel in the record only.

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "core/settings/devmode.h"
#include "core/settings/devmode_merge.h"
#include "core/settings/field_access.h"
#include "core/settings/public_fields.h"
#include "core/settings/settings_record.h"
#include "core/settings/system_services.h"
#include "platform/spooler.h"
#include "tests/core/settings/context_fixture.h"

namespace {

enum : WORD {
    kIdFuncSelectDuplex = 58,
    kIdDuplexType = 94,
    kIdDstResolutionW = 38,
};

constexpr SHORT kPaperA3 = 8;
constexpr SHORT kLandscape = 2;
constexpr SHORT kDuplexVertical = 2;

class MergeEndToEndTest : public ContextTest {
protected:
    // Makes `record` the printer's default record in the spooler. The stand-in
    // spooler has no SetPrinterW yet, so the printer is installed again with the
    // same level-2 information and the new record, which is what SetPrinterW level 2
    // leaves behind for the record.
    void StorePrinterDefaultRecord(const std::vector<BYTE>& record) {
        auto* info = static_cast<PRINTER_INFO_2W*>(AllocPrinterInfo(printer_, 2));
        ASSERT_NE(info, nullptr);
        std::u16string name = info->pPrinterName, port = info->pPortName, driver = info->pDriverName,
                       processor = info->pPrintProcessor, datatype = info->pDatatype;
        GlobalFree(info);
        ASSERT_TRUE(DeletePrinter(printer_));
        std::vector<BYTE> stored = record;
        PRINTER_INFO_2W again{};
        again.pPrinterName = name.data();
        again.pPortName = port.data();
        again.pDriverName = driver.data();
        again.pPrintProcessor = processor.data();
        again.pDatatype = datatype.data();
        again.pDevMode = reinterpret_cast<LPDEVMODEW>(stored.data());
        HANDLE added = AddPrinterW(nullptr, 2, reinterpret_cast<LPBYTE>(&again));
        ASSERT_NE(added, nullptr);
        ClosePrinter(added);
    }
};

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

    const auto* merged = reinterpret_cast<const DEVMODEW*>(ctx->settings);
    EXPECT_EQ(merged->dmPaperSize, kPaperA3);
    EXPECT_EQ(merged->dmOrientation, kLandscape);
    EXPECT_EQ(merged->dmDuplex, kDuplexVertical);
    EXPECT_EQ(merged->dmCopies, 3);
    EXPECT_EQ(GetFieldValue(ctx, kIdFuncSelectDuplex), 1u);
    const ULONGLONG duplexType = GetFieldValue(ctx, kIdDuplexType);
    const ULONGLONG resolution = GetFieldValue(ctx, kIdDstResolutionW);
    std::vector<BYTE> record(ctx->settings, ctx->settings + GetDevmodeTotalSize());

    StorePrinterDefaultRecord(record);
    ReleaseSettingsContext(ctx);
    FlushContextCache(1);

    SettingsContext* again = Create(0);
    ASSERT_NE(again, nullptr);
    const auto* adopted = reinterpret_cast<const DEVMODEW*>(again->settings);
    EXPECT_EQ(adopted->dmPaperSize, kPaperA3);
    EXPECT_EQ(adopted->dmOrientation, kLandscape);
    EXPECT_EQ(adopted->dmDuplex, kDuplexVertical);
    EXPECT_EQ(adopted->dmCopies, 3);
    EXPECT_EQ(GetFieldValue(again, kIdFuncSelectDuplex), 1u);
    EXPECT_EQ(GetFieldValue(again, kIdDuplexType), duplexType);
    EXPECT_EQ(GetFieldValue(again, kIdDstResolutionW), resolution);
    // The public part comes back as it was stored.
    EXPECT_EQ(std::memcmp(again->settings, record.data(), GetDevmodePublicSize()), 0);
    DisposeSettingsContext(again, kReleaseDestroy);
}

}  // namespace
