// A Lineo 520 printer whose model description is a fixture of tests/fixtures, and one
// settings context of it: for the tests of the rule evaluator, the node queries and
// the value check.
#pragma once

#include <fstream>
#include <sstream>
#include <string>

#include "core/model/model_image_cache.h"
#include "core/model/rule_engine_calls.h"
#include "core/settings/field_access.h"
#include "core/settings/settings_context.h"
#include "core/settings/system_services.h"
#include "tests/support/machine_fixture.h"

class ModelContextTest : public MachineTest {
protected:
    void SetUp() override {
        MachineTest::SetUp();
        CoreProcessAttach();
        FreeModelImageCache();
        printer_ = InstallPrinter(LineoModel::Lineo520, Brand::Vorna);
        ASSERT_NE(printer_, nullptr);
        const std::string text = ReadSourceFile("tests/fixtures/value_check.qpd");
        ASSERT_TRUE(WriteMachineFile(u"C:\\Windows\\System32\\spool\\drivers\\x64\\3\\QVL520.QPD", text));
        ctx_ = CreateSettingsContextEx(printer_, printer_, nullptr, 0, kModeCommandBase, 0, nullptr);
        ASSERT_NE(ctx_, nullptr);
        ASSERT_NE(ctx_->modelImage, nullptr);
    }
    void TearDown() override {
        QvexUseModuleConditionItems(nullptr);
        QvexUseNupKinds(nullptr);
        if (ctx_ != nullptr) DisposeSettingsContext(ctx_, kReleaseDestroy);
        FreeModelImageCache();
        CoreProcessDetach();
        MachineTest::TearDown();
    }

    ULONGLONG Get(WORD id) const { return GetFieldValue(ctx_, id); }
    void Set(WORD id, ULONGLONG value) { SetFieldValue(ctx_, id, value); }

    HANDLE printer_ = nullptr;
    SettingsContext* ctx_ = nullptr;
};
