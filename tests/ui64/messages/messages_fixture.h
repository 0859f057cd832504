// A context of the installed Lineo 520 whose resource library also holds the
// message templates the message tests show, and the helpers they share.
#pragma once

#include <fstream>
#include <string>

#include "core/settings/field_access.h"
#include "core/settings/setting_id_names.h"
#include "core/store/message_texts.h"
#include "core/store/paths.h"
#include "platform/machine.h"
#include "platform/responder.h"
#include "tests/support/context_fixture.h"

// Test templates: a plain message, a caption, one text, up to nine numbers, and
// conversions a resource library might hold that no caller gives.
inline constexpr char kTestStrings[] =
    "STRINGTABLE\nBEGIN\n"
    "    60001, \"B\"\n"
    "    60002, \"Caption Two\"\n"
    "    60003, \"Cannot open %s.\"\n"
    "    60004, \"%u|%u|%u|%u|%u|%u|%u|%u|%u\"\n"
    "    60005, \"%s %d %x\"\n"
    "END\n";

class MessagesTest : public WithOpenContext<ContextTest> {
protected:
    void SetUp() override {
        WithOpenContext<ContextTest>::SetUp();
        if (HasFatalFailure()) return;
        std::string host;
        ASSERT_TRUE(QvexMapPath(BuildResourceLibraryPath(ctx_), &host));
        std::ofstream(host, std::ios::app) << "\n" << kTestStrings;
        FreeContextLibraries(ctx_);
        ASSERT_EQ(Text(60001), u"B");
        printerName_ = DriverName(LineoModel::Lineo520, Brand::Vorna);
    }

    // String `id` as LoadMessageText gives it, completed.
    std::u16string Text(UINT id, int size = 256) {
        std::u16string buffer(size, u'#');
        LoadMessageText(ctx_, id, buffer.data(), size, TRUE);
        return std::u16string(buffer.c_str());
    }
    static std::vector<QvexModalRun> Boxes() { return QvexModalRunsOf(QvexModalKind::MessageBox); }

    std::u16string printerName_;
};
