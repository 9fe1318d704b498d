// Without the framework library the host cannot run: the accessor tells the user and ends the process.
#include <gtest/gtest.h>

#include "host/host_accessors.h"

namespace {

TEST(AccessorAbsentDeathTest, MissingFrameworkLibraryEndsTheProcess) {
    ::testing::FLAGS_gtest_death_test_style = "threadsafe";
    EXPECT_EXIT(GetVynIdRegistry(), ::testing::ExitedWithCode(255), "");
}

} // namespace
