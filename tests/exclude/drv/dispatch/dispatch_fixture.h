// A Lineo 520 printer and one settings context of the driver interface with its
// interface state and a handle, the frame stand-in reset to version 21 with every
// offered id enabled, for the tests of the capability and status dispatch. A test
// class may add text to the printer's model description.
#pragma once

#include <cstring>
#include <string>
#include <vector>

#include "core/model/model_image_cache.h"
#include "core/settings/api_state.h"
#include "core/settings/companion_tables.h"
#include "core/settings/context_cache.h"
#include "core/settings/core_locks.h"
#include "core/settings/field_catalogue.h"
#include "core/settings/field_access.h"
#include "core/settings/settings_context.h"
#include "core/settings/settings_record.h"
#include "core/settings/text_buffers.h"
#include "platform/heap.h"
#include "platform/security.h"
#include "tests/support/api_frame_double.h"
#include "tests/support/machine_fixture.h"

class DispatchTest : public MachineTest {
protected:
    // Text added to the end of the shipped model description; empty keeps it.
    virtual std::string ExtraModelText() { return ""; }
    // Changes the shipped text before the extra text is added; true when it did.
    virtual bool EditModelText(std::string& /*text*/) { return false; }

    void SetUp() override {
        MachineTest::SetUp();
        CoreProcessAttach();
        FreeModelImageCache();
        ResetApiFrameDouble();
        printer_ = InstallPrinter(LineoModel::Lineo520, Brand::Vorna, kPrinterName);
        ASSERT_NE(printer_, nullptr);
        std::string extra = ExtraModelText();
        std::string text = ReadSourceFile("models/QVL520.QPD");
        if (EditModelText(text) || !extra.empty()) {
            ASSERT_TRUE(WriteMachineFile(u"C:\\Windows\\System32\\spool\\drivers\\x64\\3\\QVL520.QPD",
                                         text + "\n" + extra));
        }
        ctx_ = CreateSettingsContextEx(printer_, printer_, nullptr, 0, kModeDriverInterface, 0, nullptr);
        ASSERT_NE(ctx_, nullptr);
        ASSERT_NE(ctx_->working, nullptr);
        std::u16string name(kPrinterName);
        std::memcpy(ctx_->working->printerName, name.c_str(), (name.size() + 1) * sizeof(WCHAR));
        state_ = static_cast<ApiState*>(AllocZeroedBuffer(sizeof(ApiState)));
        ctx_->working->interfaceState = state_;
        handle_ = AttachApiHandle(ctx_);
        EnableOfferedApiIds();
    }
    void TearDown() override {
        QvexFailNthAllocation(0);
        if (ctx_ != nullptr) {
            ctx_->working->interfaceState = nullptr;
            // The calls leave the handle of their own printer open behind them.
            ctx_->printer = printer_;
            ctx_->secondHandle = printer_;
            DisposeSettingsContext(ctx_, kReleaseDestroy);
        }
        if (state_ != nullptr) GlobalFree(state_);
        FlushContextCache(1);
        ResetApiFrameDouble();
        FreeModelImageCache();
        CoreProcessDetach();
        MachineTest::TearDown();
    }

    // Gives the context's first dialog page one control, bound to `setting`'s item
    // (the shipped model description names no item by a control's symbol).
    void BindControlFor(WORD setting) {
        DialogPage& page = ctx_->dialogPages->pages[0];
        GlobalFree(page.controls);  // the context's own list, replaced by the test's row
        page.controls = static_cast<DialogControlRow*>(AllocZeroedBuffer(sizeof(DialogControlRow)));
        page.controlCount = 1;
        page.controls->symbolKey = static_cast<SHORT>(FindFieldDescriptor(ctx_, setting)->symbolKey);
        page.controls->controlId = 3000;
    }
    int LastError() const { return state_->lastError; }
    void SetLastError(int code) { state_->lastError = code; }
    std::vector<BYTE> SettingsRecordBytes() const {
        BYTE* buffer = GetSettingsBuffer(ctx_);
        return std::vector<BYTE>(buffer, buffer + GetDevmodeTotalSize());
    }
    std::vector<BYTE> WorkAreaBytes() const {
        BYTE* area = GetWorkArea(ctx_);
        return std::vector<BYTE>(area, area + GetWorkAreaSize());
    }

    static constexpr const char16_t* kPrinterName = u"Lineo Dispatch";
    HANDLE printer_ = nullptr;
    SettingsContext* ctx_ = nullptr;
    ApiState* state_ = nullptr;
    ApiHandle handle_ = 0;
};
