/*
 * Feeds made-up back-end answers through the engine's answer handling and checks what comes out:
 * the events recorded by the harness's sink, the requests queued in the controller, and the values
 * left in the social info. A test calls Answer with a state, a body and a request id, then reads
 * the outcome through Last, Queued or the social fields. Some answers are one step of a chain,
 * where the first answer stores data and queues a second state under the same request id, so those
 * tests must send the answers in that order. The controller and the social info are shared between
 * tests, which is why SetUp puts their fields back first.
 */
#include "zorb/wire/BackEndAnswers.h"

#include "zorb/core/ChainedRequest.h"
#include "zorb/core/CoreController.h"
#include "zorb/core/CoreRoutines.h"
#include "zorb/core/CoreStates.h"
#include "zorb/core/SdkStartUp.h"
#include "zorb/core/ISocialInfo.h"
#include "zorb/wire/ResponseHandling.h"

#include "ConsoleText.h"
#include "ZorbChainHarness.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace {

using zorb::Value;

class BackendAnswer : public ::testing::Test {
protected:
    // Members are built in the order they are declared, so the harness exists before the two
    // references below are bound. Keep it first.
    zt::ZorbChainHarness harness;
    zorb::CoreController& controller = zorb::CoreController::Get();
    zorb::ISocialInfo& social = *zorb::GetSocialInfo();

    void SetUp() override
    {
        // The controller outlives a test, so a request left queued by one test would show up in
        // the next one's Queued() and break the checks that nothing was queued.
        controller.requestsQ.clear();
        controller.bResponseInPending = false;
        social.friendsArray.clear();
        social.gettingLeaderboard = false;
        // Leaderboards are filed under request ids and waiting friends under request ids as text,
        // so both start as empty dictionaries, while the achievement types start as a plain Value
        // until an answer of state 67 fills them.
        social.leaderboards = Value::MakeDictionary();
        social.achievementTypes = Value();
        social.friendsIdsQ = Value::MakeDictionary();
        social.mUser.reset();
        social.didReceiveGetUserIndirectWithRuckusUserID("", "");
        zorb::mtxUserInfo().m_iHWID = 77;
    }
    void TearDown() override { controller.requestsQ.clear(); }

    // Through the engine's answer handling, as the wire hands answers on.
    void Answer(int state, const std::string& body, int requestId)
    {
        // The size passed on has to be that of the body. The remaining arguments are fixed, as no
        // test here varies them.
        zorb::NetworkHandler_CallBack(state, body, body.size(), requestId, 0, 0, "");
    }
    // Walks the events from oldest to newest and keeps the latest match, so a request that got
    // several events is judged by its final one. Null means the request has had no event, which
    // the chain tests use to show that a middle step stays silent. The pointer leads into the
    // sink's own list, so fetch it again after the events are cleared or another answer is sent.
    const zt::RecordingZorbSink::Event* Last(int requestId) const
    {
        const zt::RecordingZorbSink::Event* last = nullptr;
        for (const auto& e : harness.core.sink.events)
            if (e.requestId == requestId)
                last = &e;
        return last;
    }
    // Reduces each waiting request to its state and request id, in queue order, so that a test can
    // compare the whole queue at once and see any extra request too.
    std::vector<std::pair<int, int>> Queued() const
    {
        std::vector<std::pair<int, int>> queued;
        for (const zorb::QueuedRequest& request : controller.requestsQ)
            queued.emplace_back(request.State(), request.RequestId());
        return queued;
    }
    // The first id goes into both the network id and the application id, since answers name a user
    // by application id. An empty second id makes a friend whose back-end id is not yet known.
    static zorb::SocialUser Friend(const std::string& confluoId, const std::string& ruckusId)
    {
        zorb::SocialUser user;
        user.vnmobileUserId = confluoId;
        user.ruckusApplicationUserId = confluoId;
        user.ruckusUserId = ruckusId;
        user.displayname = "friend " + confluoId;
        return user;
    }
};

