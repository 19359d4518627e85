// The push, message-template and social-network entries: the bodies they
// leave for the request builder, their early answers after the id is
// returned, and the social-network log-in that waits for its application id.
#include "zorb/core/PushTemplateEntries.h"

#include "zorb/core/ContentRequests.h"
#include "zorb/core/CoreController.h"
#include "zorb/core/CoreUserInfo.h"
#include "zorb/core/SdkStartUp.h"
#include "zorb/core/ISocialInfo.h"
#include "zorb/core/ValueJson.h"
#include "zorb/core/ZorbSocial.h"

#include "ScriptedZorbWire.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

namespace {

using zorb::Value;

// Keeps each queued state with the body the social info held for it.
class BodyKeepingWire : public zt::ScriptedZorbWire {
public:
    // One request as it stood when it was queued: the tests compare these copies later, so they
    // don't depend on what the core holds by then.
    struct Queued {
        int requestId;
        int state;
        std::string body;
    };
    std::vector<Queued> queued;

    // Takes its copy before the base class handles the request, so whatever that handling does to
    // the core's state can't change what was recorded.
    void PrepareAndQueueRequest(int requestId, const Value* parameters) override
    {
        zorb::ISocialInfo* socialInfo = zorb::GetSocialInfo();
        queued.push_back({requestId, zorb::CoreController::Get().iCurrState,
                          socialInfo ? socialInfo->postParamsData : std::string("<none>")});
        ScriptedZorbWire::PrepareAndQueueRequest(requestId, parameters);
    }
};

// The token is handed out whether or not the user is logged in, so a body without "authToken"
// shows that the entry looked at the log-in and not merely at the token.
class TokenSocial : public zorb::DefaultZorbSocial {
public:
    bool loggedIn = false;
    bool MTXKOTAN_IsLoggedIn() override { return loggedIn; }
    std::optional<std::string> MTXKOTAN_GetAuthTokenString() override { return "T0K"; }
};

// Runs the controller check from a constructor, so that EntriesCore can place it between its
// members: after the wire and the social object, before the harness.
struct StartedOnceForEntries {
    StartedOnceForEntries() { zorb::CheckMTXController(); }
};

// A fresh core with a known user and no social network configured.
struct EntriesCore {
    BodyKeepingWire wire;
    TokenSocial social;
    StartedOnceForEntries started;
    // Declared last, so it is built after the controller check and destroyed first, while the wire
    // and the social object still exist.
    zt::ZorbCoreHarness core;

    // The body runs once the harness is built, so the wire and social object set here are the ones
    // in force during a test. The user values come back in the expected bodies: "U9" as "uid", 55
    // as "sellId", 66 as "productId" and "fr" as "language".
    EntriesCore()
    {
        zorb::SetZorbWire(&wire);
        zorb::SetZorbSocial(&social);
        zorb::ResetZORBStartUp();
        // The flag lives outside the fixture. Left set by an earlier test, it would keep the first
        // log-in of the next from asking the director.
        zorb::SetWaitingForFacebookLogin(false);
        zorb::CoreUserInfo& info = zorb::mtxUserInfo();
        info.m_VNUID = "U9";
        info.m_iAppSellId = 55;
        info.m_iAppProdId = 66;
        info.m_LangCode = "fr";
    }
    ~EntriesCore()
    {
        // The social object is a member and dies right after this body, so the core must let go of
        // its pointer here.
        zorb::SetZorbSocial(nullptr);
        zorb::ResetZORBStartUp();
    }

