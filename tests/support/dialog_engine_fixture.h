// A Lineo 520 context whose module list starts with a test row: the row records
// every dialog-hook offer and every context event, and greys the controls a test
// names in its answer to event 3. The interface library's own rows follow it.
#pragma once

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "core/settings/companion_tables.h"
#include "core/settings/context_events.h"
#include "core/settings/control_fields.h"
#include "core/settings/feature_modules.h"
#include "core/settings/field_access.h"
#include "core/settings/field_catalogue.h"
#include "core/settings/settings_context.h"
#include "core/store/message_texts.h"
#include "platform/dialogs.h"
#include "platform/responder.h"
#include "tests/support/context_fixture.h"
#include "ui64/dialog/dialog_engine.h"
#include "ui64/dialog/dialog_procs.h"
#include "ui64/dialog/engine_state.h"
#include "ui64/intake/interface_variants.h"

struct HookOffer {
    UINT message;
    WORD controlId;       // 0 for the dialog itself
    bool dialogEnabled;   // the dialog window's enabled state at the offer
};

struct EngineProbe {
    std::vector<HookOffer> offers;
    std::vector<DWORD> events;
    std::set<WORD> greyed;     // controls event 3 answers as greyed
    std::set<WORD> answered;   // controls event 3 answers as enabled
    int Count(DWORD event) const {
        int n = 0;
        for (DWORD e : events) n += e == event;
        return n;
    }
    int Offers(UINT message, WORD controlId) const {
        int n = 0;
        for (const HookOffer& o : offers) n += o.message == message && o.controlId == controlId;
        return n;
    }
};

inline EngineProbe gProbe;

inline int ProbeHook(SettingsContext*, HWND dialog, void* control, UINT message, UINT_PTR, LONG_PTR, void*) {
    const auto* row = static_cast<const DialogControlRow*>(control);
    gProbe.offers.push_back({message, row != nullptr ? static_cast<WORD>(row->controlId) : WORD{0},
                             dialog != nullptr && IsWindowEnabled(dialog) != FALSE});
    return 0;
}

inline int ProbeEvent(SettingsContext*, DWORD event, void* record, void*) {
    gProbe.events.push_back(event);
    if (event != kEventControlStateQuery || record == nullptr) return 0;
    auto* query = static_cast<ControlStateQueryEvent*>(record);
    auto* control = static_cast<DialogControlRow*>(query->control);
    const auto id = static_cast<WORD>(control->controlId);
    const bool grey = gProbe.greyed.count(id) != 0;
    if (!grey && gProbe.answered.count(id) == 0) return 0;
    SetControlState(control, static_cast<WORD>((GetControlState(control) & ~kControlDisplayMask) | (grey ? 4 : 0)));
    query->answer = 1;
    return 1;
}

// Empties the probe and makes the module table the probe row followed by the
// interface library's rows, kept in `rows` (kFeatureModuleCount + 1 of them).
// Contexts made afterwards take it.
inline void UseProbeModuleTable(FeatureModule* rows) {
    gProbe = EngineProbe{};
    LONG count = 0;
    const FeatureModule* own = GetInterfaceModuleTable(&count);
    rows[0] = {0, nullptr, nullptr, ProbeHook, ProbeEvent};
    for (LONG i = 0; i < count && i < kFeatureModuleCount; ++i) rows[i + 1] = own[i];
    QvexUseFeatureModuleTable(rows, kFeatureModuleCount + 1);
}

class DialogEngineTest : public ContextTest {
protected:
    void SetUp() override {
        ContextTest::SetUp();
        if (HasFatalFailure()) return;
        UseProbeModuleTable(rows_);
        ctx_ = Create(0, kModeInterfaceLibrary);
        ASSERT_NE(ctx_, nullptr);
    }
    void TearDown() override {
        for (auto w = modeless_.rbegin(); w != modeless_.rend(); ++w)
            if (IsWindow(*w)) DestroyWindow(*w);
        if (ctx_ != nullptr) DisposeSettingsContext(ctx_, kReleaseDestroy);
        QvexUseFeatureModuleTable(nullptr, 0);
        ContextTest::TearDown();
    }

    // Writes and reads the text of setting `id` as a text box bound to it would.
    void SetSettingText(WORD id, const std::u16string& text) {
        ASSERT_NE(SetFieldText(ctx_, FindFieldDescriptor(ctx_, id), text.c_str()), nullptr) << id;
    }
    std::u16string SettingText(WORD id) {
        std::vector<WCHAR> text(2048, 0);
        GetFieldText(ctx_, FindFieldDescriptor(ctx_, id), text.data());
        return text.data();
    }
    // Dispatches every posted message (the deferred setup among them).
    static void Pump() {
        MSG message;
        for (int i = 0; i < 10000 && PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE); ++i) DispatchMessageW(&message);
    }
    // Opens dialog `id` of the context modelessly under `parent`, as a page would be,
    // and finishes its setup.
    HWND OpenPage(WORD id, HWND parent = nullptr) {
        if (parent == nullptr) parent = Host();
        ctx_->currentDialogId = id;
        HWND window = CreateDialogParamW(LoadResourceLibrary(ctx_), MAKEINTRESOURCEW(id), parent, &GenericDialogProc,
                                         reinterpret_cast<LPARAM>(ctx_));
        if (window != nullptr) {
            modeless_.push_back(window);
            ShowWindow(window, SW_SHOW);
        }
        Pump();
        return window;
    }
    // A plain pop-up that holds pages opened without a parent of the test's own.
    HWND Host() {
        if (host_ == nullptr) {
            host_ = CreateDialogParamW(LoadResourceLibrary(ctx_), MAKEINTRESOURCEW(4006), nullptr, nullptr, 0);
            if (host_ != nullptr) modeless_.push_back(host_);
        }
        return host_;
    }
    DialogPage* Page(WORD id) { return FindDialogPage(ctx_, id); }
    DialogControlRow* Control(WORD dialog, WORD id) { return FindControlById(ctx_, Page(dialog), id); }
    DialogEngineState* State() { return GetDialogEngineState(ctx_); }

    SettingsContext* ctx_ = nullptr;
    FeatureModule rows_[kFeatureModuleCount + 1] = {};
    std::vector<HWND> modeless_;
    HWND host_ = nullptr;
};
