// The developer settings file: its entries, comments and bare keys, and the
// limit on how much of a file is read.
#include "qf/debug/DebugArguments.h"

#include "TestSupport.h"
#include "qf/Platform.h"
#include "qf/VFS.h"

#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <utility>
#include <vector>

namespace {

using qf::CString;
using qf::debug::DebugArguments;

TEST(DebugArguments, EntriesCommentsAndBareKeys)
{
    struct Case {
        const char* m_Text;
        // Each key with its value; a null value: the key is absent.
        std::vector<std::pair<const char*, const char*>> m_Expected;
        size_t m_Count;
    };
    const Case cases[] = {
        { "nimboxbaseurl=http://127.0.0.1:1/rux\n", { { "nimboxbaseurl", "http://127.0.0.1:1/rux" } }, 1 },
        { "verbose", { { "verbose", "true" } }, 1 },
        { "  spaced key =  a value  \r\n", { { "spaced key", "a value" } }, 1 },
        { "# all comment=1\nkey=v # after\n", { { "key", "v" }, { "# all comment", nullptr } }, 1 },
        { "=orphan\n   \n\n#\n", { { "", nullptr } }, 0 },
        { "empty=\n", { { "empty", "" } }, 1 },
        { "a=b=c", { { "a", "b=c" } }, 1 },
        { "k=1\nk=2", { { "k", "2" } }, 1 },
        { "bare # comment", { { "bare", "true" } }, 1 },
        { "x=1#y=2\ny", { { "x", "1" }, { "y", "true" } }, 2 },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.m_Text);
        DebugArguments arguments;
        arguments.ProcessString(c.m_Text);
        EXPECT_FALSE(arguments.IsLoaded());
        EXPECT_EQ(arguments.GetCount(), c.m_Count);
        for (const auto& [key, expected] : c.m_Expected) {
            CString value = "unchanged";
            EXPECT_EQ(arguments.GetValueForKey(value, key), expected != nullptr) << key;
            EXPECT_EQ(value, expected ? expected : "unchanged") << key;
        }
    }
}

TEST(DebugArguments, AFileIsReadOnlyUpToItsLimitAndAMissingOneLeavesNothing)
{
    const std::string folder = zt::MakeTempDir("arguments");
    // Entries before and across the limit: the first is read, the second is
    // cut to its first bytes, the third lies beyond.
    std::string text = "first=1\n";
    text += std::string(DebugArguments::kMaxFileBytes - text.size() - 9, '#') + "\n";
    text += "cut=abcdef\nbeyond=1\n";
    std::ofstream(folder + "/arguments.ini") << text;
    qf::VFS::GetVFS()->Mount(qf::Platform::GetFileSystem(), folder.c_str(), "/args");

    DebugArguments arguments;
    EXPECT_FALSE(arguments.ProcessFile("/args/missing.ini"));
    EXPECT_FALSE(arguments.IsLoaded());
    EXPECT_EQ(arguments.GetCount(), 0u);

    ASSERT_TRUE(arguments.ProcessFile("/args/arguments.ini"));
    EXPECT_TRUE(arguments.IsLoaded());
    CString value;
    EXPECT_TRUE(arguments.GetValueForKey(value, "first"));
    EXPECT_EQ(value, "1");
    EXPECT_TRUE(arguments.GetValueForKey(value, "cut"));
    EXPECT_EQ(value, "abcd");
    EXPECT_FALSE(arguments.GetValueForKey(value, "beyond"));
}

} // namespace
