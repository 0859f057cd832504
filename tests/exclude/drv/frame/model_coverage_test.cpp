// Coverage of each shipped model description: every setting and control item that
// the libraries' readers ask for by symbol (the capability table's rows, the status
// table's rows, the dialog control rows bound to a setting, the settings that carry
// a command value handler) either has an item in the description or stands in the
// model's committed list of what it deliberately lacks, with the reason. A reader
// added without model data, or data dropped from a model, fails here.

#include <gtest/gtest.h>

#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <string>

#include "core/model/model_image_cache.h"
#include "core/model/node_queries.h"
#include "core/settings/companion_tables.h"
#include "core/settings/core_locks.h"
#include "core/settings/field_catalogue.h"
#include "core/settings/settings_context.h"
#include "exclude/drv/frame/caps_table.h"
#include "exclude/drv/frame/status_table.h"
#include "exclude/drv/support/caps_support.h"
#include "tests/support/machine_fixture.h"

namespace {

// "setting <name>" for a setting asked for by id, "control <symbol>" for a control's
// own item, with what asks for it.
using Needs = std::map<std::string, std::set<std::string>>;

std::string SettingName(const SettingsContext* ctx, WORD id) {
    const LPCWSTR wide = GetFieldName(ctx, id);
    if (wide == nullptr) return std::to_string(id);
    std::string name;
    for (const WCHAR* c = wide; *c != 0; ++c) name += static_cast<char>(*c);
    return name;
}

class ModelCoverage : public MachineTest, public testing::WithParamInterface<LineoModel> {
protected:
    void SetUp() override {
        MachineTest::SetUp();
        CoreProcessAttach();
        FreeModelImageCache();
        printer_ = InstallPrinter(GetParam(), Brand::Vorna);
        ASSERT_NE(printer_, nullptr);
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

    void NeedSetting(Needs* needs, WORD id, const std::string& reader) const {
        if (id != 0 && FindItemNodeById(id, ctx_) == 0) (*needs)["setting " + SettingName(ctx_, id)].insert(reader);
    }

    // What the readers ask for that the description has no item for.
    Needs Missing() const {
        Needs needs;
        for (const CapsTable* table : {&kCapsTableLow, &kCapsTableHigh, &kCapsTableExtended})
            for (int i = 0; i < table->count; ++i) {
                const CapsRow& row = table->rows[i];
                const std::string reader = "capability " + std::to_string(row.id);
                NeedSetting(&needs, row.setting, reader);
                NeedSetting(&needs, GetCapsRowSetting(row.id), reader);
            }
        for (const StatusTable* table : {&kStatusTableLow, &kStatusTableHigh})
            for (int i = 0; i < table->count; ++i) {
                const StatusRow& row = table->rows[i];
                const std::string reader = "status " + std::to_string(row.id);
                NeedSetting(&needs, row.primarySetting, reader);
                for (WORD related : row.related) NeedSetting(&needs, related, reader);
            }
        for (SHORT r = 0; r < ctx_->catalogue->count; ++r) {
            const FieldDescriptor& field = ctx_->catalogue->rows[r];
            if (field.valueKind != 0)
                NeedSetting(&needs, static_cast<WORD>(field.id), "command value handler " + std::to_string(field.valueKind));
        }
        for (SHORT p = 0; p < ctx_->dialogPages->count; ++p) {
            const DialogPage& page = ctx_->dialogPages->pages[p];
            for (SHORT c = 0; c < page.controlCount; ++c) {
                const DialogControlRow& control = page.controls[c];
                const SymbolRow* symbol = FindSymbolByKey(static_cast<WORD>(control.symbolKey));
                if (symbol == nullptr || symbol->fieldId == 0) continue;  // binds no setting
                if (FindItemNodeByKey(control.symbolKey, ctx_) == 0)
                    needs[std::string("control ") + symbol->name].insert(
                        "dialog " + std::to_string(page.dialogId) + " control " + std::to_string(control.controlId));
            }
        }
        return needs;
    }

    // The committed list: "kind<TAB>name<TAB>reason" lines; # starts a comment.
    std::map<std::string, std::string> Lacks() const {
        std::ifstream in(std::string(QVEX_SOURCE_DIR) + "/models/QVL" + std::to_string(static_cast<int>(GetParam())) +
                         ".lacks");
        EXPECT_TRUE(in.good());
        std::map<std::string, std::string> lacks;
        std::string line;
        while (std::getline(in, line)) {
            if (line.empty() || line[0] == '#') continue;
            std::istringstream fields(line);
            std::string kind, name, reason;
            std::getline(fields, kind, '\t');
            std::getline(fields, name, '\t');
            std::getline(fields, reason);
            EXPECT_FALSE(reason.empty()) << kind << " " << name << " has no reason";
            EXPECT_TRUE(lacks.emplace(kind + " " + name, reason).second) << "listed twice: " << name;
        }
        return lacks;
    }

    HANDLE printer_ = nullptr;
    SettingsContext* ctx_ = nullptr;
};

TEST_P(ModelCoverage, EveryItemTheReadersAskForIsThereOrListedWithItsReason) {
    const Needs missing = Missing();
    const std::map<std::string, std::string> lacks = Lacks();
    for (const auto& [what, readers] : missing) {
        if (lacks.count(what) != 0) continue;
        std::string asked;
        for (const std::string& reader : readers) asked += " " + reader;
        ADD_FAILURE() << what << " has no item and is not in the model's list of what it lacks; asked by" << asked;
    }
    for (const auto& [what, reason] : lacks)
        EXPECT_NE(missing.count(what), 0u) << what << " is listed as lacking but the model has it (or no reader asks)";
}

INSTANTIATE_TEST_SUITE_P(ShippedModels, ModelCoverage,
                         testing::Values(LineoModel::Lineo410, LineoModel::Lineo520, LineoModel::Lineo630),
                         [](const testing::TestParamInfo<LineoModel>& info) {
                             return "Lineo" + std::to_string(static_cast<int>(info.param));
                         });

}  // namespace