// Runs one error body through the states whose answers are XML and expects exactly two events, the
// game's first and the owner's second. Several states share an error event: 58, 60, 62, 63 and 64
// all end in 67, and 65 and 67 both end in 86. State 68 has no row, as its answer is JSON and its
// failures are tested on their own.
TEST_F(BackendAnswer, AnErrorGoesToTheGameAndThenToTheOwnerAsTheStatesErrorEvent)
{
    const std::string body = "<errors><error type=\"Validation\" field=\"stat\" code=\"-42\" reason=\"bad\" "
                             "severity=\"high\"/><error code=\"-7\"/></errors>";
    const struct {
        int state;
        int errorEvent;
    } rows[] = {
        {54, 283}, {55, 285}, {56, 103}, {57, 287}, {58, 67}, {59, 82}, {60, 67}, {61, 84},
        {62, 67},  {63, 67},  {64, 67},  {65, 86}, {66, 88}, {67, 86}, {70, 106},
    };
    int requestId = 400;
    for (const auto& row : rows) {
        // Seeded again for each row, because state 56 empties the list and the check below must
        // start from a list that holds a friend.
        social.friendsArray = {Friend("c1", "r1")};
        harness.core.sink.events.clear();
        Answer(row.state, body, ++requestId);
        ASSERT_EQ(harness.core.sink.events.size(), 2u) << row.state;
        const auto& game = harness.core.sink.events[0];
        const auto& owner = harness.core.sink.events[1];
        // The expected events are written with empty data; the loop below checks the data field by
        // field for both receivers.
        EXPECT_EQ(game, (zt::RecordingZorbSink::Event{'g', 100, -1, {}})) << row.state;
        EXPECT_EQ(owner, (zt::RecordingZorbSink::Event{'o', row.errorEvent, requestId, {}})) << row.state;
        for (const Value* data : {&game.data, &owner.data}) {
            EXPECT_EQ(data->TextOf("errorType"), "Validation") << row.state;
            EXPECT_EQ(data->TextOf("errorField"), "stat");
            EXPECT_EQ(data->TextOf("errorCode"), "-42") << "the first error";
            EXPECT_EQ(data->TextOf("errorReason"), "bad");
            EXPECT_EQ(data->TextOf("errorSeverity"), "high");
        }
        // Only the failed friend list, state 56, drops the friends; the other states must leave
        // them in place.
        EXPECT_EQ(social.friendsArray.empty(), row.state == 56) << row.state;
        EXPECT_TRUE(Queued().empty()) << "an error continues nowhere: " << row.state;
    }
}

// Checks the parsing alone, then its effect on the token answer. "0:12:30:00" gives 12 * 3600 + 30
// * 60 = 45000, and "0:1:30:00" is exactly 9 characters, the shortest text that is read. "0:1:30"
// has 6 and gives none. Long enough but malformed texts give 0: a stray letter, an empty part, a
// fifth part, a minus sign, or a day count too large for 32 bits.
TEST_F(BackendAnswer, TheTokensExpiryIsReadByItsSeparators)
{
    const struct {
        const char* text;
        std::optional<long long> seconds;
    } rows[] = {
        {"0:1:30:00", 5400},
        {"0:12:30:00", 45000},
        {"10:0:00:00", 864000},
        {"2:03:04:05", 2 * 86400 + 3 * 3600 + 4 * 60 + 5},
        {"\n  0:1:30:00 \n", 5400},
        {"0:1:30", std::nullopt},
        {"", std::nullopt},
        {"0:1:30:0x", 0},
        {"0:1::30:00", 0},
        {"0:1:30:00:00", 0},
        {"-1:1:30:00", 0},
        {"9999999999:0:00:00", 0},
    };
    for (const auto& row : rows)
        EXPECT_EQ(zorb::SecondsToExpiration(row.text), row.seconds) << row.text;

    Answer(57, "<Token><sessionKey>KEY-1</sessionKey><expirationDate>0:12:30:00</expirationDate></Token>", 501);
    ASSERT_NE(Last(501), nullptr);
    EXPECT_EQ(Last(501)->event, 286);
    EXPECT_EQ(Last(501)->data.TextOf("sessionKey"), "KEY-1");
    EXPECT_EQ(Last(501)->data.TextOf("secondsToExpiration"), "45000");
    // "1:30" is too short to name an expiry, so the key is left out altogether instead of being
    // sent as 0, which would read as expiring now. The session key must still arrive.
    Answer(57, "<Token><sessionKey>KEY-2</sessionKey><expirationDate>1:30</expirationDate></Token>", 502);
    ASSERT_NE(Last(502), nullptr);
    EXPECT_EQ(Last(502)->data.Find("secondsToExpiration"), nullptr);
    EXPECT_EQ(Last(502)->data.TextOf("sessionKey"), "KEY-2");
}

