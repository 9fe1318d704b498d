// The face of the grid toolbar's toggle is a PNG resource of the module.
#include <gtest/gtest.h>

#include <win32_test.h>

#include <cstring>

#include "resources/resource.h"

namespace {

TEST(ToolbarFace, IsAPngResourceOfTheModule) {
    HMODULE module = ::GetModuleHandleW(nullptr);
    HRSRC found = ::FindResourceW(module, MAKEINTRESOURCEW(IDP_GRID_LATEST_ROW), L"PNG");
    ASSERT_TRUE(found);
    const DWORD size = ::SizeofResource(module, found);
    const void* bytes = ::LockResource(::LoadResource(module, found));
    ASSERT_TRUE(bytes);
    ASSERT_GT(size, 24u);
    EXPECT_EQ(std::memcmp(bytes, "\x89PNG\r\n\x1a\n", 8), 0);
    const auto* b = static_cast<const unsigned char*>(bytes);
    // With the button's borders and margins (8 pixels across) the face fills a scroll bar's width of 17.
    EXPECT_EQ(b[19], 9);  // 9 pixels wide
    EXPECT_EQ(b[23], 11); // and 11 high
}

} // namespace
