// The overlay's string manager: the language of the SDK's code, one table
// loaded per language id, texts by key with their placeholders, and the
// published tables against the key table.
#include "zorb/core/KOTAN_StringManager.h"
#include "zorb/core/OverlayEntries.h"
#include "zorb/core/SdkStartUp.h"

#include "TestProcess.h"
#include "TestSupport.h"
#include "platform/posix/PosixFileSystem.h"
#include "qf/MemoryBuffer.h"
#include "qf/MemoryBufferStream.h"
#include "qf/VFS.h"
#include "qf/serialization/Array.h"
#include "qf/serialization/Database.h"
#include "qf/serialization/Object.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace {

using zorb::KOTAN_StringManager;

// Clears the process-wide file system first, so that just the given folder answers under
// /published. The tests call this inside a child process, which keeps the mounts and the shared
// manager's language away from the other tests.
void MountPublished(const std::string& folder = ZT_PUBLISHED_CONTENT_DIR)
{
    qf::VFS* vfs = qf::VFS::GetVFS();
    vfs->Clear();
    vfs->Mount(std::make_shared<qf::PosixFileSystem>(), qf::CString(folder.c_str()), "/published");
}

// A published tree of its own: an English table of `pairs` and a French
// table of the given bytes.
std::string WriteTables(const std::vector<std::pair<std::string, std::string>>& pairs, const std::string& french)
{
    qf::serialization::Database database;
    // The array is made for as many objects as there are pairs, each holding a key name and its
    // text, under stringdata/stringpairs in the root.
    qf::serialization::Array array = database.GetRoot().GetOrCreateObject("stringdata").GetOrCreateArray(
        "stringpairs", qf::serialization::FieldType(qf::serialization::TYPE_OBJECT, 0), int(pairs.size()));
    int index = 0;
    for (const auto& [id, text] : pairs) {
        qf::serialization::Object pair = array.GetOrCreateObject(index++);
        pair.Set("stringid", qf::CString(id.c_str()));
        pair.Set("string", qf::CString(text.c_str()));
    }
    qf::MemoryBuffer buffer;
    qf::MemoryBufferStream stream(buffer);
    EXPECT_TRUE(database.Save(stream));
    const std::string root = zt::MakeTempDir("kotan-strings");
    std::filesystem::create_directories(root + "/strings/en");
    std::filesystem::create_directories(root + "/strings/fr");
    // The size is passed along with the pointer because the saved table is binary: read as a C
    // string it would end at its first zero byte.
    EXPECT_TRUE(zt::WriteFile(root + "/strings/en/kotan.sb",
                              std::string(reinterpret_cast<const char*>(buffer.GetData()), buffer.GetSize())));
    // These bytes are written as they come, so a caller can pass something that is no table at
    // all.
    EXPECT_TRUE(zt::WriteFile(root + "/strings/fr/kotan.sb", french));
    return root;
}

TEST(KOTANStringManager, LanguageCodesSelectTheirIds)
{
    struct Case {
        const char* code;
        int id;
    };
    // Codes are matched whole and by case: "pt" gives 11 but "pt-BR" gives 2, and "fr" gives 3 but
    // "FR" gives 2. A code without an id of its own, the empty one included, falls back to 2,
    // English.
    const Case cases[] = {{"zh", 1}, {"en", 2},    {"fr", 3},    {"de", 4}, {"it", 5}, {"ja", 6},
                          {"ko", 7}, {"es", 8},    {"nl", 9},    {"ru", 10}, {"pt", 11}, {"pt-BR", 2},
                          {"FR", 2}, {"en-GB", 2}, {"sv", 2},    {"", 2}};
    for (const Case& c : cases)
        EXPECT_EQ(KOTAN_StringManager::languageIdOfCode(c.code), c.id) << c.code;
    EXPECT_STREQ(KOTAN_StringManager::tableNameOfLanguage(11), "Portuguese Brazilian Text");
    for (int id : {0, 2, 12, -1})
        EXPECT_STREQ(KOTAN_StringManager::tableNameOfLanguage(id), "English Text") << id;
}