// States 54 and 55 read the same path but differ when no resource is there: 54 fails with event
// 283, while 55 succeeds with event 284 and no id. A resource whose path yields no id fails in
// both. The second row has an empty Resources node before the filled one, so the search must not
// stop at the first.
TEST_F(BackendAnswer, AUserResourceGivesTheBackEndIdOrAFailedAnswer)
{
    const struct {
        int state;
        const char* body;
        int event;
        const char* key;
        const char* value;  // null: the key is absent
    } rows[] = {
        {54, "<Resources><URI>/users/987</URI></Resources>", 282, "ruckusUserId", "987"},
        {54, "<a><Resources/><Resources><URI>/users/1</URI></Resources></a>", 282, "ruckusUserId", "1"},
        {54, "<Resources><URI>/u</URI></Resources>", 283, "errorCode", "-1001"},
        {54, "<Resources><URI>/users/</URI></Resources>", 283, "errorCode", "-1001"},
        {54, "<Other/>", 283, "errorCode", "-1001"},
        {54, "not xml", 283, "errorCode", "-1001"},
        // An entity is never expanded, an outside file never read.
        {54, "<!DOCTYPE r [<!ENTITY e SYSTEM \"file:///etc/hostname\">]><Resources><URI>/users/&e;</URI></Resources>",
         283, "errorCode", "-1001"},
        {55, "<Resources><URI>/users/55</URI></Resources>", 284, "ruckusUserId", "55"},
        {55, "<Other/>", 284, "ruckusUserId", nullptr},
        {55, "<Resources><URI>/users</URI></Resources>", 285, "errorCode", "-1001"},
    };
    int requestId = 600;
    for (const auto& row : rows) {
        Answer(row.state, row.body, ++requestId);
        const auto* last = Last(requestId);
        ASSERT_NE(last, nullptr) << row.body;
        EXPECT_EQ(last->event, row.event) << row.body;
        // A null value in the row asks for the key to be absent, which is checked with Find, so
        // that a key present but empty would not pass.
        if (row.value)
            EXPECT_EQ(last->data.TextOf(row.key), row.value) << row.body;
        else
            EXPECT_EQ(last->data.Find(row.key), nullptr) << row.body;
    }
}

TEST_F(BackendAnswer, FriendsStatsComeSortedByRankLowestFirst)
{
    // The third friend has no stat in the answer and so must not appear in the result, just as the
    // stat of r9, who is neither a friend nor the user, is dropped.
    social.friendsArray = {Friend("c1", "r1"), Friend("c2", "r2"), Friend("c3", "r3")};
    zorb::SocialUser me = Friend("c0", "r0");
    // The user's own stat, r0, belongs to no entry of friendsArray, so its place in the result
    // rests on this login and the back-end id set after it.
    social.didLoginToSocialNetworkWithAppUserId("c0", "token", me);
    social.didReceiveGetUserIndirectWithRuckusUserID("r0", "c0");
    Answer(59,
           "<Stats><Stat><userId>r2</userId><value>9000000000</value><rank>10</rank><stringValue>a%20b</stringValue></Stat>"
           "<Stat><userId>r0</userId><value>5</value><rank>2</rank></Stat>"
           "<Stat><userId>r9</userId><value>1</value><rank>0</rank></Stat>"
           "<Stat><userId>r1</userId><value>7</value><rank>3</rank></Stat></Stats>",
           700);
    const auto* done = Last(700);
    ASSERT_NE(done, nullptr);
    EXPECT_EQ(done->event, zorb::Event_GetFriendsScoresDone);
    const Value* list = done->data.Find("leaderkey");
    ASSERT_NE(list, nullptr);
    std::vector<std::string> order;
    for (const Value& record : list->Elements())
        order.push_back(record.TextOf("ruckusUserId") + "@" + record.TextOf("rank"));
    // Ranks must be compared as numbers: sorted as text, "10" would come before "2" and r2 would
    // lead the list.
    EXPECT_EQ(order, (std::vector<std::string>{"r0@2", "r1@3", "r2@10"})) << "a stat of nobody known is left";
    // 9000000000 does not fit 32 bits, so the score has to travel as a wider number. The metadata
    // of the same stat arrives percent-encoded, "a%20b", and is decoded to "a b".
    EXPECT_EQ(list->At(2)->Find("score")->AsNumber(), 9000000000.0);
    EXPECT_EQ(list->At(2)->TextOf("metadata"), "a b");
    EXPECT_EQ(list->At(0)->TextOf("metadata"), "");
}

