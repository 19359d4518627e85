// The challenge: its story and friend-list check answered in either order,
// the push only to a friend, and the story's answer deciding the outcome.
#include "zorb/core/CRSendChallenge.h"

#include "zorb/core/CoreStates.h"
#include "zorb/core/CoreUserInfo.h"

#include "SocialChainTesting.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

namespace send_challenge_test {

using zorb::Value;

// Drives a challenge chain by hand: the harness runs its timers, and the tests answer the story
// and friend-list requests themselves under the ids the chain is waiting on. Start has to come
// first, because it sets the chain pointer and runs until both ids can be read. After that the
// tests look only at what reached the caller's id, 950, and at whether state 75 went out on the
// wire.
constexpr int kCaller = 950;
constexpr int kPushState = 75;

// Ownership of the challenge goes to the harness, and chain is only a borrowed pointer. Once the
// outcome has gone out the manager may release the chain, so the pending ids must be read before
// the harness runs that far.
struct ChallengeCore {
    zt::ZorbChainHarness chains;
    zorb::CRSendChallenge* chain = nullptr;

    // The friend "5001" (identity id "1001") is cached, a friend when `isFriend`.
    explicit ChallengeCore(bool isFriend)
    {
        chains.social.users["1001"].vnmobileUserId = "5001";
        // The cache marks a friend with 2; the 1 gives a user who is known but is not a friend.
        chains.social.users["1001"].is_friend = isFriend ? 2 : 1;
    }
    void Start(const std::string& templateLabel, const std::string& metadata = "m")
    {
        auto challenge = std::make_unique<zorb::CRSendChallenge>();
        challenge->initWithTargetConfluoId("5001", metadata, templateLabel, Value::MakeDictionary(),
                                           Value::MakeDictionary());
        chain = &chains.Start(std::move(challenge), kCaller, zorb::Event_SendChallengeDone,
                              zorb::Event_SendChallengeError);
        // The first requests go out from a delayed timer walk, not from the call that adds the
        // chain, so there is no story id to answer until state 2 is reached. ASSERT_TRUE needs a
        // function returning void, which is why the chain is handed over through the member.
        ASSERT_TRUE(chains.RunUntil([this] { return chain->m_State == 2; }));
    }
    void Story(int event)
    {
        Value data = Value::MakeDictionary();
        // Failures carry the id as well, so the tests can see that the story's own data reaches
        // the caller whichever way it ends.
        data.SetText("newsFeedId", "77");
        zorb::MTX_Events_Send_By_CRManager(event, chain->m_PendingRequestId, data, true);
    }
    void FriendList(int event)
    {
        zorb::MTX_Events_Send_By_CRManager(event, chain->m_ParallelPendingRequestId, Value::MakeArray(), true);
    }
    bool Pushed() const
    {
        const std::vector<int> sent = chains.core.wire.SentStates();
        return std::find(sent.begin(), sent.end(), kPushState) != sent.end();
    }
};

TEST(CRSendChallenge, TheStorysAnswerDecidesAndOnlyAFriendIsPushed)
{
    const struct {
        const char* name;
        const char* templateLabel;
        bool isFriend;
        bool friendListFirst;
        int story;
        int outcome;
        bool pushed;
    } rows[] = {
        {"no template: the story alone", "", true, false, zorb::Event_PostStoryDone, zorb::Event_SendChallengeDone,
         false},
        {"a friend pushed, the list answering first", "challenge", true, true, zorb::Event_PostStoryDone,
         zorb::Event_SendChallengeDone, true},
        {"a friend pushed, the story answering first", "challenge", true, false, zorb::Event_PostStoryDone,
         zorb::Event_SendChallengeDone, true},
        {"not a friend: no push", "challenge", false, true, zorb::Event_PostStoryDone, zorb::Event_SendChallengeDone,
         false},
        {"a failed story fails it though the list answered", "challenge", true, true, zorb::Event_PostStoryError,
         zorb::Event_SendChallengeError, true},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        ChallengeCore core(row.isFriend);
        core.Start(row.templateLabel);
        // State 4 means the friend list has been asked for. With an empty template label it never
        // is, and there is then no parallel request to answer.
        const bool listAsked = core.chain->m_ParallelState == 4;
        EXPECT_EQ(listAsked, *row.templateLabel != '\0');
        if (row.friendListFirst)
            core.FriendList(zorb::Event_GetFriendListDone);
        core.Story(row.story);
        // Nothing runs the timers between the two answers, so the chain still exists here and its
        // parallel id can be read after the story's answer.
        if (listAsked && !row.friendListFirst)
            core.FriendList(zorb::Event_GetFriendListDone);
        // (The story and friend-list requests' own chains are left waiting:
        // their answers were given to the challenge directly.)
        ASSERT_TRUE(core.chains.RunUntil([&core] { return !zt::EventsUnder(core.chains, kCaller).empty(); }));
        EXPECT_EQ(zt::EventsUnder(core.chains, kCaller), std::vector<int>{row.outcome});
        EXPECT_EQ(zt::DataUnder(core.chains, kCaller).TextOf("newsFeedId"), "77");
        // The result is ignored on purpose: a row without a push uses up the whole limit of 20,
        // and the check below decides for both kinds of row.
        core.chains.RunUntil([&core] { return core.Pushed(); }, 20);
        EXPECT_EQ(core.Pushed(), row.pushed);
    }
}

// A story that fails while the friend list is out ends the challenge at once;
// the list's later answer is swallowed, not handed to anyone.
TEST(CRSendChallenge, AFailedStoryEndsItAtOnceAndTheListsLaterAnswerReachesNobody)
{
    ChallengeCore core(true);
    core.Start("challenge");
    // Kept before the story fails, since the chain and its members may be gone once the outcome
    // has been sent.
    const int list = core.chain->m_ParallelPendingRequestId;
    core.Story(zorb::Event_PostStoryError);
    ASSERT_TRUE(core.chains.RunUntil([&core] { return !zt::EventsUnder(core.chains, kCaller).empty(); }));
    EXPECT_EQ(zt::EventsUnder(core.chains, kCaller), std::vector<int>{zorb::Event_SendChallengeError});
    zorb::MTX_Events_Send_By_CRManager(zorb::Event_GetFriendListDone, list, Value::MakeArray(), false);
    // The condition is never true, so the whole allowance is run and a late delivery or push has
    // time to show itself.
    core.chains.RunUntil([] { return false; }, 20);
    EXPECT_TRUE(zt::EventsUnder(core.chains, list).empty());
    EXPECT_FALSE(core.Pushed());
}

// With this game's own info cached the story links back to the challenge,
// its values escaped so a caller's text stays one value.
TEST(CRSendChallenge, TheStorysMetadataLinksBackWithItsValuesEscaped)
{
    ChallengeCore core(true);
    zorb::mtxUserInfo().m_iAppSellId = 2001;
    Value games = Value::MakeDictionary();
    // The key is the app's sell id written as text, 2001 to "2001"; that is how this game's entry
    // is found among the cached games.
    games.Set("2001", Value::MakeText("this game"));
    core.chains.social.updateGameInfoWithDictionary(games);
    zorb::SocialUser own;
    own.nodusId = "100";
    own.vnmobileUserId = "1000";
    own.isAvatarFetched = true;
    own.avatar.imageUrl = "https://avatars.example/1000.png";
    core.chains.social.currentUser = own;
    core.Start("", "level=3&x");
    // The initiator is the user's 1000, not the 100 of nodusId. In "level=3&x" the = becomes %3D
    // and the & becomes %26; left as it was, the & would end the metadata value and start another
    // parameter.
    EXPECT_EQ(core.chain->m_NewsFeedMetadata,
              "velora/acceptChallenge/?targetUid=5001&initiatorUid=1000&metadata=level%3D3%26x");
    EXPECT_EQ(core.chain->m_NewsFeedImageUrl, "https://avatars.example/1000.png");
    EXPECT_NE(core.chain->m_NewsFeedOverrides.Find("GAMENAME"), nullptr);
}

} // namespace send_challenge_test