TEST(KOTANStringManager, TheFirstInstanceTakesTheSdkLanguageAndFollowsItsChanges)
{
    zt::RunInChildProcess([] {
        MountPublished();
        // Before any instance a new code reaches nothing.
        zorb::SetLanguage("pt");
        // Creating the instance reads the SDK's current code, so the "pt" set earlier still
        // arrives, as id 11.
        KOTAN_StringManager* strings = KOTAN_StringManager::getSharedInstance();
        EXPECT_EQ(strings->getLanguage(), 11);
        // Portuguese is not shipped: English texts, the id kept.
        EXPECT_EQ(strings->getStringWithKey(60), "Dismiss");
        zorb::SetLanguage("fr");
        EXPECT_EQ(strings->getLanguage(), 3);
        EXPECT_EQ(strings->getStringWithKey(60), "Fermer");
        // The logo's own texts follow the same table.
        EXPECT_EQ(strings->getStringWithKeyName("KOTAN_LOGO_PLAYER_STR"), "Joueur");
        EXPECT_EQ(strings->getStringWithKeyName("KOTAN_NO_SUCH_TEXT"), "");
        // "sv" falls back to id 2, so this also checks the way back from a loaded French table to
        // English.
        zorb::SetLanguage("sv");
        EXPECT_EQ(strings->getLanguage(), 2);
        EXPECT_EQ(strings->getStringWithKeyName("KOTAN_LOGO_PLAYER_STR"), "Player");
    });
}

TEST(KOTANStringManager, ATableIsReadOncePerIdAndTheIdIsRecorded)
{
    zt::RunInChildProcess([] {
        {
            // No table yet: 0 is the id already set.
            KOTAN_StringManager fresh;
            // The tables are mounted before the call, so the empty text below is not due to a
            // missing file: setLanguage(0) matches the id a new manager starts with and therefore
            // loads nothing.
            MountPublished();
            fresh.setLanguage(0);
            EXPECT_EQ(fresh.getLanguage(), 0);
            EXPECT_EQ(fresh.getStringWithKey(60), "");
        }
        MountPublished();
        KOTAN_StringManager strings;
        strings.setLanguage(3);
        EXPECT_EQ(strings.getStringWithKey(60), "Fermer");
        // With nothing published the same id keeps the table it read.
        qf::VFS::GetVFS()->Clear();
        // The file system is empty by now, so "Fermer" can only come from the table already in
        // memory; reading it again would lose the text.
        strings.setLanguage(3);
        EXPECT_EQ(strings.getStringWithKey(60), "Fermer");
        // A table that cannot be found leaves none.
        strings.setLanguage(2);
        EXPECT_EQ(strings.getStringWithKey(60), "");
        // The two getters tell of a missing table in different ways: the plain one gives an empty
        // string, this one no value.
        EXPECT_EQ(strings.getStringWithKeyAndData(348, "%DAYS%", std::string("4")), std::nullopt);
        MountPublished();
        // Here 0 is a change from the id before it, so a table is loaded, unlike on the fresh
        // manager above. Both ids get the English texts, while getLanguage returns the id as it
        // was given.
        for (int id : {12, 0}) {
            strings.setLanguage(id);
            EXPECT_EQ(strings.getLanguage(), id);
            EXPECT_EQ(strings.getStringWithKey(60), "Dismiss") << id;
        }
    });
}

TEST(KOTANStringManager, TextsReplaceEveryPlaceholderAndMissingEntriesDiffer)
{
    zt::RunInChildProcess([] {
        // The three names stand at keys 0, 1 and 3 of the key table. Key 4 gets no entry, and the
        // French table is left unreadable.
        MountPublished(WriteTables({{"KOTAN_LOGIN_REAL_NAME_STR", "%USERNAME% and %USERNAME%"},
                                    {"KOTAN_LOGIN_OPTIONAL_INFO_STR", ""},
                                    {"KOTAN_FRIENDS_GAME_LIST_TITLE_STR", "Games"}},
                                   "damaged"));
        KOTAN_StringManager strings;
        strings.setLanguage(2);
        EXPECT_EQ(strings.getStringWithKey(1), "");
        EXPECT_EQ(strings.getStringWithKey(4), "") << "no entry";
        struct Row {
            int key;
            std::optional<std::string> value;
            std::optional<std::string> text;
        };
        // A value replaces each occurrence of the placeholder, and no value replaces it with
        // nothing, which leaves " and ". Key 3 has no placeholder and comes back unchanged. Keys 1
        // and 4 look alike through getStringWithKey, but here the empty entry gives an empty text
        // and the missing one gives no value.
        const Row rows[] = {
            {0, std::string("Ann"), std::string("Ann and Ann")},
            {0, std::nullopt, std::string(" and ")},
            {3, std::string("Ann"), std::string("Games")},
            {1, std::string("Ann"), std::string("")},
            {4, std::string("Ann"), std::nullopt},
        };
        for (const Row& row : rows)
            EXPECT_EQ(strings.getStringWithKeyAndData(row.key, "%USERNAME%", row.value), row.text) << row.key;
        // A damaged translation shows English.
        strings.setLanguage(3);
        // The French file is found this time, so the fallback to English covers a table that
        // cannot be read as well as one that is not shipped.
        EXPECT_EQ(strings.getStringWithKey(3), "Games");
    });
}

