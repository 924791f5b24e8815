// Each end-to-end test's own directory for the program to run in, removed
// after the test.
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "pty_harness.h"

struct TemporaryDirectory : ::testing::Test {
    std::string dir;
    void SetUp() override { dir = make_temporary_directory(); }
    void TearDown() override { remove_tree(dir); }
};