    // The events sent after `before`, once the next completion walk ran.
    std::vector<zt::RecordingZorbSink::Event> EventsAfterWalk(size_t before)
    {
        core.Advance(0.15);
        // Here `before` is a count of events and not a time: with 3 events recorded earlier, the
        // copy starts at index 3.
        return {core.sink.events.begin() + long(before), core.sink.events.end()};
    }
};

Value Texts(std::initializer_list<std::pair<const char*, const char*>> entries)
{
    Value dictionary = Value::MakeDictionary();
    for (const auto& [key, text] : entries)
        dictionary.SetText(key, text);
    return dictionary;
}

TEST(PushTemplateEntries, PushBodiesCarryTheirArraysDigestAndEscapedCustomEntries)
{
    const Value overrides = Texts({{"level", "3"}});
    const Value custom = Texts({{"a b/c", "x y/z&"}});
    // The digest is taken over the sell id, the sender's id and the target's id joined without
    // separators: "55" + "U9" + "T1". The product id has no part in it.
    const std::string digest = zorb::ReturnMD5Hash("55U9T1");
    struct Case {
        const char* name;
        const Value* overrides;
        const Value* custom;
        bool loggedIn;
        std::string body;
    };
    // Body keys come in alphabetical order, so "authToken" stands before this shared piece and the
    // second case has to open the body itself.
    const std::string common = R"("clientApiVersion":"1.0.2",)";
    // Absent dictionaries still give both arrays, empty. A custom entry gets the prefix "custom_"
    // and has its name and value percent-encoded: "a b/c" becomes "custom_a%20b%2Fc" and "x y/z&"
    // becomes "x%20y%2Fz%26".
    const Case cases[] = {
        {"no overrides, no custom entries", nullptr, nullptr, false,
         "{" + common + R"("customMessages":[],"hwId":"77","language":"fr","overrideValues":[],"productId":"66",)"
                        R"("sellId":"55","targetUserId":"T1","templateCode":"invite","uid":"U9","verificationCode":")" +
             digest + "\"}"},
        {"escaped custom entry, token of the logged-in user", &overrides, &custom, true,
         R"({"authToken":"T0K",)" + common +
             R"("customMessages":[{"name":"custom_a%20b%2Fc","value":"x%20y%2Fz%26"}],"hwId":"77","language":"fr",)"
             R"("overrideValues":[{"name":"level","value":"3"}],"productId":"66","sellId":"55","targetUserId":"T1",)"
             R"("templateCode":"invite","uid":"U9","verificationCode":")" +
             digest + "\"}"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EntriesCore entries;
        entries.social.loggedIn = c.loggedIn;
        const int requestId = zorb::SendPushNotification("T1", "invite", c.overrides, c.custom);
        // Must be an ASSERT: front() on an empty vector below would be undefined.
        ASSERT_EQ(entries.wire.queued.size(), 1u);
        EXPECT_EQ(entries.wire.queued.front().state, 75);
        EXPECT_EQ(entries.wire.queued.front().requestId, requestId);
        EXPECT_EQ(entries.wire.queued.front().body, c.body);
    }
}

