// String tables and the text manager over small string databases written in
// the test and read through the file system's mounts.
#include "qf/scene2dnew/strings/StringTable.h"
#include "qf/scene2dnew/strings/TextManager.h"

#include "TestSupport.h"
#include "platform/posix/PosixFileSystem.h"
#include "qf/MemoryBuffer.h"
#include "qf/MemoryBufferStream.h"
#include "qf/Symbol.h"
#include "qf/VFS.h"
#include "qf/serialization/Array.h"
#include "qf/serialization/Database.h"
#include "qf/serialization/Object.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace {

using qf::CString;
using qf::String;
using qf::StringFromCString;
using qf::StringTable;
using qf::Symbol;
using qf::TextManager;
namespace serialization = qf::serialization;

struct TextPair {
    std::string m_Id;
    // No value: the pair has no "string".
    std::optional<std::string> m_Text;
};

// Fills `database` with the pairs in order, as a string database holds them.
void FillStringDatabase(serialization::Database& database, const std::vector<TextPair>& pairs)
{
    serialization::Object stringData = database.GetRoot().GetOrCreateObject("stringdata");
    serialization::Array array = stringData.GetOrCreateArray(
        "stringpairs", serialization::FieldType(serialization::TYPE_OBJECT, 0), int(pairs.size()));
    for (size_t index = 0; index < pairs.size(); ++index) {
        serialization::Object pair = array.GetOrCreateObject(int(index));
        pair.Set("stringid", CString(pairs[index].m_Id.c_str()));
        if (pairs[index].m_Text)
            pair.Set("string", CString(pairs[index].m_Text->c_str()));
    }
}

// Writes the image of `database` to the platform path `path`.
void SaveDatabase(serialization::Database& database, const std::string& path)
{
    qf::MemoryBuffer buffer;
    qf::MemoryBufferStream stream(buffer);
    ASSERT_TRUE(database.Save(stream));
    // A new file renamed over the old one: a table that maps the old file
    // keeps reading it, as with the game's published files.
    std::filesystem::create_directories(std::filesystem::path(path).parent_path());
    ASSERT_TRUE(zt::WriteFile(path + ".new", std::string(reinterpret_cast<const char*>(buffer.GetData()), buffer.GetSize())));
    std::filesystem::rename(path + ".new", path);
}

// Folders below the test's root, each test's mounted at "/strings" over the
// previous tests' (and the language folders that a test mounts over it).
class TextManagerTest : public ::testing::Test {
protected:
    void SetUp() override { m_Root = zt::MakeTempDir("strings"); }

    // Shows the folder `name` below the root at "/strings"; later mounts win.
    // A mount over another sees the files present when it is made, so tests
    // write their fixtures first.
    void Mount(const std::string& name)
    {
        std::filesystem::create_directories(m_Root + "/" + name);
        qf::VFS::GetVFS()->Mount(m_Files, CString((m_Root + "/" + name).c_str()), "/strings");
    }

    // Writes a string database to `file` in the folder `folder`.
    void Write(const std::string& folder, const std::string& file, const std::vector<TextPair>& pairs)
    {
        serialization::Database database;
        FillStringDatabase(database, pairs);
        SaveDatabase(database, m_Root + "/" + folder + "/" + file);
    }

    std::string m_Root;
    std::shared_ptr<qf::PosixFileSystem> m_Files = std::make_shared<qf::PosixFileSystem>();
};

TEST_F(TextManagerTest, TableLookUpsFollowThePairsOfItsDatabases)
{
    Write("base", "first.sb",
          {{"HELLO", "first"}, {"TWICE", "early"}, {"TWICE", "late"}, {"NOTEXT", std::nullopt},
           {"ACCENT", "caf\xC3\xA9 \xE2\x82\xAC"}});
    Write("base", "second.sb", {{"HELLO", "second"}, {"ONLYSECOND", "2"}});
    Mount("base");
    StringTable table("/strings/first.sb");
    table.AddDatabase(CString("/strings/second.sb"));
    table.AddDatabase(CString("/strings/absent.sb"));

    struct Case {
        const char* m_Id;
        bool m_Present;
        std::wstring m_Text;
    };
    const Case cases[] = {
        {"TWICE", true, L"late"},           // the later pair of one database wins
        {"HELLO", true, L"second"},         // the later database of one table wins
        {"ONLYSECOND", true, L"2"},
        {"NOTEXT", true, L""},              // present, with the empty text
        {"ACCENT", true, L"caf\u00E9 \u20AC"}, // decoded from UTF-8
        {"MISSING", false, L"untouched"},
        {"", false, L"untouched"},
    };
    for (const Case& c : cases) {
        String out = L"untouched";
        EXPECT_EQ(table.GetStringIfExists(c.m_Id, out), c.m_Present) << c.m_Id;
        EXPECT_EQ(std::wstring(out.c_str()), c.m_Text) << c.m_Id;
    }
}

TEST_F(TextManagerTest, DatabasesWithoutStringDataOrThatDoNotLoadAddNothing)
{
    serialization::Database empty;
    empty.GetRoot().Set("other", 1);
    SaveDatabase(empty, m_Root + "/base/nodata.sb");
    ASSERT_TRUE(zt::WriteFile(m_Root + "/base/damaged.sb", "not a database"));
    Mount("base");

    StringTable table;
    table.AddDatabase(CString("/strings/nodata.sb"));
    table.AddDatabase(CString("/strings/damaged.sb"));
    table.AddDatabase(CString("/strings/absent.sb"));
    EXPECT_EQ(table.GetStringCount(), 0u);

    // An open database's pairs are added without loading anything.
    serialization::Database open;
    FillStringDatabase(open, {{"OPEN", "yes"}});
    table.AddDatabase(open);
    String out;
    EXPECT_TRUE(table.GetStringIfExists("OPEN", out));
    EXPECT_EQ(std::wstring(out.c_str()), L"yes");
}

