// The unit tests run in one process: every test starts from the program's
// values of a fresh start and an empty script.
#include <gtest/gtest.h>

#include "fake_platform.h"
#include "startup/process_state.h"

namespace {

struct FreshStart : ::testing::EmptyTestEventListener {
    void OnTestStart(const ::testing::TestInfo&) override {
        reset_process_state();
        fake_reset(fake_epoch(2026, 12, 20, 10, 0, 0));
    }
};

}  // namespace

int main(int argc, char** argv) {
    ::testing::InitGoogleTest(&argc, argv);
    ::testing::UnitTest::GetInstance()->listeners().Append(new FreshStart);
    return RUN_ALL_TESTS();
}
