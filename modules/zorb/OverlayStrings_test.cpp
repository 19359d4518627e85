// The overlay's texts come from its own published string table in the
// mounted language, and the global logo message's defaults follow them.
#include "zorb/core/KOTAN_StringManager.h"
#include "zorb/core/OverlayEntries.h"

#include "TestProcess.h"
#include "platform/posix/PosixFileSystem.h"
#include "qf/VFS.h"

#include <gtest/gtest.h>

#include <memory>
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
        vfs->Mount(files, qf::CString(folder.c_str()), "/published");
    }
    zorb::KOTAN_StringManager::getSharedInstance()->resetLanguage();
}

TEST(OverlayStrings, TheLogoPlayerTextFollowsTheMountedLanguage)
{
    zt::RunInChildProcess([] {
        struct Case {
            const char* language;
            const char* player;
        };
        for (const Case& c : {Case{"", "Player"}, Case{"en", "Player"}, Case{"fr", "Joueur"}}) {
            SCOPED_TRACE(c.language);
            MountPublished(c.language);
            zorb::KOTAN_StringManager* strings = zorb::KOTAN_StringManager::getSharedInstance();
            EXPECT_EQ(strings->getStringWithKey("KOTAN_LOGO_PLAYER_STR"), c.player);
            EXPECT_EQ(strings->getStringWithKey("KOTAN_NO_SUCH_TEXT"), "");
        }
        // Nothing mounted: no table, every text empty.
        qf::VFS::GetVFS()->Clear();
        zorb::KOTAN_StringManager::getSharedInstance()->resetLanguage();
        EXPECT_EQ(zorb::KOTAN_StringManager::getSharedInstance()->getStringWithKey("KOTAN_LOGO_PLAYER_STR"), "");
    });
}

} // namespace