// A key outside the key table reads no entry of it: it answers as a missing
// entry, with an error line.
TEST(KOTANStringManager, AKeyOutsideTheKeyTableAnswersAsMissing)
{
    zt::RunInChildProcess(
        [] {
            MountPublished();
            KOTAN_StringManager strings;
            strings.setLanguage(2);
            // 437 is the last key, so 437 and 438 fix the upper bound and -1 the lower one. 1 <<
            // 30 is 1073741824, the number in the error line expected below.
            EXPECT_NE(strings.getStringWithKey(437), "");
            for (int key : {-1, 438, 1 << 30}) {
                EXPECT_EQ(strings.getStringWithKey(key), "") << key;
                EXPECT_EQ(strings.getStringWithKeyAndData(key, "%DAYS%", std::string("1")), std::nullopt) << key;
            }
            EXPECT_EQ(KOTAN_StringManager::keyName(438), nullptr);
        },
        "string key 1073741824 is outside 0-437");
}

// The key table is the contract's, and every published language holds a text
// for each key.
TEST(KOTANStringManager, TheKeyTableIsTheContractsAndEveryLanguageHasItsTexts)
{
    std::ifstream file(std::string(ZT_CONTENT_CONTRACTS_DIR) + "/kotan_keys.txt");
    ASSERT_TRUE(file);
    std::vector<std::string> names;
    // Blank lines and those starting with # are skipped. The others are cut at the first space, or
    // kept whole without one, since find then returns npos. A name's position among the kept lines
    // is its key number, so the order of the file matters.
    for (std::string line; std::getline(file, line);)
        if (!line.empty() && line[0] != '#')
            names.push_back(line.substr(0, line.find(' ')));
    // This has to stop the test on a mismatch: the loop below indexes names up to kKeyCount and
    // would run past the end of a shorter list.
    ASSERT_EQ(names.size(), size_t(KOTAN_StringManager::kKeyCount));
    for (int key = 0; key < KOTAN_StringManager::kKeyCount; ++key)
        EXPECT_EQ(KOTAN_StringManager::keyName(key), names[size_t(key)]) << key;
    zt::RunInChildProcess([] {
        MountPublished();
        KOTAN_StringManager strings;
        for (int id : {2, 3}) {
            strings.setLanguage(id);
            for (int key = 0; key < KOTAN_StringManager::kKeyCount; ++key)
                EXPECT_NE(strings.getStringWithKey(key), "") << id << " " << key;
        }
        // The loop above ended on id 3, so this text comes from the French table.
        EXPECT_EQ(strings.getStringWithKeyAndData(348, "%DAYS%", std::string("4")), "Il y a 4 jours");
    });
}

TEST(KOTANStringManager, TheFriendsTabsAndPendingGroupReadAsTitlesInEveryLanguage)
{
    zt::RunInChildProcess([] {
        MountPublished();
        KOTAN_StringManager strings;
        struct Row {
            int language, key;
            const char* text;
        };
        // 149 and 18: the two tabs; 188: the pending invitations' group.
        const Row rows[] = {{2, 149, "My Friends"}, {2, 18, "Add Friends"}, {2, 188, "Pending Invites"},
                            {3, 149, "Mes amis"}, {3, 18, "Ajouter des amis"}, {3, 188, "Invitations en attente"}};
        // The rows are grouped by language, so only the first row of each group changes the id;
        // the other two keep the table already read.
        for (const Row& row : rows) {
            strings.setLanguage(row.language);
            EXPECT_EQ(strings.getStringWithKey(row.key), row.text) << row.language << " " << row.key;
        }
    });
}

} // namespace
