// Registry values of the maker's keys, printer data, and the printer's stored
// default settings record.

#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "core/settings/byte_order.h"
#include "core/settings/field_access.h"
#include "core/settings/settings_record.h"
#include "core/store/registry_data.h"
#include "platform/devmode.h"
#include "tests/support/store_fixture.h"

namespace {

// A settings record of `publicSize` + `privateSize` bytes: its public part filled
// with `fill`, the sizes and spec version in place, the private part from `model`.
std::vector<BYTE> Record(WORD publicSize, WORD privateSize, BYTE fill, const BYTE* model) {
    std::vector<BYTE> bytes(publicSize + privateSize, fill);
    std::memcpy(bytes.data() + publicSize, model + 220, privateSize);
    auto* devmode = reinterpret_cast<DEVMODEW*>(bytes.data());
    devmode->dmSpecVersion = 0x401;
    devmode->dmSize = publicSize;
    devmode->dmDriverExtra = privateSize;
    return bytes;
}

}  // namespace

TEST_F(StoreTest, CompanionProgramsCountAsInstalledOnlyWithANonZeroFourByteValue) {
    EXPECT_EQ(IsCompanionProgramInstalled(kCompanionPreview, nullptr), 0);  // no key
    DWORD one = 1, zero = 0;
    SetMachineValue(kPreviewRegistryKey, kPreviewInstalledValue, REG_DWORD, &one, 4);
    EXPECT_EQ(IsCompanionProgramInstalled(kCompanionPreview, nullptr), 1);
    // A version text is longer than four bytes and does not fit the read.
    SetMachineText(kPreviewRegistryKey, kPreviewInstalledValue, u"3.10");
    EXPECT_EQ(IsCompanionProgramInstalled(kCompanionPreview, nullptr), 0);
    SetMachineValue(kPageWeaverRegistryKey, kPageWeaverInstalledValue, REG_DWORD, &zero, 4);
    EXPECT_EQ(IsCompanionProgramInstalled(kCompanionPageWeaver, nullptr), 0);
    SetMachineValue(kPageWeaverRegistryKey, kPageWeaverInstalledValue, REG_DWORD, &one, 4);
    EXPECT_EQ(IsCompanionProgramInstalled(kCompanionPageWeaver, nullptr), 1);
    EXPECT_EQ(IsCompanionProgramInstalled(3, nullptr), 0);
    WCHAR text[5];
    EXPECT_EQ(ReadMachineRegistryValue(kPreviewRegistryKey, kPreviewInstalledValue, text, 8), 0);
    EXPECT_EQ(ReadMachineRegistryValue(kPreviewRegistryKey, kPreviewInstalledValue, text, sizeof(text)), 1);
}

TEST_F(StoreTest, PrinterDataIsReadAndWrittenByName) {
    DWORD value = 0x11223344, read = 0;
    EXPECT_EQ(WritePrinterDataBinary(printer_, &value, 0, kPresetRefreshValue), 0);  // size 0 writes nothing
    EXPECT_EQ(ReadPrinterDataValue(printer_, &read, sizeof(read), kPresetRefreshValue), 0);
    EXPECT_EQ(WritePrinterDataBinary(printer_, &value, sizeof(value), kPresetRefreshValue), 1);
    EXPECT_EQ(ReadPrinterDataValue(printer_, &read, sizeof(read), kPresetRefreshValue), 1);
    EXPECT_EQ(read, value);
    WORD small = 0;
    EXPECT_EQ(ReadPrinterDataValue(printer_, &small, sizeof(small), kPresetRefreshValue), 0);  // too large
    const char16_t code[] = u"1234";
    EXPECT_EQ(WritePrinterDataTyped(printer_, code, sizeof(code), REG_SZ, u"JCUserCode"), 1);
    DWORD type = 0, needed = 0;
    WCHAR back[8];
    EXPECT_EQ(GetPrinterDataW(printer_, u"JCUserCode", &type, reinterpret_cast<BYTE*>(back), sizeof(back), &needed),
              ERROR_SUCCESS);
    EXPECT_EQ(type, static_cast<DWORD>(REG_SZ));
    QvexSetPrinterDataWriteDenied(u"VORNA Lineo 520 QVEX", true);
    EXPECT_EQ(WritePrinterDataBinary(printer_, &value, sizeof(value), kPresetRefreshValue), 0);
}

