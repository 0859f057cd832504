// The import of the print server's lists follows the user's first-use kind: a copy
// that is current imports, a first use imports once the first-use work succeeded,
// and a machine set up again after the user's copy waits for the next opening.

#include "tests/support/server_sync_fixture.h"
#include "tests/support/setup_service_doubles.h"
#include "ui64/sync/server_lists.h"

namespace {

TEST_F(ServerLists, FirstUseKindDecidesWhetherTheListsAreImported) {
    struct {
        int kind;
        int firstUseCheck;  // the first-use work's answer; -1: not asked
        int imported;
    } cases[] = {{2, -1, 0}, {3, -1, 0}, {4, -1, 0}, {1, 0, 0}, {5, 0, 0}, {1, 1, 1}};
    for (auto c : cases) {
        SCOPED_TRACE(c.kind);
        SetupServiceDoubles doubles;
        doubles.Answer("GetFirstUseKind", c.kind);
        doubles.Answer("RunFirstUseCheck", c.firstUseCheck);
        EXPECT_EQ(SyncServerPresetFiles(ctx_), c.imported);
        EXPECT_EQ(doubles.Find("RunFirstUseCheck") != nullptr, c.firstUseCheck != -1);
        EXPECT_EQ(State(kTrelcomIniValue), c.imported ? 2u : 1u);
        EXPECT_EQ(Alice(u"PresetList0") != u"<none>", c.imported == 1);
    }
}

}  // namespace
