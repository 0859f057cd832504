// The model tables: value domains, fixed lists, custom paper limits, the printer's
// own codes for options, trays, papers and media, and the custom media slots.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <set>
#include <string>
#include <vector>

#include "core/settings/field_catalogue.h"
#include "core/settings/model_tables.h"

namespace {

// The catalogue id of the setting named `name`; the tests name settings, never ids.
WORD IdOf(const std::u16string& name) {
    // Walks the catalogue from the start and returns the first row whose name matches. Rows may
    // have no name, and comparing a string with a null pointer is undefined, so the null check has
    // to come first.
    for (int i = 0; i < kFieldCatalogue.count; ++i) {
        const FieldDescriptorRow& row = kFieldCatalogue.rows[i];
        if (row.name != nullptr && name == row.name) return static_cast<WORD>(row.id);
    }
    // ADD_FAILURE doesn't stop the test: the caller goes on with id 0, so one misspelt name can
    // cause further failures after this message. The name is narrowed character by character,
    // which suits plain ASCII names.
    ADD_FAILURE() << "no setting named " << std::string(name.begin(), name.end());
    return 0;
}

// Counts the rows in front of the end row, which is the first one with target 0. The map must have
// such a row, or the loop runs past the array.
int CountRows(const DeviceCodeRow* map) {
    int n = 0;
    while (map[n].target != 0) ++n;
    return n;
}

// Copies the values out so that two lists compare by content and not by address. A null row gives
// an empty list, the same result as a row with count 0.
std::vector<LONG> ValuesOf(const ItemValueList* row) {
    return row == nullptr ? std::vector<LONG>{} : std::vector<LONG>(row->values, row->values + row->count);
}

// The plain row count and the set of ids must both be 274, which rules out a setting listed twice.
// The set of value lists shrinks to 51 because settings of one group repeat the same values.
TEST(ItemValueLists, HoldEveryEnumeratedSettingOnceInFiftyOneGroups) {
    const ItemValueList* rows = GetItemValueLists();
    std::set<WORD> ids;
    std::set<std::vector<LONG>> groups;
    int n = 0;
    for (; rows[n].settingId != 0; ++n) {
        ids.insert(static_cast<WORD>(rows[n].settingId));
        groups.insert(ValuesOf(&rows[n]));
        // Every row's id names a setting of the catalogue.
        bool known = false;
        // The id is cut to 16 bits before it is widened, so it is compared in the same form in
        // which it went into the set above.
        for (int i = 0; i < kFieldCatalogue.count && !known; ++i) known = kFieldCatalogue.rows[i].id == ULONGLONG(WORD(rows[n].settingId));
        EXPECT_TRUE(known) << rows[n].settingId;
    }
    // The loop leaves n at the end row, so n is the number of real rows and rows[n] below is the
    // terminator, which must carry no values.
    EXPECT_EQ(n, 274);
    EXPECT_EQ(ids.size(), 274u);
    EXPECT_EQ(groups.size(), 51u);
    EXPECT_EQ(rows[n].count, 0u);
    EXPECT_EQ(rows[n].values, nullptr);
}

// Checks the length and the two ends of each list. A value added, dropped or moved at an end shows
// up here, but a change in the middle that keeps the length does not.
TEST(ItemValueLists, GroupsHaveTheirCountsAndBounds) {
    struct {
        std::u16string name;
        DWORD count;
        LONG first, last;
    } cases[] = {
        {u"dmPaperSize", 68, 256, 574},
        {u"qdmDstResolutionH", 7, 150, 2400},
        {u"wdmDspUnit", 2, 0, 1},
        {u"qdmOutPaperSize", 202, 1, 1028},
        {u"wdmCustomMedia16Quot", 78, 1, 1040},
        {u"qdmNUPType", 43, 0, 32772},
        {u"wdmFreeSize10Tray", 50, 1, 300},
        {u"qdmLanguageID", 21, 0, 21},
        {u"wdmFreeSizeOrient3", 2, 1, 2},
        {u"qdmPfectBindFinSize", 198, 1, 1024},
        {u"qdmTray32PaperExt3", 198, 0, 1024},
        {u"qdmTray24Media", 79, 0, 1040},
        {u"wdmDitherTypeImage", 13, 257, 515},
        {u"wdmBuiltInFunc", 2066, 1, 11995},
    };
    for (const auto& c : cases) {
        const ItemValueList* row = FindItemValueList(IdOf(c.name));
        // The row is dereferenced next, so a missing one has to end the test here; the remaining
        // cases then don't run.
        ASSERT_NE(row, nullptr) << std::string(c.name.begin(), c.name.end());
        EXPECT_EQ(row->count, c.count) << std::string(c.name.begin(), c.name.end());
        EXPECT_EQ(row->values[0], c.first);
        EXPECT_EQ(row->values[row->count - 1], c.last);
    }
    // Settings of one group carry equal values in arrays of their own.
    const ItemValueList* h = FindItemValueList(IdOf(u"qdmDstResolutionH"));
    const ItemValueList* w = FindItemValueList(IdOf(u"qdmDstResolutionW"));
    EXPECT_EQ(ValuesOf(h), ValuesOf(w));
    EXPECT_NE(h->values, w->values);
}

// Membership goes by the listed values, not by a range: 41 lies between the first and last value
// of qdmNUPType, 0 and 32772, and is still refused, while 32770 is accepted.
TEST(ItemValueLists, AnswerWhetherAValueIsInASettingsDomain) {
    EXPECT_EQ(IsValueInFieldDomain(IdOf(u"dmPrintQuality"), 1200), 1);
    EXPECT_EQ(IsValueInFieldDomain(IdOf(u"dmPrintQuality"), 1201), 0);
    EXPECT_EQ(IsValueInFieldDomain(IdOf(u"qdmNUPType"), 32770), 1);
    EXPECT_EQ(IsValueInFieldDomain(IdOf(u"qdmNUPType"), 41), 0);
    // A setting without a row has an empty domain.
    EXPECT_EQ(FindItemValueList(IdOf(u"qdmPresetNo")), nullptr);
    for (LONG v : {0, 1, 37}) EXPECT_EQ(IsValueInFieldDomain(IdOf(u"qdmPresetNo"), v), 0);
    // Id 0 is also the settingId of the end row, so the search must stop there without taking it
    // for a match.
    EXPECT_EQ(FindItemValueList(0), nullptr);
    EXPECT_EQ(IsValueInValueList(nullptr, 0), 0);
}

// The reported count of 14 includes the end row, while the lookup by index answers for 0 to 12
// only. A caller that loops up to the count gets null at index 13 and must expect it.
TEST(FixedValueLists, ReportFourteenRowsAndAnswerThirteenLists) {
    DWORD count = 0;
    const ItemValueList* lists = GetFixedValueLists(&count);
    EXPECT_EQ(count, 14u);
    EXPECT_EQ(lists[13].settingId, 0);
    EXPECT_EQ(lists[13].count, 0u);
    // These lists are picked by index and belong to no single setting, so each holds -1 where the
    // tables above hold a setting id. That also keeps them apart from the end row's 0.
    for (int i = 0; i < 13; ++i) EXPECT_EQ(lists[i].settingId, -1) << i;

    EXPECT_EQ(ValuesOf(GetFixedValueList(12)), std::vector<LONG>{20});
    EXPECT_EQ(ValuesOf(GetFixedValueList(0)), (std::vector<LONG>{1, 17, 20}));
    EXPECT_EQ(GetFixedValueList(13), nullptr);
    EXPECT_EQ(GetFixedValueList(-1), nullptr);
    EXPECT_EQ(GetFixedValueList(7)->count, 128u);
    EXPECT_EQ(GetFixedValueList(8)->count, 64u);
    EXPECT_EQ(IsValueInFixedList(2, 10004), 1);
    EXPECT_EQ(IsValueInFixedList(5, 10355), 1);
    EXPECT_EQ(IsValueInFixedList(5, 10012), 0);
    // 20 is the only value of list 12, so reading one row too early would answer 1 here. Index 13
    // has no list, and that counts as "not in the list".
    EXPECT_EQ(IsValueInFixedList(13, 20), 0);
}

TEST(CustomSizeLimits, HoldTwelveRowsInTrayOrderWithLandscapeFirst) {
    const CustomSizeLimit* rows = GetCustomSizeLimitTable();
    // Each tray owns two neighbouring rows, so i / 2 picks the tray and i % 2 the orientation. Row
    // 5 gives trays[2] = 263 with orientation key 1, portrait; row 4 is the same tray with key 2,
    // landscape.
    const SHORT trays[] = {3, 2, 263, 256, 261, 262};
    for (int i = 0; i < 12; ++i) {
        EXPECT_EQ(rows[i].platform, 3) << i;
        EXPECT_EQ(rows[i].trayKey, trays[i / 2]) << i;
        EXPECT_EQ(rows[i].orientationKey, i % 2 == 0 ? 2 : 1) << i;
    }
    // Tray key 0 ends the table right after the twelve rows.
    EXPECT_EQ(rows[12].trayKey, 0);
    // Portrait limits differ between the main trays and the large trays.
    EXPECT_EQ(rows[1].metricLengthMax, 21637);
    // The metric maximum is one above the inch maximum here, 21637 against 21636, and again in row
    // 5, 23041 against 23040. Keep the columns apart when editing; the values are too close for a
    // swap to be noticed by eye.
    EXPECT_EQ(rows[1].inchLengthMax, 21636);
    EXPECT_EQ(rows[1].metricWidthMin, 6600);
    EXPECT_EQ(rows[5].metricLengthMax, 23041);
    EXPECT_EQ(rows[5].inchLengthMax, 23040);
    EXPECT_EQ(rows[5].inchWidthMin, 4724);
    EXPECT_EQ(rows[4].inchWidthMax, 15600);
}

// Each of these tables has its own end mark: option id 0, a null table pointer and key 0. A reader
// that tests the mark first therefore does nothing with them.
TEST(ModelTables, ListsEmptyInThisConfigurationHaveOnlyTheirEndRows) {
    EXPECT_EQ(GetCustomSizeTrayOptions()[0].optionId, 0);
    EXPECT_EQ(GetModelSizeLimitList()[0].table, nullptr);
    EXPECT_EQ(GetStandardPaperKeyList()[0], 0);
}

TEST(OptionCodeItems, NameTheInstalledOptionOfADeviceCodeWithTheFirstRowWinning) {
    const DeviceCodeRow* table = GetOptionCodeItemTable(0);
    EXPECT_EQ(CountRows(table), 21);
    struct {
        DWORD code;
        std::u16string setting;
    } cases[] = {
        {118, u"qdmOutputOption2TypeFinMF"},  {21, u"qdmOutputOption2TypeFin100"},
        {132, u"qdmOutputOption2TypeFIN3NA"}, {133, u"qdmOutputOption2TypeFIN3EU"},
        {134, u"qdmOutputOption2TypeFIN3NE"}, {112, u"qdmSourceOptionType31"},
        {146, u"qdmOutputOptionTypePunch"},   {1, u"qdmSourceOptionTypeDuplex"},
    };
    for (const auto& c : cases) EXPECT_EQ(LookupDeviceCode(table, nullptr, c.code), IdOf(c.setting)) << c.code;
    // An unknown code answers 0. No real row can have that target, since target 0 ends a map, so
    // callers can tell a miss from a hit.
    EXPECT_EQ(LookupDeviceCode(table, nullptr, 999), 0u);
    // The FIN1 rows stay in the table behind the FIN3 rows of the same codes.
    EXPECT_EQ(table[8].target, IdOf(u"qdmOutputOption2TypeFIN1NA"));
    EXPECT_EQ(table[8].code, 132u);
    // Index 20 is the last of the 21 rows, so this also pins where the table ends.
    EXPECT_EQ(table[20].target, IdOf(u"qdmSourceOptionTypeDuplex"));
}

// This list is separate from the item table. Code 146 names qdmOutputOptionTypePunch there and is
// still not listed here, so a new punch code may need an entry in both places.
TEST(OptionCodeItems, PunchUnitCodesAreListed) {
    for (LONG code : {132, 133, 134, 142, 137, 138, 12, 145}) EXPECT_EQ(IsListedDeviceOptionCode(code), 1) << code;
    for (LONG code : {0, 146, 118, 21, 135}) EXPECT_EQ(IsListedDeviceOptionCode(code), 0) << code;
}

// The same device tray code is looked up in a different map for each kind of setting. Code 3, for
// instance, leads to qdmTrayField0 in the field map and to bin 1 in the bin map.
TEST(TrayCodeMaps, MapDeviceTrayCodesToTraySettingsAndBins) {
    EXPECT_EQ(CountRows(GetTrayFieldCodeMap()), 9);
    EXPECT_EQ(CountRows(GetTrayOrientCodeMap()), 9);
    EXPECT_EQ(CountRows(GetTrayPaperCodeMap()), 9);
    EXPECT_EQ(CountRows(GetTrayMediaCodeMap()), 9);
    EXPECT_EQ(CountRows(GetTrayLockCodeMap()), 9);
    EXPECT_EQ(CountRows(GetTrayBinCodeMap()), 14);
    EXPECT_EQ(LookupDeviceCode(GetTrayFieldCodeMap(), GetTrayFieldFallbackMap(), 3), IdOf(u"qdmTrayField0"));
    EXPECT_EQ(LookupDeviceCode(GetTrayOrientCodeMap(), nullptr, 9), IdOf(u"qdmTrayOrient6"));
    EXPECT_EQ(LookupDeviceCode(GetTrayPaperCodeMap(), nullptr, 101), IdOf(u"qdmTray31PaperExt2"));
    EXPECT_EQ(LookupDeviceCode(GetTrayMediaCodeMap(), nullptr, 102), IdOf(u"qdmTray32MediaExt3"));
    // The numbers in the setting names don't run in step between the maps: code 102 gives
    // qdmTray32MediaExt3 above but qdmTrayLock31 here. One name can't be derived from another.
    EXPECT_EQ(LookupDeviceCode(GetTrayLockCodeMap(), nullptr, 102), IdOf(u"qdmTrayLock31"));
    // Bin code 7 is listed twice; its first row (tray 5) wins.
    EXPECT_EQ(LookupDeviceCode(GetTrayBinCodeMap(), nullptr, 7), 261u);
    EXPECT_EQ(LookupDeviceCode(GetTrayBinCodeMap(), nullptr, 3), 1u);
    EXPECT_EQ(LookupDeviceCode(GetTrayBinCodeMap(), nullptr, 4), 3u);
    EXPECT_EQ(LookupDeviceCode(GetTrayBinCodeMap(), nullptr, 2), 4u);
    EXPECT_EQ(LookupDeviceCode(GetTrayBinCodeMap(), nullptr, 101), 300u);
    EXPECT_EQ(LookupDeviceCode(GetTrayBinCodeMap(), nullptr, 10), 0u);
}

TEST(TrayCodeMaps, FallbackIsReadOnlyWhenTheMainMapIsEmpty) {
    for (const DeviceCodeRow* fallback : {GetTrayFieldFallbackMap(), GetTrayOrientFallbackMap(), GetTrayPaperFallbackMap(),
                                          GetTrayMediaFallbackMap(), GetTrayLockFallbackMap(), GetTrayBinFallbackMap()}) {
        EXPECT_EQ(CountRows(fallback), 16);
    }
    // A map whose first row is already the end row counts as empty, and only then does the lookup
    // turn to the fallback. With no fallback either, the answer is 0.
    const DeviceCodeRow empty[] = {{0, 0}};
    EXPECT_EQ(LookupDeviceCode(empty, GetTrayBinFallbackMap(), 103), 298u);
    EXPECT_EQ(LookupDeviceCode(empty, GetTrayFieldFallbackMap(), 3), IdOf(u"qdmTrayField0"));
    EXPECT_EQ(LookupDeviceCode(empty, nullptr, 3), 0u);
    // A filled map never consults its fallback, even for codes only the fallback has.
    EXPECT_EQ(LookupDeviceCode(GetTrayFieldCodeMap(), GetTrayFieldFallbackMap(), 103), 0u);
}

// Target 0 means both "end of map" and "not found", so a device code that stands for no paper or
// no media needs a non-zero placeholder as its target. Code 0 is thus a hit, while media code 116,
// past the last one checked, is a miss.
TEST(DeviceCodeMaps, MapDevicePaperAndMediaCodes) {
    EXPECT_EQ(CountRows(GetDevicePaperCodeMap()), 79);
    EXPECT_EQ(CountRows(GetDevicePaperCodeMapRotated()), 40);
    EXPECT_EQ(CountRows(GetDeviceMediaCodeMap()), 65);
    struct {
        const DeviceCodeRow* map;
        DWORD code, target;
    } cases[] = {
        {GetDevicePaperCodeMap(), 0, kDeviceCodeNone},     // no paper: the placeholder callers turn into 0
        {GetDevicePaperCodeMap(), 1, kDeviceCodeNoneAlt},
        {GetDevicePaperCodeMap(), 9, 9},                   // A4
        {GetDevicePaperCodeMap(), 133, 563},
        {GetDevicePaperCodeMap(), 22, 0},                  // only the other feed direction knows it
        {GetDevicePaperCodeMapRotated(), 22, 1},
        {GetDevicePaperCodeMapRotated(), 132, 571},
        {GetDeviceMediaCodeMap(), 0, kDeviceCodeNone},
        {GetDeviceMediaCodeMap(), 6, 257},                 // the first of its two rows
        {GetDeviceMediaCodeMap(), 4, 263},
        {GetDeviceMediaCodeMap(), 47, 387},
        {GetDeviceMediaCodeMap(), 100, 1025},
        {GetDeviceMediaCodeMap(), 115, 1040},
        {GetDeviceMediaCodeMap(), 116, 0},
    };
    // No fallback is passed, so each answer comes from the map under test alone.
    for (const auto& c : cases) EXPECT_EQ(LookupDeviceCode(c.map, nullptr, c.code), c.target) << c.code;
}

// Slot n sits at index n - 1 and its option ids run without a gap: slot 1 has 13708 and slot 16
// has 13723.
TEST(CustomMediaSlots, NameEachSlotsOptionAndSettings) {
    const CustomMediaSlot* slots = GetCustomMediaSlotTable();
    for (int n = 1; n <= 16; ++n) {
        const CustomMediaSlot& s = slots[n - 1];
        // std::to_string yields narrow characters. Copying the digits one by one gives the UTF-16
        // text that the setting names are built from, such as u"16".
        const std::u16string k = [n] {
            std::string d = std::to_string(n);
            return std::u16string(d.begin(), d.end());
        }();
        EXPECT_EQ(s.slot, n);
        EXPECT_EQ(s.optionId, 13707 + n);
        EXPECT_EQ(s.quotId, IdOf(u"wdmCustomMedia" + k + u"Quot"));
        EXPECT_EQ(s.nameId, IdOf(u"wdmCustomMedia" + k + u"Name"));
        // This name has no "Custom" in it, unlike the two above: slot 3 pairs wdmCustomMedia3Name
        // with wdmMedia3NameCharSet.
        EXPECT_EQ(s.charSetId, IdOf(u"wdmMedia" + k + u"NameCharSet"));
    }
    EXPECT_EQ(slots[16].slot, 0);
    EXPECT_EQ(slots[16].optionId, 0);
}

// 0x100 has a low byte of 0, so it must give the same text as type 0 although the whole value
// differs.
TEST(ModelCodeText, FollowsTheLowByteOfTheDriverType) {
    EXPECT_STREQ(GetModelCodeText(1), "a203150007d02860");
    EXPECT_STREQ(GetModelCodeText(0), "a202150007d02860");
    EXPECT_STREQ(GetModelCodeText(0x100), "a202150007d02860");
}

}  // namespace

