// The values a command-base keyword can take, with and without the filter that keeps
// only those that leave the rest of the base intact, and the option, value and
// watermark queries of a handle.

#include <algorithm>
#include <cstring>

#include "core/options/option_engine.h"
#include "core/settings/settings_record.h"
#include "core/store/user_lists.h"
#include "exclude/exc/command_values.h"
#include "exclude/exc/exc_handles.h"
#include "exclude/exc/option_queries.h"
#include "tests/exclude/exc/command_base_fixture.h"

namespace {

using ListCall = int (*)(ExcHandleValue, const char*, int, char*, int*);

// A multi-string as its texts; `answer` gets the call's result.
std::vector<std::string> Texts(const std::vector<char>& list) {
    std::vector<std::string> texts;
    // Each step skips the text just added and its terminating zero, so "A4" advances by 3. The
    // walk ends at an empty text or at the end of the bytes, which also covers an empty vector.
    for (size_t at = 0; at < list.size() && list[at] != 0; at += texts.back().size() + 1)
        texts.emplace_back(&list[at]);
    return texts;
}

// Both numbers start at -9, which the tests never expect, so an output the call left unwritten is
// noticed. The texts stay empty when the size query has nothing to fetch.
struct Listing {
    int answer = -9;
    int needed = -9;
    std::vector<std::string> texts;
};

// Asks for the size first and fetches the list only when that answers 1. Any other answer is
// returned as it is: 0 for nothing to list, negative for an error. After a fetch, `answer` is the
// result of the second call.
Listing ListValues(ExcHandleValue handle, const char* keyword, int filter) {
    Listing out;
    out.answer = ExcGetCommandValue(handle, keyword, filter, 0, nullptr, &out.needed);
    if (out.answer != 1) return out;
    std::vector<char> list(static_cast<size_t>(out.needed));
    out.answer = ExcGetCommandValue(handle, keyword, filter, out.needed, list.data(), &out.needed);
    // A multi-string ends with an empty text.
    EXPECT_EQ(list.back(), 0);
    // This zero ends the last text and the one after it closes the list, so a listing of "A4"
    // alone would be four bytes: A, 4, 0, 0.
    EXPECT_EQ(list[list.size() - 2], 0);
    out.texts = Texts(list);
    return out;
}

// Does the same two steps as ListValues for the calls without a filter argument. The size these
// report may cover a single text with no closing empty one, as the 3 bytes of "A4" do, so the
// vector gets one spare zero byte for Texts to stop at.
Listing Query(ListCall call, ExcHandleValue handle, const char* keyword) {
    Listing out;
    out.answer = call(handle, keyword, 0, nullptr, &out.needed);
    if (out.answer != 1) return out;
    std::vector<char> list(static_cast<size_t>(out.needed) + 1);
    out.answer = call(handle, keyword, out.needed, list.data(), &out.needed);
    out.texts = Texts(list);
    return out;
}

using Strings = std::vector<std::string>;

// Adds to the command-base fixture a way to open a handle that already has a base, which filtered
// listings need before they list anything.
class CommandValues : public CommandBase {
protected:
    // Puts the extra lines after the required ones. A failed open or a refused base is recorded as
    // a test failure but the handle is still returned, so callers check it for null. Open has
    // already noted the handle for TearDown to free.
    ExcHandleValue OpenWithBase(const std::string& extra, LineoModel model = LineoModel::Lineo520) {
        ExcHandleValue handle = Open(model);
        int size = 0;
        EXPECT_GE(ExcSetCommandBase(handle, (std::string(kRequired) + extra).c_str(), &size), 0);
        return handle;
    }
};

TEST_F(CommandValues, WithoutABaseOnlyTheUnfilteredListingAnswers) {
    ExcHandleValue handle = Open();
    ASSERT_NE(handle, nullptr);
    const OptionKeywordTable* table = GetOptionKeywordTable(nullptr);
    for (LONG i = 0; i < table->count; ++i) {
        const char* keyword = table->rows[i].keyword;
        // The table also has rows for other interfaces, which are not command-base keywords, so
        // only rows with the command bit are asked about.
        if ((table->rows[i].interfaceMask & kInterfaceCommand) == 0) continue;
        const Listing filtered = ListValues(handle, keyword, 1);
        // A missing base is not an error for the filtered listing: it answers 0 with size 0.
        EXPECT_EQ(filtered.answer, 0) << keyword;
        EXPECT_EQ(filtered.needed, 0) << keyword;
    }
    // Compared as whole lists, so the order of the values counts as well as their presence.
    EXPECT_EQ(ListValues(handle, "COLLATE", 0).texts, (Strings{"SORT", "ROTATEALL", "SHIFT", "OFF"}));
    EXPECT_EQ(ListValues(handle, "FORCEFEED", 0).texts, (Strings{"SEF", "LEF", "ALL"}));
    EXPECT_EQ(ListValues(handle, "NOSUCHKEY", 0).needed, 0);
    int needed = -1;
    EXPECT_EQ(ExcGetCommandValue(nullptr, "COLLATE", 0, 0, nullptr, &needed), -1);
}

TEST_F(CommandValues, HiddenRowsAreNeverListed) {
    ExcHandleValue handle = OpenWithBase(Line("OUTBIN", "STACK"));
    ASSERT_NE(handle, nullptr);
    for (int filter : {0, 1}) {
        const Strings texts = ListValues(handle, "OUTBIN", filter).texts;
        // The second code of a value name never shows as a value of its own.
        EXPECT_LE(std::count(texts.begin(), texts.end(), "FINISHERPROOF"), 1) << filter;
        const OptionKeyword* row = FindOptionKeyword(FindExcHandle(handle)->ctx, "OUTBIN", kInterfaceCommand);
        const OptionValue* values = nullptr;
        const int count = GetOptionValueRows(row, &values);
        int visible = 0;
        // Rows carrying the alias flag are second codes for a name. Counting the others gives an
        // upper bound only, because a listing may leave out further values.
        for (int i = 0; i < count; ++i) visible += (values[i].flags & kValueAlias) == 0 ? 1 : 0;
        EXPECT_LE(static_cast<int>(texts.size()), visible) << filter;
    }
}

TEST_F(CommandValues, TheForcedFeedFollowsTheFinishingEdge) {
    ExcHandleValue plain = OpenWithBase("");
    ASSERT_NE(plain, nullptr);
    // Without a finishing line in the base, no forced feed value passes the filter, although the
    // unfiltered listing has three.
    EXPECT_EQ(ListValues(plain, "FORCEFEED", 1).needed, 0);
    // The same printer's base with a staple line.
    int size = 0;
    // Setting a base again on the same handle replaces the earlier one, so the two listings differ
    // only by the staple line.
    ASSERT_GE(ExcSetCommandBase(plain, (std::string(kRequired) + Line("STAPLE", "OFF")).c_str(), &size), 0);
    ExcHandleValue stapled = plain;
    const Listing one = ListValues(stapled, "FORCEFEED", 1);
    // Just one value may remain, but the test leaves open which of the three it is.
    ASSERT_EQ(one.texts.size(), 1u);
    EXPECT_TRUE(one.texts[0] == "SEF" || one.texts[0] == "LEF" || one.texts[0] == "ALL") << one.texts[0];
}

TEST_F(CommandValues, ANumericKeywordListsItsRange) {
    ExcHandleValue handle = OpenWithBase(Line("SCALETYPE", "OFF") + Line("PAPERSCALEH", "100"));
    ASSERT_NE(handle, nullptr);
    const Listing range = ListValues(handle, "PAPERSCALEH", 0);
    // A numeric keyword answers with three texts describing its range in place of a list of every
    // value from 25 to 400.
    EXPECT_EQ(range.texts, (Strings{"25", "400", "1"}));
    // Six characters, three terminating zeros and one closing zero make 10 bytes.
    EXPECT_EQ(range.needed, static_cast<int>(std::strlen("25") + std::strlen("400") + std::strlen("1") + 3 + 1));
    // The scale only applies while scaling is on.
    ASSERT_NE(GetFieldValue(FindExcHandle(handle)->ctx, kId_qdmScaleType), 1u);
    const Listing filtered = ListValues(handle, "PAPERSCALEH", 1);
    EXPECT_EQ(filtered.answer, 0);
    EXPECT_EQ(filtered.needed, 0);
}

TEST_F(CommandValues, AFilteredListingLeavesTheHandleAsItWas) {
    ExcHandleValue handle = OpenWithBase(Line("DUPLEX", "OFF") + Line("COLLATE", "OFF") + Line("STAPLE", "OFF"));
    ASSERT_NE(handle, nullptr);
    ExcHandle* record = FindExcHandle(handle);
    // Copies are taken because the record's pointers lead to the live arrays, which the listings
    // could alter. The extra slot is there because items are indexed by id.
    const std::vector<BYTE> isSet(record->itemSet, record->itemSet + kCommandItemCount + 1);
    const std::vector<DWORD> values(record->itemValues, record->itemValues + kCommandItemCount + 1);
    const BYTE* settings = GetSettingsBuffer(record->ctx);
    const std::vector<BYTE> before(settings, settings + GetDevmodeTotalSize());
    const std::string base = Base(handle);
    for (const char* keyword : {"TRAY", "PAPER", "DUPLEX", "COLLATE", "STAPLE", "APLPAGESIZE", "FORCEFEED"}) {
        const Listing listing = ListValues(handle, keyword, 1);
        // Only TRAY and PAPER have a value known from kRequired to look for. The other keywords
        // need only answer without an error, and an empty listing is allowed.
        EXPECT_GE(listing.answer, 0) << keyword;
        // The values the base holds apply to it.
        const char* held = std::strcmp(keyword, "TRAY") == 0 ? "TRAY1" : std::strcmp(keyword, "PAPER") == 0 ? "A4" : nullptr;
        if (held != nullptr) {
            EXPECT_NE(std::find(listing.texts.begin(), listing.texts.end(), held), listing.texts.end()) << keyword;
        }
    }
    EXPECT_EQ(std::vector<BYTE>(record->itemSet, record->itemSet + kCommandItemCount + 1), isSet);
    EXPECT_EQ(std::vector<DWORD>(record->itemValues, record->itemValues + kCommandItemCount + 1), values);
    // The buffer is asked for again so that the comparison reads what the context holds now, even
    // if the buffer was replaced during the listings.
    const BYTE* after = GetSettingsBuffer(record->ctx);
    EXPECT_EQ(std::vector<BYTE>(after, after + GetDevmodeTotalSize()), before);
    EXPECT_EQ(Base(handle), base);
}

TEST_F(CommandValues, PrinterOptionsAreWhatTheInstalledHardwareOffers) {
    name_ = Install(LineoModel::Lineo520);
    // The options are stored before the handle is opened, so that its settings are read with the
    // finishers and punches already in place.
    for (WORD id : {kId_qdmOutputOption2TypeFIN3NA, kId_qdmOutputOption2TypeFIN3EU, kId_qdmOutputOption2TypeFIN3NE,
                    kId_qdmOutputOption2TypeFIN1NA, kId_qdmOutputOption2TypeFIN1EU, kId_qdmOutputOption2TypeFIN1NE,
                    kId_qdmOutputOptionTypePunch, kId_qdmOutputOption3TypePunch3})
        Store(id, 1);
    ExcHandleValue handle = ExcGetExclusive(name_.c_str());
    ASSERT_NE(handle, nullptr);
    open_.push_back(handle);
    const Listing punch = Query(ExcGetPrinterOption, handle, "PUNCH");
    EXPECT_EQ(punch.answer, 0);
    // Checks that nothing outside the four words appears. It does not require each of them, nor
    // even one, to be offered.
    for (const std::string& text : punch.texts)
        EXPECT_TRUE(text == "TOP" || text == "RIGHT" || text == "LEFT" || text == "OFF") << text;
    // COPIES is a command-base keyword only.
    const Listing copies = Query(ExcGetPrinterOption, handle, "COPIES");
    EXPECT_EQ(copies.answer, 0);
    EXPECT_EQ(copies.needed, 0);
    int needed = -1;
    EXPECT_EQ(ExcGetPrinterOption(nullptr, "PUNCH", 0, nullptr, &needed), -1);
}

TEST_F(CommandValues, AModelWithoutFinishersOffersNoStaple) {
    ExcHandleValue handle = Open(LineoModel::Lineo410);
    ASSERT_NE(handle, nullptr);
    // No base is set here, as printer options are answered without one. A model lacking the
    // hardware gives an empty result, not an error.
    const Listing staple = Query(ExcGetPrinterOption, handle, "STAPLE");
    EXPECT_EQ(staple.answer, 0);
    EXPECT_EQ(staple.needed, 0);
}

TEST_F(CommandValues, PrinterValuesReadTheCurrentSettings) {
    name_ = Install(LineoModel::Lineo520);
    Store(kId_qdmTray1Paper, 9);  // A4
    ExcHandleValue handle = ExcGetExclusive(name_.c_str());
    ASSERT_NE(handle, nullptr);
    open_.push_back(handle);
    const Listing tray = Query(ExcGetPrinterValue, handle, "TRAYPAPER1");
    EXPECT_EQ(tray.answer, 0);
    EXPECT_EQ(tray.texts, Strings{"A4"});
    // Two characters and one zero: a single value carries no closing empty text, unlike the value
    // listings.
    EXPECT_EQ(tray.needed, 3);
    // Without user codes in use there is no user code to read.
    ASSERT_EQ(GetFieldValue(FindExcHandle(handle)->ctx, kId_qdmLogCodeUse), 0u);
    const Listing code = Query(ExcGetPrinterValue, handle, "USERCODE");
    EXPECT_EQ(code.answer, 0);
    EXPECT_EQ(code.needed, 0);
    char small[2];
    int needed = 0;
    // Two bytes cannot hold the three needed, so the answer is 1 and the full size is reported
    // again.
    EXPECT_EQ(ExcGetPrinterValue(handle, "TRAYPAPER1", sizeof small, small, &needed), 1);
    EXPECT_EQ(needed, 3);
    EXPECT_EQ(ExcGetPrinterValue(nullptr, "TRAYPAPER1", 0, nullptr, &needed), -1);
}

// The shipped printers have no third tray; its stored paper and media are the bypass
// tray's, kept there for settings written before, and are not read as a third tray's.
TEST_F(CommandValues, AThirdTrayThePrinterLacksHasNoValue) {
    name_ = Install(LineoModel::Lineo520);
    Store(kId_qdmTray3Paper, 11);  // A5
    Store(kId_qdmTray3Media, 1);
    ExcHandleValue handle = ExcGetExclusive(name_.c_str());
    ASSERT_NE(handle, nullptr);
    open_.push_back(handle);
    for (const char* keyword : {"TRAYPAPER3", "TRAYPAPERMEDIA3"}) {
        const Listing value = Query(ExcGetPrinterValue, handle, keyword);
        EXPECT_EQ(value.answer, 0) << keyword;
        EXPECT_EQ(value.needed, 0) << keyword;
    }
    // Tray 2 is the counter-check: the same query does answer for a tray the printer has, so the
    // empty results above belong to the third tray.
    const Listing tray2 = Query(ExcGetPrinterValue, handle, "TRAYPAPER2");
    EXPECT_EQ(tray2.answer, 0);
    EXPECT_EQ(tray2.texts.size(), 1u) << "tray 2 answers its paper";
}

TEST_F(CommandValues, StoredWatermarksListAsCommandLines) {
    ExcHandleValue handle = Open();
    ASSERT_NE(handle, nullptr);
    SettingsContext* ctx = FindExcHandle(handle)->ctx;
    // The stamps setup stored are deleted first: the list holds only those saved here.
    SetStampCount(ctx, 0);
    int needed = -1;
    EXPECT_EQ(ExcGetWaterMarkList(handle, 0, 0, nullptr, &needed), 0);
    EXPECT_EQ(needed, 0);
    // A text watermark without a page range, then an image watermark.
    SetFieldValue(ctx, kId_qdmWmKind, 1);
    SetFieldText(ctx, FindFieldDescriptor(ctx, kId_wdmWmChar), u"DRAFT");
    // A page value of 0 is what should come out as WMPAGE = OFF, with no start or end page lines.
    SetFieldValue(ctx, kId_wdmWmPage, 0);
    SaveStamp(ctx, 0);
    // Only the kind changes, so the second stamp is saved while the text DRAFT is still in the
    // work settings. The missing WMCHAR line in the image list below therefore shows that the kind
    // decides which lines are written.
    SetFieldValue(ctx, kId_qdmWmKind, 2);
    SaveStamp(ctx, 1);
    // Taken after both saves, so the snapshot holds the state the listing starts from.
    const BYTE* settings = GetSettingsBuffer(ctx);
    // The list leaves the settings as it found them, the watermark work settings too:
    // a later list, or the fill after a size query, reads the same.
    const std::vector<BYTE> before(settings, settings + GetSettingsBufferSize());

    ASSERT_EQ(ExcGetWaterMarkList(handle, 0, 0, nullptr, &needed), 1);
    std::vector<char> list(static_cast<size_t>(needed));
    ASSERT_EQ(ExcGetWaterMarkList(handle, 0, needed, list.data(), &needed), 0);
    const Strings blocks = Texts(list);
    // A watermark is one text of the list however many lines it has, since the lines within it are
    // parted by CR LF and not by a zero.
    ASSERT_EQ(blocks.size(), 1u);
    const std::string& lines = blocks[0];
    // Searching backwards from position 0 can match only at the very start, so WMCHAR must be the
    // first line.
    EXPECT_EQ(lines.rfind("@PJL SET WMCHAR = \"DRAFT\" \r\n", 0), 0u) << lines;
    EXPECT_NE(lines.find("@PJL SET WMPAGE = OFF \r\n"), std::string::npos) << lines;
    EXPECT_EQ(lines.find("WMSTARTPAGE"), std::string::npos) << lines;
    EXPECT_EQ(lines.find("WMENDPAGE"), std::string::npos) << lines;
    EXPECT_NE(lines.find("@PJL SET WMKORDER = PAPER \r\n"), std::string::npos) << lines;
    EXPECT_EQ(lines.find("WMIMAGE"), std::string::npos) << lines;
    EXPECT_EQ(std::vector<BYTE>(settings, settings + GetSettingsBufferSize()), before);

    // The second argument selects the kind: 0 lists text watermarks and 1 image watermarks. Each
    // list thus holds one of the two stamps saved.
    ASSERT_EQ(ExcGetWaterMarkList(handle, 1, 0, nullptr, &needed), 1);
    std::vector<char> images(static_cast<size_t>(needed));
    ASSERT_EQ(ExcGetWaterMarkList(handle, 1, needed, images.data(), &needed), 0);
    const Strings imageBlocks = Texts(images);
    ASSERT_EQ(imageBlocks.size(), 1u);
    EXPECT_EQ(imageBlocks[0].find("WMCHAR"), std::string::npos) << imageBlocks[0];
    EXPECT_EQ(ExcGetWaterMarkList(nullptr, 0, 0, nullptr, &needed), -1);
}

TEST_F(CommandValues, AWatermarkCountPastTheStampListsLimitListsNoMoreThanTheList) {
    ExcHandleValue handle = Open();
    ASSERT_NE(handle, nullptr);
    SettingsContext* ctx = FindExcHandle(handle)->ctx;
    SetFieldValue(ctx, kId_qdmWmKind, 1);
    SetFieldText(ctx, FindFieldDescriptor(ctx, kId_wdmWmChar), u"DRAFT");
    SaveStamp(ctx, 0);
    // A count as an outside program or a broken copy may leave it, far past any stamp.
    SetStampCount(ctx, 2147483647);
    int needed = 0;
    ASSERT_EQ(ExcGetWaterMarkList(handle, 0, 0, nullptr, &needed), 1);
    std::vector<char> list(static_cast<size_t>(needed));
    ASSERT_EQ(ExcGetWaterMarkList(handle, 0, needed, list.data(), &needed), 0);
    const Strings blocks = Texts(list);
    ASSERT_FALSE(blocks.empty());
    EXPECT_EQ(blocks[0].rfind("@PJL SET WMCHAR = \"DRAFT\" \r\n", 0), 0u) << blocks[0];
    // Further blocks after the saved stamp are allowed, but the listing must stop at the stamp
    // limit whatever the count says.
    EXPECT_LE(blocks.size(), static_cast<size_t>(kMaxStampCount));
}

}  // namespace
