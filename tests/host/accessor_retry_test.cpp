// An accessor whose first fetch fails starts the framework (OLE, then "Vyn.dll" from beside the program) and
// tries once more; an object that is still missing gives null; a fetched object is kept for the process.
#include <gtest/gtest.h>

#include <algorithm>
#include <utility>

#include "host/host_accessors.h"
#include "velmora_test.h"
#include "win32_test.h"

namespace {

bool Registered(const CLSID& clsid) {
    auto classes = Win32Test::RegisteredClasses();
    return std::find(classes.begin(), classes.end(), clsid) != classes.end();
}

TEST(AccessorRetry, FirstFetchStartsTheFrameworkOnce) {
    // What is checked happens once a process; a repeated run (--gtest_repeat) finds it done.
    static bool ranBefore = false;
    if (std::exchange(ranBefore, true))
        GTEST_SKIP() << "the framework was started by an earlier run in this process";
    // The framework library is in the process, but nobody has started it.
    ASSERT_FALSE(VelmoraTest::FrameworkStarted());
    ASSERT_FALSE(Registered(CLSID_VynFrameWork));
    IVynIdRegistry* ids = GetVynIdRegistry();
    ASSERT_NE(ids, nullptr) << "fetched after the framework was started";
    EXPECT_TRUE(Registered(CLSID_VynFrameWork));
    EXPECT_EQ(Win32Test::OleInitializeCount(), 1);

    // The framework is there now, but nothing registered the application object: null, and OLE and the
    // library are not touched again.
    EXPECT_EQ(GetTrazelApplication(), nullptr);
    EXPECT_EQ(Win32Test::OleInitializeCount(), 1);
    EXPECT_NE(GetVynClassRegistry(), nullptr);

    // Kept for the process: with the class table emptied the accessor still hands out its object.
    Win32Test::ResetComClassTable();
    EXPECT_EQ(GetVynIdRegistry(), ids);
    EXPECT_EQ(GetUnitTestRegistry(), nullptr);
}

} // namespace
