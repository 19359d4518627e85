// Where a link the SDK opens goes: the game, the system, or nowhere.
#include "zorb/wire/LinkRouter.h"

#include "zorb/core/CoreStates.h"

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

} // namespace link_router_test
