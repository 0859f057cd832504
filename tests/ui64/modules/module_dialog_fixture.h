// A Lineo 520 context of the printer-interface library whose module list is the
// library's own, on the shipped model description with the items the feature
// dialogs below need: the colour-matching list with its profile options and the
// size fields of the size input dialog with their defaults and ranges.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/model/node_queries.h"
#include "core/settings/companion_tables.h"
#include "core/settings/control_fields.h"
#include "core/settings/feature_modules.h"
#include "core/settings/field_access.h"
#include "core/settings/field_catalogue.h"
#include "core/store/message_texts.h"
#include "platform/dialogs.h"
#include "platform/responder.h"
#include "tests/support/own_model_fixture.h"
#include "tools/printer_install.h"
#include "ui64/dialog/control_binding.h"
#include "ui64/dialog/control_dispatch.h"
#include "ui64/dialog/dialog_engine.h"
#include "ui64/dialog/dialog_procs.h"
#include "ui64/intake/interface_variants.h"

class ModuleDialogTest : public OwnModelContextTest {
protected:
    std::string ModelText() override {
        // The shipped description: its colour-matching list offers the engine's four
        // colour tables, then the sixteen profile slots 565-580.
        return ReadSourceFile("models/QVL520.QPD");
    }

    void SetUp() override {
        OwnModelContextTest::SetUp();
        if (HasFatalFailure()) return;
        LONG count = 0;
        const FeatureModule* rows = GetInterfaceModuleTable(&count);
        QvexUseFeatureModuleTable(rows, count);
        // The context takes its module list when it is made: made again.
        DisposeSettingsContext(ctx_, kReleaseDestroy);
        ctx_ = CreateSettingsContextEx(printer_, printer_, nullptr, 0, kModeInterfaceLibrary, 0, nullptr);
        ASSERT_NE(ctx_, nullptr);
        BindDialogControls(ctx_, nullptr);
    }
    void TearDown() override {
        for (auto w = windows_.rbegin(); w != windows_.rend(); ++w)
            if (IsWindow(*w)) DestroyWindow(*w);
        if (ctx_ != nullptr) DisposeSettingsContext(ctx_, kReleaseDestroy);
        ctx_ = nullptr;
        QvexUseFeatureModuleTable(nullptr, 0);
        OwnModelContextTest::TearDown();
    }

    DialogPage* Page(WORD id) { return FindDialogPage(ctx_, id); }
    DialogControlRow* Control(WORD dialog, WORD id) { return FindControlById(ctx_, Page(dialog), id); }
    // Binds a control to setting `id` and the setting's item, as the engine would for
    // a model that names the control's setting.
    void Bind(WORD dialog, WORD control, WORD id) {
        DialogControlRow* row = Control(dialog, control);
        ASSERT_NE(row, nullptr) << dialog << "/" << control;
        SetControlBoundField(row, FindFieldDescriptor(ctx_, id));
        SetControlItemNode(row, FindItemNodeById(id, ctx_));
    }
    std::u16string Text(WORD id) {
        FieldDescriptor* field = FindFieldDescriptor(ctx_, id);
        std::vector<WCHAR> text(GetPackedSize(field->packed) + 1, 0);
        GetFieldText(ctx_, field, text.data());
        return text.data();
    }
    static void Pump() {
        MSG message;
        for (int i = 0; i < 10000 && PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE); ++i) DispatchMessageW(&message);
    }
    // Opens dialog `id` modelessly under a plain pop-up, as a page would be, and
    // finishes its setup.
    HWND OpenPage(WORD id) {
        if (host_ == nullptr) {
            host_ = CreateDialogParamW(LoadResourceLibrary(ctx_), MAKEINTRESOURCEW(4006), nullptr, nullptr, 0);
            if (host_ != nullptr) windows_.push_back(host_);
        }
        ctx_->currentDialogId = id;
        HWND window = CreateDialogParamW(LoadResourceLibrary(ctx_), MAKEINTRESOURCEW(id), host_, &GenericDialogProc,
                                         reinterpret_cast<LPARAM>(ctx_));
        if (window != nullptr) {
            windows_.push_back(window);
            ShowWindow(window, SW_SHOW);
        }
        Pump();
        return window;
    }
    // Offers a message to the module rows' dialog hooks as the engine does.
    LRESULT Offer(WORD dialog, WORD control, UINT message, WPARAM wParam, LPARAM lParam) {
        DialogPage* page = Page(dialog);
        return DispatchDialogHooks(ctx_, page, control != 0 ? FindControlById(ctx_, page, control) : nullptr, message,
                                   wParam, lParam);
    }
    static std::vector<QvexModalRun> Boxes() { return QvexModalRunsOf(QvexModalKind::MessageBox); }
    std::u16string Message(UINT id) {
        WCHAR text[1025] = {};
        LoadMessageText(ctx_, id, text, 1025, FALSE);
        return text;
    }

    std::vector<HWND> windows_;
    HWND host_ = nullptr;
};
