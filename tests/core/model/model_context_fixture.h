// A Lineo 520 printer whose model description is a fixture of tests/fixtures, and one
// settings context of it: for the tests of the rule evaluator, the node queries and
// the value check.
#pragma once

#include <fstream>
#include <sstream>
#include <string>

#include "core/model/model_image_cache.h"
#include "core/settings/field_access.h"
#include "core/settings/intake/field_defaults.h"
#include "core/settings/modules/advanced_module.h"
#include "core/settings/settings_context.h"
#include "tests/support/own_model_fixture.h"

class ModelContextTest : public OwnModelContextTest {
protected:
    std::string ModelText() override { return ReadSourceFile("tests/fixtures/value_check.qpd"); }
    void TearDown() override {
        QvexUseModuleConditionItems(nullptr);
        QvexUseNupKinds(nullptr);
        OwnModelContextTest::TearDown();
    }
};
