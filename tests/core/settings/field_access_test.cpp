// Typed access by id on a full context: the read and write rules of each value type,
// the side effects of a write, the value maps in both directions, texts, the
// PendingUpdateWord, and ids that name no setting.

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "core/settings/field_access.h"
#include "core/settings/field_catalogue.h"
#include "core/settings/settings_record.h"
#include "tests/support/context_fixture.h"

namespace {

class FieldAccessTest : public OpenContextTest {
protected:
    BYTE* At(UINT offset) { return ctx_->settings + offset; }
    FieldDescriptor* Field(WORD id) { return FindFieldDescriptor(ctx_, id); }
};

TEST_F(FieldAccessTest, IntegersAreCutToTheirWidthAndReadAsUnsigned32) {
    struct { WORD id; ULONGLONG written; ULONGLONG read; UINT offset; BYTE firstByte; } cases[] = {
        {138, 0xFF, 0xFFFFFFFF, 568, 0xFF},                  // int8 -1
        {138, ~0ull, 0xFFFFFFFF, 568, 0xFF},
        {138, 0x7F, 0x7F, 568, 0x7F},
        {7, 0x18000, 0xFFFF8000, 76, 0x00},                  // int16
        {87, 255, 255, 440, 0xFF},                           // uint8
        {87, 0x1FF, 255, 440, 0xFF},
        {89, 0x12345, 0x2345, 442, 0x45},                    // uint16
        {727, 0x1FFFFFFFFull, 0xFFFFFFFF, 224, 0xFF},        // uint32
        {10004, 0xFFFE, 0xFFFFFFFE, 1236 + 12, 0xFE},        // int16 of the extension area
    };
    for (auto c : cases) {
        SetFieldValue(ctx_, c.id, c.written);
        EXPECT_EQ(GetFieldValue(ctx_, c.id), c.read) << c.id << " <- " << std::hex << c.written;
        EXPECT_EQ(*At(c.offset), c.firstByte) << c.id;
    }
    EXPECT_EQ(GetFieldAddress(ctx_, Field(746)), At(6500));  // first work value
}

TEST_F(FieldAccessTest, EverySettingIsReachableInsideTheBuffer) {
    const BYTE* end = ctx_->settings + GetSettingsBufferSize();
    for (int i = 0; i < kFieldCatalogue.count; ++i) {
        const WORD id = static_cast<WORD>(kFieldCatalogue.rows[i].id);
        FieldDescriptor* field = nullptr;
        GetFieldValue(ctx_, id, &field);
        ASSERT_NE(field, nullptr) << id;
        const BYTE* address = GetFieldAddress(ctx_, field);
        ASSERT_NE(address, nullptr) << id;
        EXPECT_TRUE(address >= ctx_->settings && address + GetPackedSize(field->packed) <= end) << id;
        EXPECT_EQ(GetSnapshotFieldAddress(ctx_, field) - ctx_->working->snapshot, address - ctx_->settings) << id;
    }
}

TEST_F(FieldAccessTest, BitSettingsTouchOnlyTheirBit) {
    // 80 is bit 1 and 86 bit 7 of the fourth byte of the word at 436.
    std::memset(At(436), 0xA5, 4);
    SetFieldValue(ctx_, 80, 1);
    EXPECT_EQ(*At(439), 0xA7);
    EXPECT_EQ(GetFieldValue(ctx_, 80), 1u);
    SetFieldValue(ctx_, 86, 0);
    EXPECT_EQ(*At(439), 0x27);
    SetFieldValue(ctx_, 86, 0x100);  // any non-zero value sets it
    EXPECT_EQ(*At(439), 0xA7);
    EXPECT_EQ(GetFieldValue(ctx_, 86), 1u);
    EXPECT_EQ(*At(436), 0xA5);
    EXPECT_EQ(*At(438), 0xA5);
}

TEST_F(FieldAccessTest, WriteMarksTheFieldAndTheContextChanged) {
    FieldDescriptor* copies = Field(12);
    copies->flags &= ~kWriteStateMask;  // the defaults build wrote every field
    const ULONGLONG groups = copies->flags & kGroupMask;
    EXPECT_EQ(SetFieldValue(ctx_, 12, 3), 0u);
    EXPECT_EQ(copies->flags & kWriteStateMask, 1u);
    EXPECT_EQ(copies->flags & kGroupMask, groups);
    EXPECT_EQ(ctx_->working->settingsChanged, 1u);
    EXPECT_EQ(GetSnapshotFieldValue(ctx_, 12), 1u);  // the model's default, as built
}

TEST_F(FieldAccessTest, HorizontalScaleIsMirroredOnlyWithScaleType1) {
    SetFieldValue(ctx_, 87, 0);
    Field(90)->flags &= ~kWriteStateMask;  // the defaults build wrote every field
    const ULONGLONG vertical = GetFieldValue(ctx_, 90);
    SetFieldValue(ctx_, 89, 150);
    EXPECT_EQ(GetFieldValue(ctx_, 90), vertical);
    EXPECT_EQ(Field(90)->flags & kWriteStateMask, 0u);
    SetFieldValue(ctx_, 87, 1);
    SetFieldValue(ctx_, 89, 175);
    EXPECT_EQ(GetFieldValue(ctx_, 90), 175u);
    EXPECT_EQ(Field(90)->flags & kWriteStateMask, 1u);
    SetFieldValue(ctx_, 90, 80);  // no mirror the other way
    EXPECT_EQ(GetFieldValue(ctx_, 89), 175u);
}

TEST_F(FieldAccessTest, ChangeClassesUnderTheMaskReachThePendingWord) {
    Field(12)->changeClass = 0x20000 | 0x1000000 | 0x2000000 | 0x5;
    AddUpdateFlags(ctx_, 0x7);
    EXPECT_EQ(SetFieldValue(ctx_, 12, 2), 0x1020007u);
    EXPECT_EQ(GetUpdateFlags(ctx_), 0x1020007u);
    EXPECT_EQ(SetFieldValue(ctx_, 11, 100), 0u);  // a field without classes
}

TEST_F(FieldAccessTest, PendingWordCodesAndSavedCopies) {
    EXPECT_EQ(AddUpdateFlags(ctx_, 0x3), 0x3u);
    EXPECT_EQ(AddUpdateFlags(ctx_, 0x10000), 0x10003u);          // the code stays
    EXPECT_EQ(AddUpdateFlags(ctx_, 0x10005), 0x10005u);          // a new code replaces it
    EXPECT_EQ(AddUpdateFlags(ctx_, 0x20000000), 0x20010005u);
    for (DWORD& copy : ctx_->working->snapshots.updateCopies) copy = 0x20010000;
    ClearUpdateFlags(ctx_, 0x10000);
    EXPECT_EQ(GetUpdateFlags(ctx_), 0x20000005u);
    EXPECT_EQ(ctx_->working->snapshots.updateCopies[2], 0x20010000u);
    ClearUpdateFlags(ctx_, 0x20000000);
    EXPECT_EQ(GetUpdateFlags(ctx_), 0x5u);
    for (DWORD copy : ctx_->working->snapshots.updateCopies) EXPECT_EQ(copy, 0x10000u);
    EXPECT_EQ(AddUpdateFlags(ctx_, 0), 0u);
    EXPECT_EQ(GetUpdateFlags(ctx_), 0u);
}

TEST_F(FieldAccessTest, ValueMapsTranslateBothWays) {
    const ValueMapEntry orientation[] = {{1, 2026, 0}, {2, 2027, 0}, {3, 0xFFFF, 0}, {0, 0, 0}};
    // Two sections: the second applies while the sheet is landscape.
    const ValueMapEntry nup[] = {{1, 100, 0}, {2, 101, 0}, {0, 0, 0}, {1, 200, 0}, {2, 0xFFFF, 0}, {0, 0, 0}};
    FieldDescriptor* o = Field(7);
    FieldDescriptor* n = Field(92);
    FieldDescriptor* punch = Field(120);
    o->side->valueMap = orientation;
    n->side->valueMap = nup;
    punch->side->valueMap = nup;

    EXPECT_EQ(MapFieldValueToOption(ctx_, o, 2), 2027u);
    EXPECT_EQ(MapFieldValueToOption(ctx_, o, 3), 3u);  // no option for 3
    EXPECT_EQ(MapFieldValueToOption(ctx_, o, 9), 9u);
    EXPECT_EQ(MapOptionToFieldValue(ctx_, o, 2026), 1u);
    EXPECT_EQ(MapOptionToFieldValue(ctx_, o, 555), 555u);
    EXPECT_EQ(IsFieldValueMapped(ctx_, o, 1), 1);
    EXPECT_EQ(IsFieldValueMapped(ctx_, o, 3), 0);
    EXPECT_EQ(IsFieldValueMapped(ctx_, Field(12), 1), 0);  // no map
    EXPECT_EQ(MapFieldValueToOption(ctx_, Field(12), 4), 4u);

    SetFieldOptionValueById(ctx_, 7, 2026);
    EXPECT_EQ(GetFieldValue(ctx_, 7), 1u);
    EXPECT_EQ(MapFieldValueToOption(ctx_, n, 1), 100u);
    EXPECT_EQ(GetFieldOptionValueById(ctx_, 7), 2026u);
    SetFieldOptionValue(ctx_, o, 2027);
    EXPECT_EQ(GetFieldValue(ctx_, 7), 2u);
    EXPECT_EQ(MapFieldValueToOption(ctx_, n, 1), 200u);
    EXPECT_EQ(MapFieldValueToOption(ctx_, n, 2), 2u);
    EXPECT_EQ(MapOptionToFieldValue(ctx_, n, 200), 1u);
    EXPECT_EQ(MapOptionToFieldValue(ctx_, n, 100), 1u);  // an option of the other half: its value there
    EXPECT_EQ(MapOptionToFieldValue(ctx_, n, 300), 300u);  // in neither half
    // Punching follows the sheet: landscape without N-up or duplex uses the second half,
    // a 2-in-1 layout turns it back.
    EXPECT_EQ(MapFieldValueToOption(ctx_, punch, 1), 200u);
    SetFieldValue(ctx_, 56, 1);
    SetFieldValue(ctx_, 92, 1);
    EXPECT_EQ(MapFieldValueToOption(ctx_, punch, 1), 100u);
    // A model value of a numeric setting is an option id.
    EXPECT_EQ(SetFieldFromModelValue(ctx_, 7, 2026), 0u);
    EXPECT_EQ(GetFieldValue(ctx_, 7), 1u);
}

TEST_F(FieldAccessTest, TextsStayInsideTheirFields) {
    FieldDescriptor* hfString = Field(114);  // 33-byte 8-bit text
    const std::u16string text33(33, u'A');
    ASSERT_EQ(SetFieldText(ctx_, hfString, text33.c_str()), At(469));
    EXPECT_EQ(std::string(reinterpret_cast<char*>(At(469)), 33), std::string(33, 'A'));
    SetFieldText(ctx_, Field(115), u"BBBB");  // the next field follows without a gap
    WCHAR out[64];
    ASSERT_EQ(GetFieldText(ctx_, hfString, out), At(469));
    EXPECT_EQ(std::u16string(out), std::u16string(32, u'A'));

    FieldDescriptor* deviceName = Field(1);  // 64-byte wide text
    const std::u16string text40(40, u'x');
    SetFieldText(ctx_, deviceName, text40.c_str());
    SetFieldValue(ctx_, 2, 0x4141);  // the word right behind the field
    GetFieldText(ctx_, deviceName, out);
    EXPECT_EQ(std::u16string(out), std::u16string(32, u'x'));
    SetFieldText(ctx_, deviceName, u"Short");
    GetFieldText(ctx_, deviceName, out);
    EXPECT_EQ(std::u16string(out), u"Short");

    GetFieldText(ctx_, Field(12), out);
    EXPECT_EQ(std::u16string(out), u"wrong");
}

TEST_F(FieldAccessTest, TextFromAShortBufferIsCopiedToItsTerminator) {
    auto shortAnsi = std::make_unique<char[]>(3);
    std::memcpy(shortAnsi.get(), "ab", 3);
    std::memset(At(469), 'z', 33);
    WriteFieldText(ctx_, Field(114), shortAnsi.get());
    EXPECT_EQ(std::memcmp(At(469), "ab\0\0", 4), 0);
    EXPECT_EQ(At(469)[32], 0);
    EXPECT_EQ(Field(114)->flags & kWriteStateMask, 1u);

    auto shortWide = std::make_unique<WCHAR[]>(3);
    std::memcpy(shortWide.get(), u"Hi", 6);
    WriteFieldText(ctx_, Field(1), shortWide.get());
    WCHAR out[64];
    GetFieldText(ctx_, Field(1), out);
    EXPECT_EQ(std::u16string(out), u"Hi");
    EXPECT_EQ(At(63)[0], 0);

    EXPECT_EQ(WriteFieldText(ctx_, Field(12), "7"), 0u);  // not a text setting
    EXPECT_EQ(GetFieldValue(ctx_, 12), 1u);  // still the model's default
    WriteFieldText(ctx_, Field(114), nullptr);
    EXPECT_EQ(At(469)[0], 0);
}

TEST_F(FieldAccessTest, ModelValueOfATextSettingIsAResourceString) {
    SetFieldText(ctx_, Field(114), u"old");
    Field(114)->flags &= ~kWriteStateMask;
    SetFieldFromModelValue(ctx_, 114, 4001);  // no resource library yet: empty text
    EXPECT_EQ(At(469)[0], 0);
    EXPECT_EQ(Field(114)->flags & kWriteStateMask, 1u);
}

TEST_F(FieldAccessTest, SnapshotWritesHaveNoSideEffects) {
    ctx_->working->settingsChanged = 0;  // the stored-settings load at creation writes by type
    Field(12)->flags &= ~kWriteStateMask;  // and so does the defaults build
    const ULONGLONG copies = GetFieldValue(ctx_, 12);
    WriteSnapshotFieldValue(ctx_, 12, 5);
    EXPECT_EQ(GetSnapshotFieldValue(ctx_, 12), 5u);
    EXPECT_EQ(GetFieldValue(ctx_, 12), copies);
    EXPECT_EQ(Field(12)->flags & kWriteStateMask, 0u);
    EXPECT_EQ(ctx_->working->settingsChanged, 0u);
}

TEST_F(FieldAccessTest, IdsWithoutASettingReadZeroAndWriteNothing) {
    ctx_->working->settingsChanged = 0;  // the stored-settings load at creation writes by type
    const ULONGLONG before = GetFieldValue(ctx_, 12);
    for (WORD id : {0, 1643, 5000, 10000, 10443, 65535}) {
        FieldDescriptor* out = Field(1);
        EXPECT_EQ(GetFieldValue(ctx_, id, &out), 0u) << id;
        EXPECT_EQ(out, nullptr) << id;
        EXPECT_EQ(SetFieldValue(ctx_, id, 7), 0u) << id;
        EXPECT_EQ(SetFieldFromModelValue(ctx_, id, 7), 0u) << id;
        EXPECT_EQ(GetFieldOptionValueById(ctx_, id), 0u) << id;
        WCHAR text[8];
        EXPECT_EQ(GetFieldText(ctx_, Field(id), text), nullptr) << id;
        EXPECT_EQ(SetFieldText(ctx_, Field(id), u"x"), nullptr) << id;
    }
    EXPECT_EQ(GetFieldValue(ctx_, 12), before);
    EXPECT_EQ(ctx_->working->settingsChanged, 0u);
}

}  // namespace