// The fix-ups write settings of a printer's context.
#include "core/settings/field_access.h"
#include "tests/support/context_fixture.h"

namespace {

// Settings are addressed by name through IdOf, so a misspelt name fails the test instead of
// quietly touching another setting.
class ModelTableFixups : public OpenContextTest {
protected:
    ULONGLONG Get(const std::u16string& name) { return GetFieldValue(ctx_, IdOf(name)); }
    void Set(const std::u16string& name, ULONGLONG v) { SetFieldValue(ctx_, IdOf(name), v); }
};

const std::u16string kVariants[] = {u"FIN1NA", u"FIN1EU", u"FIN1NE", u"FIN1NoPunch",
                                    u"FIN3NA", u"FIN3EU", u"FIN3NE", u"FIN3NoPunch"};
std::u16string Option2(const std::u16string& v) { return u"qdmOutputOption2Type" + v; }

// FinMF must end in the FIN1 family and Fin100 in the FIN3 family, with the punch code choosing
// the member. Each case clears the three other members of that family and the same member of the
// other family, and leaves the rest as they were.
TEST_F(ModelTableFixups, PunchCodeSettlesTheVariantOfTheInstalledFinisher) {
    struct {
        const char16_t* finisher;
        LONG code;
        const char16_t* set;
        std::vector<std::u16string> cleared;
    } cases[] = {
        {u"FinMF", 0, u"FIN1NoPunch", {u"FIN1NA", u"FIN1EU", u"FIN1NE", u"FIN3NoPunch"}},
        {u"FinMF", 132, u"FIN1NA", {u"FIN1EU", u"FIN1NE", u"FIN1NoPunch", u"FIN3NA"}},
        {u"FinMF", 133, u"FIN1EU", {u"FIN1NA", u"FIN1NE", u"FIN1NoPunch", u"FIN3EU"}},
        {u"FinMF", 134, u"FIN1NE", {u"FIN1NA", u"FIN1EU", u"FIN1NoPunch", u"FIN3NE"}},
        {u"Fin100", 0, u"FIN3NoPunch", {u"FIN3NA", u"FIN3EU", u"FIN3NE", u"FIN1NoPunch"}},
        {u"Fin100", 132, u"FIN3NA", {u"FIN3EU", u"FIN3NE", u"FIN3NoPunch", u"FIN1NA"}},
        {u"Fin100", 133, u"FIN3EU", {u"FIN3NA", u"FIN3NE", u"FIN3NoPunch", u"FIN1EU"}},
        {u"Fin100", 134, u"FIN3NE", {u"FIN3NA", u"FIN3EU", u"FIN3NoPunch", u"FIN1NE"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.finisher, c.finisher + std::char_traits<char16_t>::length(c.finisher)) + " " +
                     std::to_string(c.code));
        Set(u"qdmDriverType", 1);
        // Starts the expected variant at 0 and all others at 1, the opposite of the wanted result,
        // so that both the setting and the clearing have to be real writes.
        for (const auto& v : kVariants) Set(Option2(v), v == c.set ? 0 : 1);
        Set(Option2(u"FinMF"), std::u16string(c.finisher) == u"FinMF");
        Set(Option2(u"Fin100"), std::u16string(c.finisher) == u"Fin100");
        ApplyFinisherPunchOption(c.code, ctx_);
        for (const auto& v : kVariants) {
            // For FinMF with code 132, four variants must drop to 0. FIN1NA must rise to 1, and
            // FIN3EU, FIN3NE and FIN3NoPunch must keep the 1 they started with.
            const bool cleared = std::find(c.cleared.begin(), c.cleared.end(), v) != c.cleared.end();
            EXPECT_EQ(Get(Option2(v)), cleared ? 0u : 1u) << std::string(v.begin(), v.end());
        }
        // The chosen variant takes the place of the general finisher setting, so neither of the
        // two may stay on.
        EXPECT_EQ(Get(Option2(u"FinMF")), 0u);
        EXPECT_EQ(Get(Option2(u"Fin100")), 0u);
    }
}

TEST_F(ModelTableFixups, DeviceReportOfFinMFWithAnEuropeanPunch) {
    // The report {118, 133}: 118 names FinMF, 133 the FIN3EU row, which the fix-up moves.
    Set(u"qdmDriverType", 1);
    DWORD state = 0;
    LONG punch = 0;
    for (DWORD code : {118u, 133u}) {
        SetFieldValue(ctx_, static_cast<WORD>(LookupDeviceCode(GetOptionCodeItemTable(0), nullptr, code)), 1);
        // Code 118 isn't a listed punch unit, so punch stays 0 until 133 arrives.
        if (IsListedDeviceOptionCode(static_cast<LONG>(code))) punch = static_cast<LONG>(code);
        ApplyOneStepOptionCode(static_cast<WORD>(LookupDeviceCode(GetOptionCodeItemTable(0), nullptr, code)), code, &state, ctx_);
    }
    // The fix-up has to wait until the whole report is read. Run after 118 alone it would see
    // punch code 0, choose FIN1NoPunch and clear FinMF before 133 was known.
    ApplyFinisherPunchOption(punch, ctx_);
    EXPECT_EQ(Get(Option2(u"FIN1EU")), 1u);
    EXPECT_EQ(Get(Option2(u"FIN3EU")), 0u);
    EXPECT_EQ(Get(Option2(u"FinMF")), 0u);
    // Neither code resolves to the one-step setting, so the state carried through the loop must be
    // unchanged.
    EXPECT_EQ(state, 0u);
}

TEST_F(ModelTableFixups, PunchFixupLeavesOtherDriverTypesAndUnknownCodesAlone) {
    Set(u"qdmDriverType", 0);
    Set(Option2(u"FinMF"), 1);
    ApplyFinisherPunchOption(0, ctx_);
    EXPECT_EQ(Get(Option2(u"FinMF")), 1u);
    EXPECT_EQ(Get(Option2(u"FIN1NoPunch")), 0u);

    Set(u"qdmDriverType", 1);
    Set(Option2(u"FIN1NA"), 1);
    ApplyFinisherPunchOption(145, ctx_);  // a punch unit without a finisher rule
    EXPECT_EQ(Get(Option2(u"FIN1NA")), 1u);
    EXPECT_EQ(Get(Option2(u"FIN1NoPunch")), 0u);
    // FinMF was still 1 from the first half of the test. A code without a rule keeps the variants
    // as they are, but the general finisher setting is cleared all the same.
    EXPECT_EQ(Get(Option2(u"FinMF")), 0u);
}

TEST_F(ModelTableFixups, OneStepOptionEndsAtTwoWhicheverCodeComesFirst) {
    const WORD oneStep = IdOf(u"qdmSourceOptionType1Step");
    struct {
        std::vector<DWORD> codes;
        ULONGLONG num;
        DWORD state;
    } cases[] = {{{105, 106}, 2, 2}, {{106, 105}, 2, 2}, {{30}, 1, 1}, {{105, 30}, 1, 1}, {{107}, 0, 0}};
    for (const auto& c : cases) {
        Set(u"qdm1StepOptionNum", 0);
        // The state links the calls of one report, so it lives outside the code loop and starts at
        // 0 for each case. With it, 105 and 106 end at 2 in either order, while 105 followed by 30
        // ends at 1.
        DWORD state = 0;
        for (DWORD code : c.codes) ApplyOneStepOptionCode(oneStep, code, &state, ctx_);
        EXPECT_EQ(Get(u"qdm1StepOptionNum"), c.num) << c.codes[0];
        EXPECT_EQ(state, c.state) << c.codes[0];
    }
    // Only the one-step setting follows the rule.
    Set(u"qdm1StepOptionNum", 0);
    DWORD state = 0;
    ApplyOneStepOptionCode(IdOf(u"qdmSourceOptionTypeDuplex"), 106, &state, ctx_);
    EXPECT_EQ(Get(u"qdm1StepOptionNum"), 0u);
    EXPECT_EQ(state, 0u);
}

TEST_F(ModelTableFixups, ModelCodeTextIsStoredIntoOther) {
    Set(u"qdmDriverType", 1);
    StoreModelCodeText(ctx_);
    // The value of qdmOther is the address of the text, so the number is turned back into a
    // pointer before the comparison.
    EXPECT_STREQ(reinterpret_cast<const char*>(Get(u"qdmOther")), "a203150007d02860");
    Set(u"qdmDriverType", 0);
    StoreModelCodeText(ctx_);
    EXPECT_STREQ(reinterpret_cast<const char*>(Get(u"qdmOther")), "a202150007d02860");
    // Without memory for the copy the setting keeps its text.
    Set(u"qdmDriverType", 1);
    // Type 1 is set before the failure is armed, so that the failing allocation is the one for the
    // copy. Passing 0 afterwards switches the failure off again for the rest of the run.
    QvexFailNthAllocation(1);
    StoreModelCodeText(ctx_);
    QvexFailNthAllocation(0);
    EXPECT_STREQ(reinterpret_cast<const char*>(Get(u"qdmOther")), "a202150007d02860");
}

TEST_F(ModelTableFixups, StandardPaperListIsEmptyForEveryKey) {
    // Key 0 is included because it equals the list's end mark and must still not count as an
    // entry.
    for (LONG key : {0, 1, 9, 1027}) EXPECT_EQ(IsKeyInStandardPaperList(ctx_, key), 0) << key;
}

}  // namespace
