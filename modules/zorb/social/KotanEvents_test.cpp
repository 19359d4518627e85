/*
 * Feeds numbered events with JSON answers to MTXKOTAN_HandleEvent, then checks what reaches the
 * recording sink and what was asked of a recording social cache. No request is answered by itself
 * here: a test that parks an answer plays the friend-list reply too, by sending 281, 304 or 280.
 * The parked requests sit in a singleton and the friend-count flag is global, so the fixture
 * resets both before a test runs. Delayed events and newly added chains move on when a test calls
 * core.Advance.
 */
#include "zorb/social/KotanEvents.h"

#include "zorb/core/ChainedRequest.h"
#include "zorb/core/CoreRoutines.h"
#include "zorb/core/RequestBookkeeping.h"
#include "zorb/core/SdkStartUp.h"
#include "zorb/core/TelemetryEvents.h"
#include "zorb/core/ValueJson.h"
#include "zorb/core/ZorbSocial.h"

#include "ScriptedZorbWire.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

namespace {

using zorb::Value;

// The flat interface and the social cache as the event handling reads and
// changes them, with what it asked of them.
class RecordingSocial : public zorb::DefaultZorbSocial {
public:
    // The defaults describe a started module with a logged-in user and a fresh friend list, so
    // answers are delivered at once unless a test changes a flag.
    bool started = true;
    bool loggedIn = true;
    bool stale = false;
    // Whether a stored friend list counts as fresh (a list that expires at
    // once stays stale).
    bool storedListIsFresh = true;
    // The answer to isIdInFriendsList, and so the source of the friend flags in delivered users.
    // Storing a list replaces it whole and a clear empties it.
    std::set<std::string> friends;
    // One entry per stored list, in order of arrival, so a test can tell a second store from a
    // changed first one.
    std::vector<std::vector<std::string>> storedFriendLists;
    std::vector<std::vector<std::string>> invites;
    // Also numbers the requests: the first friend-id request gets id 901 and the second 902, which
    // are the ids the tests use when they play the answers.
    int friendIdRequests = 0;
    int friendListClears = 0;
    int inviterRemovals = 0;
    int inviterCancels = 0;
    int loginTimes = 0;

    bool MTXKOTAN_IsStarted() override { return started; }
    bool MTXKOTAN_IsLoggedIn() override { return loggedIn; }
    std::optional<std::string> MTXKOTAN_GetAuthTokenString() override { return std::string("token"); }
    bool isFriendListStale() override { return stale; }
    int MTXKOTAN_GetFriendIdListPrivate() override { return 900 + ++friendIdRequests; }
    bool isIdInFriendsList(const std::string& nodusId) override { return friends.count(nodusId) > 0; }
    // Storing a list normally ends the staleness, which lets the replay of parked answers go
    // through. With storedListIsFresh false the list is stale again at once, so the same replay
    // runs into the stale check.
    void setCachedAllFriendsIds(const std::vector<std::string>& ids) override
    {
        storedFriendLists.push_back(ids);
        friends = std::set<std::string>(ids.begin(), ids.end());
        stale = !storedListIsFresh;
    }
    // A cleared list counts as stale and not as a known empty one, so the next answer that needs
    // friends has to ask again.
    void clearCachedAllFriendsIds() override
    {
        ++friendListClears;
        friends.clear();
        stale = true;
    }
    void updateInvites(const std::vector<std::string>& ids) override { invites.push_back(ids); }
    void removeCurrentInviter() override { ++inviterRemovals; }
    void cancelCurrentInviter() override { ++inviterCancels; }
    void setLoginTime() override { ++loginTimes; }
};

// A parse failure is recorded with the offending text but does not stop the test, because
// EXPECT_TRUE is not fatal; the value is returned either way.
Value EventJson(const char* text)
{
    Value value;
    EXPECT_TRUE(zorb::ParseJson(text, value)) << text;
    return value;
}

// The error object expected when an answer brings a code and no message: the five fields are
// present, and errorCode alone is filled, as text. A numeric 7 in an answer is therefore compared
// with "7".
Value StandardError(const char* code)
{
    return EventJson((std::string(R"({"errorType":"","errorField":"","errorCode":")") + code +
                 R"(","errorReason":"","errorSeverity":""})")
                    .c_str());
}

