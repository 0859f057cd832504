// End-to-end: every value the list of a switched function (staple, punch, fold, N-up,
// two-sided) holds while the function is off is one its status takes, switching the
// function on (Off, 0, switching it off), on each printer with and without the
// finisher.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <tuple>
#include <vector>

#include "core/settings/setting_id_names.h"
#include "tests/deliverables/status_scenario_fixture.h"

namespace {

using GetCapsFn = int (*)(DWORD, unsigned, void*);

// A switched function's status and the capability that lists its values.
struct SwitchedList {
    const char* name;
    unsigned status;
    unsigned caps;
};
constexpr SwitchedList kSwitchedLists[] = {
    {"staple", 20, 40}, {"punch", 21, 41}, {"fold", 51, 75}, {"N-up", 14, 105}, {"two-sided", 15, 103}};

class SwitchedListScenario : public StatusSetScenario,
                             public ::testing::WithParamInterface<std::tuple<LineoModel, WORD>> {
protected:
    std::vector<DWORD> List(unsigned id) {
        auto getCaps = Export<GetCapsFn>("QVEXDrvGetCaps");
        const int count = getCaps != nullptr ? getCaps(handle_, id, nullptr) : 0;
        if (count <= 0) return {};
        std::vector<DWORD> values(static_cast<size_t>(count), 0);
        EXPECT_EQ(getCaps(handle_, id, values.data()), count);
        return values;
    }
    // Sets status `id` from its record as read, with its first value `value` and its
    // switch on, or off for the lists' Off (0); the answer.
    int SetWith(unsigned id, DWORD value) {
        std::vector<BYTE> record;
        if (Get(id, &record) < 32) return -2;
        DWORD words[8];
        std::memcpy(words, record.data(), sizeof(words));
        words[1] = value;
        words[7] = value != 0 ? 1 : 0;
        std::fill(changed_.begin(), changed_.end(), 0);
        return setStatus_(handle_, id, words, changed_.data(), 0);
    }
    // A new handle, with the printer's settings as a program first gets them.
    void Reopen() {
        disable_(handle_);
        handle_ = 0;
        OpenHandle();
    }
};

TEST_P(SwitchedListScenario, EveryListedValueIsTakenByItsStatus) {
    const auto& [model, unit] = GetParam();
    Open(model, "", unit);
    for (const SwitchedList& list : kSwitchedLists) {
        std::vector<BYTE> record;
        ASSERT_GE(Get(list.status, &record), 32) << list.name;
        if (Word(record, 28) != 0) continue;  // the list is judged with the function off
        for (DWORD value : List(list.caps)) {
            EXPECT_EQ(SetWith(list.status, value), 0) << list.name << " " << value << " is listed";
            Reopen();
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Printers, SwitchedListScenario,
                         ::testing::Combine(::testing::Values(LineoModel::Lineo410, LineoModel::Lineo520,
                                                              LineoModel::Lineo630),
                                            ::testing::Values(WORD{0}, WORD{kId_qdmOutputOption2TypeFIN1NA})),
                         [](const ::testing::TestParamInfo<std::tuple<LineoModel, WORD>>& info) {
                             return "Lineo" + std::to_string(static_cast<int>(std::get<0>(info.param))) +
                                    (std::get<1>(info.param) != 0 ? "_finisher" : "_none");
                         });

}  // namespace
