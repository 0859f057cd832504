// Font lists in printer data: seeding a new printer from the model, loading, the
// substitution table's numbered halves, the change test against the snapshot, and the
// release of the lists with their context.

#include <cstring>

#include "core/settings/font_list_handles.h"
#include "core/settings/snapshot_stack.h"
#include "core/store/field_persistence.h"
#include "core/store/font_lists.h"
#include "tests/support/persistence_fixture.h"

namespace {

// Zeroing the entry first keeps the name terminated, because at most 31 characters are copied into
// its 32. A 40-character name would be cut to 31. The zeros after a short name also matter, since
// the tests compare whole entries byte for byte.
FontListEntry Entry(DWORD id, const std::u16string& name) {
    FontListEntry entry{};
    entry.fontId = id;
    std::memcpy(entry.name, name.c_str(), std::min<size_t>(name.size(), 31) * sizeof(WCHAR));
    return entry;
}

// Unlike Entry, nothing is cut here, so each name must stay within 31 characters to keep its
// terminator inside the 64-byte field.
FontSubstitutionRow Row(const std::u16string& face, const std::u16string& device) {
    FontSubstitutionRow row{};
    std::memcpy(row.trueTypeFace, face.c_str(), face.size() * sizeof(WCHAR));
    std::memcpy(row.deviceFont, device.c_str(), device.size() * sizeof(WCHAR));
    return row;
}

// A model with three device fonts, two cartridge fonts and two substitution rows.
const FontListEntry kModelDevice[] = {Entry(1, u"Courier"), Entry(2, u"Times"), Entry(3, u"Gothic")};
const FontListEntry kModelCartridge[] = {Entry(7, u"Cart A"), Entry(8, u"Cart B")};
const FontSubstitutionRow kModelTable[] = {Row(u"Arial", u"Helvetica"), Row(u"Times New Roman", u"Times")};

// Taking the array by reference keeps its length in the type, so sizeof covers all rows and N is
// the row count, not a byte count. The rows are copied into a fresh global block, so what the
// caller gets is never the constant table itself.
template <typename T, size_t N>
BYTE* Block(const T (&rows)[N], DWORD* count) {
    auto* block = static_cast<BYTE*>(GlobalAlloc(GPTR, sizeof(rows)));
    std::memcpy(block, rows, sizeof(rows));
    *count = N;
    return block;
}
BYTE* ModelDevice(SettingsContext*, DWORD* count) { return Block(kModelDevice, count); }
BYTE* ModelCartridge(SettingsContext*, DWORD* count) { return Block(kModelCartridge, count); }
BYTE* ModelTable(SettingsContext*, DWORD* count) { return Block(kModelTable, count); }
// The order is device fonts, cartridge fonts, substitution table. The first two have the same
// signature, so swapping them would compile and seed the wrong lists.
constexpr ModelFontSources kModelWithFonts = {ModelDevice, ModelCartridge, ModelTable};

std::vector<BYTE> Bytes(const void* data, size_t size) {
    auto* bytes = static_cast<const BYTE*>(data);
    return std::vector<BYTE>(bytes, bytes + size);
}
// The counts are stored as two bytes, low byte first: 3 becomes {3, 0} and 258 becomes {2, 1}.
std::vector<BYTE> Count(SHORT n) { return {static_cast<BYTE>(n), static_cast<BYTE>(n >> 8)}; }

// The installed model's own fonts are kept out unless a test brings its model's fonts.
class FontListsTest : public WithoutModelFonts<PersistenceTest> {
protected:
    // The rows the list setting `listId` names.
    static const BYTE* Rows(SettingsContext* ctx, WORD listId) {
        // The field holds a list handle, not a pointer, so it has to be resolved on each use. The
        // pointer is good only until a load or a free replaces that list.
        return ResolveFontList(static_cast<DWORD>(GetFieldValue(ctx, listId)), nullptr);
    }
    // Changes printer data only. A context that already exists sees these rows after its next
    // LoadFontSubstitutionTable.
    void StoreTable(const std::vector<FontSubstitutionRow>& rows) {
        PutData(u"FontTableNum", Count(static_cast<SHORT>(rows.size())));
        EXPECT_EQ(WriteFontTableRows(printer_, rows.data(), static_cast<DWORD>(rows.size()), 0), 1);
    }
};

TEST_F(FontListsTest, ANewPrinterIsSeededFromTheModelAndLoaded) {
    // The model has to be in place before Make, because creating the context is what seeds the
    // printer and loads the lists.
    QvexUseModelFontSources(&kModelWithFonts);
    SettingsContext* ctx = Make();
    EXPECT_EQ(Data(u"DeviceFontNum"), Count(3));
    EXPECT_EQ(Data(u"DeviceFont"), Bytes(kModelDevice, sizeof(kModelDevice)));
    EXPECT_EQ(Data(u"OptionFontNum"), Count(2));
    EXPECT_EQ(Data(u"OptionFont"), Bytes(kModelCartridge, sizeof(kModelCartridge)));
    EXPECT_EQ(Data(u"FontTableNum"), Count(2));
    EXPECT_EQ(Data(u"LastFontTableNum"), Count(2));
    // Value names count from 1 while the array counts from 0, so row [1] is stored under the
    // suffix 2. All 64 bytes are compared, including the zeros behind the name.
    EXPECT_EQ(Data(u"TTFontTable2"), Bytes(kModelTable[1].trueTypeFace, 64));
    EXPECT_EQ(Data(u"DevFontTable2"), Bytes(kModelTable[1].deviceFont, 64));
    EXPECT_FALSE(HasData(u"TTFontTable3"));

    // Each list is a pair of fields, the row count and then the handle: 10006 and 10007 for device
    // fonts, 10008 and 10009 for cartridge fonts, 10004 and 10005 for the table.
    EXPECT_EQ(GetFieldValue(ctx, 10006), 3u);
    EXPECT_EQ(std::memcmp(Rows(ctx, 10007), kModelDevice, sizeof(kModelDevice)), 0);
    EXPECT_EQ(GetFieldValue(ctx, 10008), 2u);
    EXPECT_EQ(std::memcmp(Rows(ctx, 10009), kModelCartridge, sizeof(kModelCartridge)), 0);
    EXPECT_EQ(GetFieldValue(ctx, 10004), 2u);
    EXPECT_EQ(std::memcmp(Rows(ctx, 10005), kModelTable, sizeof(kModelTable)), 0);
}

TEST_F(FontListsTest, AModelWithoutFontsWritesAndLoadsNothing) {
    SettingsContext* ctx = Make();
    for (const char16_t* name : {u"DeviceFontNum", u"DeviceFont", u"OptionFontNum", u"FontTableNum"})
        EXPECT_FALSE(HasData(name)) << std::u16string(name).size();
    EXPECT_EQ(LoadDeviceFontList(printer_, ctx), 0);
    EXPECT_EQ(GetFieldValue(ctx, 10006), 0u);
    EXPECT_EQ(GetFieldValue(ctx, 10007), 0u);
    // With no model fonts the two saves answer differently: the device list reports 0, the table
    // reports 1, and neither leaves a count behind.
    EXPECT_EQ(SaveDeviceFontList(printer_, ctx, kFontListFromModel), 0);
    EXPECT_EQ(SaveFontSubstitutionTable(printer_, ctx, kFontListFromModel), 1);  // nothing to write
    EXPECT_FALSE(HasData(u"FontTableNum"));
}

TEST_F(FontListsTest, AStoredCountOfZeroIsNotSeeded) {
    // Stored before Make, so the context finds a count already there. A zero that is present
    // differs from a missing count, which would have been seeded with 3.
    PutData(u"DeviceFontNum", Count(0));
    QvexUseModelFontSources(&kModelWithFonts);
    SettingsContext* ctx = Make();
    EXPECT_EQ(GetFieldValue(ctx, 10006), 0u);
    EXPECT_EQ(GetFieldValue(ctx, 10007), 0u);
    EXPECT_FALSE(HasData(u"DeviceFont"));
    EXPECT_EQ(GetFieldValue(ctx, 10008), 2u);  // the other lists are seeded as usual
}

TEST_F(FontListsTest, AListThatDoesNotMatchItsCountStaysUnloaded) {
    SettingsContext* ctx = Make();
    // More rows stored than the count says: the read fails.
    PutData(u"DeviceFontNum", Count(2));
    // Three entries of 68 bytes make 204, while a count of 2 allows for only 136.
    PutData(u"DeviceFont", Bytes(kModelDevice, sizeof(kModelDevice)));
    EXPECT_EQ(LoadDeviceFontList(printer_, ctx), 0);
    EXPECT_EQ(GetFieldValue(ctx, 10006), 0u);
    EXPECT_EQ(GetFieldValue(ctx, 10007), 0u);

    // A table with one half missing: nothing of it is loaded.
    StoreTable({Row(u"A", u"a"), Row(u"B", u"b"), Row(u"C", u"c")});
    DropData(u"DevFontTable2");
    // Taken before the failing load, so that a block allocated for the table and then left behind
    // would show up as a higher count.
    const size_t lists = QvexFontListCount();
    EXPECT_EQ(LoadFontSubstitutionTable(printer_, ctx), 0);
    EXPECT_EQ(GetFieldValue(ctx, 10004), 0u);
    EXPECT_EQ(GetFieldValue(ctx, 10005), 0u);
    EXPECT_EQ(QvexFontListCount(), lists);
    FontSubstitutionRow rows[3];
    EXPECT_EQ(ReadFontTableRows(printer_, rows, 3, 0), static_cast<DWORD>(ERROR_FILE_NOT_FOUND));
    // Only the device half of row 2 was dropped, yet its stored face "B" is cleared too, so a row
    // is never half filled. Reading goes on to row 3 although the answer is the error of row 2.
    EXPECT_EQ(rows[1].trueTypeFace[0], 0);  // the broken row is emptied, the others read
    EXPECT_EQ(std::u16string(rows[2].deviceFont), u"c");
    EXPECT_EQ(ReadFontTableRows(printer_, nullptr, 3, 0), static_cast<DWORD>(ERROR_NOT_ENOUGH_MEMORY));
}

TEST_F(FontListsTest, StoredNamesAreReadBackTerminated) {
    SettingsContext* ctx = Make();
    // Each character takes two bytes, so 64 bytes fill the field completely. The load gives up the
    // last character for a terminator, which leaves 31.
    std::vector<BYTE> full(64, 'x');  // 32 characters and no terminator
    PutData(u"FontTableNum", Count(1));
    PutData(u"TTFontTable1", full);
    PutData(u"DevFontTable1", full);
    ASSERT_EQ(LoadFontSubstitutionTable(printer_, ctx), 1);
    auto* row = reinterpret_cast<const FontSubstitutionRow*>(Rows(ctx, 10005));
    EXPECT_EQ(std::u16string(row->trueTypeFace).size(), 31u);
    EXPECT_EQ(std::u16string(row->deviceFont).size(), 31u);

    // The 68 bytes are a 4-byte font id followed by 32 characters, again with no terminator.
    std::vector<BYTE> entry(68, 'y');
    PutData(u"OptionFontNum", Count(1));
    PutData(u"OptionFont", entry);
    ASSERT_EQ(LoadOptionFontList(printer_, ctx), 1);
    auto* option = reinterpret_cast<const FontListEntry*>(Rows(ctx, 10009));
    EXPECT_EQ(std::u16string(option->name).size(), 31u);
}

TEST_F(FontListsTest, AShorterTableLeavesTheOlderRowsBehind) {
    SettingsContext* ctx = Make();
    StoreTable({Row(u"A", u"a"), Row(u"B", u"b"), Row(u"C", u"c"), Row(u"D", u"d"), Row(u"E", u"e")});
    ASSERT_EQ(LoadFontSubstitutionTable(printer_, ctx), 1);
    EXPECT_EQ(GetFieldValue(ctx, 10004), 5u);
    // Only the count shrinks; the list behind 10005 still holds five rows. The save follows the
    // count and the later load reads two rows, so the values left under 3 to 5 are ignored.
    SetFieldValue(ctx, 10004, 2);
    EXPECT_EQ(SaveFontSubstitutionTable(printer_, ctx, 0), 1);
    EXPECT_EQ(Data(u"FontTableNum"), Count(2));
    EXPECT_EQ(Data(u"LastFontTableNum"), Count(2));
    for (const char16_t* name : {u"TTFontTable3", u"TTFontTable5", u"DevFontTable3", u"DevFontTable5"})
        EXPECT_TRUE(HasData(name));
    ASSERT_EQ(LoadFontSubstitutionTable(printer_, ctx), 1);
    EXPECT_EQ(GetFieldValue(ctx, 10004), 2u);

    // The default table has names of its own.
    const FontSubstitutionRow defaults[] = {Row(u"X", u"x")};
    // Starts from 0 so that the 1 checked below can only come from WriteFontTableRows, which
    // stores the count along with the rows.
    PutData(u"DefFontTableNum", Count(0));
    EXPECT_EQ(WriteFontTableRows(printer_, defaults, 1, kFontTableDefaults), 1);
    EXPECT_EQ(Data(u"DefFontTableNum"), Count(1));
    EXPECT_EQ(Data(u"TTFontDefTable1"), Bytes(defaults[0].trueTypeFace, 64));
    EXPECT_EQ(WriteFontTableRows(printer_, nullptr, 1, 0), 0);
}

TEST_F(FontListsTest, AnUnchangedListIsNotWrittenAgain) {
    QvexUseModelFontSources(&kModelWithFonts);
    SettingsContext* ctx = Make();
    // Removing the stored values makes any write visible. The change test compares with the
    // context's snapshot and not with printer data, so the saves answer 1 and the values stay
    // missing.
    DropData(u"DeviceFont");
    DropData(u"TTFontTable1");
    EXPECT_EQ(SaveDeviceFontList(printer_, ctx, kFontListIfChanged), 1);
    EXPECT_EQ(SaveFontSubstitutionTable(printer_, ctx, kFontListIfChanged), 1);
    EXPECT_FALSE(HasData(u"DeviceFont"));
    EXPECT_FALSE(HasData(u"TTFontTable1"));

    // A changed row is written.
    auto* rows = reinterpret_cast<FontListEntry*>(ResolveFontList(static_cast<DWORD>(GetFieldValue(ctx, 10007)), nullptr));
    // This edits the live list in place. The snapshot has its own copy with the old id, which is
    // how the next save notices the change.
    rows[1].fontId = 42;
    EXPECT_EQ(SaveDeviceFontList(printer_, ctx, kFontListIfChanged), 1);
    auto stored = Data(u"DeviceFont");
    ASSERT_EQ(stored.size(), sizeof(kModelDevice));
    EXPECT_EQ(reinterpret_cast<const FontListEntry*>(stored.data())[1].fontId, 42u);

    // A count beyond the rows the list holds stores only the rows there are.
    SetFieldValue(ctx, 10006, 10);
    EXPECT_EQ(SaveDeviceFontList(printer_, ctx, 0), 1);
    EXPECT_EQ(Data(u"DeviceFontNum"), Count(3));
    EXPECT_EQ(Data(u"DeviceFont").size(), sizeof(kModelDevice));

    // A partial context always writes.
    SettingsContext* partial = Make(1);
    // The list has just been read and not altered, so the write below cannot be due to a changed
    // row.
    ASSERT_EQ(LoadOptionFontList(printer_, partial), 1);
    DropData(u"OptionFont");
    EXPECT_EQ(SaveOptionFontList(printer_, partial, kFontListIfChanged), 1);
    EXPECT_TRUE(HasData(u"OptionFont"));
}

TEST_F(FontListsTest, ListsAreFreedWithTheirContext) {
    QvexUseModelFontSources(&kModelWithFonts);
    // The checks below use differences from this number, so lists that exist already do not
    // disturb them.
    const size_t before = QvexFontListCount();
    SettingsContext* ctx = Make();
    EXPECT_EQ(QvexFontListCount(), before + 6);  // three lists and the snapshot's copies
    EXPECT_EQ(FreeFontListFields(ctx), 1);
    // The three live lists are gone, and the snapshot's three copies remain.
    EXPECT_EQ(QvexFontListCount(), before + 3);
    EXPECT_EQ(GetFieldValue(ctx, 10005), 0u);
    EXPECT_EQ(GetFieldValue(ctx, 10004), 2u);  // the counts stay

    ASSERT_EQ(LoadStoredSettings(printer_, 2, ctx), 1);
    EXPECT_EQ(QvexFontListCount(), before + 6);
    // A reload replaces the lists the settings name instead of stranding them; one
    // that a pushed snapshot level still names stays.
    const auto pushed = static_cast<DWORD>(GetFieldValue(ctx, 10007));
    ASSERT_EQ(LoadStoredSettings(printer_, 2, ctx), 1);
    EXPECT_EQ(QvexFontListCount(), before + 6);
    EXPECT_EQ(ResolveFontList(pushed, nullptr), nullptr);
    PushSettingsSnapshot(ctx);
    const auto kept = static_cast<DWORD>(GetFieldValue(ctx, 10007));
    // The pushed level still names the old device list, so the load adds a new one without freeing
    // it: six lists plus one.
    ASSERT_EQ(LoadDeviceFontList(printer_, ctx), 1);
    EXPECT_NE(ResolveFontList(kept, nullptr), nullptr);
    EXPECT_EQ(QvexFontListCount(), before + 7);
    PopSettingsSnapshot(ctx, FALSE);
    FreeFontList(kept);  // the pushed copy that named it is gone
    ReleaseSettingsContext(ctx);  // parked, then destroyed by the flush
    // The test has released this context itself, so it must leave the fixture's list before the
    // flush destroys it.
    made_.clear();
    FlushContextCache(1);
    EXPECT_EQ(QvexFontListCount(), before);
}

}  // namespace
