// The application's property list file.
#include "platform/linux/PropertyList.h"

#include "TestSupport.h"

#include <gtest/gtest.h>

namespace {

// Checks the parser on one text that mixes good entries with lines to be skipped, and the loader
// on a real file. The lookups go through Find, so an absent key shows as a null pointer.
TEST(PropertyList, ParsesKeyValueLines)
{
    qf::PropertyList list;
    list.Parse("# the application\n"
               "CFBundleVersion=1.4.2\n"
               "  UIRemoteNotificationType =  Badge|Sound \r\n"
               "\n"
               "no equals sign here\n"
               "=value without key\n"
               "Empty=\n"
               "Formula=a=b\n"
               "#Hidden=1\n"
               "Twice=first\n"
               "Twice=second\n"
               "Last=no newline");
    struct Case {
        const char* key;
        const char* expected; // null: absent
    };
    // The absent keys cover a commented line with and without its "#", a line without "=", a line
    // with an empty key, and a key in the wrong case, since lookup is case-sensitive.
    const Case cases[] = {
        {"CFBundleVersion", "1.4.2"}, {"UIRemoteNotificationType", "Badge|Sound"}, {"Empty", ""},
        {"Formula", "a=b"},           {"Twice", "second"},                         {"Last", "no newline"},
        {"#Hidden", nullptr},         {"Hidden", nullptr},                         {"no equals sign here", nullptr},
        {"", nullptr},                {"cfbundleversion", nullptr},
    };
    for (const Case& c : cases) {
        const qf::CString* value = list.Find(c.key);
        // The value is read only when it was both expected and found. Otherwise both must be null,
        // so a missing key fails the check without a null being dereferenced.
        if (c.expected && value) {
            EXPECT_EQ(*value, c.expected) << c.key;
        } else {
            EXPECT_EQ(value == nullptr, c.expected == nullptr) << c.key;
        }
    }
}

TEST(PropertyList, LoadsAFileAndAMissingFileLeavesItEmpty)
{
    std::string path = zt::MakeTempDir("plist") + "/properties.txt";
    ASSERT_TRUE(zt::WriteFile(path, "UILaunchImageFile=Launch.png\n"));
    qf::PropertyList list;
    ASSERT_TRUE(list.Load(path.c_str()));
    ASSERT_NE(list.Find("UILaunchImageFile"), nullptr);
    EXPECT_EQ(*list.Find("UILaunchImageFile"), "Launch.png");
    // The same list still holds the first file's entry here, which shows that a failed Load
    // empties it.
    EXPECT_FALSE(list.Load((path + ".missing").c_str()));
    EXPECT_EQ(list.Find("UILaunchImageFile"), nullptr);
}

} // namespace
