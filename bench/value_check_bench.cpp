// How fast the value check answers on the value-check fixture, for the mix a settings
// change asks for: a paper size against the tray rules, a duplex pair with its
// function on, an N-up type; one condition evaluation on its own; and the same kind of
// mix on the Lineo 630's shipped description.

#include <benchmark/benchmark.h>

#include <fstream>
#include <sstream>
#include <string>

#include "core/model/condition_evaluator.h"
#include "core/model/model_image_access.h"
#include "core/model/node_queries.h"
#include "core/model/value_check.h"
#include "core/settings/core_locks.h"
#include "core/settings/field_access.h"
#include "core/settings/settings_context.h"
#include "platform/handles.h"
#include "platform/machine.h"
#include "platform/spooler.h"
#include "tools/printer_install.h"

namespace {

// A machine root for the whole run with a printer whose model description is the
// value-check fixture, and one context of it.
struct BenchMachine {
    SettingsContext* ctx = nullptr;

    BenchMachine() {
        QvexSetMachineRoot(std::string(QVEX_BINARY_DIR) + "/bench-value-check");
        CoreProcessAttach();
        InstallLineoPrinter(LineoModel::Lineo520, Brand::Vorna, u"");
        HANDLE printer = nullptr;
        std::u16string name = DriverName(LineoModel::Lineo520, Brand::Vorna);
        OpenPrinterW(name.c_str(), &printer, nullptr);
        std::ifstream in(std::string(QVEX_SOURCE_DIR) + "/tests/fixtures/value_check.qpd", std::ios::binary);
        std::ostringstream text;
        text << in.rdbuf();
        WriteMachineFile(std::u16string(kDriverFilesFolder) + u"\\" + ModelDescriptionFile(LineoModel::Lineo520),
                         text.str());
        ctx = CreateSettingsContextEx(printer, printer, nullptr, 0, kModeCommandBase, 0, nullptr);
        if (ctx == nullptr) return;
        SetFieldValue(ctx, 7, 1);             // portrait
        SetFieldOptionValueById(ctx, 13, 2);  // tray 1: A3 is disabled there
        SetFieldValue(ctx, 58, 1);            // duplex on
        SetFieldValue(ctx, 56, 1);            // N-up on
        SetFieldValue(ctx, 91, 1);
        SetFieldValue(ctx, 92, 0);
    }
};

BenchMachine& Machine() {
    static BenchMachine machine;
    return machine;
}

void BM_ValueCheckMix(benchmark::State& state) {
    SettingsContext* ctx = Machine().ctx;
    if (ctx == nullptr) {
        state.SkipWithError("no context");
        return;
    }
    for (auto _ : state) {
        benchmark::DoNotOptimize(IsFieldValueAllowed(8, 8, ctx));   // A3 against the tray rule
        benchmark::DoNotOptimize(IsFieldValueAllowed(8, 9, ctx));   // A4
        benchmark::DoNotOptimize(IsFieldValueAllowed(94, 1, ctx));  // duplex TOP, function on
        benchmark::DoNotOptimize(IsFieldValueAllowed(92, 33, ctx)); // N-up 4-in-1
    }
    state.SetItemsProcessed(state.iterations() * 4);
}
BENCHMARK(BM_ValueCheckMix);

void BM_EvaluateCondition(benchmark::State& state) {
    SettingsContext* ctx = Machine().ctx;
    if (ctx == nullptr) {
        state.SkipWithError("no context");
        return;
    }
    // The paper item's first option rule: A3 disabled on tray 1.
    const ModelOffset rule = FindOptionRule(ctx, FindItemConstraintById(8, ctx), 40);
    const ModelRef program = ImageRecord<OptionRule>(ctx->modelImage, rule).disableProgram;
    for (auto _ : state) benchmark::DoNotOptimize(EvaluateCondition(program, ctx));
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_EvaluateCondition);

// A context of a Lineo 630 with its shipped description, the large finisher
// installed, stapling and folding on and the output paper following the document.
SettingsContext* Lineo630() {
    static SettingsContext* ctx = [] {
        Machine();
        InstallLineoPrinter(LineoModel::Lineo630, Brand::Vorna, u"");
        HANDLE printer = nullptr;
        OpenPrinterW(DriverName(LineoModel::Lineo630, Brand::Vorna).c_str(), &printer, nullptr);
        SettingsContext* made = CreateSettingsContextEx(printer, printer, nullptr, 0, kModeCommandBase, 0, nullptr);
        if (made == nullptr) return made;
        SetFieldValue(made, 10086, 1);  // the large finisher with its NA punch unit
        SetFieldValue(made, 46, 1024);  // output paper = document paper
        SetFieldValue(made, 63, 1);     // stapling on
        SetFieldValue(made, 78, 1);     // folding on
        return made;
    }();
    return ctx;
}

// The 630's mix: a paper against the tray rule, a staple and a fold position against
// the finisher's computed size items, and a job type against the user-ID rule.
void BM_ValueCheckMix630(benchmark::State& state) {
    SettingsContext* ctx = Lineo630();
    if (ctx == nullptr) {
        state.SkipWithError("no context");
        return;
    }
    for (auto _ : state) {
        benchmark::DoNotOptimize(IsFieldValueAllowed(8, 70, ctx));    // A6 from tray 1: refused
        benchmark::DoNotOptimize(IsFieldValueAllowed(121, 50, ctx));  // staple LEFTTOP on A4
        benchmark::DoNotOptimize(IsFieldValueAllowed(513, 1, ctx));   // half fold on A4
        benchmark::DoNotOptimize(IsFieldValueAllowed(209, 8, ctx));   // held job without a user ID
    }
    state.SetItemsProcessed(state.iterations() * 4);
}
BENCHMARK(BM_ValueCheckMix630);

}  // namespace

BENCHMARK_MAIN();
