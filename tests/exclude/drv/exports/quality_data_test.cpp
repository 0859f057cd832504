// The quality data of a handle: an outside program keeps the print-quality settings
// aside, tries others, and brings its own back without losing any other change.

#include <gtest/gtest.h>

#include <vector>

#include "core/settings/field_access.h"
#include "core/settings/field_catalogue.h"
#include "core/settings/setting_id_names.h"
#include "core/settings/settings_context.h"
#include "core/settings/settings_record.h"
#include "exclude/drv/exports/api_exports.h"
#include "exclude/drv/exports/quality_data.h"
#include "exclude/drv/frame/api_handles.h"
#include "tests/exclude/drv/api_fixture.h"

namespace {

// Checks saving and restoring the print-quality settings of a handle, then the two pieces beneath:
// which catalogue rows count as quality settings, and how a field is read from a raw image. The
// handle tests change fields in the context directly and call the exports around those changes.
// The image test needs no handle and builds its own bytes and descriptors.
class QualityData : public ApiTest {
protected:
    void SetUp() override {
        ApiTest::SetUp();
        handle_ = Enable(Install());
        ASSERT_NE(handle_, 0u);
        ctx_ = FindApiHandleContext(handle_);
    }
    ULONGLONG Get(WORD id) { return GetFieldValue(ctx_, id); }
    void Set(WORD id, ULONGLONG value) { SetFieldValue(ctx_, id, value); }

    ApiHandle handle_ = 0;
    SettingsContext* ctx_ = nullptr;
};

TEST_F(QualityData, RestoreBringsBackTheQualitySettingsOnly) {
    Set(kId_qdmBrightness, 10);
    Set(kId_qdmUseUserMacro, 1);
    ASSERT_EQ(QVEXDrvSaveQualityData(handle_), 1);
    const ULONGLONG paper = Get(kId_dmPaperSize);
    Set(kId_qdmBrightness, 90);
    Set(kId_qdmUseUserMacro, 0);
    // Picks 9, or 1 when the paper is already 9, so the value surely changes and a restore that
    // touched the paper size would be noticed.
    Set(kId_dmPaperSize, paper == 9 ? 1 : 9);
    ASSERT_EQ(QVEXDrvRestoreQualityData(handle_), 1);
    EXPECT_EQ(Get(kId_qdmBrightness), 10u);
    EXPECT_EQ(Get(kId_qdmUseUserMacro), 1u);
    EXPECT_EQ(Get(kId_dmPaperSize), paper == 9 ? 1u : 9u);
}

// With nothing saved, the restore falls back on the values the handle had when it was enabled, so
// both planted offsets must vanish.
TEST_F(QualityData, RestoreWithoutSaveGivesTheStateAtEnable) {
    const ULONGLONG brightness = Get(kId_qdmBrightness);
    const ULONGLONG contrast = Get(kId_qdmContrast);
    Set(kId_qdmBrightness, brightness + 7);
    Set(kId_qdmContrast, contrast + 3);
    ASSERT_EQ(QVEXDrvRestoreQualityData(handle_), 1);
    EXPECT_EQ(Get(kId_qdmBrightness), brightness);
    EXPECT_EQ(Get(kId_qdmContrast), contrast);
}

// The ids are gathered in catalogue row order, so a moved row fails the comparison as well as an
// added or missing one.
TEST_F(QualityData, TheShippedCatalogueHasTwentyNineQualitySettings) {
    std::vector<WORD> ids;
    for (SHORT i = 0; i < ctx_->catalogue->count; ++i)
        if (IsQualityGroupField(&ctx_->catalogue->rows[i])) ids.push_back(static_cast<WORD>(ctx_->catalogue->rows[i].id));
    EXPECT_EQ(ids, (std::vector<WORD>{38,  39,  128, 129, 135, 137, 138, 139, 152, 164, 165, 167, 174, 175, 179,
                                      180, 181, 182, 446, 951, 990, 991, 992, 993, 994, 995, 996, 997, 998}));
}

TEST(QualityImage, ValuesAreReadThroughTheImagesOwnAreaStarts) {
    // An image whose area 2 starts at 100: values lie at 100 + the field's offset.
    std::vector<BYTE> image(400, 0);
    // The reader takes the start of area 2 from here. With 100 in it, a field at offset 10 is read
    // from byte 110.
    image[363] = 100;
    auto Field = [](UINT type, UINT size, ULONGLONG offset) {
        FieldDescriptor field{};
        field.packed = MakePackedWord(size, type, 2);
        field.offset = offset;
        return field;
    };
    image[110] = 0xFE;                     // signed 8-bit -2
    image[120] = 0x34, image[121] = 0x12;  // 16-bit 0x1234
    image[130] = 0x08;                     // a flag word whose third byte has bit 3
    image[132] = 0x08;
    // The first two rows read the same byte 0xFE: type 1 extends the sign to 32 bits, type 4
    // doesn't. Types 19, 27 and 35 lie eight apart, one byte of the flag word each, and test the
    // same bit. Offset 500 would land at 600, beyond the 400 bytes, and gives 0.
    struct {
        FieldDescriptor field;
        ULONGLONG value;
    } cases[] = {
        {Field(1, 1, 10), 0xFFFFFFFEu},
        {Field(4, 1, 10), 0xFE},
        {Field(5, 2, 20), 0x1234},
        {Field(2, 2, 20), 0x1234},
        {Field(19, 4, 30), 1},   // bit 3 of the first byte
        {Field(35, 4, 30), 1},   // bit 3 of the third byte
        {Field(27, 4, 30), 0},   // bit 3 of the second byte
        {Field(3, 4, 500), 0},   // outside the image
    };
    for (const auto& c : cases)
        EXPECT_EQ(ReadFieldFromBuffer(&c.field, image.data(), 400), c.value) << GetPackedType(c.field.packed);
    // A text field yields the address of its characters within the image, here 100 + 40, so the
    // result is valid only as long as the image is.
    FieldDescriptor text = Field(7, 16, 40);
    EXPECT_EQ(ReadFieldFromBuffer(&text, image.data(), 400), reinterpret_cast<ULONGLONG>(image.data() + 140));
    // An all-zero descriptor has no type or size and reads as 0.
    FieldDescriptor none{};
    EXPECT_EQ(ReadFieldFromBuffer(&none, image.data(), 400), 0u);
}

}  // namespace
