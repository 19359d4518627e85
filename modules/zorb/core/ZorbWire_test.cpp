// The default wire's measure of free storage.
#include "zorb/core/ZorbWire.h"

#include "TestSupport.h"

#include <gtest/gtest.h>

namespace {

TEST(ZorbWire, AFolderNotMadeYetHasTheFreeSpaceOfTheFolderThatWillHoldIt)
{
    const std::string root = zt::MakeTempDir("zorb-wire");
    const uint64_t rootSpace = zorb::FreeSpaceOf(root);
    ASSERT_GT(rootSpace, 0u);
    // Other tests write meanwhile: the same file system, not the same bytes.
    EXPECT_GT(zorb::FreeSpaceOf(root + "/Documents/ZORB"), 0u);
    EXPECT_GT(zorb::FreeSpaceOf("/no-such-folder-of-the-sdk"), 0u);
    EXPECT_EQ(zorb::FreeSpaceOf(""), 0u);
    EXPECT_EQ(zorb::FreeSpaceOf("no-slash-no-folder"), 0u);
}

} // namespace