TEST_F(StoreTest, OnlyThisDriversDefaultSettingsRecordIsAdopted) {
    // The private part of a record this driver built, so that the copy is a record
    // the context can work with.
    SettingsContext* model = Create();
    ASSERT_NE(model, nullptr);
    std::vector<BYTE> ours = Record(220, 1016, 0x5A, model->settings);
    std::vector<BYTE> other = Record(220, 400, 0x6B, model->settings);
    ReleaseSettingsContext(model);
    HANDLE adopting = AddPrinter(u"Adopting", u"", &ours);
    HANDLE foreign = AddPrinter(u"Foreign", u"", &other);
    ASSERT_NE(adopting, nullptr);
    ASSERT_NE(foreign, nullptr);

    SettingsContext* ctx = CreateSettingsContextEx(foreign, foreign, nullptr, 0, kModeCommandBase, 0, nullptr);
    ASSERT_NE(ctx, nullptr);
    std::vector<BYTE> before(ctx->settings, ctx->settings + GetSettingsBufferSize());
    EXPECT_EQ(LoadPrinterDefaultDevmode(ctx), 0);
    EXPECT_EQ(std::memcmp(before.data(), ctx->settings, before.size()), 0);
    ReleaseSettingsContext(ctx);

    ctx = CreateSettingsContextEx(adopting, adopting, nullptr, 0, kModeCommandBase, 0, nullptr);
    ASSERT_NE(ctx, nullptr);
    std::vector<BYTE> tail(ctx->settings + 1236, ctx->settings + GetSettingsBufferSize());
    EXPECT_EQ(LoadPrinterDefaultDevmode(ctx), 1);
    EXPECT_EQ(std::memcmp(ours.data(), ctx->settings, 1236), 0);
    // Only the record is copied: the areas after it stay.
    EXPECT_EQ(std::memcmp(tail.data(), ctx->settings + 1236, tail.size()), 0);
    ReleaseSettingsContext(ctx);
}

TEST_F(StoreTest, AnAdoptedRecordAddressesThroughTheDriversOwnAreaWords) {
    SettingsContext* model = Create();
    ASSERT_NE(model, nullptr);
    std::vector<BYTE> damaged = Record(220, 1016, 0x5A, model->settings);
    ReleaseSettingsContext(model);
    for (size_t at : {361u, 363u, 365u}) damaged[at] = damaged[at + 1] = 0xFF;  // area starts far outside
    HANDLE printer = AddPrinter(u"Damaged", u"", &damaged);
    ASSERT_NE(printer, nullptr);
    SettingsContext* ctx = CreateSettingsContextEx(printer, printer, nullptr, 0, kModeCommandBase, 0, nullptr);
    ASSERT_NE(ctx, nullptr);
    EXPECT_EQ(LoadPrinterDefaultDevmode(ctx), 1);
    EXPECT_EQ(ReadLe16(ctx->settings, 363), 1236);
    EXPECT_EQ(ReadLe16(ctx->settings, 365), 6500);
    SetFieldValue(ctx, 10442, 1);  // the last setting of the extension area stays inside the buffer
    GetFieldValue(ctx, 1642);
    DisposeSettingsContext(ctx, 5);
}

// A stored default record cut at any length below its size is never adopted and
// changes nothing: a record cut to 100 bytes was once read by the sizes it claims.
TEST_F(StoreTest, ADefaultRecordCutAtAnyLengthIsNotAdopted) {
    SettingsContext* model = Create();
    ASSERT_NE(model, nullptr);
    const std::vector<BYTE> ours = Record(220, 1016, 0x5A, model->settings);
    ReleaseSettingsContext(model);
    HANDLE printer = AddPrinter(u"Cut", u"", &ours);
    ASSERT_NE(printer, nullptr);
    SettingsContext* ctx = CreateSettingsContextEx(printer, printer, nullptr, 0, kModeCommandBase, 0, nullptr);
    ASSERT_NE(ctx, nullptr);
    const std::vector<BYTE> before(ctx->settings, ctx->settings + GetSettingsBufferSize());
    const std::string file = root_ + "/.qvex/spooler/printers/cut.printer";
    std::string text;
    {
        std::ifstream in(file, std::ios::binary);
        text.assign(std::istreambuf_iterator<char>(in), {});
    }
    const size_t at = text.find("\ndevmode=") + 9, end = text.find('\n', at);
    ASSERT_EQ(end - at, 2 * ours.size());
    for (size_t length = 0; length < ours.size(); ++length) {
        std::ofstream(file, std::ios::binary | std::ios::trunc)
            << text.substr(0, at) << text.substr(at, 2 * length) << text.substr(end);
        ASSERT_EQ(LoadPrinterDefaultDevmode(ctx), 0) << length;
        ASSERT_EQ(std::memcmp(before.data(), ctx->settings, before.size()), 0) << length;
    }
    std::ofstream(file, std::ios::binary | std::ios::trunc) << text;
    EXPECT_EQ(LoadPrinterDefaultDevmode(ctx), 1);
    ReleaseSettingsContext(ctx);
}
