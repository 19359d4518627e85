// The presence check of start-up databases.
#include "app/StartupDatabase.h"

#include "platform/posix/PosixFileSystem.h"
#include "qf/VFS.h"

#include "TestSupport.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <vector>

namespace qf::app {
namespace {

// Mounts a temporary directory at /startupdata and runs the check on paths in and outside it,
// expecting true just for the regular files.
TEST(StartupDatabase, OnlyAnExistingFileCountsAsPresent)
{
    const std::string root = zt::MakeTempDir("startup-databases");
    ASSERT_TRUE(zt::WriteFile(root + "/traits.sb", "x"));
    // An empty file still counts as present, because the check asks for the file's information and
    // never reads its contents.
    ASSERT_TRUE(zt::WriteFile(root + "/empty.sb", ""));
    std::filesystem::create_directory(root + "/folder.sb");
    VFS::GetVFS()->Mount(std::make_shared<PosixFileSystem>(), CString(root.c_str()), "/startupdata");
    struct Case {
        const char* m_Path;
        bool m_Present;
    };
    // The /nowhere path repeats a file name that does exist under /startupdata, so a match on the
    // name alone would fail here.
    const std::vector<Case> cases = {
        { "/startupdata/traits.sb", true },
        { "/startupdata/empty.sb", true },
        { "/startupdata/meals.sb", false },
        { "/startupdata/folder.sb", false },
        { "/nowhere/traits.sb", false },
    };
    for (const Case& c : cases) {
        EXPECT_EQ(CheckStartupDatabase(c.m_Path), c.m_Present) << c.m_Path;
    }
}

} // namespace
} // namespace qf::app