// Installs the recording cache in place of the real one for the length of a test. The social
// member outlives TearDown, so the global pointer is taken back before the object goes away.
class KotanEvents : public ::testing::Test {
protected:
    zt::ZorbCoreHarness core;
    RecordingSocial social;

    void SetUp() override
    {
        zorb::CheckMTXController();
        zorb::SetZorbSocial(&social);
        // A fresh manager has no parked requests and a null handler, so the handler must be set
        // again right after, or a replay would have nothing to call.
        zorb::FriendListDependentRequestMgr::destroyInstance();
        zorb::FriendListDependentRequestMgr::getInstance().setEventHandler(&zorb::MTXKOTAN_HandleEvent);
        // Marks the friend count as already logged, so storing a list adds no telemetry in tests
        // that are not about it.
        zorb::SetHasFriendCountBeenLogged(true);
        // Drops whatever the start-up delivered, so the event counts in a test start at zero.
        core.sink.events.clear();
    }
    void TearDown() override
    {
        // The manager goes first, so no parked answer is carried into the next test.
        zorb::FriendListDependentRequestMgr::destroyInstance();
        zorb::SetZorbSocial(nullptr);
    }
    const std::vector<zt::RecordingZorbSink::Event>& Events() const { return core.sink.events; }
    // The users of a delivered list as (identity id, friend flag).
    static std::vector<std::pair<std::string, int>> Users(const Value& result, const char* key)
    {
        // In the expected pairs 2 marks a friend and 1 a user who is not in the list. A missing
        // key gives an empty vector, which then fails the comparison instead of crashing.
        std::vector<std::pair<std::string, int>> users;
        if (const Value* list = result.Find(key))
            for (const Value& user : list->Elements())
                users.emplace_back(user.TextOf("nodusId"), zorb::IntOf(user.Find("is_friend")));
        return users;
    }
};

TEST_F(KotanEvents, NothingIsDeliveredBeforeTheModuleStarts)
{
    // Both paths are tried, the direct one and the delayed one. The advance gives the delayed
    // event time to come out, so an empty sink means it was dropped and not merely late.
    social.started = false;
    zorb::MTXKOTAN_HandleEvent(212, 3, EventJson(R"({"error":0})"), false);
    zorb::MTXKOTAN_HandleEvent(111, 3, Value(), true);
    core.Advance(1);
    EXPECT_TRUE(Events().empty());
}

