// A fresh, empty machine root for each platform test, removed afterwards, with
// every stand-in state put back to its start before and after the test.
#pragma once

#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <string>

#include "platform/machine.h"

class MachineRootTest : public ::testing::Test {
protected:
    void SetUp() override {
        char folder[] = "/tmp/qvex-platform-XXXXXX";
        ASSERT_NE(mkdtemp(folder), nullptr);
        root_ = folder;
        QvexSetMachineRoot(root_);
        QvexResetPlatform();
    }
    void TearDown() override {
        QvexResetPlatform();
        QvexSetMachineRoot("");
        std::filesystem::remove_all(root_);
    }
    // The host path under the root for a relative host spelling ("C/Windows").
    std::string Host(const std::string& relative) const { return root_ + "/" + relative; }

    std::string root_;
};
