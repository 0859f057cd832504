// Printer device contexts: made for an installed printer's name only, their
// escapes reaching the graphics library through the print-job host while it runs a
// job on that printer, and recorded with their bytes when no job runs.

#include <gtest/gtest.h>

#include <vector>

#include "platform/printer_dc.h"
#include "platform/wingdi.h"
#include "tests/support/graphics_driver_double.h"
#include "tests/support/print_job_fixture.h"

namespace {

class PrinterDc : public PrintJobTest {
protected:
    void SetUp() override {
        PrintJobTest::SetUp();
        RegisterDriverDouble({});
        ASSERT_TRUE(PrepareJob(LineoModel::Lineo520, Brand::Vorna, DriverDoublePath()));
        dc_ = CreateDCW(nullptr, printerName_.c_str(), nullptr, nullptr);
        ASSERT_NE(dc_, nullptr);
    }
    void TearDown() override {
        if (dc_ != nullptr) DeleteDC(dc_);
        PrintJobTest::TearDown();
    }
    int DoubleEscapes() const {
        int count = 0;
        for (const DriverDoubleCall& call : DriverDoubleCalls()) count += call.hook == "DrvEscape" ? 1 : 0;
        return count;
    }

    HDC dc_ = nullptr;
};

TEST_F(PrinterDc, OnlyAnInstalledPrinterGivesAContext) {
    EXPECT_EQ(CreateDCW(nullptr, u"No such printer", nullptr, nullptr), nullptr);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER));
    EXPECT_EQ(CreateDCW(u"WINSPOOL", nullptr, nullptr, nullptr), nullptr);
    HDC spool = CreateDCW(u"WINSPOOL", printerName_.c_str(), nullptr, nullptr);
    EXPECT_NE(spool, nullptr);
    EXPECT_TRUE(DeleteDC(spool));
    // A deleted context and a display context take no escapes.
    const char byte = 1;
    EXPECT_EQ(ExtEscape(spool, 122, 1, &byte, 0, nullptr), -1);
    HDC display = CreateDCW(u"DISPLAY", nullptr, nullptr, nullptr);
    EXPECT_EQ(ExtEscape(display, 122, 1, &byte, 0, nullptr), -1);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_HANDLE));
    DeleteDC(display);
    EXPECT_EQ(ExtEscape(dc_, 122, -1, &byte, 0, nullptr), -1);
    EXPECT_TRUE(QvexPrinterEscapes().empty());
}

TEST_F(PrinterDc, WithoutAJobTheEscapeIsRecorded) {
    const std::vector<BYTE> bytes = {1, 2, 3, 0, 5};
    EXPECT_EQ(ExtEscape(dc_, 122, 5, reinterpret_cast<const char*>(bytes.data()), 0, nullptr), 0);
    const std::vector<QvexPrinterEscape> escapes = QvexPrinterEscapes();
    ASSERT_EQ(escapes.size(), 1u);
    EXPECT_EQ(escapes[0].printer, printerName_);
    EXPECT_EQ(escapes[0].escape, 122);
    EXPECT_EQ(escapes[0].input, bytes);
    EXPECT_EQ(DoubleEscapes(), 0);
}

TEST_F(PrinterDc, DuringAJobTheEscapeGoesToTheDriver) {
    ASSERT_TRUE(host_->BeginJob(Job()));
    std::vector<BYTE> rows(2104, 0);
    rows[0] = 0xDB;  // 731
    rows[1] = 0x02;
    char output[4] = {};
    EXPECT_EQ(ExtEscape(dc_, 122, 2104, reinterpret_cast<const char*>(rows.data()), 4, output), 1);
    EXPECT_EQ(output[0], 0x5A);
    ASSERT_EQ(DoubleEscapes(), 1);
    for (const DriverDoubleCall& call : DriverDoubleCalls()) {
        if (call.hook != "DrvEscape") continue;
        EXPECT_EQ(call.value, 122u);
        EXPECT_EQ(call.rect.left, 2104);  // the input size the driver was handed
    }
    EXPECT_TRUE(QvexPrinterEscapes().empty());
    // Once the job has ended the escapes are recorded again.
    ASSERT_TRUE(host_->EndDocument());
    EXPECT_EQ(ExtEscape(dc_, 17, 0, nullptr, 0, nullptr), 0);
    EXPECT_EQ(QvexPrinterEscapes().size(), 1u);
    EXPECT_EQ(DoubleEscapes(), 1);
}

}  // namespace
