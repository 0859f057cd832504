// A module table of ten recording rows for the tests of the command and event walks:
// every call is logged with its row, and a test chooses which row answers which code
// and what a row does on an event. Contexts created while the fixture runs copy it.
#pragma once

#include <functional>
#include <vector>

#include "core/settings/feature_modules.h"
#include "tests/support/context_fixture.h"

struct ModuleCall {
    int row;
    bool event;  // false: a command
    DWORD code;
    void* record;
    void* privateData;
};

struct ModuleRecorder {
    std::vector<ModuleCall> calls;
    DWORD answeredEvent[kFeatureModuleCount] = {};    // the event code each row consumes, 0 none
    WORD answeredCommand[kFeatureModuleCount] = {};   // the command code each row handles, 0 none
    std::function<void(SettingsContext*, int row, DWORD event)> onEvent;

    // The rows, in order, that saw event or command `code`.
    std::vector<int> RowsThatSaw(bool event, DWORD code) const {
        std::vector<int> rows;
        for (const ModuleCall& call : calls)
            if (call.event == event && call.code == code) rows.push_back(call.row);
        return rows;
    }
    int Count(bool event, DWORD code) const { return static_cast<int>(RowsThatSaw(event, code).size()); }
};

inline ModuleRecorder gRecorder;

template <int Row>
int RecordCommand(SettingsContext*, WORD code, void* privateData) {
    gRecorder.calls.push_back({Row, false, code, nullptr, privateData});
    return gRecorder.answeredCommand[Row] == code ? 1 : 0;
}

template <int Row>
int RecordEvent(SettingsContext* ctx, DWORD event, void* record, void* privateData) {
    gRecorder.calls.push_back({Row, true, event, record, privateData});
    if (gRecorder.onEvent) gRecorder.onEvent(ctx, Row, event);
    return gRecorder.answeredEvent[Row] == event ? 1 : 0;
}

template <int Row>
constexpr FeatureModule RecordingRow(LONGLONG privateSize = 0) {
    return {privateSize, nullptr, RecordCommand<Row>, nullptr, RecordEvent<Row>};
}

inline const FeatureModule kRecordingTable[kFeatureModuleCount] = {
    RecordingRow<0>(), RecordingRow<1>(), RecordingRow<2>(),  RecordingRow<3>(), RecordingRow<4>(8),
    RecordingRow<5>(), RecordingRow<6>(), RecordingRow<7>(),  RecordingRow<8>(), RecordingRow<9>(),
};

class ModuleTest : public ContextTest {
protected:
    void SetUp() override {
        ContextTest::SetUp();
        gRecorder = ModuleRecorder{};
        QvexUseFeatureModuleTable(kRecordingTable, kFeatureModuleCount);
    }
    void TearDown() override {
        ContextTest::TearDown();
        QvexUseFeatureModuleTable(nullptr, 0);
        gRecorder = ModuleRecorder{};
    }
};
