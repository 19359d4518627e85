// Where a link the SDK opens goes: the game, the system, or nowhere.
#include "zorb/wire/LinkRouter.h"

#include "zorb/core/CoreStates.h"

#include "HeadlessOverlay.h"
#include "ScriptedZorbWire.h"

#include <gtest/gtest.h>

#include <string>

namespace link_router_test {

TEST(SdkLinks, EachLinkReachesTheGameTheSystemOrNothing)
{
    const struct {
        const char* url;
        bool handled;
        const char* toGame;  // the event 56's text; null: no event
    } rows[] = {
        {"", true, nullptr},
        {"vn321://promo", true, "/promo"},
        {"VN321://promo?x=1", true, "/promo?x=1"},
        {"vn654://item/3", true, "/item/3"},
        {"https://example.com/a", true, nullptr},
        {"http://example.com/a", true, nullptr},
        // Neither web nor this app's: what the system would do with it is
        // not the server's to choose.
        {"file:///etc/passwd", false, nullptr},
        {"vn999://open", false, nullptr},
        {"vnvelora://feeds/invites", false, nullptr},
        {"promo/summer", true, "promo/summer"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.url);
        zt::ZorbCoreHarness core;
        zorb::mtxUserInfo().m_iAppSellId = 321;
        zorb::mtxUserInfo().m_iAppProdId = 654;
        EXPECT_EQ(zorb::OpenURLFromZORB(row.url), row.handled);
        if (row.toGame) {
            ASSERT_EQ(core.sink.events.size(), 1u);
            EXPECT_EQ(core.sink.events[0], (zt::RecordingZorbSink::Event{'g', zorb::Event_HandleInGameURL, 0, {}}));
            EXPECT_EQ(core.sink.events[0].data.AsText(), row.toGame);
        } else {
            EXPECT_TRUE(core.sink.events.empty());
        }
    }
}

// With the overlay's controller made: an overlay link opens it fully on the
// link's screen, and a link for the game itself closes it first.
TEST(SdkLinks, OverlayLinksOpenTheOverlayAndTheGamesOwnLinksCloseIt)
{
    const struct {
        const char* url;
        bool open;
        const char* toGame;  // the event 56's text; null: none
    } rows[] = {
        {"vnvelora://feeds/invites", true, nullptr},
        {"x-vnvelora://friends/myfriends", true, nullptr},
        {"vn321://promo", false, "/promo"},
        {"promo/summer", false, "promo/summer"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.url);
        zt::ZorbCoreHarness core;
        zorb::mtxUserInfo().m_iAppSellId = 321;
        zt::HeadlessOverlay::Installed installed;
        zorb::CheckKOTANUIViewController();
        zt::HeadlessOverlay& overlay = zt::HeadlessOverlay::Current();
        overlay.m_OverlayOpen = !row.open;
        EXPECT_TRUE(zorb::OpenURLFromZORB(row.url));
        EXPECT_EQ(overlay.m_OverlayOpen, row.open);
        if (row.open) {
            EXPECT_TRUE(overlay.m_FullExpand);
            EXPECT_EQ(overlay.m_Screen, row.url);
            EXPECT_TRUE(core.sink.events.empty());
        } else {
            // The overlay's 126 as it closes, then the link.
            ASSERT_EQ(core.sink.events.size(), 2u);
            EXPECT_EQ(core.sink.events[0].event, zorb::Event_VeloraUIWillDisappear);
            EXPECT_EQ(core.sink.events[1].event, zorb::Event_HandleInGameURL);
            EXPECT_EQ(core.sink.events[1].data.AsText(), row.toGame);
        }
    }
}

// Another game opens by its sell id's link; its product id's link is only
// tried when that one cannot be opened. Here only this app's own links
// open, so the rows say which of the two was taken.
TEST(SwitchboardLaunchGame, TheProductIdsLinkIsTriedOnlyWhenTheSellIdsFails)
{
    static const char kLaunch[] = "/?veloraLaunch=true&veloraLaunchSourceAppProdId=654&veloraLaunchSourceUI=more";
    const struct {
        const char* what;
        int sellId;
        int productId;
        bool opened;
        const char* toGame;
    } rows[] = {
        {"the sell id's link opens", 321, 654, true, kLaunch},
        {"the product id's link after the sell id's failed", 999, 654, true, kLaunch},
        {"neither opens", 999, 998, false, nullptr},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.what);
        zt::ZorbCoreHarness core;
        zorb::mtxUserInfo().m_iAppSellId = 321;
        zorb::mtxUserInfo().m_iAppProdId = 654;
        EXPECT_EQ(zorb::SBLaunchGame(row.sellId, row.productId, "more"), row.opened);
        if (row.toGame) {
            ASSERT_EQ(core.sink.events.size(), 1u);
            EXPECT_EQ(core.sink.events[0].data.AsText(), row.toGame);
        } else {
            EXPECT_TRUE(core.sink.events.empty());
        }
    }
}

