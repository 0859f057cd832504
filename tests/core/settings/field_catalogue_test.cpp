// The field catalogue: the settings-record rows and their layout rules, lookups by
// id and symbol key on a context's copy, and the value-type read/write rules.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "core/settings/companion_tables.h"
#include "core/settings/dialog_id_names.h"
#include "core/settings/field_catalogue.h"
#include "core/settings/field_catalogue_checks.h"
#include "core/settings/settings_context.h"
#include "core/settings/settings_record.h"
#include "core/settings/value_types.h"

namespace {

// A context holding its own copy of a set of constant rows, as a built context does.
struct CatalogueCopy {
    // The catalogue built below points into this vector, and each row gets the side block of the
    // same index. Both vectors must therefore keep their size for as long as the object lives.
    std::vector<FieldDescriptor> rows;
    std::vector<DescriptorSideBlock> sides;
    FieldCatalogue catalogue{};
    SettingsContext ctx{};

    explicit CatalogueCopy(const FieldDescriptorRow* constant, int count)
        : rows(count), sides(count) {
        // The initialiser list has already given both vectors their full size, so the addresses
        // taken here stay valid while the rows are filled one by one.
        for (int i = 0; i < count; ++i) BuildFieldDescriptor(&rows[i], &constant[i], &sides[i]);
        catalogue = {static_cast<SHORT>(count), rows.data()};
        // The context holds the address of a member of this very object. It has to be built in
        // place: a copied CatalogueCopy would have a context that still points at the source's
        // catalogue.
        ctx.catalogue = &catalogue;
    }
};

CatalogueCopy CopyOfCatalogue() { return CatalogueCopy(kFieldCatalogue.rows, kFieldCatalogue.count); }

// Compares texts by content instead of by pointer. A null name becomes a visible marker, so two
// absent names are equal and a missing one shows up in the failure message.
std::u16string Name(LPCWSTR s) { return s ? std::u16string(s) : u"<none>"; }

TEST(FieldCatalogue, RecordRowsKeepTheRecordLayout) {
    const FieldDescriptorRow* rows = kFieldCatalogue.rows;
    using namespace field_checks;
    // The checks answer 0 when they find nothing wrong. The free-byte check reports a position
    // plus one, so a difference in byte 0 gives 1 and can't be mistaken for success.
    EXPECT_EQ(CheckRecordIdsDense(rows, kFieldCatalogue.count), 0);
    EXPECT_EQ(CheckRecordTypes(rows), 0);
    EXPECT_EQ(CheckRecordFieldsDisjoint(rows), 0);
    EXPECT_EQ(CheckRecordFreeBytes(rows), 0) << "first differing byte + 1";
    // The eight counts add up to 745 rows. Giving a row another type without changing the total
    // therefore breaks two of the expectations, the one it left and the one it joined.
    TypeCounts n = CountRecordTypes(rows);
    EXPECT_EQ(n.bits, 491);
    EXPECT_EQ(n.uint8, 99);
    EXPECT_EQ(n.int16, 46);
    EXPECT_EQ(n.uint32, 38);
    EXPECT_EQ(n.uint16, 33);
    EXPECT_EQ(n.int8, 12);
    EXPECT_EQ(n.text, 24);
    EXPECT_EQ(n.wide, 2);
}

TEST(FieldCatalogue, RowsCarryTheirColumns) {
    // Each case spells out one row's columns by hand. A type of 16 + n means bit n of the holding
    // word, and size is then the width of that word: id 69 is bit 14 of a 4-byte word, which lies
    // in the word's second byte.
    struct Case {
        int id;
        UINT offset, size, type, storage, groups, kind;
        BOOL map;
        LPCWSTR name, section, value;
    } cases[] = {
        {1, 0, 64, 11, 1, 0, 3, 0, u"dmDeviceName", nullptr, nullptr},
        {13, 88, 2, 2, 1, kGroupPreset, 0, 1, u"dmDefaultSource", nullptr, nullptr},
        {37, 370, 1, 1, 1, 0, 0, 1, u"qdmPresetNo", nullptr, nullptr},
        {38, 372, 2, 2, 1, kGroupQuality, 0, 0, u"qdmDstResolutionW", nullptr, nullptr},
        {69, 436, 4, 16 + 14, 1, kGroupPreset, 11, 0, u"qdmFuncSelectChapter", nullptr, nullptr},
        {111, 466, 1, 4, 1, kGroupPreset, 13, 1, u"qdmHFPageForm", nullptr, nullptr},
        {118, 538, 2, 5, 1, kGroupPreset | kGroupStamp, 0, 0, u"qdmWmID", nullptr, nullptr},
        {203, 606, 9, 10, 1, 0, 0, 0, u"qdmUserCode", u"PRINTLOG", u"UserCode"},
        {213, 734, 2, 16 + 2, 2, 0, 0, 0, u"qdmActionStored", nullptr, u"ACT_LOCALSTORAGEPRINT"},
        {350, 852, 4, 6, 2, 0, 0, 0, u"qdmFrontFunc", nullptr, u"FrontFunc"},
        {694, 1182, 2, 2, 1, kGroupPreset, 2, 0, u"qdmCreepMarginOutside", nullptr, nullptr},
        {715, 1212, 1, 16 + 3, 1, 0, 0, 0, u"qdmPBindNotCutNotCutFore", nullptr, nullptr},
        {745, 1235, 1, 4, 1, 0, 0, 0, u"qdmBidiFunc", nullptr, nullptr},
    };
    for (const Case& c : cases) {
        // Ids start at 1 and rows at 0, so id 13 is row 12. This direct step holds only for the
        // dense first run of ids.
        const FieldDescriptorRow& r = kFieldCatalogue.rows[c.id - 1];
        SCOPED_TRACE(c.id);
        EXPECT_EQ(r.id, static_cast<ULONGLONG>(c.id));
        EXPECT_EQ(r.packed, MakePackedWord(c.size, c.type, 1));
        EXPECT_EQ(r.offset, c.offset);
        EXPECT_EQ(r.storageKind, c.storage);
        EXPECT_EQ(r.groupBits, c.groups);
        EXPECT_EQ(r.valueKind, c.kind);
        // The map column is checked twice, through the lookup by id and through the row's own
        // pointer, because the two have to agree.
        EXPECT_EQ(FieldHasValueMap(static_cast<WORD>(c.id)), c.map);
        EXPECT_EQ(Name(r.name), Name(c.name));
        EXPECT_EQ(Name(r.iniSection), Name(c.section));
        EXPECT_EQ(Name(r.valueName), Name(c.value));
        EXPECT_EQ(r.valueMap != nullptr, c.map != 0);
        // Key 0 means the row has no symbol. For other keys the symbol must lead back to the same
        // id, which keeps the two tables in step; the ASSERT guards the dereference after it.
        if (r.symbolKey != 0) {
            ASSERT_NE(FindSymbolByKey(static_cast<WORD>(r.symbolKey)), nullptr);
            EXPECT_EQ(FindSymbolByKey(static_cast<WORD>(r.symbolKey))->fieldId, c.id);
        }
    }
}

TEST(FieldCatalogue, ContextCopyStartsUnwrittenWithGroupsInFlags) {
    CatalogueCopy copy = CopyOfCatalogue();
    const FieldDescriptor* d = FindFieldDescriptor(&copy.ctx, 118);
    ASSERT_NE(d, nullptr);
    // The group bits of the constant row end up in the flags of the built descriptor, next to the
    // write-state bits, which must start at zero.
    EXPECT_EQ(d->flags, kGroupPreset | kGroupStamp);
    EXPECT_EQ(d->flags & kWriteStateMask, 0u);
    EXPECT_EQ(d->changeClass, 0u);
    EXPECT_EQ(Name(GetFieldName(&copy.ctx, 35)), u"qdmMachineID");
    // Two ids may share one name, so a name can't serve as a unique key for a setting.
    EXPECT_EQ(Name(GetFieldName(&copy.ctx, 719)), Name(GetFieldName(&copy.ctx, 714)));
    EXPECT_EQ(GetFieldName(&copy.ctx, 0), nullptr);
}

TEST(FieldCatalogue, FindsEveryRecordIdAtItsRowAndNothingForOtherIds) {
    CatalogueCopy copy = CopyOfCatalogue();
    for (int id = 1; id <= kRecordFieldCount; ++id) {
        const FieldDescriptor* d = FindFieldDescriptor(&copy.ctx, static_cast<WORD>(id));
        // The comparison is by address: the lookup has to return the context's own writable row,
        // not an equal one from the constant table.
        ASSERT_EQ(d, &copy.rows[id - 1]) << id;
    }
    // These ids sit at the edges: 1643 is just past the first run, 10000 just before the second,
    // 10443 just past it, and 65535 is the largest WORD.
    for (WORD id : {0, 1643, 5000, 10000, 10443, 65535})
        EXPECT_EQ(FindFieldDescriptor(&copy.ctx, id), nullptr) << id;
    // A missing context and a context without a catalogue are two separate cases, and both must
    // end in null.
    EXPECT_EQ(FindFieldDescriptor(nullptr, 1), nullptr);
    SettingsContext noCatalogue{};
    EXPECT_EQ(FindFieldDescriptor(&noCatalogue, 1), nullptr);
}

// The two runs of ids sit one after the other: 1642 and 10001 are adjacent rows.
TEST(FieldCatalogue, SecondRunFollowsTheFirst) {
    CatalogueCopy copy = CopyOfCatalogue();
    // 1642 rows of the first run and 442 of the second (10001 to 10442) make 2084. It is an ASSERT
    // because the rows indexed below must exist.
    ASSERT_EQ(copy.catalogue.count, 2084);
    EXPECT_EQ(FindFieldDescriptor(&copy.ctx, 1642), &copy.rows[1641]);
    EXPECT_EQ(FindFieldDescriptor(&copy.ctx, 10001), &copy.rows[1642]);
    EXPECT_EQ(FindFieldDescriptor(&copy.ctx, 10442), &copy.rows[2083]);
}

// Ids above 10000 follow the first run of dense ids; rows out of their place are
// still found by the search.
TEST(FieldCatalogue, FindsIdsBehindTheFirstRunAndOutOfPlaceRows) {
    // Everything but the id stays zero, since the lookup by id is all that matters here.
    FieldDescriptorRow rows[6] = {};
    const ULONGLONG ids[6] = {1, 2, 3, 10001, 10002, 10005};
    for (int i = 0; i < 6; ++i) rows[i].id = ids[i];
    // After three dense ids, 10001 and 10002 sit at 3 and 4, where the dense order puts them. By
    // the same order 10005 would be at 3 + 4 = 7, past the end, yet it is stored at 5.
    CatalogueCopy copy(rows, 6);
    for (int i = 0; i < 6; ++i)
        EXPECT_EQ(FindFieldDescriptor(&copy.ctx, static_cast<WORD>(ids[i])), &copy.rows[i]) << ids[i];
    // Id 4 follows the first run, 10003 and 10004 fall in the gap and 10006 lies past the last
    // row. A search that settled for a neighbour would fail here.
    for (WORD id : {4, 10003, 10004, 10006}) EXPECT_EQ(FindFieldDescriptor(&copy.ctx, id), nullptr) << id;
}

TEST(FieldCatalogue, SymbolKeyLookupsUseRowsThenTheSymbolTable) {
    FieldDescriptorRow rows[3] = {};
    for (int i = 0; i < 3; ++i) rows[i].id = i + 1;
    // Only the middle row gets a key, so an answer of the first or last row can't pass by
    // accident.
    rows[1].symbolKey = 77;
    CatalogueCopy copy(rows, 3);
    EXPECT_EQ(FindFieldBySymbolKey(&copy.ctx, 77), &copy.rows[1]);
    // Key 0 is "no symbol", even though every other row carries it.
    EXPECT_EQ(FindFieldBySymbolKey(&copy.ctx, 0), nullptr);
    // A key that neither a row nor the SymbolTable carries finds nothing.
    EXPECT_EQ(FindFieldBySymbolKey(&copy.ctx, 78), nullptr);
}

TEST(CompanionTables, UnknownNamesAndKeysAnswerNone) {
    SettingsContext ctx{};
    EXPECT_EQ(FindSymbolByKey(1), nullptr);
    EXPECT_EQ(FindSymbolByName("QPD_NoSuchSetting"), nullptr);
    EXPECT_EQ(FindValueSymbolByOption(7, 1), nullptr);
    EXPECT_EQ(FindValueSymbolByName("NoSuchValue"), nullptr);
    EXPECT_EQ(FindDialogPage(&ctx, kIdd_DIALOG_FREESIZE), nullptr);  // a context without pages
    EXPECT_EQ(FindDialogPageByName(nullptr, "Setup"), nullptr);
    EXPECT_EQ(FindControlById(&ctx, nullptr, 1000), nullptr);
    EXPECT_EQ(FindControlBySymbolName(nullptr, nullptr, "QPD_IDC_NO_SUCH_CONTROL"), nullptr);
    EXPECT_EQ(GetMessageDef(&ctx, -1), nullptr);
    // Valid message indexes run from 0 to the count minus one, so the count itself is the first
    // one out of range.
    EXPECT_EQ(GetMessageDef(&ctx, GetMessageDefCount(&ctx)), nullptr);
    EXPECT_EQ(FindMessageDef(nullptr, 3), nullptr);
    EXPECT_EQ(FindMessageDefByName(nullptr, "MSG"), nullptr);
}

TEST(CompanionTables, PageControlsAreFoundByIdAndKeyInPageOrder) {
    // Key 11 is on both pages but with different ids, 501 and 600, so the control that comes back
    // tells which page was searched.
    DialogControlRow first[2] = {{10, 500, {}}, {11, 501, {}}};
    DialogControlRow second[1] = {{11, 600, {}}};
    DialogPage pages[2] = {};
    pages[0].dialogId = 1017, pages[0].name = "Paper", pages[0].controls = first, pages[0].controlCount = 2;
    pages[1].dialogId = 1041, pages[1].name = "Finish", pages[1].controls = second, pages[1].controlCount = 1;
    DialogPageTable table = {2, pages};
    SettingsContext ctx{};
    // The context only points at these local tables, which stay alive until the last lookup of the
    // test.
    ctx.dialogPages = &table;
    EXPECT_EQ(FindDialogPage(&ctx, kIdd_DIALOG_FREESIZE_INPUT), &pages[1]);
    EXPECT_EQ(FindDialogPageByName(&ctx, "Paper"), &pages[0]);
    // Without a page the search takes the pages in order and the first match wins, here the one on
    // "Paper". Naming a page, as in the next check, confines the search to it.
    EXPECT_EQ(FindControlByKey(&ctx, nullptr, 11), &first[1]);
    EXPECT_EQ(FindControlByKey(&ctx, &pages[1], 11), &second[0]);
    EXPECT_EQ(FindControlById(&ctx, nullptr, 600), &second[0]);
    EXPECT_EQ(GetPageControl(&pages[0], 1), &first[1]);
    EXPECT_EQ(GetPageControl(&pages[0], 2), nullptr);
}

// Each integer type through a field of exactly its width, so a wider access shows.
TEST(ValueTypes, IntegersRoundTripWithTheirExtension) {
    // Signed types extend to 32 bits, not 64: int8 0xFF reads as 0xFFFFFFFF. Excess bits are
    // dropped first, so 0x17F becomes 0x7F and stays positive. The byte0 column shows that the low
    // byte is stored first.
    struct Case { UINT type, width; ULONGLONG written, read; BYTE byte0; } cases[] = {
        {kTypeInt8, 1, 0xFF, 0xFFFFFFFF, 0xFF},
        {kTypeInt8, 1, 0x17F, 0x7F, 0x7F},
        {kTypeUInt8, 1, 255, 255, 0xFF},
        {kTypeInt16, 2, 0xFFFE, 0xFFFFFFFE, 0xFE},
        {kTypeUInt16, 2, 0x1FFFF, 0xFFFF, 0xFF},
        {kTypeInt32, 4, 0xFFFFFFFB, 0xFFFFFFFB, 0xFB},
        {kTypeUInt32, 4, 0x1234567890ULL, 0x34567890, 0x90},
    };
    for (const Case& c : cases) {
        auto value = std::make_unique<BYTE[]>(c.width);
        WriteTypedValue(value.get(), c.type, c.width, c.written);
        EXPECT_EQ(ReadTypedValue(value.get(), c.type), c.read) << c.type;
        EXPECT_EQ(value[0], c.byte0) << c.type;
    }
}

TEST(ValueTypes, BitsGoThroughTheOneByteTheCodeSelects) {
    for (UINT type = kTypeBit0; type <= kTypeBit31; ++type) {
        // Type 30, for example, gives 30 - 16 = 14, so byte 1 and bit 6.
        UINT byte = (type - 16) / 8, bit = (type - 16) % 8;
        // The holding word is only as wide as the selected byte needs.
        auto word = std::make_unique<BYTE[]>(byte + 1);
        // 0xA5 has bits 0, 2, 5 and 7 set, so the loop meets bits that start set as well as clear
        // ones. Setting bit 6 turns the byte into 0xE5, and clearing it gives 0xA5 again.
        std::memset(word.get(), 0xA5, byte + 1);
        BYTE before = word[byte];
        // 7 has three bits set, yet only the selected bit may change: the value counts as zero or
        // non-zero and is not shifted into place.
        WriteTypedValue(word.get(), type, byte + 1, 7);
        EXPECT_EQ(word[byte], before | (1u << bit)) << type;
        EXPECT_EQ(ReadTypedValue(word.get(), type), 1u) << type;
        WriteTypedValue(word.get(), type, byte + 1, 0);
        EXPECT_EQ(word[byte], before & ~(1u << bit)) << type;
        EXPECT_EQ(ReadTypedValue(word.get(), type), 0u) << type;
        for (UINT other = 0; other < byte; ++other) EXPECT_EQ(word[other], 0xA5) << type;
    }
}

TEST(ValueTypes, TextTypesReadTheirAddressAndCopyOrClear) {
    for (UINT type : {7u, 8u, 9u, 10u, 11u, 12u, 13u, 14u, 15u}) {
        BYTE field[9];
        std::memset(field, 'x', sizeof field);
        // Reading a text type gives the address of the field as a number, not its characters, so
        // the result is valid only as long as the field is.
        EXPECT_EQ(ReadTypedValue(field, type), reinterpret_cast<ULONGLONG>(field)) << type;
        const char text[9] = "PASSWORD";
        // For text types the written value is the address of the source. Eight letters and the
        // terminator fill the nine bytes exactly, so the whole field can be compared.
        WriteTypedValue(field, type, sizeof field, reinterpret_cast<ULONGLONG>(text));
        EXPECT_EQ(std::memcmp(field, text, sizeof field), 0) << type;
        // A zero value is a null source and clears the full width, not just the first character.
        WriteTypedValue(field, type, sizeof field, 0);
        for (BYTE b : field) EXPECT_EQ(b, 0) << type;
    }
}

TEST(ValueTypes, BitsOfOneWordAreIndependentSettings) {
    std::vector<BYTE> buffer(kCurrentSettingsBufferSize);
    // This has to come before any address is taken, because GetAreaStart is given nothing but the
    // buffer and an area number.
    WriteAreaOffsets(buffer.data());
    const FieldDescriptorRow& scale = kFieldCatalogue.rows[55 - 1];
    const FieldDescriptorRow& nup = kFieldCatalogue.rows[56 - 1];
    ASSERT_EQ(scale.offset, 436u);
    ASSERT_EQ(nup.offset, 436u);
    auto address = [&](const FieldDescriptorRow& r) {
        return GetAreaStart(buffer.data(), GetPackedArea(r.packed)) + r.offset;
    };
    UINT scaleType = GetPackedType(scale.packed), nupType = GetPackedType(nup.packed);
    // The neighbour is set first, then the other bit is set and cleared. A write that replaced the
    // whole word would lose the first value.
    WriteTypedValue(address(nup), nupType, 4, 1);
    WriteTypedValue(address(scale), scaleType, 4, 1);
    WriteTypedValue(address(scale), scaleType, 4, 0);
    EXPECT_EQ(ReadTypedValue(address(scale), scaleType), 0u);
    EXPECT_EQ(ReadTypedValue(address(nup), nupType), 1u);
    // Only bit 1 of the first byte is left, which is the bit of setting 56.
    EXPECT_EQ(buffer[436], 0x02);
}

}  // namespace
