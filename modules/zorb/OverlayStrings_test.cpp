// The overlay's texts come from its own published string table in the
// mounted language, and the global logo message's defaults follow them.
#include "zorb/core/KOTAN_StringManager.h"
#include "zorb/core/OverlayEntries.h"

#include "TestProcess.h"
#include "platform/posix/PosixFileSystem.h"
#include "qf/VFS.h"

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>

namespace {

// The published tree, with a language folder over it as the game mounts it
// (none for "").
void MountPublished(const std::string& language)
{
    qf::VFS* vfs = qf::VFS::GetVFS();
    auto files = std::make_shared<qf::PosixFileSystem>();
    vfs->Clear();
    vfs->Mount(files, ZT_PUBLISHED_CONTENT_DIR, "/published");
    if (!language.empty()) {
        const std::string folder = std::string(ZT_PUBLISHED_CONTENT_DIR) + "/strings/" + language;
        // The language folder goes on after the whole tree and at the same mount point, so its
        // table is the one found, as the "fr" case shows. In the reverse order the tree's own
        // table would come last.
        vfs->Mount(files, qf::CString(folder.c_str()), "/published");
    }
    // The shared manager holds on to a table it has read, so new mounts alone would not change its
    // texts.
    zorb::KOTAN_StringManager::getSharedInstance()->resetLanguage();
}

TEST(OverlayStrings, TheLogoPlayerTextFollowsTheMountedLanguage)
{
    zt::RunInChildProcess([] {
        struct Case {
            const char* language;
            const char* player;
        };
        // With "" no folder lies over the tree and the text is still English, so English is what
        // the tree gives by itself.
        for (const Case& c : {Case{"", "Player"}, Case{"en", "Player"}, Case{"fr", "Joueur"}}) {
            SCOPED_TRACE(c.language);
            MountPublished(c.language);
            zorb::KOTAN_StringManager* strings = zorb::KOTAN_StringManager::getSharedInstance();
            EXPECT_EQ(strings->getStringWithKey("KOTAN_LOGO_PLAYER_STR"), c.player);
            EXPECT_EQ(strings->getStringWithKey("KOTAN_NO_SUCH_TEXT"), "");
        }
        // Nothing mounted: no table, every text empty.
        qf::VFS::GetVFS()->Clear();
        // The last case left French texts in the shared manager. The reset has to follow the
        // clearing, so that the manager looks for a table again and finds none.
        zorb::KOTAN_StringManager::getSharedInstance()->resetLanguage();
        EXPECT_EQ(zorb::KOTAN_StringManager::getSharedInstance()->getStringWithKey("KOTAN_LOGO_PLAYER_STR"), "");
    });
}

TEST(OverlayStrings, KeyNumbersAndPlaceholdersReadTheMountedTable)
{
    zt::RunInChildProcess([] {
        MountPublished("fr");
        zorb::KOTAN_StringManager* strings = zorb::KOTAN_StringManager::getSharedInstance();
        EXPECT_EQ(strings->getStringWithKey(60), "Fermer");
        EXPECT_EQ(strings->getStringWithKey(12345), "");
        struct Row {
            int key;
            const char* placeholder;
            std::optional<std::string> value;
            const char* text;
        };
        // The first row fills in the 4. Without a value the placeholder is cut out and the spaces
        // on both sides of it stay, hence the two in a row. A placeholder that the text does not
        // contain leaves %DAYS% standing, and key 347 has none to replace.
        for (const Row& row : {Row{348, "%DAYS%", std::string("4"), "Il y a 4 jours"},
                               Row{348, "%DAYS%", std::nullopt, "Il y a  jours"},
                               Row{348, "%WEEKS%", std::string("4"), "Il y a %DAYS% jours"},
                               Row{347, "%DAYS%", std::string("4"), "Il y a 1 jour"},
                               Row{12345, "%DAYS%", std::string("4"), ""}})
            EXPECT_EQ(strings->getStringWithKeyAndData(row.key, row.placeholder, row.value), row.text) << row.key;
        // Every key the overlay uses has a text in both languages.
        for (const char* language : {"en", "fr"}) {
            // Each mount clears the one before it, so the French folder from the start of the test
            // cannot supply texts during the English round.
            MountPublished(language);
            for (int key : {60, 78, 98, 346, 347, 348, 349, 350, 351, 368, 422})
                EXPECT_NE(strings->getStringWithKey(key), "") << language << " " << key;
        }
    });
}

} // namespace
