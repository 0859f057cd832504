// A Lineo 520 printer whose model description is one the test supplies, and one
// settings context of it, for tests that need settings and items the shipped model
// descriptions do not have (or must not change under them).
#pragma once

#include <string>

#include "core/model/model_image_cache.h"
#include "core/settings/core_locks.h"
#include "core/settings/field_access.h"
#include "core/settings/settings_context.h"
#include "tests/support/machine_fixture.h"

class OwnModelContextTest : public MachineTest {
protected:
    // The text of the model description the printer is given.
    virtual std::string ModelText() = 0;

    void SetUp() override {
        MachineTest::SetUp();
        CoreProcessAttach();
        FreeModelImageCache();
        printer_ = InstallPrinter(LineoModel::Lineo520, Brand::Vorna);
        ASSERT_NE(printer_, nullptr);
        ASSERT_TRUE(WriteMachineFile(u"C:\\Windows\\System32\\spool\\drivers\\x64\\3\\QVL520.QPD", ModelText()));
        ctx_ = CreateSettingsContextEx(printer_, printer_, nullptr, 0, kModeCommandBase, 0, nullptr);
        ASSERT_NE(ctx_, nullptr);
        ASSERT_NE(ctx_->modelImage, nullptr);
    }
    void TearDown() override {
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
