// The screens' text and link utilities: the last-login day table in a set
// time zone, full names, the more-games links and the game action table.
#include "zorb/social/KOTAN_DataManager.h"

#include "zorb/core/KOTAN_StringManager.h"
#include "zorb/wire/ContentRecordArchive.h"

#include "DataManagerHarness.h"
#include "TestProcess.h"
#include "platform/posix/PosixFileSystem.h"
#include "qf/VFS.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <ctime>
#include <memory>
#include <optional>
#include <string>

namespace {

// Checks the last-login, date, name, link and game-action results against tables of inputs and
// expected values. The manager is driven through a harness whose SDK fields, such as now,
// properties, games and launchable, are set before the call that reads them. Tests that change TZ
// run their bodies through RunInChildProcess, because that variable belongs to the whole process.
// The last-login rows sit on both sides of the day limits, so a shifted limit shows up as a wrong
// text.
constexpr double kDay = 86400;

// The last-login table compares with English texts, so this runs before the first lookup. The file
// system is shared, hence the clearing before the mount, and language 2 selects the strings the
// rows expect.
void MountEnglishOverlayTexts()
{
    qf::VFS* vfs = qf::VFS::GetVFS();
    auto files = std::make_shared<qf::PosixFileSystem>();
    vfs->Clear();
    vfs->Mount(files, ZT_PUBLISHED_CONTENT_DIR, "/published");
    zorb::KOTAN_StringManager::getSharedInstance()->setLanguage(2);
}

// POSIX zone strings count hours west of UTC, so EST5 is five hours behind and JST-9 nine ahead.
// tzset is needed because localtime_r is not required to reread TZ by itself.
void SetZone(const char* zone)
{
    setenv("TZ", zone, 1);
    tzset();
}

TEST(SocialText, TheLastLoginTextFollowsTheDayTable)
{
    zt::RunInChildProcess([] {
        MountEnglishOverlayTexts();
        SetZone("UTC");
        zt::DataManagerHarness h;
        const double now = h.sdk.now; // 12:00 UTC
        struct Row {
            double ago;
            const char* text;
        };
        // Thirteen hours before 12:00 is 23:00 of the previous day, hence "1 day ago" with zero
        // whole days elapsed. The -1 row is a login one second in the future, which gives no text.
        for (const Row& row : {Row{3600, "Today at 11:00"}, Row{13 * 3600, "1 day ago"}, Row{kDay, "1 day ago"},
                               Row{2 * kDay, "2 days ago"}, Row{6 * kDay, "6 days ago"}, Row{7 * kDay, "1 week ago"},
                               Row{13 * kDay + 3600, "1 week ago"}, Row{14 * kDay, "2 weeks ago"},
                               Row{27 * kDay, "3 weeks ago"}, Row{28 * kDay, "1 month ago"},
                               Row{59 * kDay, "1 month ago"}, Row{60 * kDay, "2 months ago"},
                               Row{89 * kDay, "2 months ago"}, Row{90 * kDay, "3 months ago"}, Row{-1, ""}})
            EXPECT_EQ(h.manager().getLastLoginString(now - row.ago), row.text) << row.ago / kDay;
        EXPECT_EQ(h.manager().getLastLoginString(std::nullopt), "");
        // Dates no clock reads give no text.
        for (double unreadable : {-1e300, 1e300, std::nan("")})
            EXPECT_EQ(h.manager().getLastLoginString(unreadable), "") << unreadable;

        // Nine hours east, 12:00 UTC is 21:00: 20 hours back is the same
        // day there, 22 hours back the day before.
        SetZone("JST-9");
        // 20 hours back is 16:00 UTC on the previous date, so comparing UTC dates instead of local
        // ones would fail this line.
        EXPECT_EQ(h.manager().getLastLoginString(now - 20 * 3600), "Today at 01:00");
        EXPECT_EQ(h.manager().getLastLoginString(now - 22 * 3600), "1 day ago");
    });
}

TEST(SocialText, ADateTextIsTheShortDateAndTimeInTheDevicesZone)
{
    zt::RunInChildProcess([] {
        zt::DataManagerHarness h;
        const double noonUtc = 1781524800; // 2026-06-15 12:00 UTC
        struct Row {
            const char* zone;
            std::optional<double> date;
            const char* text;
        };
        // Three hours after noon UTC is midnight of the 16th nine hours east, so the date has to
        // roll over with the hour. The absent, NaN and 1e300 dates give empty text.
        for (const Row& row : {Row{"UTC", noonUtc, "06/15/26 12:00"}, Row{"EST5", noonUtc, "06/15/26 07:00"},
                               Row{"JST-9", noonUtc + 3 * 3600, "06/16/26 00:00"}, Row{"UTC", std::nullopt, ""},
                               Row{"UTC", std::nan(""), ""}, Row{"UTC", 1e300, ""}}) {
            SetZone(row.zone);
            EXPECT_EQ(h.manager().getStringFromDate(row.date), row.text) << row.zone;
        }
    });
}

TEST(SocialText, FullNamesAndMoreGamesLinks)
{
    struct Name {
        const char* first;
        const char* last;
        const char* full;
    };
    // With one name missing, no separating space may remain.
    for (const Name& row : {Name{"Ann", "Lee", "Ann Lee"}, Name{"", "Lee", "Lee"}, Name{"Ann", "", "Ann"},
                            Name{"", "", ""}}) {
        zorb::SocialUser user;
        user.firstName = row.first;
        user.lastName = row.last;
        EXPECT_EQ(zorb::KOTAN_DataManager::getFullnameString(&user), row.full);
    }
    EXPECT_EQ(zorb::KOTAN_DataManager::getFullnameString(nullptr), "");

    zt::DataManagerHarness h;
    // Both links stay empty until MoreGamesURL is set below.
    EXPECT_EQ(h.manager().getProductLink(5), "");
    EXPECT_EQ(h.manager().getMoreGamesLink(), "");
    h.sdk.properties["MoreGamesURL"] = "http://127.0.0.1:1/mg";
    EXPECT_EQ(h.manager().getProductLink(0), "http://127.0.0.1:1/mg?ep=mg&p=0&mc=VELORA_CH_NowPlaying&u1=Velora_NowPlaying");
    zorb::GameInfo game;
    game.m_productId = 1001;
    // Stored under the SDK's own sell id, because getMoreGamesLink looks the game up by AppSellId;
    // its product id 1001 then appears in the link.
    h.sdk.games[h.sdk.appSellId] = zorb::ArchiveGameInfo(game);
    EXPECT_EQ(h.manager().getMoreGamesLink(), "http://127.0.0.1:1/mg?p=1001&mc=VELORA-CH-P1");
}

TEST(SocialText, TheGameActionTable)
{
    struct Row {
        const char* name;
        bool launchable;
        bool thisGame;
        bool challengeable;
        // 0 not fetched, 1 not owned, 2 owned.
        int owned;
        // This and the next two fields hold the expected results for contexts 0, 1 and 2, in that
        // order.
        int ownProfile;
        int friendsProfile;
        int news;
    };
    for (const Row& row : {Row{"not installed, not owned", false, false, false, 1, 0, 4, 4},
                           Row{"not installed, games not fetched", false, false, false, 0, 0, 4, 4},
                           Row{"not installed, owned", false, false, false, 2, 0, 0, 3},
                           Row{"installed, challengeable", true, false, true, 2, 1, 2, 2},
                           Row{"installed, not challengeable", true, false, false, 2, 1, 1, 1},
                           Row{"this game, not challengeable", true, true, false, 2, 0, 0, 0}}) {
        SCOPED_TRACE(row.name);
        // A new harness for each row keeps launchable and current-app entries from carrying over
        // to the next.
        zt::DataManagerHarness h;
        const int sellId = 7;
        const int productId = 8;
        if (row.launchable)
            h.sdk.launchable.insert({sellId, productId});
        if (row.thisGame)
            h.sdk.currentApp.insert({sellId, productId});
        zorb::GameInfo game;
        game.m_sellId = sellId;
        game.m_isChallengeable = row.challengeable;
        h.sdk.games[sellId] = zorb::ArchiveGameInfo(game);
        h.sdk.currentUser = zorb::SocialUser();
        // 0 leaves gamesOwned unset, 1 stores an empty list and 2 a list with the game. For a game
        // not installed, the first two must both give 4 in contexts 1 and 2.
        if (row.owned) {
            std::vector<zorb::GameInfo> games;
            if (row.owned == 2)
                games.push_back(game);
            h.sdk.currentUser->gamesOwned = games;
        }
        EXPECT_EQ(h.manager().getGameActionType(sellId, productId, 0), row.ownProfile);
        EXPECT_EQ(h.manager().getGameActionType(sellId, productId, 1), row.friendsProfile);
        EXPECT_EQ(h.manager().getGameActionType(sellId, productId, 2), row.news);
    }
}

} // namespace
