// The defaults file: values across a reload, a damaged or foreign file, and
// a write that fails leaving the old file whole.
#include "qf/UserDefaults.h"

#include "TestSupport.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

namespace {

// Exercises the defaults through real files, each case in a temporary folder of its own. Values
// are set and synchronized through one object, then checked through a second object on the same
// path or as raw bytes with ReadAll. Because an object reads its file only once, on first use, a
// test must put the file in place before the first lookup.
std::string ReadAll(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

TEST(UserDefaults, ValuesOutliveAReloadAndRemovedOnesStayRemoved)
{
    // The folder "sub" is not created here, so Synchronize has to make it.
    const std::string path = zt::MakeTempDir("defaults") + "/sub/" + qf::UserDefaults::kFileName;
    {
        qf::UserDefaults defaults(path);
        // The quotes and the newline have to survive JSON escaping and parsing.
        defaults.SetString("text", "a \"quoted\"\nline");
        // The fraction 0.25 is exact in binary, so the reloaded number can be compared for
        // equality.
        defaults.SetDouble("date", 1.7e9 + 0.25);
        defaults.SetString("gone", "x");
        defaults.RemoveObjectForKey("gone");
        ASSERT_TRUE(defaults.Synchronize());
    }
    // A second object starts with nothing loaded, so what it returns comes from the file.
    qf::UserDefaults back(path);
    EXPECT_EQ(back.StringForKey("text"), std::optional<std::string>("a \"quoted\"\nline"));
    EXPECT_EQ(back.DoubleForKey("date"), std::optional<double>(1.7e9 + 0.25));
    EXPECT_FALSE(back.HasKey("gone"));
    // Asked as the other kind, a value is absent.
    EXPECT_FALSE(back.DoubleForKey("text"));
    EXPECT_FALSE(back.StringForKey("date"));
    EXPECT_FALSE(std::filesystem::exists(path + ".tmp"));
}

TEST(UserDefaults, AFileThatIsNotDefaultsReadsAsEmptyOrKeepsWhatItCan)
{
    struct Case {
        const char* name;
        const char* text;
        bool hasText;
    };
    const Case cases[] = {
        {"damaged", "{\"text\": \"a", false},
        {"not an object", "[1, 2]", false},
        {"other kinds beside", R"({"text": "a", "list": [1], "object": {}, "flag": true})", true},
        {"binary", "\x01\x02\xff", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string path = zt::MakeTempDir("defaults-bad") + "/" + qf::UserDefaults::kFileName;
        // The temporary stream closes at the end of this statement, so the text is written out
        // before the lookup reads it.
        std::ofstream(path, std::ios::binary) << c.text;
        qf::UserDefaults defaults(path);
        EXPECT_EQ(defaults.StringForKey("text").has_value(), c.hasText);
        // Entries of other kinds are skipped on load, so even HasKey does not see them.
        EXPECT_FALSE(defaults.HasKey("list"));
        EXPECT_FALSE(defaults.HasKey("flag"));
    }
}

TEST(UserDefaults, AWriteThatCannotHappenLeavesTheOldFileWhole)
{
    const std::string folder = zt::MakeTempDir("defaults-fail");
    const std::string path = folder + "/" + qf::UserDefaults::kFileName;
    qf::UserDefaults defaults(path);
    defaults.SetString("kept", "1");
    ASSERT_TRUE(defaults.Synchronize());
    const std::string before = ReadAll(path);
    // The temporary file's name is taken by a folder: the write cannot start.
    std::filesystem::create_directory(path + ".tmp");
    // Changes the value in memory, so that a write that did get through would alter the bytes
    // compared below.
    defaults.SetString("kept", "2");
    EXPECT_FALSE(defaults.Synchronize());
    EXPECT_EQ(ReadAll(path), before);
}

} // namespace