// A challenge of this app (negative ids, or its own sell or product id) is
// handed to the game as 142 without opening anything; another game's that
// cannot be opened comes back as 143 with its product id's link. The user
// ids are escaped, so that neither adds a parameter of its own.
TEST(SdkInitiateChallenge, ThisAppsChallengeGoesToTheGameAndAnUnopenedOneComesBackAsAnError)
{
    static const char kLaunch[] = "veloraLaunch=true&veloraLaunchSourceAppProdId=654&veloraLaunchSourceUI=Friends_Page";
    const struct {
        const char* what;
        const char* challenger;
        const char* challenged;
        int sellId;
        int productId;
        int event;
        std::string link;
    } rows[] = {
        {"this app's by negative ids", "m1", "m2", -1, -1, zorb::Event_ChallengeInitiated,
         std::string("vn321://velora/initiateChallenge/?targetUid=m2&initiatorUid=m1&") + kLaunch},
        {"this app's sell id", "m1", "m2", 321, 998, zorb::Event_ChallengeInitiated,
         std::string("vn321://velora/initiateChallenge/?targetUid=m2&initiatorUid=m1&") + kLaunch},
        {"this app's product id", "m1", "m2", 999, 654, zorb::Event_ChallengeInitiated,
         std::string("vn654://velora/initiateChallenge/?targetUid=m2&initiatorUid=m1&") + kLaunch},
        {"another game's that does not open", "m1", "m2", 999, 998, zorb::Event_ChallengeInitiatedError,
         std::string("vn998://velora/initiateChallenge/?targetUid=m2&initiatorUid=m1&") + kLaunch},
        {"ids that would add parameters", "m1&targetUid=m9", "m2?x=1", -1, -1, zorb::Event_ChallengeInitiated,
         std::string("vn321://velora/initiateChallenge/?targetUid=m2%3Fx%3D1&initiatorUid=m1%26targetUid%3Dm9&") +
             kLaunch},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.what);
        zt::ZorbCoreHarness core;
        zorb::mtxUserInfo().m_iAppSellId = 321;
        zorb::mtxUserInfo().m_iAppProdId = 654;
        EXPECT_FALSE(
            zorb::SBInitiateChallenge(row.challenger, row.challenged, row.sellId, row.productId, "Friends_Page"));
        ASSERT_EQ(core.sink.events.size(), 1u);
        EXPECT_EQ(core.sink.events[0], (zt::RecordingZorbSink::Event{'g', row.event, 0, {}}));
        EXPECT_EQ(core.sink.events[0].data.AsText(), row.link);
    }
}

// Accepting a received challenge takes the same roads with its own events
// (144 for this app, 145 when the other game's link opens nowhere), the
// metadata escaped like the user ids.
TEST(SdkAcceptChallenge, ThisAppsAcceptGoesToTheGameAndAnUnopenedOneComesBackAsAnError)
{
    static const char kLaunch[] =
        "veloraLaunch=true&veloraLaunchSourceAppProdId=654&veloraLaunchSourceUI=Challenge_NewsFeed";
    const struct {
        const char* what;
        const char* metadata;
        int sellId;
        int productId;
        int event;
        std::string link;
    } rows[] = {
        {"this app's by its sell id", "level=3", 321, 998, zorb::Event_ChallengeAccepted,
         std::string("vn321://velora/acceptChallenge/?metadata=level%3D3&") + kLaunch},
        {"this app's by negative ids", "", -1, -1, zorb::Event_ChallengeAccepted,
         std::string("vn321://velora/acceptChallenge/?metadata=&") + kLaunch},
        {"another game's that does not open", "a&veloraLaunchSourceUI=x", 999, 998,
         zorb::Event_ChallengeAcceptedError,
         std::string("vn998://velora/acceptChallenge/?metadata=a%26veloraLaunchSourceUI%3Dx&") + kLaunch},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.what);
        zt::ZorbCoreHarness core;
        zorb::mtxUserInfo().m_iAppSellId = 321;
        zorb::mtxUserInfo().m_iAppProdId = 654;
        EXPECT_FALSE(zorb::SBAcceptChallenge(row.metadata, row.sellId, row.productId, "Challenge_NewsFeed"));
        ASSERT_EQ(core.sink.events.size(), 1u);
        EXPECT_EQ(core.sink.events[0], (zt::RecordingZorbSink::Event{'g', row.event, 0, {}}));
        EXPECT_EQ(core.sink.events[0].data.AsText(), row.link);
    }
}

} // namespace link_router_test