TEST(PushTemplateEntries, EarlyAnswersArriveAfterTheIdIsReturned)
{
    struct Case {
        const char* name;
        // A plain function pointer is enough because the lambdas capture nothing; whatever a case
        // needs it reaches through the core's own functions.
        int (*call)();
        int event;
        const char* dataText;  // the event's text data, "" for none
        void (*setUp)();
    };
    const Case cases[] = {
        {"push without a target", [] { return zorb::SendPushNotification(std::nullopt, "t", nullptr, nullptr); }, 90,
         "", nullptr},
        {"push to an empty target", [] { return zorb::SendPushNotification("", "t", nullptr, nullptr); }, 90, "",
         nullptr},
        {"friends without a social-network user", [] { return zorb::GetFacebookFriends(); }, 66, "-1001", nullptr},
        {"friends while offline", [] { return zorb::GetFacebookFriends(); }, 66, "-1001",
         [] {
             // The social info has to exist before the next line writes through its pointer.
             zorb::CheckSocialInfo();
             // With a user present, only the missing connection can be the cause of the "-1001".
             zorb::GetSocialInfo()->mUser = zorb::SocialUser();
             zorb::SetNetworkReachable(false);
         }},
        {"friends from the fresh list", [] { return zorb::GetFacebookFriends(); }, 79, "",
         [] {
             zorb::CheckSocialInfo();
             zorb::ISocialInfo* info = zorb::GetSocialInfo();
             info->mUser = zorb::SocialUser();
             // The friend has an id and an empty second field, which is why the expected JSON
             // further down shows "nodusId" as an empty text.
             info->fbFriendsArray = std::vector<zorb::FacebookUser>{{"F1", {}}};
             info->isFbFriendListFresh = true;
         }},
        {"log-out without an agent", [] { return zorb::FBLogout(); }, 70, "", nullptr},
        {"contacts without credentials", [] { return zorb::GetGoogleContacts("", ""); }, 241, "", nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EntriesCore entries;
        if (c.setUp)
            c.setUp();
        // Counted after the set-up, so events from starting the core or preparing the case are not
        // taken for the answer.
        const size_t before = entries.core.sink.events.size();

        const int requestId = c.call();

        // A caller can only match an event to its request once it has the id, so nothing may be
        // sent during the call itself.
        EXPECT_EQ(entries.core.sink.events.size(), before) << "answered before the id was returned";
        EXPECT_TRUE(entries.wire.queued.empty());
        const std::vector<zt::RecordingZorbSink::Event> events = entries.EventsAfterWalk(before);
        ASSERT_EQ(events.size(), 1u);
        // The expected event holds an empty Value even for 66 and 79; the data of those two is
        // looked at separately below.
        EXPECT_EQ(events.front(), (zt::RecordingZorbSink::Event{'o', c.event, requestId, Value()}));
        if (*c.dataText) {
            EXPECT_EQ(events.front().data.AsText(), c.dataText);
        }
        if (c.event == 79) {
            EXPECT_EQ(zorb::ToJson(events.front().data), R"({"friendsList":[{"facebookId":"F1","nodusId":""}]})");
        }
        // Reachability also outlives the fixture: without this the offline case would make the
        // fresh-list case after it answer 66.
        zorb::SetNetworkReachable(true);
    }
}

TEST(PushTemplateEntries, StreamPostsLeaveOutEmptyOverridesAndTemplatesKeepThem)
{
    const Value overrides = Texts({{"name", "Zed"}});
    struct Case {
        const char* name;
        bool stream;
        const Value* overrides;
        int state;
        // Starts with a comma because it is joined straight onto the common keys, which end at
        // "language".
        const char* tail;  // the body after the common keys
    };
    const Case cases[] = {
        {"stream post without overrides", true, nullptr, 68, R"(,"sellId":"55","templateTypeCode":"wall"})"},
        {"stream post with overrides", true, &overrides, 68,
         R"(,"overrideValues":[{"name":"name","value":"Zed"}],"sellId":"55","templateTypeCode":"wall"})"},
        {"template without overrides", false, nullptr, 76, R"(,"overrideValues":[],"sellId":"55","templateTypeCode":"wall"})"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EntriesCore entries;
        const int requestId = c.stream ? zorb::PublishStreamPostFriend("F7", "wall", c.overrides)
                                       : zorb::GetMessageTemplate("wall", c.overrides);
        ASSERT_EQ(entries.wire.queued.size(), 1u);
        EXPECT_EQ(entries.wire.queued.front().state, c.state);
        EXPECT_EQ(entries.wire.queued.front().requestId, requestId);
        std::string expected = R"({"clientApiVersion":"1.0.2","hwId":"77","language":"fr")";
        expected += c.tail;
        EXPECT_EQ(entries.wire.queued.front().body, expected);
        // The friend's id is not part of the body. It is kept in the social info, both as the
        // current friend and under the request id written as text.
        if (c.stream) {
            zorb::ISocialInfo* socialInfo = zorb::GetSocialInfo();
            EXPECT_EQ(socialInfo->friendId, "F7");
            EXPECT_EQ(socialInfo->friendsIdsQ.TextOf(std::to_string(requestId)), "F7");
        }
    }
}

// The second call gets its own id but queues nothing, so one director request (state 8) serves
// both, and the log-in id kept is that of the latest call.
TEST(PushTemplateEntries, TwoLogInsWithoutTheApplicationIdAskTheDirectorOnce)
{
    EntriesCore entries;
    const int first = zorb::FBLogin();
    const int second = zorb::FBLogin();

    EXPECT_NE(first, second);
    EXPECT_TRUE(zorb::IsWaitingForFacebookLogin());
    ASSERT_EQ(entries.wire.queued.size(), 1u);
    EXPECT_EQ(entries.wire.queued.front().state, 8);
    EXPECT_EQ(zorb::GetSocialInfo()->fbLoginRequestId, second);

    // With the id known the agent is made and the log-in goes to it.
    zorb::mtxUserInfo().m_FacebookAppId = "42";
    const int third = zorb::FBLogin();
    EXPECT_FALSE(zorb::GetSocialInfo()->mFacebookAgent == nullptr);
    EXPECT_EQ(zorb::GetSocialInfo()->fbLoginRequestId, third);
    // Still the single director request from the start: a log-in with a known application id adds
    // nothing to the wire's queue.
    EXPECT_EQ(entries.wire.queued.size(), 1u);
    zorb::FBLogin();
    EXPECT_FALSE(zorb::IsWaitingForFacebookLogin());
}

// Reports no visible alert, so an alert already on screen can't be why nothing is shown.
class CountingAlert : public zorb::IZorbMessageAlert {
public:
    int shown = 0;
    bool IsAlertVisible() override { return false; }
    void DismissAlert() override {}
    void showMessages() override { ++shown; }
};

TEST(PushTemplateEntries, ShowMessageShowsOnlyPendingMessages)
{
    EntriesCore entries;
    CountingAlert alert;
    zorb::SetZorbMessageAlert(&alert);
    EXPECT_EQ(zorb::ShowMessage(), 0);
    // An empty array counts as no messages, just like the value the fresh core starts with; one
    // appended text is enough to turn the result from 0 to 1.
    zorb::mtxUserInfo().m_Messages = Value::MakeArray();
    EXPECT_EQ(zorb::ShowMessage(), 0);
    EXPECT_EQ(alert.shown, 0);
    zorb::mtxUserInfo().m_Messages.Append(Value::MakeText("hello"));
    EXPECT_EQ(zorb::ShowMessage(), 1);
    EXPECT_EQ(alert.shown, 1);
    // The alert is a local of this test, so the core must drop the pointer before it goes out of
    // scope.
    zorb::SetZorbMessageAlert(nullptr);
}

} // namespace