TEST_F(KotanEvents, EventsAreRenumberedAndErrorsStandardised)
{
    struct Case {
        const char* name;
        int event;
        Value result;
        int delivered;
        Value expected;
    };
    // The rows cover three outcomes. Event 111 leaves as 37 in the three shapes its answer can
    // take here, and a resultCode of -5 with "busy" becomes errorCode "-5" with that reason. Event
    // 114 stays 114 for resultCode 0 but turns into 115 for resultCode 1. For 213 the error 7 is
    // rewritten, while an answer that already has an errorCode is passed on unchanged.
    const Case cases[] = {
        {"a server error code", 111, EventJson(R"({"resultCode":-5,"message":"busy"})"), 37,
         EventJson(R"({"errorType":"","errorField":"","errorCode":"-5","errorReason":"busy","errorSeverity":""})")},
        {"a body that was no XML", 111, EventJson(R"({"error":0})"), 37, EventJson(R"({"error":0})")},
        {"a transport failure", 111, Value(), 37, Value()},
        {"a renewal answered with a code", 114, EventJson(R"({"resultCode":1})"), 115, StandardError("1")},
        {"a renewal answered", 114, EventJson(R"({"resultCode":0,"authToken":"t"})"), 114,
         EventJson(R"({"resultCode":0,"authToken":"t"})")},
        {"an XML error code", 213, EventJson(R"({"error":7})"), 213, StandardError("7")},
        {"an error object kept", 213, EventJson(R"({"errorCode":"3","error":7})"), 213,
         EventJson(R"({"errorCode":"3","error":7})")},
        {"another event untouched", 212, EventJson(R"({"error":0})"), 212, EventJson(R"({"error":0})")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        core.sink.events.clear();
        zorb::MTXKOTAN_HandleEvent(c.event, 12, c.result, false);
        // Fatal on purpose: the lines below read the first event and must not run on an empty
        // list.
        ASSERT_EQ(Events().size(), 1u);
        EXPECT_EQ(Events()[0].event, c.delivered);
        EXPECT_EQ(Events()[0].requestId, 12);
        EXPECT_EQ(Events()[0].data, c.expected) << zorb::CheckNullString(&Events()[0].data);
    }
}

TEST_F(KotanEvents, UsersInvitersAndTheFriendListFollowTheirEvents)
{
    // Identity 7 is the one friend, so a list with 7 and 8 shows both values of the friend flag.
    social.friends = {"7"};
    struct Case {
        const char* name;
        int event;
        const char* result;
        bool delivered;
    };
    // The rows share one social object and its state. A clear empties the friend list and marks it
    // stale, so the row that expects 7 to be a friend has to stand before the rows that clear. The
    // two Facebook rows expect no delivery at all.
    const Case cases[] = {
        {"log-in", 169, R"({"resultCode":0,"user":{"nodusId":"5","email":"a@b.c","username":"ann"}})", true},
        {"user infos failed", 170, R"({"resultCode":0,"userInfo":[{"nodusId":"7"},{"nodusId":"8"}]})", true},
        {"search failed", 201, R"({"resultCode":0,"userInfo":[{"nodusId":"8"}]})", true},
        {"accepted", 208, R"({"error":0})", true},
        {"accept failed", 209, R"({"error":0})", true},
        {"declined", 210, R"({"error":0})", true},
        {"decline failed", 211, R"({"error":0})", true},
        {"blocked", 216, R"({"error":0})", true},
        {"Facebook mapped", 278, R"({"resultCode":0})", false},
        {"Facebook mapping failed", 279, R"({"resultCode":-20001})", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        core.sink.events.clear();
        zorb::MTXKOTAN_HandleEvent(c.event, 20, EventJson(c.result), false);
        EXPECT_EQ(Events().size(), c.delivered ? 1u : 0u);
        // The log-in answer carries its user under "user", and the delivered event has it under
        // "userInfo". Id 5 is not among the friends, yet the user is flagged as one.
        if (c.event == 169) {
            const Value* user = Events()[0].data.Find("userInfo");
            ASSERT_TRUE(user);
            EXPECT_EQ(user->TextOf("nodusId"), "5");
            EXPECT_EQ(user->TextOf("email"), "a@b.c");
            EXPECT_EQ(zorb::IntOf(user->Find("is_friend")), zorb::SocialFlagYes);
        }
        if (c.event == 170) {
            EXPECT_EQ(Users(Events()[0].data, "userInfo"),
                      (std::vector<std::pair<std::string, int>>{{"7", 2}, {"8", 1}}));
        }
    }
    // The counters run over the whole table, so these are totals: they tell how many events
    // touched the inviter or the list, not which row did it. A new row may change them.
    EXPECT_EQ(social.loginTimes, 1);
    EXPECT_EQ(social.inviterRemovals, 2);
    EXPECT_EQ(social.inviterCancels, 2);
    EXPECT_EQ(social.friendListClears, 2);
}

TEST_F(KotanEvents, RegisteredUsersKeepOnlyUsableEntries)
{
    // Of the five entries in the first answer two remain. Id "0" and the empty id are dropped
    // although they have an email, and id 6 is dropped because it has none.
    social.friends = {"9"};
    zorb::MTXKOTAN_HandleEvent(
        193, 4,
        EventJson(R"({"resultCode":0,"registeredUsersData":[{"nodusId":"9","email":"a@b.c","kotanUsername":"ann"},)"
             R"({"nodusId":"0","email":"z@b.c"},{"nodusId":"6"},{"nodusId":"","email":"q@b.c"},)"
             R"({"nodusId":"5","email":"e@b.c","username":"eve","displayname":"Evie"}]})"),
        false);
    // The bulk search names its fields differently (userId, emailAddress, displayName) but is
    // delivered under the same key and field names as the first answer. Id 0 and the entry without
    // an address fall out here too, leaving 9 and 4.
    zorb::MTXKOTAN_HandleEvent(
        238, 5,
        EventJson(R"({"resultCode":0,"bulkEmailSearchResults":[{"userId":"9","emailAddress":"a@b.c","displayName":"A"},)"
             R"({"userId":"4","emailAddress":"d@b.c"},{"userId":"0","emailAddress":"x@b.c"},{"userId":"3"}]})"),
        false);
    ASSERT_EQ(Events().size(), 2u);
    const Value& registered = Events()[0].data;
    EXPECT_EQ(Users(registered, "registeredUsersData"), (std::vector<std::pair<std::string, int>>{{"9", 2}, {"5", 1}}));
    // The entry has only a kotanUsername, which fills username and, with no displayname given,
    // that field as well.
    EXPECT_EQ(registered.Find("registeredUsersData")->At(0)->TextOf("username"), "ann");
    EXPECT_EQ(registered.Find("registeredUsersData")->At(0)->TextOf("displayname"), "ann");
    const Value& searched = Events()[1].data;
    EXPECT_EQ(Users(searched, "registeredUsersData"), (std::vector<std::pair<std::string, int>>{{"9", 2}, {"4", 1}}));
    EXPECT_EQ(searched.Find("registeredUsersData")->At(0)->TextOf("displayname"), "A");
    EXPECT_EQ(searched.Find("registeredUsersData")->At(1)->TextOf("email"), "d@b.c");
}

TEST_F(KotanEvents, ReceivedInvitationsAreCountedAndTheFailureDelivered)
{
    // The answer carries both an error and invitations. The ids are still handed to the cache, the
    // numeric 32 as text "32", while the delivered event holds just the error object for code 4.
    zorb::MTXKOTAN_HandleEvent(177, 6, EventJson(R"({"error":4,"invitations":[{"userId":"31"},{"userId":32}]})"), false);
    ASSERT_EQ(social.invites.size(), 1u);
    EXPECT_EQ(social.invites[0], (std::vector<std::string>{"31", "32"}));
    ASSERT_EQ(Events().size(), 1u);
    EXPECT_EQ(Events()[0].event, 177);
    EXPECT_EQ(Events()[0].data, StandardError("4"));
}

TEST_F(KotanEvents, ADelayedEventArrivesOnTheManagersNextWalk)
{
    zorb::MTXKOTAN_HandleEvent(168, 0, EventJson(R"({"resultCode":-1009,"authenticated":0})"), true);
    EXPECT_TRUE(Events().empty());
    // Up to 50 steps of 0.2 wait for the event without fixing the walk on which it comes. The loop
    // ends at the first arrival, and a missing event fails the check below instead of hanging.
    for (int pass = 0; pass < 50 && Events().empty(); ++pass)
        core.Advance(0.2);
    ASSERT_EQ(Events().size(), 1u);
    EXPECT_EQ(Events()[0].event, 168);
    EXPECT_EQ(Events()[0].requestId, 0);
    // The other field of the answer, "authenticated", is gone: the error object replaces the body,
    // it is not merged into it.
    EXPECT_EQ(Events()[0].data, StandardError("-1009"));
}

TEST_F(KotanEvents, AStaleFriendListParksAnswersUntilTheFriendIdsArrive)
{
    social.stale = true;
    // Opens the once-per-log-in count again, which the fixture had closed, so that the first
    // stored list may log it.
    zorb::SetHasFriendCountBeenLogged(false);
    const size_t telemetryBefore = zorb::CachedEventCount();
    zorb::MTXKOTAN_HandleEvent(200, 30, EventJson(R"({"resultCode":0,"userInfo":[{"nodusId":"7"},{"nodusId":"8"}]})"),
                               false);
    zorb::MTXKOTAN_HandleEvent(171, 31, EventJson(R"({"resultCode":0,"userInfo":[{"nodusId":"8"}]})"), false);
    EXPECT_TRUE(Events().empty());
    // One friend-id request serves every answer parked while it runs.
    EXPECT_EQ(social.friendIdRequests, 1);
    // Request id 901 is the one the recording cache gave to the friend-id request. This answer is
    // not delivered itself; the two events that follow are the parked ones, oldest first.
    zorb::MTXKOTAN_HandleEvent(281, 901, EventJson(R"({"error":0,"users":[{"userId":"7"},{"userId":"12"}]})"), false);
    ASSERT_EQ(social.storedFriendLists.size(), 1u);
    EXPECT_EQ(social.storedFriendLists[0], (std::vector<std::string>{"7", "12"}));
    ASSERT_EQ(Events().size(), 2u);
    EXPECT_EQ(Events()[0].event, 200);
    EXPECT_EQ(Events()[0].requestId, 30);
    // The flags come from the list that has just arrived: 7 is in it and 8 is not. Had they been
    // set at parking time, both users would read 1.
    EXPECT_EQ(Users(Events()[0].data, "userInfo"), (std::vector<std::pair<std::string, int>>{{"7", 2}, {"8", 1}}));
    EXPECT_EQ(Events()[1].event, 171);
    EXPECT_EQ(Events()[1].requestId, 31);
    EXPECT_TRUE(zorb::HasFriendCountBeenLogged());
    // An upper bound: at most one event is added.
    EXPECT_LE(zorb::CachedEventCount(), telemetryBefore + 1);
    // A later list is not counted again within the log-in.
    const size_t telemetryAfter = zorb::CachedEventCount();
    zorb::UpdatedFriendListIds({"7"});
    EXPECT_EQ(zorb::CachedEventCount(), telemetryAfter);
}

TEST_F(KotanEvents, AFailedFriendListAnswersParkedRequestsWithTheirErrorEvents)
{
    social.stale = true;
    zorb::MTXKOTAN_HandleEvent(200, 40, EventJson(R"({"resultCode":0,"userInfo":[{"nodusId":"7"}]})"), false);
    // Event 192 is already an error answer, and it is parked like the successful 200 because the
    // list is stale.
    zorb::MTXKOTAN_HandleEvent(192, 41, EventJson(R"({"resultCode":-20001})"), false);
    EXPECT_TRUE(Events().empty());
    zorb::MTXKOTAN_HandleEvent(280, 901, EventJson(R"({"error":5})"), false);
    EXPECT_EQ(social.friendListClears, 1);
    ASSERT_EQ(Events().size(), 2u);
    // The parked 200 comes back as its error event 201 but keeps its users. The clear has emptied
    // the list, so 7 is flagged 1 here.
    EXPECT_EQ(Events()[0].event, 201);
    EXPECT_EQ(Events()[0].requestId, 40);
    EXPECT_EQ(Users(Events()[0].data, "userInfo"), (std::vector<std::pair<std::string, int>>{{"7", 1}}));
    // The error event goes through the stale check too; after a failed list
    // it is delivered, not parked again.
    EXPECT_EQ(Events()[1].event, 192);
    EXPECT_EQ(Events()[1].data, StandardError("-20001"));
    EXPECT_EQ(social.friendIdRequests, 1);
    EXPECT_EQ(zorb::FriendListDependentRequestMgr::getInstance().PendingCount(), 0u);
}

TEST_F(KotanEvents, AnAnswerParkedDuringTheReplayWaitsForTheNextList)
{
    social.stale = true;
    social.storedListIsFresh = false;
    zorb::MTXKOTAN_HandleEvent(200, 50, EventJson(R"({"resultCode":0,"userInfo":[]})"), false);
    // The users of event 304 are plain ids, whereas those of 281 are objects with a userId. The
    // stored list goes stale immediately, so the replay meets the stale check again.
    zorb::MTXKOTAN_HandleEvent(304, 901, EventJson(R"({"error":0,"users":["7"],"userInfos":[]})"), false);
    // The list expired at once: the replay parks the answer again and asks
    // for the ids again, and the friend list's own event is delivered.
    EXPECT_EQ(social.friendIdRequests, 2);
    EXPECT_EQ(zorb::FriendListDependentRequestMgr::getInstance().PendingCount(), 1u);
    ASSERT_EQ(Events().size(), 1u);
    EXPECT_EQ(Events()[0].event, 304);
    social.storedListIsFresh = true;
    // Answers the second request, 902. This time the list stays fresh, so the answer parked twice
    // is delivered with its first request id, 50.
    zorb::MTXKOTAN_HandleEvent(281, 902, EventJson(R"({"error":0,"users":[{"userId":"7"}]})"), false);
    ASSERT_EQ(Events().size(), 2u);
    EXPECT_EQ(Events()[1].event, 200);
    EXPECT_EQ(Events()[1].requestId, 50);
}

TEST_F(KotanEvents, TheFriendIdsGoOnlyToAChainWaitingForThem)
{
    // A chain that waits for event 281 of request 77 and stops waiting once it has received
    // something.
    class WaitingChain : public zorb::ChainedRequest {
    public:
        Value received;
        bool isWaitingForResponseFromRequestId(int requestId, int event) const override
        {
            return requestId == 77 && event == 281 && received.IsNull();
        }
        void handleResponseFromRequestId(int, int, const Value& data) override { received = data; }
    };
    auto chain = std::make_unique<WaitingChain>();
    // The reference is taken before the move, because the pointer is empty afterwards and the test
    // still has to read what the chain received.
    WaitingChain& waiting = *chain;
    chain->initOriginalRequestId(77, 1, 2);
    zorb::ChainedRequestManager::getInstance().addChainedRequest(std::move(chain));
    // A new chain is first held in a waiting list and joins on a later walk. The answer must not
    // be sent before that, or no chain would be there to take it.
    for (int pass = 0; pass < 20 && zorb::ChainedRequestManager::getInstance().WaitingToAddCount() > 0; ++pass)
        core.Advance(0.2);
    zorb::MTXKOTAN_HandleEvent(281, 77, EventJson(R"({"error":0,"users":[{"userId":"7"},{"userId":"8"}]})"), false);
    // The chain gets the bare ids as an array of text, not the answer with its user objects.
    EXPECT_EQ(waiting.received, EventJson(R"(["7","8"])"));
    // Neither 78 nor 79 has a chain waiting, and nothing is delivered for them.
    zorb::MTXKOTAN_HandleEvent(281, 78, EventJson(R"({"error":0,"users":[]})"), false);
    zorb::MTXKOTAN_HandleEvent(280, 79, EventJson(R"({"error":5})"), false);
    EXPECT_TRUE(Events().empty());
    // Both 281 answers were stored, the empty list included; the failed 280 stored none.
    EXPECT_EQ(social.storedFriendLists.size(), 2u);
}

} // namespace