// Follows the two steps of a leaderboard. State 58 files the stats by back-end id under request
// 800 and queues state 60 with the joined ids; state 60 then files them again by application id.
// The stats from the first answer are needed by the second, so the request id must stay the same
// across both.
TEST_F(BackendAnswer, ALeaderboardChainsToItsUsersUnderTheSameRequestAndTheirAnswerReleasesTheQueue)
{
    Answer(58,
           "<Stats><Stat><userId>r1</userId><value>10</value><rank>1</rank><stringValue>x%3Dy</stringValue></Stat>"
           "<Stat><userId>r2</userId><value>8</value><rank>2</rank></Stat></Stats>",
           800);
    EXPECT_EQ(Queued(), (std::vector<std::pair<int, int>>{{60, 800}}));
    EXPECT_EQ(social.friendsList, "r1,r2");
    ASSERT_NE(social.getLeaderboard(800), nullptr);
    EXPECT_EQ(social.getLeaderboard(800)->Find("r1")->TextOf("metadata"), "x=y");
    EXPECT_EQ(Last(800), nullptr) << "the caller hears the last step only";

    // Stands for the hold that the dispatch puts on the response queue, so that its release by the
    // state 60 answer can be seen.
    controller.bResponseInPending = true;
    Answer(60,
           "<Users><User><ruckusUserId>r1</ruckusUserId><applicationUserId>c1</applicationUserId>"
           "<application>confluo</application></User>"
           "<User><ruckusUserId>r2</ruckusUserId><applicationUserId>fb2</applicationUserId>"
           "<application>facebook</application></User></Users>",
           800);
    EXPECT_FALSE(controller.bResponseInPending);
    const Value* leaderboard = social.getLeaderboard(800);
    ASSERT_NE(leaderboard, nullptr);
    // r2 belongs to another application, facebook, so its entry is dropped and only r1 remains,
    // now under the key c1.
    ASSERT_EQ(leaderboard->Size(), 1u);
    const Value* entry = leaderboard->Find("c1");
    ASSERT_NE(entry, nullptr);
    EXPECT_EQ(entry->TextOf("value"), "10");
    EXPECT_EQ(entry->TextOf("applicationUserId"), "c1");
    EXPECT_EQ(entry->TextOf("ruckusUserId"), "r1");
    EXPECT_EQ(harness.social.getConfluoIdRuckusIdMapping("c1"), "r1");
    // Waiting and active requests are added up, so the check holds whether or not the manager has
    // already started the new one.
    EXPECT_EQ(zorb::ChainedRequestManager::getInstance().WaitingToAddCount() +
                  zorb::ChainedRequestManager::getInstance().ActiveCount(),
              1u)
        << "the users' infos are fetched next";

    // Whatever the answer held, the queue goes on.
    for (const char* body : {"<error code=\"-5\"/>", "not xml", ""}) {
        // Set again on each pass, since the answer before it cleared the flag. An error,
        // unreadable text and an empty body must each release the queue, or later responses would
        // stay held.
        controller.bResponseInPending = true;
        Answer(60, body, 801);
        EXPECT_FALSE(controller.bResponseInPending) << body;
    }
}

// State 67 stores the types and queues state 65, whose answer is then joined to them by type id.
// The id is the last part of the type's path, so "/achievementTypes/12" matches the achievement
// with type id 12.
TEST_F(BackendAnswer, AchievementTypesChainToTheUsersAchievements)
{
    Answer(67,
           "<AchievementTypes><AchievementType><achievementTypeCode>FIRST</achievementTypeCode>"
           "<description>First</description><achievementTypeURI>/achievementTypes/11</achievementTypeURI>"
           "</AchievementType><AchievementType><achievementTypeCode>SECOND</achievementTypeCode>"
           "<achievementTypeURI>/achievementTypes/12</achievementTypeURI></AchievementType></AchievementTypes>",
           900);
    EXPECT_EQ(Queued(), (std::vector<std::pair<int, int>>{{65, 900}}));
    ASSERT_EQ(social.achievementTypes.Size(), 2u);
    EXPECT_EQ(social.achievementTypes.At(0)->TextOf("achievementId"), "11");
    EXPECT_EQ(social.achievementTypes.At(0)->TextOf("displayDescription"), "First");
    EXPECT_EQ(Last(900), nullptr);

    Answer(65, "<Achievements><Achievement><achievementTypeId>12</achievementTypeId><count>4</count></Achievement>"
               "</Achievements>",
           900);
    const auto* done = Last(900);
    ASSERT_NE(done, nullptr);
    EXPECT_EQ(done->event, zorb::Event_GetAchievementsDone);
    const Value* list = done->data.Find("achievementList");
    ASSERT_NE(list, nullptr);
    // The result has one entry for each type, in the order of the types, and not one for each
    // achievement: FIRST is listed as not achieved, SECOND with its count of 4.
    ASSERT_EQ(list->Size(), 2u);
    EXPECT_FALSE(list->At(0)->Find("userHasAchievement")->AsBool());
    EXPECT_EQ(list->At(1)->Find("count")->AsNumber(), 4);
    EXPECT_TRUE(list->At(1)->Find("userHasAchievement")->AsBool());
}

