// A machine with a Lineo 520 printer installed, a fresh context cache, the fake tick
// clock and a count of the heap blocks alive at the start, for the tests of settings
// contexts, their cache and typed access.
#pragma once

#include "core/settings/context_cache.h"
#include "core/settings/core_locks.h"
#include "core/settings/settings_context.h"
#include "core/store/font_lists.h"
#include "platform/heap.h"
#include "platform/system.h"
#include "tests/support/machine_fixture.h"

class ContextTest : public MachineTest {
protected:
    void SetUp() override {
        MachineTest::SetUp();
        CoreProcessAttach();
        QvexSetTickCount(100000);
        printer_ = InstallPrinter(LineoModel::Lineo520, Brand::Vorna);
        ASSERT_NE(printer_, nullptr);
        // The first context compiles the model image into the process-wide list, where
        // it stays until detach; count what is alive only after that.
        if (SettingsContext* first = Create(0)) DisposeSettingsContext(first, kReleaseDestroy);
        liveAtStart_ = QvexLiveAllocations();
    }
    void TearDown() override {
        FlushContextCache(1);
        QvexFailNthAllocation(0);
        QvexUseRealTickCount();
        CoreProcessDetach();
        MachineTest::TearDown();
    }

    // A context of the installed printer at `buildWord`, mode `mode`.
    SettingsContext* Create(WORD buildWord = 0, DWORD mode = kModeCommandBase) {
        return CreateSettingsContextEx(printer_, printer_, nullptr, buildWord, mode, 0, nullptr);
    }

    HANDLE printer_ = nullptr;
    size_t liveAtStart_ = 0;
};

// `Base` (ContextTest or a fixture made from it) with one context of the installed
// printer opened for each test in ctx_ and destroyed after it.
template <class Base>
class WithOpenContext : public Base {
protected:
    void SetUp() override {
        Base::SetUp();
        if (this->HasFatalFailure()) return;
        ctx_ = this->Create();
        ASSERT_NE(ctx_, nullptr);
    }
    void TearDown() override {
        CloseContext();
        Base::TearDown();
    }
    // Destroys the context early, for fixtures that must do so before their own
    // clean-up; TearDown then has nothing left to destroy.
    void CloseContext() {
        if (ctx_ != nullptr) DisposeSettingsContext(ctx_, kReleaseDestroy);
        ctx_ = nullptr;
    }

    SettingsContext* ctx_ = nullptr;
};

using OpenContextTest = WithOpenContext<ContextTest>;

// `Base` with the fonts of the installed model kept out of the font lists, so that
// every list a test counts is one it made.
inline BYTE* NoModelFonts(SettingsContext*, DWORD* count) {
    *count = 0;
    return nullptr;
}
inline constexpr ModelFontSources kModelWithoutFonts = {NoModelFonts, NoModelFonts, NoModelFonts};

template <class Base>
class WithoutModelFonts : public Base {
protected:
    void SetUp() override {
        QvexUseModelFontSources(&kModelWithoutFonts);
        Base::SetUp();
    }
    void TearDown() override {
        Base::TearDown();
        QvexUseModelFontSources(nullptr);
    }
};
