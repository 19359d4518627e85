// Reading whole numbers from texts, and texts from the game's string tables.
#include "ui/StringHelper.h"

#include "TestSupport.h"
#include "platform/posix/PosixFileSystem.h"
#include "qf/VFS.h"
#include "qf/serialization/Array.h"
#include "qf/serialization/Database.h"
#include "qf/serialization/Object.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace {

TEST(StringHelper, TryStringToIntAcceptsOnlyWholeDecimalTextsInThe32BitRange)
{
    struct Case {
        const char* m_Text;
        bool m_Parses;
        int m_Value;
    };
    const Case cases[] = {
        { "0", true, 0 },           { "42", true, 42 },
        { "-7", true, -7 },         { "+3", true, 3 },
        { "007", true, 7 },         { "2147483647", true, 2147483647 },
        { "-2147483648", true, -2147483647 - 1 },
        { "2147483648", false, 0 }, { "-2147483649", false, 0 },
        { "99999999999", false, 0 }, { "", false, 0 },
        { "-", false, 0 },          { " 1", false, 0 },
        { "1 ", false, 0 },         { "7.invalid", false, 0 },
        { "1e3", false, 0 },        { "0x10", false, 0 },
        { "notes", false, 0 },      { nullptr, false, 0 },
    };
    for (const Case& c : cases) {
        int value = 12345;
        EXPECT_EQ(qf::app::StringHelper::TryStringToInt(c.m_Text, value), c.m_Parses) << (c.m_Text ? c.m_Text : "null");
        EXPECT_EQ(value, c.m_Parses ? c.m_Value : 12345) << (c.m_Text ? c.m_Text : "null");
    }
    EXPECT_EQ(&qf::app::StringHelper::GetInstance(), &qf::app::StringHelper::GetInstance());
}

} // namespace

namespace {

TEST(StringHelper, LooksIdsUpInTheMainTableAfterTheMountsChange)
{
    const std::string root = zt::MakeTempDir("strings");
    qf::VFS::GetVFS()->Clear();
    qf::VFS::GetVFS()->Mount(std::make_shared<qf::PosixFileSystem>(), qf::CString(root.c_str()), "/published");
    {
        qf::serialization::Database database;
        qf::serialization::Array pairs = database.GetRoot().GetOrCreateObject("stringdata").GetOrCreateArray(
            "stringpairs", qf::serialization::FieldType(qf::serialization::TYPE_OBJECT, 0), 2);
        pairs.GetOrCreateObject(0).Set("stringid", "STRING_TEST_GREETING");
        pairs.GetOrCreateObject(0).Set("string", "Grüß dich");
        pairs.GetOrCreateObject(1).Set("stringid", "STRING_TEST_EMPTY");
        ASSERT_TRUE(database.Save(qf::app::StringHelper::kMainTablePath));
    }
    qf::app::StringHelper& strings = qf::app::StringHelper::GetInstance();
    strings.RefreshStringsWithDifferentVFS();

    qf::String text = qf::StringFromCString("untouched");
    EXPECT_TRUE(strings.GetStringIfExists(qf::app::Symbol("STRING_TEST_GREETING"), text));
    EXPECT_EQ(text, qf::StringFromCString("Grüß dich"));
    EXPECT_TRUE(strings.GetStringIfExists(qf::app::Symbol("STRING_TEST_EMPTY"), text));
    EXPECT_TRUE(text.empty());
    text = qf::StringFromCString("untouched");
    EXPECT_FALSE(strings.GetStringIfExists(qf::app::Symbol("STRING_TEST_MISSING"), text));
    EXPECT_EQ(text, qf::StringFromCString("untouched"));
    EXPECT_EQ(strings.GetLocalizedString(qf::app::Symbol("STRING_TEST_GREETING")),
              qf::StringFromCString("Grüß dich"));
    EXPECT_TRUE(strings.GetLocalizedString(qf::app::Symbol("STRING_TEST_MISSING")).empty());
    qf::VFS::GetVFS()->Clear();
    strings.RefreshStringsWithDifferentVFS();
    EXPECT_FALSE(strings.GetStringIfExists(qf::app::Symbol("STRING_TEST_GREETING"), text));
}

} // namespace