// Sends the same users through states 56 and 70. State 56 writes the back-end id into the friend
// with the same application id and leaves the unmatched c1 in the list; state 70 returns only
// pairs of ids. The facebook user must count in neither.
TEST_F(BackendAnswer, UserListsMatchFriendsToTheirBackEndIds)
{
    social.friendsArray = {Friend("c1", ""), Friend("c2", "")};
    const std::string users = "<Users><User><ruckusUserId>r2</ruckusUserId><applicationUserId>c2</applicationUserId>"
                              "<application>confluo</application></User>"
                              "<User><ruckusUserId>r9</ruckusUserId><applicationUserId>f9</applicationUserId>"
                              "<application>facebook</application></User></Users>";
    Answer(56, users, 1000);
    EXPECT_EQ(social.friendsArray[0].ruckusUserId, "");
    EXPECT_EQ(social.friendsArray[1].ruckusUserId, "r2");
    EXPECT_EQ(harness.social.getConfluoIdRuckusIdMapping("c2"), "r2");
    const auto* list = Last(1000);
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(list->event, zorb::Event_GetFriendListDone);
    EXPECT_EQ(list->data.Find("friendsList")->Size(), 2u);

    Answer(70, users, 1001);
    const auto* ids = Last(1001);
    ASSERT_NE(ids, nullptr);
    EXPECT_EQ(ids->event, zorb::Event_GetRuckusIdsDone);
    EXPECT_EQ(ids->data.TextOf("resultCode"), "0");
    ASSERT_EQ(ids->data.Find("idPairs")->Size(), 1u);
    EXPECT_EQ(ids->data.Find("idPairs")->At(0)->TextOf("confluoId"), "c2");
    EXPECT_EQ(ids->data.Find("idPairs")->At(0)->TextOf("ruckusId"), "r2");

    // An answer without the expected nodes is an empty success.
    Answer(70, "<Users/>", 1002);
    ASSERT_NE(Last(1002), nullptr);
    EXPECT_EQ(Last(1002)->event, zorb::Event_GetRuckusIdsDone);
    EXPECT_EQ(Last(1002)->data.Find("idPairs")->Size(), 0u);
}

TEST_F(BackendAnswer, TheStreamPostTemplateTakesItsFriendOrFails)
{
    // The friend waits under the request id as decimal text, and the answer takes the entry out,
    // so that it is used for one post only.
    social.friendsIdsQ.SetText("1100", "f-77");
    Answer(68, "{\"resultCode\":0,\"message\":\"Beat me\"}", 1100);
    EXPECT_EQ(social.friendsIdsQ.Find("1100"), nullptr);
    EXPECT_EQ(Last(1100), nullptr) << "the network agent posts it";

    const struct {
        // A result code that is not 0 fails and is passed on; a body without one, or one that is
        // not JSON, fails with no code in the event.
        const char* body;
        const char* resultCode;  // null: absent
    } failures[] = {{"{\"resultCode\":-3}", "-3"}, {"{\"message\":\"x\"}", nullptr}, {"<xml/>", nullptr}};
    int requestId = 1100;
    for (const auto& row : failures) {
        Answer(68, row.body, ++requestId);
        const auto* failed = Last(requestId);
        ASSERT_NE(failed, nullptr) << row.body;
        EXPECT_EQ(failed->event, zorb::Event_PublishFeedError);
        if (row.resultCode)
            EXPECT_EQ(zorb::CheckNullString(failed->data.Find("resultCode")), row.resultCode);
        else
            EXPECT_EQ(failed->data.Find("resultCode"), nullptr);
    }
}

TEST_F(BackendAnswer, TheDebugLinesMaskTheSessionKey)
{
    zorb::SetDebugOutputEnabled(true);
    zt::ConsoleText console;
    Answer(57, "<Token><sessionKey>SECRET-KEY-1</sessionKey><expirationDate>0:1:30:00</expirationDate></Token>", 1200);
    // Switched off before the checks, because ASSERT_NE below leaves the test early when it fails
    // and would otherwise leave debug output on for later tests.
    zorb::SetDebugOutputEnabled(false);
    EXPECT_NE(console.m_Text.find("State: 57"), std::string::npos) << console.m_Text;
    EXPECT_NE(console.m_Text.find("Response End: State: 57"), std::string::npos) << console.m_Text;
    EXPECT_EQ(console.m_Text.find("SECRET-KEY-1"), std::string::npos) << console.m_Text;
    ASSERT_NE(Last(1200), nullptr);
    EXPECT_EQ(Last(1200)->data.TextOf("sessionKey"), "SECRET-KEY-1") << "only the log hides it";
}

} // namespace
