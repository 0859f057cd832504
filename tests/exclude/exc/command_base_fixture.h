// The command-base tests' fixture: a printer of the machine, handles on it that the
// fixture frees, settings stored for the printer as its installed configuration
// would hold them, and the base and change list read back as text.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/settings/context_cache.h"
#include "core/settings/field_access.h"
#include "core/settings/field_catalogue.h"
#include "core/settings/setting_id_names.h"
#include "core/settings/settings_context.h"
#include "core/store/field_persistence.h"
#include "exclude/exc/command_base.h"
#include "exclude/exc/exc_frame.h"
#include "exclude/exc/exc_handles.h"
#include "platform/spooler.h"
#include "tests/exclude/drv/api_fixture.h"

// The lines every command base must carry.
inline constexpr const char* kRequired =
    "@PJL SET TRAY = TRAY1 \r\n"
    "@PJL SET APLPAGESIZE = A4 \r\n"
    "@PJL SET APLPAGELAYOUT = PORTRAIT \r\n"
    "@PJL SET PAPER = A4 \r\n";

inline std::string Line(const std::string& keyword, const std::string& value) {
    return "@PJL SET " + keyword + " = " + value + " \r\n";
}

class CommandBase : public ApiTest {
protected:
    void TearDown() override {
        for (ExcHandleValue handle : open_) ExcFreeExclusive(handle);
        ApiTest::TearDown();
    }
    ExcHandleValue Open(LineoModel model = LineoModel::Lineo520) {
        name_ = Install(model);
        ExcHandleValue handle = ExcGetExclusive(name_.c_str());
        if (handle != nullptr) open_.push_back(handle);
        return handle;
    }
    // Stores a setting for the printer, as the installed configuration would.
    void Store(WORD id, ULONGLONG value) {
        const std::u16string wide(name_.begin(), name_.end());
        HANDLE printer = nullptr;
        ASSERT_TRUE(OpenPrinterW(wide.c_str(), &printer, nullptr));
        SettingsContext* ctx = CreateSettingsContext(printer, printer, nullptr, kModeCommandBase);
        ASSERT_NE(ctx, nullptr);
        SetFieldValue(ctx, id, value);
        SaveField(printer, ctx, FindFieldDescriptor(ctx, id), nullptr);
        ReleaseSettingsContext(ctx);
        FlushContextCache(1);
        ClosePrinter(printer);
    }
    static std::string Base(ExcHandleValue handle) {
        int needed = 0;
        if (ExcGetCommandBase(handle, 0, nullptr, &needed) < 0 || needed == 0) return "";
        std::vector<char> text(static_cast<size_t>(needed));
        EXPECT_EQ(ExcGetCommandBase(handle, needed, text.data(), &needed), 0);
        return text.data();
    }
    static std::string Changes(ExcHandleValue handle) {
        int needed = 0;
        if (ExcGetCommandChange(handle, 0, nullptr, &needed) < 0 || needed == 0) return "";
        std::vector<char> text(static_cast<size_t>(needed));
        EXPECT_EQ(ExcGetCommandChange(handle, needed, text.data(), &needed), 0);
        return text.data();
    }
    static ExcHandle* Record(ExcHandleValue handle) { return FindExcHandle(handle); }

    std::string name_;
    std::vector<ExcHandleValue> open_;
};
