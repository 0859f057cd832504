// The all-capabilities record builds on each shipped printer as installed, and the
// lists it carries name what the printer's model description offers.

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "tests/support/exc_library_fixture.h"

namespace {

using EnableFn = DWORD (*)(const char*);
using InitFn = int (*)(DWORD, const DWORD*);
using DisableFn = int (*)(DWORD);
using GetCapsFn = int (*)(DWORD, unsigned, void*);

constexpr unsigned kBuildRecord = 0x80000001;
constexpr unsigned kFreeRecord = 0x80000002;

// The values of a list field of the record: its count at `offset`, its array's
// address 4 (or 8) bytes on, 32-bit entries.
std::vector<LONG> ListAt(const BYTE* record, size_t offset, size_t addressOffset) {
    LONG count;
    std::memcpy(&count, record + offset, sizeof(count));
    uint64_t address;
    std::memcpy(&address, record + addressOffset, sizeof(address));
    std::vector<LONG> values;
    const BYTE* entries = reinterpret_cast<const BYTE*>(static_cast<uintptr_t>(address));
    for (LONG i = 0; i < count && entries != nullptr; ++i) {
        LONG value;
        std::memcpy(&value, entries + 4 * i, sizeof(value));
        values.push_back(value);
    }
    return values;
}

// The texts of a names list (fixed-width ANSI entries of `width` bytes).
std::vector<std::string> NamesAt(const BYTE* record, size_t offset, size_t addressOffset, size_t width) {
    LONG count;
    std::memcpy(&count, record + offset, sizeof(count));
    uint64_t address;
    std::memcpy(&address, record + addressOffset, sizeof(address));
    std::vector<std::string> names;
    const char* entries = reinterpret_cast<const char*>(static_cast<uintptr_t>(address));
    for (LONG i = 0; i < count && entries != nullptr; ++i) names.emplace_back(entries + width * i);
    return names;
}

// The names the record gives the values of a values list and its names list.
std::map<LONG, std::string> NamedValues(const BYTE* record, size_t values, size_t names) {
    const std::vector<LONG> codes = ListAt(record, values, values + 8);
    const std::vector<std::string> texts = NamesAt(record, names, names + 8, 64);
    std::map<LONG, std::string> named;
    for (size_t i = 0; i < codes.size() && i < texts.size(); ++i) named[codes[i]] = texts[i];
    return named;
}

// The media types every model offers (qdmMediaType values) with their texts.
const std::map<LONG, std::string> kMediaTypes = {
    {1, "Plain paper"},     {260, "Recycled paper"}, {271, "Thin paper"}, {257, "Thick paper"},
    {269, "Card stock"},    {268, "Bond paper"},     {265, "Letterhead"}, {266, "Preprinted"},
    {267, "Prepunched"},    {262, "Labels"},         {2, "Transparency"}};
constexpr LONG kTabStock = 272, kTransparency = 2, kLabels = 262;

class ShippedModelsAllCaps : public LoadedExcLibraryTest, public testing::WithParamInterface<LineoModel> {};

// The record's lists hold the values their statuses take on the printer as it is set
// up, each with the model's text: from tray 1 every medium but transparencies and
// labels, which feed from the bypass tray only, and tab stock on the 630 alone.
TEST_P(ShippedModelsAllCaps, RecordBuildsAndNamesWhatTheModelOffers) {
    const LineoModel model = GetParam();
    ASSERT_NE(InstallAndLoad(model, Brand::Vorna, u"Lineo Api"), nullptr);
    auto enable = Export<EnableFn>("QVEXDrvEnable");
    auto init = Export<InitFn>("QVEXDrvInit");
    auto disable = Export<DisableFn>("QVEXDrvDisable");
    auto getCaps = Export<GetCapsFn>("QVEXDrvGetCaps");
    ASSERT_TRUE(enable && init && disable && getCaps);
    const DWORD handle = enable("Lineo Api");
    ASSERT_NE(handle, 0u);
    const DWORD request[2] = {0, 21};
    ASSERT_EQ(init(handle, request), 1);

    const int answer = getCaps(handle, kBuildRecord, nullptr);
    ASSERT_GT(answer, 0) << "the record is built";
    const BYTE* record = reinterpret_cast<const BYTE*>(static_cast<uintptr_t>(static_cast<DWORD>(answer)));

    std::map<LONG, std::string> fromTray1 = kMediaTypes;
    fromTray1.erase(kTransparency);
    fromTray1.erase(kLabels);
    if (model == LineoModel::Lineo630) fromTray1[kTabStock] = "Tab stock";
    EXPECT_EQ(NamedValues(record, 40, 56), fromTray1);
    EXPECT_EQ(NamedValues(record, 168, 184).at(1024), "Same as paper size") << "the output paper";
    EXPECT_EQ(ListAt(record, 396, 400), (std::vector<LONG>{1, 2})) << "standard and maximum print area";

    EXPECT_EQ(getCaps(handle, kFreeRecord, const_cast<BYTE*>(record)), 1);
    EXPECT_EQ(disable(handle), 1);
}

INSTANTIATE_TEST_SUITE_P(EveryModel, ShippedModelsAllCaps,
                         testing::Values(LineoModel::Lineo410, LineoModel::Lineo520, LineoModel::Lineo630),
                         [](const testing::TestParamInfo<LineoModel>& info) {
                             return "Lineo" + std::to_string(static_cast<int>(info.param));
                         });

}  // namespace