TEST_F(TextManagerTest, GetStringMarksMissingIdentifiersOnlyWhenAsked)
{
    Write("base", "ui.sb", {{"PRESENT", "here"}, {"EMPTY", std::nullopt}});
    Mount("base");
    TextManager manager;
    manager.LoadStringTable("/strings/ui.sb");

    struct Case {
        const char* m_Id;
        bool m_ShowMissing;
        std::wstring m_Text;
    };
    const Case cases[] = {
        {"PRESENT", false, L"here"},
        {"PRESENT", true, L"here"},
        {"EMPTY", true, L""},
        {"HELLO", false, L""},
        {"HELLO", true, L"XXXXX[HELLO]XXXXX"},
    };
    for (const Case& c : cases) {
        manager.m_ShowMissingStrings = c.m_ShowMissing;
        EXPECT_EQ(std::wstring(manager.GetString(c.m_Id).c_str()), c.m_Text) << c.m_Id << " " << c.m_ShowMissing;
        EXPECT_EQ(std::wstring(manager.GetString(Symbol(c.m_Id)).c_str()), c.m_Text) << c.m_Id;
    }
}

TEST_F(TextManagerTest, TablesAreSearchedInAscendingPathOrder)
{
    Write("base", "a.sb", {{"SHARED", "from a"}});
    Write("base", "b.sb", {{"SHARED", "from b"}, {"ONLYB", "b"}});
    Write("base", "c.sb", {{"SHARED", "from c"}});
    Mount("base");
    // Loaded in an order that is neither ascending nor descending.
    TextManager manager;
    for (const char* path : {"/strings/b.sb", "/strings/c.sb", "/strings/a.sb"})
        manager.LoadStringTable(path);

    String out = L"untouched";
    EXPECT_TRUE(manager.GetStringIfExists(Symbol("SHARED"), out));
    EXPECT_EQ(std::wstring(out.c_str()), L"from a");
    EXPECT_EQ(std::wstring(manager.GetString("ONLYB").c_str()), L"b");
    out = L"untouched";
    EXPECT_FALSE(manager.GetStringIfExists(Symbol("NOWHERE"), out));
    EXPECT_EQ(std::wstring(out.c_str()), L"untouched");
}

TEST_F(TextManagerTest, LoadingAPathTwiceLeavesOneTableTheSecond)
{
    Write("base", "ui.sb", {{"GREETING", "old"}});
    Mount("base");
    TextManager manager;
    manager.LoadStringTable("/strings/ui.sb");
    const std::shared_ptr<const StringTable> first = manager.GetStringTable("/strings/ui.sb");

    Write("base", "ui.sb", {{"GREETING", "new"}});
    manager.LoadStringTable("/strings/ui.sb");
    EXPECT_EQ(manager.GetStringTableCount(), 1u);
    EXPECT_NE(manager.GetStringTable("/strings/ui.sb"), first);
    EXPECT_EQ(std::wstring(manager.GetString("GREETING").c_str()), L"new");
    // A holder of the replaced table still reads it.
    String out;
    EXPECT_TRUE(first->GetStringIfExists("GREETING", out));
    EXPECT_EQ(std::wstring(out.c_str()), L"old");
}

TEST_F(TextManagerTest, ReloadAfterALanguageFolderIsMountedReturnsItsTexts)
{
    Write("lang-en", "ui.sb", {{"YES", "Yes"}, {"NO", "No"}});
    Write("lang-en", "menus.sb", {{"PLAY", "Play"}});
    Write("lang-fr", "ui.sb", {{"YES", "Oui"}, {"NO", "Non"}});
    Write("lang-fr", "menus.sb", {{"PLAY", "Jouer"}});
    Mount("lang-en");
    TextManager manager;
    manager.LoadStringTable("/strings/ui.sb");
    manager.LoadStringTable("/strings/menus.sb");
    // The game's copy shares the tables until it reloads.
    TextManager copy = manager;
    EXPECT_EQ(std::wstring(manager.GetString("YES").c_str()), L"Yes");

    Mount("lang-fr");
    // Until the reload the loaded texts stay.
    EXPECT_EQ(std::wstring(manager.GetString("PLAY").c_str()), L"Play");
    manager.ReloadStringTables();
    EXPECT_EQ(manager.GetStringTableCount(), 2u);
    for (const auto& [id, text] : std::vector<std::pair<const char*, const wchar_t*>>{
             {"YES", L"Oui"}, {"NO", L"Non"}, {"PLAY", L"Jouer"}})
        EXPECT_EQ(std::wstring(manager.GetString(id).c_str()), text) << id;
    EXPECT_EQ(std::wstring(copy.GetString("YES").c_str()), L"Yes");
}

TEST(TextManagerInstance, OneManagerWithMissingStringsHidden)
{
    TextManager* manager = TextManager::GetInstance();
    ASSERT_NE(manager, nullptr);
    EXPECT_EQ(TextManager::GetInstance(), manager);
    EXPECT_FALSE(manager->m_ShowMissingStrings);
    EXPECT_EQ(std::wstring(manager->GetString("NOT_LOADED").c_str()), L"");
}

} // namespace
